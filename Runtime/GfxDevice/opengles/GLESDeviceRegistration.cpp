// Offering both OpenGL ES devices to the device choice, drawing into the player's window.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES11.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES20.h"

namespace
{
WindowHandle s_GLESDeviceWindow = nullptr;
// The pbuffer size of a device made without a window.
const int kWindowlessWidth = 320;
const int kWindowlessHeight = 240;
} // namespace

void RegisterGLES11GfxDevice(WindowHandle window)
{
    s_GLESDeviceWindow = window;
    RegisterRealGfxDeviceCreator(
        kGfxRendererOpenGLES, [](UInt32)
        { return CreateGLES11GfxDevice(s_GLESDeviceWindow, kWindowlessWidth, kWindowlessHeight); });
}

void RegisterGLES20GfxDevice(WindowHandle window)
{
    s_GLESDeviceWindow = window;
    RegisterRealGfxDeviceCreator(
        kGfxRendererOpenGLES20, [](UInt32)
        { return CreateGLES20GfxDevice(s_GLESDeviceWindow, kWindowlessWidth, kWindowlessHeight); });
}
