// Loaded GLSL ES programs on the OpenGL ES 2.0 device: their parameters, the built-in matrices and a
// renderer's own values at draw time, and the fog variants, drawn on Mesa and read back.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES20.h"
#include "Runtime/GfxDevice/opengles/Tests/GLES20DeviceFixtures.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Draws the fixture's left-half triangles through a loaded program: the world matrix moves them.
const char kES20LoadedProgramText[] = "!!GLES\n"
                                      "uniform vec4 _Color;\n"
                                      "#ifdef VERTEX\n"
                                      "attribute vec4 _glesVertex;\n"
                                      "uniform mat4 glstate_matrix_mvp;\n"
                                      "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                                      "#endif\n"
                                      "#ifdef FRAGMENT\n"
                                      "void main() { gl_FragColor = _Color; }\n"
                                      "#endif\n";

// Global because the log callback is a plain function with no room for a test object; the test
// sets it to zero before loading.
int s_ArrayWarnings = 0;
// Counts only messages holding this phrase, so other log output during a load does not disturb the
// result.
void CountArrayWarnings(const char* message, const char*, LogType)
{
    if (std::string(message).find("GLSL: array sizes larger than 99 not supported") != std::string::npos)
        ++s_ArrayWarnings;
}

// Adds loaded programs to the drawing fixture, whose triangles and clear it reuses. A test calls
// Load, then Bind, sets the state it is after, and calls DrawBound. The test also has to hand the
// program back through DestroySubProgram.
class GfxDeviceGLES20ProgramTest : public GfxDeviceGLES20DrawTest
{
protected:
    // The error list is dropped on return, so a failed compile shows only in the program's
    // IsSupported and in what was printed. The cast is unchecked and relies on the text starting
    // with "!!GLES".
    GlslGpuProgramGLES20* Load(const char* text)
    {
        ShaderErrorList errors;
        return static_cast<GlslGpuProgramGLES20*>(m_Device->CreateGpuProgram(nullptr, text, errors));
    }

    void Bind(GpuProgram* program)
    {
        // One program object carries both the vertex and the fragment section, so filling the
        // vertex slot is enough.
        GpuProgram* programs[kShaderTypeCount] = {};
        programs[kShaderVertex] = program;
        const UInt8* buffers[kShaderTypeCount] = {};
        static_cast<GfxDeviceGLES20*>(m_Device)->SetShadersThreadable(programs, buffers);
    }

    // Clears to black, draws the triangles through the bound program and reads the frame back.
    void DrawBound(Image& rgb)
    {
        ClearToBlack();
        // The draw below calls GL directly, so the device has to bring its matrices, property
        // values and fog to the program first.
        m_Device->BeforeDrawCall(false);
        gGLES.glDrawArrays(GL_TRIANGLES, 0, 6);
        // A fatal failure here returns from DrawBound alone; the calling test carries on with the
        // image as it is.
        ASSERT_TRUE(m_Device->ReadbackImage(rgb, 0, 0, kES20DeviceWidth, kES20DeviceHeight, 0, 0));
    }

    // Three bytes a pixel in RGB24, so x = 5 starts at byte 15 of the middle row. The caller keeps
    // x inside the image.
    static std::vector<UInt8> Pixel(Image& rgb, int x)
    {
        const UInt8* pixel = rgb.GetRowPtr(kES20DeviceHeight / 2) + x * 3;
        return {pixel[0], pixel[1], pixel[2]};
    }
};
} // namespace

// An array becomes one parameter for each element, named by the array name and index. Of the 120
// elements the first 99 are kept, and the cut is logged once, not once for each lost element.
TEST_F(GfxDeviceGLES20ProgramTest, UniformsBecomeParametersWithArraysCutAt99)
{
    // The callback is in place only around the load, so the count belongs to this program.
    RegisterLogCallback(CountArrayWarnings, true);
    s_ArrayWarnings = 0;
    GlslGpuProgramGLES20* program =
        Load("!!GLES\n"
             "#ifdef VERTEX\n"
             "attribute vec4 _glesVertex;\n"
             "uniform mat4 glstate_matrix_mvp;\n"
             "uniform vec4 _Colors[120];\n"
             "varying vec4 v;\n"
             "void main() {\n"
             "  v = vec4(0.0);\n"
             "  for (int i = 0; i < 120; ++i) v += _Colors[i];\n"
             "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
             "}\n"
             "#endif\n"
             "#ifdef FRAGMENT\n"
             "uniform sampler2D _MainTex;\n"
             "uniform mat3 _Basis;\n"
             "varying vec4 v;\n"
             "void main() { gl_FragColor = texture2D(_MainTex, v.xy) + vec4(_Basis[0], v.w); }\n"
             "#endif\n");
    RegisterLogCallback(nullptr, true);
    ASSERT_NE(nullptr, program);
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(1, s_ArrayWarnings);
    // Variant 0 is the program without fog.
    GpuProgramParameters& params = program->GetReadyParams(0);
    int colors = 0, basis = 0;
    for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
    {
        // Only the mat3 has three rows. Whatever else is listed counts as a colour, so an
        // unexpected extra parameter would push that count above 99.
        if (param.m_RowCount == 3)
            ++basis;
        else
            ++colors;
    }
    EXPECT_EQ(99, colors);
    EXPECT_EQ(1, basis);
    // Elements 0 to 98 are the 99 kept, which makes 98 the last name found and 99 the first one
    // missing.
    EXPECT_NE(nullptr, params.FindParam(MakeFastPropertyName("_Colors98")));
    EXPECT_EQ(nullptr, params.FindParam(MakeFastPropertyName("_Colors99")));
    // Fatal, because the next line reads element 0.
    ASSERT_EQ(1u, params.GetTextureParams().size());
    EXPECT_EQ(kTexDim2D, params.GetTextureParams()[0].m_Dim);
    // The built-in matrix is a per-draw slot, not a value parameter.
    EXPECT_GE(params.GetBuiltinParams().mat[kShaderInstanceMatMVP].gpuIndex, 0);
    m_Device->DestroySubProgram(program);
}

// A failed compile still gives an object, so callers have to ask IsSupported and not test for
// null. Binding such a program leaves the vertex stage inactive.
TEST_F(GfxDeviceGLES20ProgramTest, AProgramThatDoesNotCompileIsNotSupported)
{
    // Capturing starts before the load because the compile messages go to standard output;
    // fetching the text ends the capture.
    testing::internal::CaptureStdout();
    GlslGpuProgramGLES20* program = Load("!!GLES\n#ifdef VERTEX\nvoid main() { oops }\n#endif\n");
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, program);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_NE(std::string::npos, printed.find("Vertex Shader:\n")) << printed;
    Bind(program);
    EXPECT_FALSE(m_Device->IsShaderActive(kShaderVertex));
    m_Device->DestroySubProgram(program);
}

// The triangles cover clip x from -1 to 0. Moved by 1 they cover 0 to 1, so the first column shows
// the clear colour and the last one the drawn colour.
TEST_F(GfxDeviceGLES20ProgramTest, TheWorldMatrixAndARenderersColorReachTheDraw)
{
    GlslGpuProgramGLES20* program = Load(kES20LoadedProgramText);
    ASSERT_NE(nullptr, program);
    Bind(program);
    EXPECT_TRUE(m_Device->IsShaderActive(kShaderVertex));
    Matrix4x4f moveRight = Matrix4x4f::identity;
    // Element 12 is the x translation of a column-major matrix.
    moveRight.m_Data[12] = 1.0f;
    m_Device->SetWorldMatrix(moveRight.m_Data);
    MaterialPropertyBlock block;
    const float color[4] = {0.2f, 0.4f, 0.8f, 1.0f};
    // The block is the only source of _Color in this test. Its 0.2, 0.4 and 0.8 read back as 51,
    // 102 and 204, since 0.2 * 255 = 51.
    block.AddVector(MakeFastPropertyName("_Color"), color);
    m_Device->SetMaterialProperties(block);
    Image rgb(kES20DeviceWidth, kES20DeviceHeight, kTexFormatRGB24);
    DrawBound(rgb);
    EXPECT_EQ(kClearColor, Pixel(rgb, 0));
    EXPECT_EQ(kDrawnColor, Pixel(rgb, kES20DeviceWidth - 1));

    // Destroying the program in use unbinds it.
    m_Device->DestroySubProgram(program);
    EXPECT_FALSE(m_Device->IsShaderActive(kShaderVertex));
}

// A granted fog variant answers with its own mode, and 0 stands for the base program. Asking again
// for exponential fog returns the same GL program name, so no second program is linked.
TEST_F(GfxDeviceGLES20ProgramTest, FogVariantsAreBuiltOnceAndFogTheDraw)
{
    GlslGpuProgramGLES20* program = Load(kES20LoadedProgramText);
    ASSERT_NE(nullptr, program);
    EXPECT_EQ(0, program->GetFogVariant(kFogDisabled));
    EXPECT_EQ(kFogExp, program->GetFogVariant(kFogExp));
    const unsigned exponential = program->GetProgramName(kFogExp);
    EXPECT_NE(0u, exponential);
    EXPECT_NE(program->GetProgramName(0), exponential);
    EXPECT_EQ(kFogExp, program->GetFogVariant(kFogExp));
    EXPECT_EQ(exponential, program->GetProgramName(kFogExp));

    // Linear fog whose end is its start fogs everything fully.
    GfxFogParams fog = {};
    fog.mode = kFogLinear;
    fog.color[1] = fog.color[3] = 1.0f;
    fog.start = fog.end = 5.0f;
    // Only the exponential variant was requested above, so the linear one has to be chosen on the
    // way to the draw.
    m_Device->SetFog(fog);
    Bind(program);
    Image rgb(kES20DeviceWidth, kES20DeviceHeight, kTexFormatRGB24);
    DrawBound(rgb);
    // Full fog replaces the drawn colour with opaque green. The extra parentheses keep the macro
    // from splitting the list at its commas.
    EXPECT_EQ((std::vector<UInt8>{0, 255, 0}), Pixel(rgb, 0));
    m_Device->DestroySubProgram(program);

    // A fragment stage without an output cannot be fogged: the base program draws.
    GlslGpuProgramGLES20* unfoggable = Load("!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                                            "void main() { gl_Position = _glesVertex; }\n#endif\n"
                                            "#ifdef FRAGMENT\nvoid main() { }\n#endif\n");
    ASSERT_NE(nullptr, unfoggable);
    EXPECT_TRUE(unfoggable->IsSupported());
    EXPECT_EQ(0, unfoggable->GetFogVariant(kFogLinear));
    // Asked a second time to check that a variant which could not be made gives the same answer
    // again.
    EXPECT_EQ(0, unfoggable->GetFogVariant(kFogLinear));
    m_Device->DestroySubProgram(unfoggable);
}
