/*
 * Checks the text log that the other device tests rely on: which line each call writes, which
 * calls write more than one, and how CountCalls finds them. State objects are compared by pointer,
 * since the device hands out one object per description. The last test writes the log on one
 * thread while another reads it.
 */
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"

#include <gtest/gtest.h>

#include <thread>

TEST(RecordingGfxDevice, RecordsAFrame)
{
    RecordingGfxDevice device;
    const float color[4] = {0, 0, 0, 1};
    const float matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    GfxVertexLight light = {};
    light.color[0] = 1;
    light.spotAngle = -1;
    light.type = kLightDirectional;

    device.BeginFrame();
    device.Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
    device.SetViewport(0, 0, 320, 200);
    // One call, two lines: the matrix is logged as SetWorldMatrix and the type as
    // SetNormalizationAndBackface(1, false).
    device.SetWorldMatrixAndType(matrix, 1);
    device.SetLight(0, light);
    device.DisableLights(1);
    VBO* vbo = device.CreateVBO();
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.25f);
    vbo->DrawVBO(ChannelAssigns(), 0, 36, kPrimitiveTriangles, 0, 24);
    device.EndFrame();
    device.PresentFrame();
    device.DeleteVBO(vbo);

    const std::vector<std::string> expected = {
        "BeginFrame()",
        "Clear(3, (0 0 0 1), 1, 0)",
        "SetViewport(0, 0, 320, 200)",
        "SetWorldMatrix({2 0 0 0 0 2 0 0 0 0 2 0 1 2 3 1})",
        "SetNormalizationAndBackface(1, false)",
        "SetLight(0, pos (0 0 0 0), dir (0 0 0 0), color (1 0 0 0), range 0, atten 0, spot -1, type 1)",
        "DisableLights(1)",
        "CreateVBO() = vbo#1",
        "CreateBlendState(blend{1 0 1 0 op 0 0 mask 15 alphaTest 0 a2m 0})",
        "SetBlendState(blend{1 0 1 0 op 0 0 mask 15 alphaTest 0 a2m 0}, 0.25)",
        "vbo#1.DrawVBO(0, 36, 0, 0, 24)",
        "EndFrame()",
        "PresentFrame()",
        "DeleteVBO()",
    };
    EXPECT_EQ(expected, device.GetLog());
    // A beginning of a name is enough to count by. The five are SetViewport, SetWorldMatrix,
    // SetNormalizationAndBackface, SetLight and SetBlendState.
    EXPECT_EQ(5, device.CountCalls("Set"));
    // Element 12 is the x translation, 1 here but 0 in an identity matrix, so a matrix that was
    // never stored would show.
    EXPECT_EQ(matrix[12], device.GetWorldMatrix()[12]);
}

TEST(RecordingGfxDevice, StateObjectsOnePerDescription)
{
    RecordingGfxDevice device;
    GfxBlendState alpha;
    alpha.srcBlend = kBlendSrcAlpha;
    alpha.dstBlend = kBlendOneMinusSrcAlpha;
    GfxBlendState sameAlpha;
    sameAlpha.srcBlend = kBlendSrcAlpha;
    sameAlpha.dstBlend = kBlendOneMinusSrcAlpha;
    EXPECT_EQ(device.CreateBlendState(alpha), device.CreateBlendState(sameAlpha));
    EXPECT_NE(device.CreateBlendState(alpha), device.CreateBlendState(GfxBlendState()));
    EXPECT_FALSE(alpha.IsBlendingOff());
    EXPECT_TRUE(GfxBlendState().IsBlendingOff());

    // Any one field that differs gives another object.
    GfxStencilState a, b;
    // One late field is enough: a description that left it out would give both states the same
    // object.
    b.stencilZFailOpBack = kStencilOpIncrWrap;
    EXPECT_NE(device.CreateStencilState(a), device.CreateStencilState(b));
    GfxRasterState r1, r2;
    r2.slopeScaledDepthBias = 1.0f;
    EXPECT_NE(device.CreateRasterState(r1), device.CreateRasterState(r2));
    GfxDepthState d1, d2;
    d2.depthFunc = kFuncLEqual;
    EXPECT_NE(device.CreateDepthState(d1), device.CreateDepthState(d2));
    // The copy lies at another address, so the match has to come from the fields.
    EXPECT_EQ(device.CreateDepthState(d2), device.CreateDepthState(GfxDepthState(d2)));
}

TEST(RecordingGfxDevice, LogsFromAnotherThread)
{
    RecordingGfxDevice device;
    std::thread worker(
        [&device]
        {
            for (int i = 0; i < 200; ++i)
                device.ImmediateVertex(float(i), 0, 0);
        });
    // These counts are not checked, as how far the worker has got is unknown; they only make reads
    // overlap its writes.
    for (int i = 0; i < 200; ++i)
        device.CountCalls("ImmediateVertex");
    // The total is certain only once the worker has finished, and the thread must be joined before
    // its destructor runs.
    worker.join();
    EXPECT_EQ(200, device.CountCalls("ImmediateVertex("));
}
