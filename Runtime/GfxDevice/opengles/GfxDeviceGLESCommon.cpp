/*
 * Holds the bodies of the device calls that do not depend on the ES version. Viewport and scissor
 * calls record the rectangle and pass it to GL in the same step, so the getters answer from the
 * members without asking the driver. Screenshots, read-back and surface sizes are handed on to
 * free functions.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESCommon.h"

#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GLESReadback.h"
#include "Runtime/GfxDevice/opengles/GLESRenderSurfaces.h"
#include "Runtime/GfxDevice/opengles/GLESStateMirror.h"

template <class Base> void GfxDeviceGLESCommon<Base>::SetViewport(int x, int y, int width, int height)
{
    m_Viewport.Set(x, y, width, height);
    gGLES.glViewport(x, y, width, height);
}

template <class Base> void GfxDeviceGLESCommon<Base>::GetViewport(int outRect[4]) const
{
    m_Viewport.CopyTo(outRect);
}

template <class Base> void GfxDeviceGLESCommon<Base>::SetScissorRect(int x, int y, int width, int height)
{
    SetGLESCapability(GL_SCISSOR_TEST, true, m_ScissorEnabled);
    m_Scissor.Set(x, y, width, height);
    gGLES.glScissor(x, y, width, height);
}

// Leaves the stored rectangle alone, so GetScissorRect still reports the last one while the test
// is off.
template <class Base> void GfxDeviceGLESCommon<Base>::DisableScissor()
{
    SetGLESCapability(GL_SCISSOR_TEST, false, m_ScissorEnabled);
}

template <class Base> void GfxDeviceGLESCommon<Base>::GetScissorRect(int outRect[4]) const
{
    m_Scissor.CopyTo(outRect);
}

template <class Base>
void GfxDeviceGLESCommon<Base>::GetRenderSurfaceSize(RenderSurfaceHandle surface, int* outWidth, int* outHeight)
{
    GetGLESRenderSurfaceSize(surface, outWidth, outHeight);
}

template <class Base> void GfxDeviceGLESCommon<Base>::FinishRendering()
{
    gGLES.glFinish();
}

template <class Base>
bool GfxDeviceGLESCommon<Base>::CaptureScreenshot(int left, int bottom, int width, int height, UInt8* rgba32)
{
    return CaptureGLESScreenshot(left, bottom, width, height, rgba32);
}

template <class Base>
bool GfxDeviceGLESCommon<Base>::ReadbackImage(ImageReference& image, int left, int bottom, int width,
                                              int height, int destX, int destY)
{
    return ReadGLESImage(image, left, bottom, width, height, destX, destY);
}

// The method bodies are visible only here, so other files link against these two instantiations. A
// further base class needs a line here and a matching extern line in the header.
template class GfxDeviceGLESCommon<NullGfxDevice>;
template class GfxDeviceGLESCommon<GfxThreadableDevice>;
