// Clearing by drawing on the OpenGL device (Mesa, headless): the clear shader's pass for the colour and
// depth bits draws the clear colour over the viewport only, leaves the wireframe flag and the matrices as
// they were, and nothing is drawn without the shader or with one of another pass count.
#include "Runtime/Camera/Drawing/Tests/CameraDrawingGLTestSupport.h"

namespace
{
// Pass i writes colour when bit 0 of i is set and depth when bit 1 is.
const char kClearShader[] = R"(Shader "Hidden/Test-Clear" { SubShader {
    Pass { ColorMask 0 ZWrite Off ZTest Always Cull Off }
    Pass { ZWrite Off ZTest Always Cull Off }
    Pass { ColorMask 0 ZWrite On ZTest Always Cull Off }
    Pass { ZWrite On ZTest Always Cull Off } } })";
const char kThreePassShader[] = R"(Shader "Hidden/Test-ThreePasses" { SubShader {
    Pass { ZTest Always Cull Off } Pass { ZTest Always Cull Off } Pass { ZTest Always Cull Off } } })";

class ClearWithQuadGLTest : public CameraDrawingGLTest
{
protected:
    void TearDown() override
    {
        SetClearShader(nullptr);
        for (Material* material : m_ShaderMaterials)
        {
            Shader* shader = material->GetShader();
            DestroyObjectHighLevel(material);
            DestroyObjectHighLevel(shader);
        }
        CameraDrawingGLTest::TearDown();
    }

    Shader* MakeShader(const char* source)
    {
        m_ShaderMaterials.push_back(Material::CreateMaterialFromSource(source, 0));
        return m_ShaderMaterials.back()->GetShader();
    }

    // Black colour and the given depth everywhere, the viewport on the left half.
    void ClearToBlackAndViewLeftHalf(float depth)
    {
        Device().SetViewport(0, 0, gltest::kSize, gltest::kSize);
        const float black[4] = {0, 0, 0, 1};
        Device().Clear(kGfxClearAll, black, depth, 0);
        Device().SetViewport(0, 0, gltest::kSize / 2, gltest::kSize);
    }

    // The pixels a quarter and three quarters across the middle row, as RGB.
    std::pair<ColorRGBA32, ColorRGBA32> LeftAndRight()
    {
        Image image(gltest::kSize, gltest::kSize, kTexFormatARGB32);
        EXPECT_TRUE(Device().ReadbackImage(image, 0, 0, gltest::kSize, gltest::kSize, 0, 0));
        const UInt8* row = image.GetRowPtr(gltest::kSize / 2);
        auto at = [row](int x) { return ColorRGBA32(row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3], 255); };
        return {at(gltest::kSize / 4), at(gltest::kSize * 3 / 4)};
    }

    std::vector<Material*> m_ShaderMaterials;
};

const float kGreen[4] = {0, 1, 0, 1};
const ColorRGBA32 kBlackPixel(0, 0, 0, 255);
const ColorRGBA32 kGreenPixel(0, 255, 0, 255);

TEST_F(ClearWithQuadGLTest, ColourPassFillsTheViewportOnlyAndKeepsWireframeAndMatrices)
{
    SetClearShader(MakeShader(kClearShader));
    ClearToBlackAndViewLeftHalf(1.0f);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(3, 4, 5));
    Device().SetViewMatrix(view.GetPtr());
    Device().SetWireframe(true);

    Device().ClearWithQuad(kGfxClearColor, kGreen);

    EXPECT_TRUE(Device().GetWireframe());
    EXPECT_EQ(0, std::memcmp(view.GetPtr(), Device().GetViewMatrix(), sizeof(float) * 16));
    const auto pixels = LeftAndRight();
    EXPECT_EQ(kGreenPixel, pixels.first);
    EXPECT_EQ(kBlackPixel, pixels.second) << "outside the viewport";
}

TEST_F(ClearWithQuadGLTest, DepthPassResetsDepthWithoutColour)
{
    SetClearShader(MakeShader(kClearShader));
    ClearToBlackAndViewLeftHalf(0.0f);
    Device().SetViewport(0, 0, gltest::kSize, gltest::kSize);
    Device().ClearWithQuad(kGfxClearDepth, kGreen);
    EXPECT_EQ(kBlackPixel, LeftAndRight().first) << "no colour from the depth pass";

    // A quad at mid depth passes the depth test only where the depth went back to the far plane.
    Material* red = Material::CreateMaterialFromSource(
        R"(Shader "Test/RedDepthTested" { SubShader { Pass { Cull Off ZTest LEqual ZWrite Off Color (1, 0, 0, 1) } } })",
        0);
    m_ShaderMaterials.push_back(red);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Device().SetProjectionMatrix(identity);
    Device().SetViewMatrix(identity);
    Device().SetWorldMatrix(identity);
    red->SetPass(0, 0, true);
    Device().ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& corner : corners)
        Device().ImmediateVertex(corner[0], corner[1], 0.0f);
    Device().ImmediateEnd();
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), LeftAndRight().first);
}

TEST_F(ClearWithQuadGLTest, NothingDrawnWithoutTheShaderOrWithAnotherPassCount)
{
    const struct
    {
        const char* shaderSource; // null: no clear shader
        UInt32 flags;
    } kCases[] = {{nullptr, kGfxClearColor}, {kThreePassShader, kGfxClearColor}, {kClearShader, 0}};
    for (const auto& c : kCases)
    {
        SetClearShader(c.shaderSource ? MakeShader(c.shaderSource) : nullptr);
        ClearToBlackAndViewLeftHalf(1.0f);
        Device().ClearWithQuad(c.flags, kGreen);
        EXPECT_EQ(kBlackPixel, LeftAndRight().first) << (c.shaderSource ? c.shaderSource : "no shader");
    }
}
} // namespace
