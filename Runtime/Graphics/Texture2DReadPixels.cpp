#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <limits>
#include <string>

void Texture2D::ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, bool flip,
                           bool recalculateMipMaps)
{
    GfxDevice& device = GetGfxDevice();
    // Outside a frame the back buffer may hold anything; the read still goes ahead.
    if (!device.IsInsideFrame() && RenderTexture::GetActive() == nullptr)
        ErrorString("ReadPixels was called to read pixels from system frame buffer, while not inside drawing "
                    "frame.");
    if (image < 0 || image >= m_ImageCount)
    {
        ErrorString("ReadPixels called on undefined image " + std::to_string(image) +
                    " (valid values are 0 - " + std::to_string(m_ImageCount - 1));
        return;
    }
    if (m_TextureFormat != kTexFormatARGB32 && m_TextureFormat != kTexFormatRGB24)
    {
        ErrorString("Unsupported image format - the texture needs to be ARGB32 or RGB24");
        return;
    }
    ImageReference destination;
    if (!GetWriteImageReference(&destination, image, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return;
    }
    ClipRectangleOrigin(x, y, width, height);
    // In 64 bits: a script's destination may be anywhere in the int range.
    width = int(std::min<long long>(width, (long long)GetDataWidth() - destX));
    height = int(std::min<long long>(height, (long long)GetDataHeight() - destY));
    // Nothing of the source is left inside the texture, or the source lies beyond any surface (its far edge
    // past the int range): there is nothing to read.
    if (width <= 0 || height <= 0 || x > std::numeric_limits<int>::max() - width ||
        y > std::numeric_limits<int>::max() - height)
        return;
    if (!device.ReadbackImage(destination, x, y, width, height, destX, destY))
        return;
    if (flip)
        destination.ClipImage(destX, destY, width, height).FlipImageY();
    if (recalculateMipMaps && m_MipMap)
        RebuildMipMap();
}
