// The replay of recorded device calls: every call it knows, replayed into a second recording device,
// logs the same line again; lines it cannot turn back into a call are kept aside.
#include "Runtime/GfxDevice/Tests/RecordedCallReplay.h"

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One of each call the replay knows, with values "%g" prints exactly.
void MakeEveryReplayedCall(RecordingGfxDevice& device, VBO& vbo, TextureCombinersHandle combiners)
{
    // Halves and quarters are short in decimal as well as exact in binary, so reading the printed
    // text back gives the same float and the line logged again cannot differ in a digit.
    const float color[4] = {0.5f, 0.25f, 1, 1};
    const float matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    GfxBlendState blend;
    blend.srcBlend = kBlendOne;
    blend.dstBlend = kBlendOne;
    GfxDepthState depth;
    depth.depthWrite = false;
    GfxStencilState stencil;
    stencil.stencilEnable = true;
    stencil.readMask = 7;
    GfxRasterState raster;
    raster.depthBias = 2;
    raster.slopeScaledDepthBias = 0.5f;
    GfxVertexLight light = {{1, 2, 3, 1}, {0, 0, 1, 0}, {1, 0.5f, 0.25f, 1}, 10, 0.25f, 30, 2};
    const GfxFogParams fog = {kFogLinear, {0.5f, 0.5f, 0.5f, 1}, 1, 100, 0.25f};
    // A line cannot bring a program back, so the form of this call that replays is the one with a
    // null for each shader type.
    ShaderProgram* const noPrograms[kShaderTypeCount] = {};

    // A null surface is the back buffer. A line that names a texture's surface, such as [rs#1], is
    // kept aside instead.
    RenderSurfaceHandle backBuffer[1] = {nullptr};

    device.InvalidateState();
    device.SetRenderTargets(1, backBuffer, nullptr, -1);
    device.Clear(kGfxClearAll, color, 1.0f, 3);
    device.SetInvertProjectionMatrix(true);
    // The nested create runs first and logs a line of its own, so this statement adds two lines to
    // the log and the replay has to reproduce both.
    device.SetBlendState(device.CreateBlendState(blend), 0.5f);
    device.SetDepthState(device.CreateDepthState(depth));
    device.SetStencilState(device.CreateStencilState(stencil), 4);
    device.SetRasterState(device.CreateRasterState(raster));
    // Covers a call whose object is null: the replay must hand the null on, not a state object
    // made from a description.
    device.SetBlendState(nullptr, 0);
    device.SetSRGBWrite(true);
    device.SetUserBackfaceMode(true);
    device.SetWireframe(false);
    device.SetWorldMatrix(matrix);
    device.SetViewMatrix(matrix);
    device.SetProjectionMatrix(matrix);
    device.SetInverseScale(0.5f);
    device.SetNormalizationAndBackface(2, true);
    device.SetFFLighting(true, false, 1);
    device.SetMaterial(color, color, color, color, 0.75f);
    device.SetColor(color);
    device.SetViewport(1, 2, 320, 200);
    device.SetScissorRect(3, 4, 32, 20);
    device.DisableScissor();
    device.SetTextureCombiners(combiners, nullptr);
    device.SetTextureCombiners(nullptr, nullptr);
    device.SetShaders(noPrograms, nullptr);
    device.SetTexture(kShaderFragment, 1, 1, 42, kTexDim2D, -0.5f);
    device.SetTextureTransform(1, kTexDim2D, 0, false, matrix);
    device.DisableLights(2);
    device.SetLight(1, light);
    device.SetAmbient(color);
    device.SetFog(fog);
    device.DisableFog();
    device.BeforeDrawCall(false);
    // Logs as "vbo#1.DrawVBO(12, 36, 0, 4, 24)". The channels are not in the line, so empty ones
    // are passed here, as the replay does.
    vbo.DrawVBO(ChannelAssigns(), 12, 36, kPrimitiveTriangles, 4, 24);
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateNormal(0, 0, 1);
    device.ImmediateColor(1, 0.5f, 0.25f, 1);
    device.ImmediateTexCoordAll(0.5f, 0.5f, 0);
    device.ImmediateTexCoord(1, 0.25f, 0.75f, 0);
    device.ImmediateVertex(-1, 1, 0.5f);
    device.ImmediateEnd();
}
} // namespace

// Uses the first device's log both as the input of the replay and as the output expected from the
// second device, so no line has to be written out by hand.
TEST(RecordedCallReplay, EveryKnownCallLogsItsLineAgain)
{
    RecordingGfxDevice recorded;
    VBO* vbo = recorded.CreateVBO();
    TextureCombinersHandle combiners = recorded.CreateTextureCombiners(0, nullptr, nullptr, false, false);
    // Without this the log would begin with "CreateVBO() = vbo#1", which the replay keeps aside,
    // and both the empty list and the equal counts below would fail.
    recorded.ClearLog();
    MakeEveryReplayedCall(recorded, *vbo, combiners);
    const std::vector<std::string> lines = recorded.GetLog();

    // A new device numbers its buffers from 1, so the buffer the replay makes here prints as vbo#1
    // too. The replay keeps a reference to this device, which therefore has to outlive it.
    RecordingGfxDevice target;
    {
        RecordedCallReplay replay(target, lines);
        EXPECT_EQ(std::vector<std::string>(), replay.GetUnknownLines());
        EXPECT_EQ(lines.size(), replay.GetCallCount());
        // The second round shows that a replay uses nothing up: the same decoded calls can be made
        // again for each measured frame.
        for (int round = 0; round < 2; ++round)
        {
            // In the first round this also drops what making the objects in the constructor
            // logged.
            target.ClearLog();
            replay.Replay();
            EXPECT_EQ(lines, target.GetLog()) << "round " << round;
        }
    }
    recorded.DeleteVBO(vbo);
    recorded.DeleteTextureCombiners(combiners);
}

TEST(RecordedCallReplay, LinesWithoutAReplayableCallAreKeptAside)
{
    // Built in a loop because the line carries one flag per shader type, so its length follows
    // kShaderTypeCount.
    std::string programBound = "SetShaders(";
    for (int type = 0; type < kShaderTypeCount; ++type)
        programBound += type == 0 ? "0" : (type == kShaderVertex ? " 1" : " 0");
    programBound += ")";
    // A known name is not enough for a line to be taken. Calls share one array of values and keep
    // only their first index, so a SetColor decoded with two numbers instead of four would read on
    // into the next call's.
    const std::vector<std::string> unknown = {
        programBound,          // a GPU program cannot be made back from its line
        "CreateVBO() = vbo#1", // objects are made by the replay itself
        "SetColor((1 0.5))",   // too few values
        "UploadTexture2D(3, 2, 16 bytes crc 0a1b2c3d, 2, 2, 4, 1, 0, 0, 0, 0)", // not a frame's call
        "SetViewport(0, 0, 32, 32",                                             // cut short
        "SetRenderTargets(1, [rs#1], null, -1)",                                // a texture's surface
    };
    std::vector<std::string> lines = unknown;
    // Placed between unknown lines, the one good line shows that a refused line stops neither the
    // decoding after it nor the order of those kept.
    lines.insert(lines.begin() + 2, "DisableScissor()");

    RecordingGfxDevice target;
    RecordedCallReplay replay(target, lines);
    EXPECT_EQ(unknown, replay.GetUnknownLines());
    ASSERT_EQ(1u, replay.GetCallCount());
    target.ClearLog();
    replay.Replay();
    EXPECT_EQ(std::vector<std::string>{"DisableScissor()"}, target.GetLog());
}
