// The device as the player runs it: a frame presented into an X11 window (Xvfb) shows in the window,
// and a frame drawn behind the client, with or without its thread, reads back the same pixels as one
// drawn directly.
#include "Platform/Window/Tests/XvfbServer.h"
#include "Platform/Window/WindowNative.h"
#include "Runtime/GfxDevice/Tests/RecordedCombinerPass.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestSupport.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"

#include <X11/Xlib.h>
#include <cstring>
#include <X11/Xutil.h>

using namespace gltest;

namespace
{
// Draws one test frame through whatever device is current and reads it back.
void DrawTestFrame(GfxDevice& device, Image& image)
{
    const float clearColor[4] = {0.1f, 0.2f, 0.3f, 1};
    device.SetViewport(0, 0, kSize, kSize);
    device.Clear(kGfxClearAll, clearColor, 1.0f, 0);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device.SetProjectionMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    device.SetFFLighting(false, false, 0);
    device.ImmediateBegin(kPrimitiveTriangles);
    device.ImmediateColor(1, 0.5f, 0, 1);
    device.ImmediateVertex(-1, -1, 0);
    device.ImmediateColor(0, 1, 0.5f, 1);
    device.ImmediateVertex(1, -1, 0);
    device.ImmediateColor(0.5f, 0, 1, 1);
    device.ImmediateVertex(0, 1, 0);
    device.ImmediateEnd();

    // A two-stage fixed-function pass as a material applies it, over the right quarter.
    const float constant[4] = {0.5f, 1.0f, 0.25f, 1.0f};
    const float secondConstant[4] = {1.0f, 0.5f, 1.0f, 1.0f};
    RecordedCombinerPass pass(device, constant, secondConstant);
    pass.Apply();
    pass.DrawQuad(0.5f, -1, 1, 1);
    image.SetImage(kSize, kSize, kTexFormatARGB32, true);
    EXPECT_TRUE(device.ReadbackImage(image, 0, 0, kSize, kSize, 0, 0));
}

class GLDeviceThreadingTest : public GLClientDeviceTest
{
};
} // namespace

TEST_F(GLDeviceThreadingTest, ClientsWithAndWithoutAThreadDrawTheSamePixelsAsTheDirectDevice)
{
    Image direct;
    DrawWith(kGfxCreateDirect, direct, DrawTestFrame);
    ASSERT_TRUE(direct.IsValidImage());
    // The frame is not just the clear colour, and the combiner pass shows the product of its stages'
    // constant colours.
    EXPECT_NE(0, std::memcmp(direct.GetRowPtr(20) + 32 * 4, direct.GetRowPtr(63), 4));
    const UInt8* pass = direct.GetRowPtr(kSize / 2) + (kSize * 7 / 8) * 4;
    const int argb[4] = {255, 128, 128, 64};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(argb[i], pass[i], 1) << i;
    for (UInt32 flags : {UInt32(kGfxCreateThreaded), 0u})
    {
        SCOPED_TRACE(flags ? "threaded" : "without a thread");
        Image client;
        DrawWith(flags, client, DrawTestFrame);
        ASSERT_TRUE(client.IsValidImage());
        EXPECT_TRUE(std::equal(direct.GetImageData(), direct.GetImageData() + kSize * kSize * 4,
                               client.GetImageData()));
    }
}

TEST(GLDeviceOnX11, PresentedFrameShowsInTheWindow)
{
    if (!HasTestProgram("Xvfb"))
        GTEST_SKIP() << "Xvfb is needed";
    XvfbServer server;
    ASSERT_TRUE(server.Start());
    setenv("DISPLAY", server.GetDisplay().c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_TRUE(RegisterPlatformWindowClass("GLPresentTest", DefaultWindowProcedure, 0));
    WindowHandle window = CreatePlatformWindow("GLPresentTest", "", kWindowStyleNone, kSize, kSize, nullptr);
    ASSERT_NE(nullptr, window);
    ShowPlatformWindow(window, true);
    testing::internal::CaptureStdout();
    GfxDevice* device = CreateGLGfxDevice();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, device);
    SetGfxDevice(device);
    ASSERT_TRUE(SetupGLContextForWindow(window, kSize, kSize, 0));
    const float green[4] = {0, 1, 0, 1};
    device->SetViewport(0, 0, kSize, kSize);
    device->Clear(kGfxClearColor, green, 1.0f, 0);
    device->PresentFrame();
    device->FinishRendering();

    PlatformNativeWindow native;
    ASSERT_TRUE(GetPlatformNativeWindow(window, native));
    Display* display = static_cast<Display*>(native.x11Display);
    XSync(display, False);
    XImage* shot = XGetImage(display, native.x11Window, 0, 0, kSize, kSize, AllPlanes, ZPixmap);
    ASSERT_NE(nullptr, shot);
    const unsigned long pixel = XGetPixel(shot, kSize / 2, kSize / 2);
    EXPECT_EQ(shot->green_mask, pixel & (shot->red_mask | shot->green_mask | shot->blue_mask));
    XDestroyImage(shot);

    DestroyGfxDevice();
    ShutdownWindowLayer();
    UnregisterPlatformWindowClass("GLPresentTest");
    unsetenv("DISPLAY");
}
