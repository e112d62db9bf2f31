/*
 * Writes level 0 of image 0 as PNG data, reading the system-memory pixels. Compressed formats are
 * tested first because GetWriteImageReference refuses them too and would leave only the vaguer
 * message; each failure logs its own reason.
 */
#include "Runtime/Graphics/ImageEncoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

bool Texture2D::EncodeToPNG(std::vector<UInt8>& buffer) const
{
    if (IsAnyCompressedTextureFormat(m_TextureFormat))
    {
        ErrorString("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8");
        return false;
    }
    ImageReference image;
    if (!GetWriteImageReference(&image, 0, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return false;
    }
    if (!ConvertImageToPNGBuffer(image, buffer))
    {
        ErrorString("Failed to encode to PNG");
        return false;
    }
    return true;
}
