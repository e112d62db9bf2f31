/*
 * Vets a pixel read before it happens: format and image first, then the rectangle, logging one
 * error at the first failure.
 */
#include "Runtime/GfxDevice/ReadbackTarget.h"

#include "Runtime/Image/Image.h"
#include "Runtime/Utilities/LogAssert.h"

bool IsValidReadbackTarget(const ImageReference& image, bool formatSupported, int width, int height,
                           int destX, int destY)
{
    if (!formatSupported || !image.IsValidImage())
    {
        ErrorString("Reading pixels into this image format is not supported");
        return false;
    }
    // Touching the edge is allowed: destX 60 plus width 4 fits an image 64 wide.
    if (width <= 0 || height <= 0 || destX < 0 || destY < 0 || destX + width > image.GetWidth() ||
        destY + height > image.GetHeight())
    {
        ErrorString("Reading pixels out of image bounds");
        return false;
    }
    return true;
}
