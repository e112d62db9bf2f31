// A shader parsed from source draws its GLSL pass on the OpenGL device (Mesa, headless) with the
// material's values and the device's built-in values in the program's uniforms.
#include "Runtime/Camera/Drawing/Tests/CameraDrawingGLTestSupport.h"
#include "Runtime/Camera/Lighting/LightingShaderParams.h"

namespace
{
// Red comes only from the material's _Tint and green only from the built-in _LightColor0, so each
// channel tests one source. Without culling or a depth test, neither winding nor old depth can
// hide the quad.
const char kTintedShader[] = R"(Shader "Test/Tinted" { SubShader { Pass {
    Cull Off ZTest Always
    Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _Tint;
uniform vec4 _LightColor0;
void main () { gl_FragColor = vec4(_Tint.r, _LightColor0.g, 0.0, 1.0); }
#endif
" } }
} } })";

using ParsedGlslValuesGLTest = CameraDrawingGLTest;

TEST_F(ParsedGlslValuesGLTest, MaterialAndBuiltinValuesReachTheProgram)
{
    m_Material = Material::CreateMaterialFromSource(kTintedShader, 0);
    m_Material->SetColor(MakeFastPropertyName("_Tint"), ColorRGBAf(0.5f, 0, 0, 1));
    // A writable pointer into the device's shared values: set before the pass is applied, and put
    // back to 0 after the draw so that later tests do not see it.
    float* lightColor = GetLightingVector(kLightingLightColor0);
    lightColor[1] = 0.25f;
    const float black[4] = {0, 0, 0, 1};
    Device().Clear(kGfxClearAll, black, 1.0f, 0);
    ASSERT_NE(m_Material->SetPass(0, 0, false), nullptr);
    Device().ImmediateBegin(kPrimitiveQuads);
    // The vertex program applies no matrix, so these corners are clip coordinates and cover the
    // whole target.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& corner : corners)
        Device().ImmediateVertex(corner[0], corner[1], 0);
    Device().ImmediateEnd();
    lightColor[1] = 0.0f;

    Image image(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    ASSERT_TRUE(Device().ReadbackImage(image, 0, 0, gltest::kSize, gltest::kSize, 0, 0));
    const UInt8* pixel = image.GetRowPtr(gltest::kSize / 2) + gltest::kSize / 2 * 4 + 1;
    // 0.5 * 255 is 127.5 and 0.25 * 255 is 63.75; the tolerance of 1 allows for rounding.
    EXPECT_NEAR(pixel[0], 128, 1);
    EXPECT_NEAR(pixel[1], 64, 1);
}
} // namespace
