#pragma once
// GfxDeviceGLES11: the OpenGL ES 1.1 device, with the fixed-function pipeline of ES 1.1. It draws through
// the EGL context of GLESContext.h and calls EGL and OpenGL ES only through gGLES.
//
// It is being built up from the null device: clearing, the viewport, presenting and reading pixels back are
// its own; every other operation still does what the null device does, which is why the player does not
// offer it yet.

#include "Platform/Window/Window.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"

class GfxDeviceGLES11 : public NullGfxDevice
{
public:
    GfxDeviceGLES11();
    ~GfxDeviceGLES11() override;

    // The colour and depth write masks are forced on first, as a clear must reach every channel.
    void Clear(UInt32 clearFlags, const float color[4], float depth, int stencil) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int outRect[4]) const override;
    void PresentFrame() override;
    void EndFrame() override { m_InsideFrame = false; }
    void FinishRendering() override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, UInt8* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;

private:
    int m_Viewport[4] = {};
};

// Makes the ES 1.1 context on the window (on Mesa's surfaceless platform with a pbuffer of the given size
// when the window is null), fills the global GraphicsCaps and constructs the device. Null when no context
// could be made (the failing step or missing entry point is on the console).
GfxDevice* CreateGLES11GfxDevice(WindowHandle window, int width, int height);
