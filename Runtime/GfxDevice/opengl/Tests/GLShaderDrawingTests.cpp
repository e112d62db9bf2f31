// Drawing through the shader objects the material system hands the device: a GLSL program made for its
// ShaderProgram reads its vertex attributes as channels and draws with the values SetShaders prepares
// from a property sheet (a vector, a texture) and the world matrix BeforeDrawCall uploads; a
// fixed-function texture stage binds the sheet's texture, and the threaded client may record it.
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/ShaderProgram.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestSupport.h"

using namespace gltest;

namespace
{
// Draws quads through shader objects and texture combiners, with values taken from a property
// sheet, and checks single pixels of the read-back frame. SetUp uploads two textures, puts the
// first into the sheet as _MainTex, and clears to black. A test then adds its own values to the
// sheet, sets shaders or combiners, draws, unsets them and reads pixels. The unsetting matters
// because the device is handed pointers to objects that are locals of the test or are deleted by
// it.
const TextureID kShaderTestTexture = 900;
// Red, green and blue differ from each other, so swapped channels would fail the comparison.
const UInt8 kShaderTestTexel[4] = {200, 150, 100, 255};
// Uploaded last, so that unit 0 holds it until a draw binds the sheet's texture.
const TextureID kShaderDecoyTexture = 901;
// Far from the other texel in each colour channel, so a draw that sampled this texture could not
// pass.
const UInt8 kShaderDecoyTexel[4] = {10, 20, 30, 255};

class GLShaderDrawingTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the code below would go on with a device that may not exist.
        if (HasFatalFailure())
            return;
        UploadPlainTexture(kShaderTestTexture, kShaderTestTexel);
        UploadPlainTexture(kShaderDecoyTexture, kShaderDecoyTexel);
        m_MainTex.SetName("_MainTex");
        m_Sheet.SetTextureID(m_MainTex, kShaderTestTexture, 2, 2, 0.5f, 0.5f, 1.0f, 1.0f);
        const float black[4] = {0, 0, 0, 1};
        Device().Clear(kGfxClearAll, black, 1.0f, 0);
        // With these matrices the quad's corners at -1 and 1 reach the viewport's edges unless a
        // world matrix moves them.
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        Device().SetProjectionMatrix(identity);
        Device().SetViewMatrix(identity);
    }

    // A 2x2 texture of one colour, sampled without mip maps.
    void UploadPlainTexture(TextureID texture, const UInt8 texel[4])
    {
        std::vector<UInt8> texels;
        // The four texels are equal, so the sampled colour does not depend on the texture
        // coordinates or on filtering.
        for (int i = 0; i < 4; ++i)
            texels.insert(texels.end(), texel, texel + 4);
        Device().UploadTexture2D(texture, kGLTexDim2D, texels.data(), int(texels.size()), 2, 2, kTexFormatRGBA32, 1,
                                 0, 0, 0, 0);
        Device().SetTextureParams(texture, kGLTexDim2D, 0, 1, 1, false, 0);
    }

    // A full-viewport quad with texture coordinates 0 to 1.
    void DrawQuad()
    {
        Device().ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& corner : corners)
        {
            // Maps a corner from -1..1 to 0..1: -1 gives 0 and 1 gives 1.
            Device().ImmediateTexCoordAll((corner[0] + 1) * 0.5f, (corner[1] + 1) * 0.5f, 0);
            Device().ImmediateVertex(corner[0], corner[1], 0);
        }
        Device().ImmediateEnd();
    }

    // Reads back the whole frame for each call and returns red, green and blue of one pixel. In
    // ARGB32 the alpha byte comes first, hence the + 1.
    std::vector<UInt8> PixelAt(int x, int y)
    {
        Image image(kSize, kSize, kTexFormatARGB32);
        EXPECT_TRUE(Device().ReadbackImage(image, 0, 0, kSize, kSize, 0, 0));
        const UInt8* pixel = image.GetRowPtr(y) + x * 4 + 1;
        return {pixel[0], pixel[1], pixel[2]};
    }

    FastPropertyName m_MainTex;
    ShaderPropertySheet m_Sheet;
};
} // namespace

TEST_F(GLShaderDrawingTest, GlslProgramDrawsWithPreparedValuesTextureAndWorldMatrix)
{
    const char kText[] = "!!GLSL\n"
                         "uniform mat4 _Object2World;\n"
                         "uniform vec4 _Tint;\n"
                         "uniform sampler2D _MainTex;\n"
                         "varying vec2 uv;\n"
                         "#ifdef VERTEX\n"
                         "void main() { gl_Position = _Object2World * gl_Vertex; uv = gl_MultiTexCoord0.xy; }\n"
                         "#endif\n"
                         "#ifdef FRAGMENT\n"
                         "void main() { gl_FragColor = texture2D(_MainTex, uv) * _Tint; }\n"
                         "#endif\n";
    ShaderErrorList errors;
    ShaderProgram program(kText, errors);
    ASSERT_TRUE(program.IsSupported()) << (errors.IsEmpty() ? "" : errors.GetErrors().begin()->message);
    // The channels were not declared anywhere: they come from the attributes the program uses,
    // gl_Vertex and gl_MultiTexCoord0.
    EXPECT_EQ(kShaderChannelVertex, program.GetChannels().GetSourceForTarget(kVertexCompVertex));
    EXPECT_EQ(kShaderChannelTexCoord0, program.GetChannels().GetSourceForTarget(kVertexCompTexCoord0));

    FastPropertyName tint;
    tint.SetName("_Tint");
    m_Sheet.SetVector(tint, 0.5f, 1.0f, 0.25f, 1.0f);
    // The world matrix halves the quad: the centre is drawn, a corner keeps the clear colour.
    const float half[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Set before SetShaders here but after it in the property block test; both orders work because
    // the matrix is uploaded at the draw.
    Device().SetWorldMatrix(half);
    // The program sits at index 1; index 0 and any entries after it are null.
    ShaderProgram* programs[kShaderTypeCount] = {nullptr, &program};
    Device().SetShaders(programs, &m_Sheet);
    DrawQuad();
    // Takes the program off the device before the local object is destroyed at the end of the
    // test.
    Device().SetShaders(nullptr, nullptr);

    const std::vector<UInt8> centre = PixelAt(kSize / 2, kSize / 2);
    // The texel times the tint: 200 * 0.5 = 100, 150 * 1 = 150 and 100 * 0.25 = 25. The decoy
    // texture would give 5, 20 and 7.5.
    const float expected[3] = {kShaderTestTexel[0] * 0.5f, kShaderTestTexel[1] * 1.0f, kShaderTestTexel[2] * 0.25f};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(expected[i], float(centre[i]), 1.0f) << "channel " << i;
    // The halved quad covers the middle half of each axis, so pixel (2, 2) lies outside it.
    EXPECT_EQ((std::vector<UInt8>{0, 0, 0}), PixelAt(2, 2));
}

TEST_F(GLShaderDrawingTest, RendererPropertyBlockDrawsItsValuesForOneDrawOnly)
{
    const char kText[] = "!!GLSL\n"
                         "uniform mat4 _Object2World;\n"
                         "uniform vec4 _Tint;\n"
                         "uniform float _Gain;\n"
                         "#ifdef VERTEX\n"
                         "void main() { gl_Position = _Object2World * gl_Vertex; }\n"
                         "#endif\n"
                         "#ifdef FRAGMENT\n"
                         "void main() { gl_FragColor = _Tint * _Gain; }\n"
                         "#endif\n";
    ShaderErrorList errors;
    ShaderProgram program(kText, errors);
    ASSERT_TRUE(program.IsSupported()) << (errors.IsEmpty() ? "" : errors.GetErrors().begin()->message);
    FastPropertyName tint, gain;
    tint.SetName("_Tint");
    gain.SetName("_Gain");
    // The sheet says red with gain 1 and the block says green with gain 0.5, so the colour of a
    // pixel tells which values a draw used, for the vector and the float alike.
    m_Sheet.SetVector(tint, 1.0f, 0.0f, 0.0f, 1.0f);
    m_Sheet.SetFloat(gain, 1.0f);
    MaterialPropertyBlock block;
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    block.AddVector(tint, green);
    block.AddFloat(gain, 0.5f);
    ShaderProgram* programs[kShaderTypeCount] = {nullptr, &program};

    // The left half with the renderer's own values, then the right half as the next renderer with the
    // pass set again from the material.
    const float left[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.5f, 0, 0, 1};
    const float right[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    Device().SetShaders(programs, &m_Sheet);
    Device().SetWorldMatrix(left);
    // Comes after SetShaders, which prepares the sheet's values, so that the block's values
    // replace them for the next draw.
    Device().SetMaterialProperties(block);
    DrawQuad();
    // Preparing the sheet again has to bring back red and gain 1; if the block's values stayed,
    // the right half would be green too.
    Device().SetShaders(programs, &m_Sheet);
    Device().SetWorldMatrix(right);
    DrawQuad();
    Device().SetShaders(nullptr, nullptr);

    // The sample points are the middles of the two halves, away from their shared edge.
    const std::vector<UInt8> own = PixelAt(kSize / 4, kSize / 2);
    EXPECT_EQ(0, own[0]);
    // Green 1.0 * gain 0.5 is 127.5 of 255, so rounding either way has to be accepted.
    EXPECT_NEAR(128.0f, float(own[1]), 1.0f);
    EXPECT_EQ(0, own[2]);
    EXPECT_EQ((std::vector<UInt8>{255, 0, 0}), PixelAt(3 * kSize / 4, kSize / 2));
}

TEST_F(GLShaderDrawingTest, FixedFunctionStageBindsTheSheetsTexture)
{
    TextureBinding stage;
    // The stage names its texture by property index only; the texture itself is looked up in the
    // sheet.
    stage.textureName = m_MainTex.index;
    EXPECT_TRUE(Device().IsCombineModeSupported(stage.colorCombiner));
    EXPECT_TRUE(Device().IsCombineModeSupported(stage.alphaCombiner));

    TextureCombinersHandle combiners = Device().CreateTextureCombiners(1, &stage, &m_Sheet, false, false);
    ASSERT_NE(nullptr, combiners);
    Device().SetTextureCombiners(combiners, &m_Sheet);
    DrawQuad();
    // Unset before deleting, so that the device does not keep combiners that no longer exist.
    Device().SetTextureCombiners(nullptr, nullptr);
    Device().DeleteTextureCombiners(combiners);

    const std::vector<UInt8> centre = PixelAt(kSize / 2, kSize / 2);
    // The texel must arrive unchanged; 10, 20, 30 would mean that unit 0 still held the decoy.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(kShaderTestTexel[i], centre[i]) << "channel " << i;
}
