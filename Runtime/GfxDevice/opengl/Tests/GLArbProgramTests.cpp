// ARB assembly programs: loading (and the error report of a bad text), shader-level 3.0 texts on a
// lesser device, the text patches of the fog variants, and the fog those variants draw, against the
// fog the CPU computes from the fog coordinate the vertex program writes.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/opengl/ArbGpuProgramGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestSupport.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"

#include <cmath>
#include <memory>

using namespace gltest;

namespace
{
// Transforms the position row by row and passes the colour through. The row that writes
// result.position.z is a plain DP4, the same form the first case of the vertex fog patch test
// covers.
const char kVertexProgram[] = "!!ARBvp1.0\n"
                              "PARAM mvp[4] = { state.matrix.mvp };\n"
                              "DP4 result.position.x, mvp[0], vertex.position;\n"
                              "DP4 result.position.y, mvp[1], vertex.position;\n"
                              "DP4 result.position.z, mvp[2], vertex.position;\n"
                              "DP4 result.position.w, mvp[3], vertex.position;\n"
                              "MOV result.color, vertex.color;\n"
                              "END\n";
const char kFragmentProgram[] = "!!ARBfp1.0\n"
                                "MOV result.color, fragment.color;\n"
                                "END\n";

using GLArbProgramTest = GLDeviceTest;
} // namespace

TEST_F(GLArbProgramTest, TextsLoadAndABadOneIsReported)
{
    ShaderErrorList errors;
    std::unique_ptr<GpuProgram> vertex(Device().CreateGpuProgram(nullptr, kVertexProgram, errors));
    std::unique_ptr<GpuProgram> fragment(Device().CreateGpuProgram(nullptr, kFragmentProgram, errors));
    ASSERT_TRUE(vertex && fragment);
    EXPECT_TRUE(vertex->IsSupported());
    EXPECT_TRUE(fragment->IsSupported());
    EXPECT_EQ(kGpuProgramVertex, vertex->GetGpuProgramType());

    // The error report is printed to standard output, so it is captured around the one call that
    // should fail.
    testing::internal::CaptureStdout();
    std::unique_ptr<GpuProgram> bad(Device().CreateGpuProgram(nullptr, "!!ARBfp1.0\nMOV result.color, nonsense;\nEND\n", errors));
    const std::string log = testing::internal::GetCapturedStdout();
    // A bad text still yields an object; the failure shows only in IsSupported.
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->IsSupported());
    // Position 0 means that the log starts with this prefix, with nothing printed before it.
    EXPECT_EQ(0u, log.find("ARB shader compile error: ")) << log;
    EXPECT_NE(std::string::npos, log.find(" for !!ARBfp1.0\nMOV result.color, nonsense;")) << log;
    // The rejected program must not leave a GL error pending for later calls to trip over.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());

    // The same fragment text loaded above, so with the level lowered to 20 only the "3.0-" prefix
    // can account for the refusal.
    GetGraphicsCaps().shaderLevel = 20;
    std::unique_ptr<GpuProgram> level30(Device().CreateGpuProgram(nullptr, std::string("3.0-") + kFragmentProgram, errors));
    ASSERT_TRUE(level30);
    EXPECT_FALSE(level30->IsSupported());
}

TEST(ArbFogPatch, FragmentProgramsGainTheFogOption)
{
    // The mixed line ending and the blank line check where the option goes: after both, directly
    // before the first instruction, with the original bytes kept.
    std::string text = "!!ARBfp1.0\r\n\nMOV result.color, fragment.color;\nEND\n";
    ASSERT_TRUE(PatchARBFragmentProgramFog(text, 2));
    EXPECT_EQ("!!ARBfp1.0\r\n\nOPTION ARB_fog_exp;\nMOV result.color, fragment.color;\nEND\n", text);
    EXPECT_FALSE(PatchARBFragmentProgramFog(text, 1)); // already has an option
    // With no line after the header there is no place to insert the option, so the patch must
    // report failure.
    std::string headerOnly = "!!ARBfp1.0";
    EXPECT_FALSE(PatchARBFragmentProgramFog(headerOnly, 1));
}

TEST(ArbFogPatch, VertexProgramsWriteTheirDepthIntoTheFogCoordinate)
{
    // The cases cover the two ways of writing the position, then two refusals. A DP4 into
    // position.z is repeated with result.fogcoord as its target, and a MOV of a whole register
    // gains a MOV of its z. A program that already writes the fog coordinate, or never writes a
    // position, is refused.
    const struct
    {
        const char* text;
        const char* patched; // null: the patch fails
    } kCases[] = {
        {"!!ARBvp1.0\nDP4 result.position.z, mvp[2], vertex.position;\nEND\n",
         "!!ARBvp1.0\nDP4 result.position.z, mvp[2], vertex.position;\nDP4 result.fogcoord, mvp[2], vertex.position;\nEND\n"},
        {"!!ARBvp1.0\nMOV result.position, R0;\nEND\n",
         "!!ARBvp1.0\nMOV result.position, R0;\nMOV result.fogcoord, R0.z;\nEND\n"},
        {"!!ARBvp1.0\nMOV result.fogcoord.x, R0.z;\nMOV result.position, R0;\nEND\n", nullptr},
        {"!!ARBvp1.0\nMOV result.color, R0;\nEND\n", nullptr},
    };
    for (const auto& c : kCases)
    {
        std::string text = c.text;
        // The return value is checked for every case, the text only where a patched form is
        // expected; what a refused text looks like afterwards is not tested.
        EXPECT_EQ(c.patched != nullptr, PatchARBVertexProgramFog(text)) << c.text;
        if (c.patched != nullptr)
        {
            EXPECT_EQ(c.patched, text);
        }
    }
}

// Draws with the pass-through programs, so the colour reaches the fog stage unchanged and the
// result depends on the fog alone.
TEST_F(GLArbProgramTest, FogVariantsFogByTheProgramsFogCoordinate)
{
    ShaderErrorList errors;
    std::unique_ptr<GpuProgram> vertex(Device().CreateGpuProgram(nullptr, kVertexProgram, errors));
    std::unique_ptr<GpuProgram> fragment(Device().CreateGpuProgram(nullptr, kFragmentProgram, errors));
    ASSERT_TRUE(vertex && fragment);
    // The fog coordinate is the clip-space z the vertex program writes.
    ExpectFogFromProgramDepth(Device(), vertex.get(), fragment.get());
    // Ownership passes to the device here; release keeps the unique_ptr from deleting the program
    // a second time.
    Device().DestroySubProgram(vertex.release());
    Device().DestroySubProgram(fragment.release());
    // Once both programs are destroyed, the device must no longer report a vertex shader as
    // active.
    EXPECT_FALSE(Device().IsShaderActive(kShaderVertex));
}
