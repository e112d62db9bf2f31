// GLSL programs: uniform arrays become numbered parameters, driver logs become errors with their line,
// texts without a fragment section get no fog variant, an empty text binds program 0, and the fog
// variants fog by the depth the vertex stage writes, as the CPU computes it.
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/opengl/GLSLText.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgramGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestSupport.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"

#include <cmath>
#include <map>
#include <memory>

using namespace gltest;

namespace
{
// Compiles small GLSL texts through the device and checks the resulting program objects, and calls
// the log reporter and the fog patch directly on plain strings. A text starts with "!!GLSL" and
// holds both stages, which the VERTEX and FRAGMENT defines select. Failures do not come back as a
// null program: the object reports them through IsSupported and the messages land in the
// ShaderErrorList passed in. The device tests need the fixture's device, while the tests of the
// text functions run without one.
const char kPassThrough[] = "!!GLSL\n"
                            "#ifdef VERTEX\n"
                            "void main() { gl_Position = gl_Vertex; gl_FrontColor = gl_Color; }\n"
                            "#endif\n"
                            "#ifdef FRAGMENT\n"
                            "void main() {\n"
                            "  gl_FragColor = gl_Color;\n"
                            "}\n"
                            "#endif\n";

// A fragment section that writes white.
const char kWhiteFragment[] = "#ifdef FRAGMENT\n"
                              "void main() { gl_FragColor = vec4(1.0); }\n"
                              "#endif\n";

class GLGlslProgramTest : public GLDeviceTest
{
protected:
    // Builds the program with the driver's console output captured.
    std::unique_ptr<GpuProgram> Create(const std::string& text, ShaderErrorList& errors)
    {
        // Only one stdout capture can be open at a time in googletest, so each start needs its
        // matching GetCapturedStdout; the returned text is dropped on purpose, since the tests
        // read the error list instead.
        testing::internal::CaptureStdout();
        std::unique_ptr<GpuProgram> program(Device().CreateGpuProgram(nullptr, text, errors));
        testing::internal::GetCapturedStdout();
        return program;
    }
};
} // namespace

TEST_F(GLGlslProgramTest, UniformArraysBecomeNumberedParameters)
{
    // The vertex stage reads the four lights elements and the last element of big because a linker
    // may drop uniforms or trailing array elements that nothing uses; big[119] keeps the array at
    // its full 120.
    const std::string text =
        "!!GLSL\n"
        "uniform vec4 lights[4];\n"
        "uniform mat4 world;\n"
        "uniform float big[120];\n"
        "#ifdef VERTEX\n"
        "void main() { gl_Position = world * gl_Vertex + lights[0] + lights[1] + lights[2] + lights[3]"
        " + vec4(big[119]); }\n"
        "#endif\n" +
        std::string(kWhiteFragment);
    ShaderErrorList errors;
    std::unique_ptr<GpuProgram> program = Create(text, errors);
    ASSERT_TRUE(program && program->IsSupported()) << (errors.IsEmpty() ? "" : errors.GetErrors().begin()->message);
    const GpuProgramParameters& params = static_cast<GlslGpuProgramGL*>(program.get())->GetParams(0);
    std::map<std::string, int> locations;
    int bigCount = 0;
    for (const auto& param : params.GetValueParams())
    {
        const std::string name = param.m_Name.GetName();
        locations[name] = param.m_Index;
        // The comparison is true for names starting with "big" and adds 1 for each of them.
        bigCount += name.compare(0, 3, "big") == 0;
    }
    // This has to be asserted before the loop, because operator[] on the map would insert a
    // missing name with location 0.
    ASSERT_EQ(1u, locations.count("lights0"));
    // Array elements take consecutive locations: if lights0 is at 5, lights3 must be at 8.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(locations["lights0"] + i, locations["lights" + std::to_string(i)]) << i;
    EXPECT_EQ(0u, locations.count("lights"));
    EXPECT_EQ(1u, locations.count("world"));
    // An array of 120 gives 99 parameters, so the numbering is capped and the remaining elements
    // have no parameter of their own.
    EXPECT_EQ(99, bigCount);
}

TEST(GLSLErrorReport, LinesComeFromCompileLogsOnly)
{
    const struct
    {
        int kind;
        const char* head;
        int line;
    } kCases[] = {{0, "GLSL Error in Vertex Shader: ", 12},
                  {1, "GLSL Error in Fragment Shader: ", 12},
                  {2, "GLSL Error while linking: ", 0}};
    for (const auto& c : kCases)
    {
        ShaderErrorList errors;
        ReportGLSLError("0(12) : error C1008: undefined variable \"x\"", c.kind, errors);
        ASSERT_EQ(1u, errors.GetErrors().size());
        const ShaderError& error = *errors.GetErrors().begin();
        EXPECT_EQ(std::string(c.head) + "0(12) : error C1008: undefined variable \"x\"", error.message);
        EXPECT_EQ(c.line, error.line) << c.kind;
        EXPECT_FALSE(error.warning);
    }
}

// Mesa's logs read "0:LINE(COLUMN): error: ...": the error is filed at the line, not the column.
TEST_F(GLGlslProgramTest, MesaCompileLogGivesTheErrorsLine)
{
    // The wide gap puts undefinedThing far to the right, so its column cannot be mistaken for the
    // line number 5.
    const std::string text = "!!GLSL\n"
                             "#ifdef VERTEX\n"
                             "void main() {\n"
                             "    gl_Position =                          undefinedThing;\n"
                             "}\n"
                             "#endif\n" +
                             std::string(kWhiteFragment);
    ShaderErrorList errors;
    Create(text, errors);
    ASSERT_FALSE(errors.IsEmpty());
    const ShaderError& error = *errors.GetErrors().begin();
    // The stage's source is "#define VERTEX" and the text after "!!GLSL" (from its line break): the bad
    // line is the fifth; Mesa puts the column in the parentheses.
    ASSERT_EQ(0u, error.message.find("GLSL Error in Vertex Shader: 0:5(")) << error.message;
    // Counted through: "#define VERTEX" is 1, the rest of the "!!GLSL" line is 2, "#ifdef VERTEX"
    // is 3, "void main() {" is 4 and the assignment is 5.
    EXPECT_EQ(5, error.line) << error.message;
}

TEST_F(GLGlslProgramTest, BadTextIsReportedAndEmptyTextBindsProgramZero)
{
    ShaderErrorList errors;
    // Without #ifdef sections both stages see the same faulty main; the first error in the list is
    // the vertex stage's.
    std::unique_ptr<GpuProgram> bad(
        Device().CreateGpuProgram(nullptr, "!!GLSL\nvoid main() { gl_Position = undefinedThing; }\n", errors));
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->IsSupported());
    ASSERT_FALSE(errors.IsEmpty());
    EXPECT_EQ(0u, errors.GetErrors().begin()->message.find("GLSL Error in Vertex Shader: "));

    // The list still holds the errors of the bad text, so this program is judged by IsSupported
    // and not by an empty list.
    std::unique_ptr<GpuProgram> empty(Device().CreateGpuProgram(nullptr, "!!GLSL", errors));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->IsSupported());
    EXPECT_EQ(0u, static_cast<GlslGpuProgramGL*>(empty.get())->GetProgramName(1));
}

TEST(GLSLFogPatch, TextsWithoutAFragmentSectionCannotFog)
{
    std::string text = "#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n";
    EXPECT_FALSE(PatchGLSLFog(text, 1));
    // Skips the seven characters of "!!GLSL" and its line break, as the patch works on the text
    // behind that marker.
    std::string good = kPassThrough + 7;
    ASSERT_TRUE(PatchGLSLFog(good, 1));
    // The vertex stage only stores the raw depth, right after the position is written; the
    // fragment stage turns it into a factor. For mode 1 that is z times a scale plus an offset,
    // clamped to 0..1, where 0 gives pure fog colour and 1 the unfogged colour.
    EXPECT_NE(std::string::npos, good.find("gl_Position = gl_Vertex;_zelta_FogVar = gl_Position.z;\n"));
    EXPECT_NE(std::string::npos,
              good.find("gl_FragColor = gl_Color;\n  float _patchFog = clamp (_zelta_FogParams.z * _zelta_FogVar + "
                        "_zelta_FogParams.w, 0.0, 1.0);\n  gl_FragColor.rgb = mix (_zelta_FogColor.rgb, "
                        "gl_FragColor.rgb, _patchFog);\n"));
}

TEST_F(GLGlslProgramTest, FogVariantsFogByTheDepthTheVertexStageWrites)
{
    ShaderErrorList errors;
    // This vertex stage copies gl_Vertex to gl_Position, so the depth that fogs is the z of the
    // vertices drawn.
    std::unique_ptr<GpuProgram> program(Device().CreateGpuProgram(nullptr, kPassThrough, errors));
    ASSERT_TRUE(program && program->IsSupported());
    ExpectFogFromProgramDepth(Device(), program.get(), nullptr);
    // release() gives up ownership, so the device destroys the program and the unique_ptr does not
    // delete it a second time.
    Device().DestroySubProgram(program.release());
}
