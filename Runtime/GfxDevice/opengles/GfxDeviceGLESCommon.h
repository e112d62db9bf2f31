#pragma once
// What the OpenGL ES 1.1 and 2.0 devices do alike, over each device's own base: the viewport and scissor
// (kept for the getters and sent at once), waiting for GL, screenshots, read-back and render surface
// sizes. The ES 1.1 device builds on the null device, the ES 2.0 device on the threadable device.

#include "Runtime/GfxDevice/DeviceRect.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"

template <class Base> class GfxDeviceGLESCommon : public Base
{
public:
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int outRect[4]) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled == 1; }
    void GetScissorRect(int outRect[4]) const override;
    void GetRenderSurfaceSize(RenderSurfaceHandle surface, int* outWidth, int* outHeight) override;
    void FinishRendering() override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, UInt8* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;

protected:
    // The rectangles as last set; the scissor test as GL holds it (-1: unknown, so the next call is sent).
    DeviceRect m_Viewport;
    DeviceRect m_Scissor;
    int m_ScissorEnabled = -1;
};

// Both are made once, in GfxDeviceGLESCommon.cpp.
extern template class GfxDeviceGLESCommon<NullGfxDevice>;
extern template class GfxDeviceGLESCommon<GfxThreadableDevice>;
