/*
 * Maps render-texture formats to GL storage, answers size queries on surface handles and copies
 * the frame into a texture. The sampling and grab functions act on whatever 2D texture is bound on
 * the active unit, so the caller binds it first.
 */
#include "Runtime/GfxDevice/opengles/GLESRenderSurfaces.h"

#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <GLES2/gl2ext.h>
#include <vector>

namespace
{
// Formats 1 and 3 are the depth formats and have no entry, so a lookup of either gives null.
const GLESColorSurfaceFormat kGLESColorSurfaceFormats[] = {
    {0, GL_RGBA, GL_UNSIGNED_BYTE},          {2, GL_RGBA, GL_HALF_FLOAT_OES},
    {4, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},    {5, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {6, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1}, {13, GL_RG_EXT, GL_HALF_FLOAT_OES},
    {15, GL_RED_EXT, GL_HALF_FLOAT_OES},     {16, GL_RED_EXT, GL_UNSIGNED_BYTE},
};

bool IsPowerOfTwoSize(int value)
{
    // A power of two shares no bit with the number below it: 64 & 63 is 0, but 96 & 95 is 64. Zero
    // would pass that test, hence the separate check.
    return value > 0 && (value & (value - 1)) == 0;
}
} // namespace

void GetGLESRenderSurfaceSize(RenderSurfaceHandle handle, int* outWidth, int* outHeight)
{
    const RenderSurfaceGLES* surface = static_cast<const RenderSurfaceGLES*>(handle);
    // The outputs are left untouched here, so a caller that may pass null sets them beforehand.
    if (surface == nullptr)
        return;
    if (outWidth != nullptr)
        *outWidth = surface->width;
    if (outHeight != nullptr)
        *outHeight = surface->height;
}

void SetGLESSurfaceSampling(unsigned filter)
{
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(filter));
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(filter));
    // ES 2.0 samples a texture whose size is no power of two only with clamped edges and a filter
    // without mip maps.
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

bool IsGLESDepthSurfaceFormat(int format)
{
    return format == 1 || format == 3;
}

const GLESColorSurfaceFormat* FindGLESColorSurfaceFormat(int format)
{
    // The result points into the static table: it stays valid for the whole run and is not the
    // caller's to free.
    for (const GLESColorSurfaceFormat& entry : kGLESColorSurfaceFormats)
        if (entry.format == format)
            return &entry;
    return nullptr;
}

void GrabFrameIntoBoundGLESTexture(int surfaceWidth, int surfaceHeight, int format, int x, int y, int width,
                                   int height)
{
    gGLES.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (IsPowerOfTwoSize(surfaceWidth) && IsPowerOfTwoSize(surfaceHeight))
    {
        gGLES.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        return;
    }
    // The path below specifies the texture as RGBA bytes, which matches format 0 alone.
    if (format != 0)
    {
        ErrorString(Format("Unsupported render texture format :%d", format));
        return;
    }
    // A negative size would become a huge count once converted to size_t for the buffer.
    if (width <= 0 || height <= 0)
        return;
    std::vector<UInt8> pixels(size_t(width) * size_t(height) * 4);
    gGLES.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gGLES.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}
