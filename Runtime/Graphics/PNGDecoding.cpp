#include "Runtime/Graphics/ImageDecodeTarget.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <png.h>

namespace
{
struct PNGMemorySource
{
    const UInt8* data;
    size_t size;
    size_t position;
};

// A read past the end is an error: libpng would otherwise decode bytes that were never set.
void ReadPNGFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    PNGMemorySource* source = static_cast<PNGMemorySource*>(png_get_io_ptr(png));
    if (source->size - source->position < length)
        png_error(png, "Read Error: the PNG data is truncated");
    std::memcpy(out, source->data + source->position, length);
    source->position += length;
}

void LogPNGError(png_structp png, png_const_charp message)
{
    ErrorString(message);
    png_longjmp(png, 1);
}

void LogPNGWarning(png_structp, png_const_charp message)
{
    WarningString(message);
}

// The pixel layout asked of libpng: 8-bit red, green, blue and alpha in any colour type, alpha last
// in RGBA order (the compression buffer, plain pixels) and first otherwise (ARGB32 textures).
void SetPNGTransforms(png_structp png, png_infop info, bool rgbaOrder)
{
    const int colorType = png_get_color_type(png, info);
    png_set_strip_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTransparency)
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTransparency)
        png_set_filler(png, 0xFF, rgbaOrder ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);
    png_set_interlace_handling(png);
    if (!rgbaOrder)
        png_set_swap_alpha(png);
    png_read_update_info(png, info);
}

// Where the decoded rows go, chosen once the header's size is known: the first byte of the bottom row
// of width x height 4-byte pixels, or null to refuse the image.
struct PNGDestination
{
    UInt8* (*prepare)(void* context, int width, int height);
    void* context;
};

// Everything between the header and the end of the file. Apart from the set-up so that no object with
// a destructor lives across libpng's error jump; rows belong to the caller.
bool DecodePNGImage(png_structp png, png_infop info, bool rgbaOrder, const PNGDestination& destinationOf,
                    std::vector<png_bytep>& rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    const int width = int(std::min<png_uint_32>(png_get_image_width(png, info), 0x7FFFFFFF));
    const int height = int(std::min<png_uint_32>(png_get_image_height(png, info), 0x7FFFFFFF));
    if (!CheckDecodedImageSize(width, height))
        return false;
    SetPNGTransforms(png, info, rgbaOrder);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "Unexpected PNG row size after the pixel transforms");
    UInt8* destination = destinationOf.prepare(destinationOf.context, width, height);
    if (destination == nullptr)
        return false;
    rows.resize(size_t(height));
    for (int k = 0; k < height; ++k)
        rows[size_t(k)] = destination + size_t(height - 1 - k) * size_t(width) * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}

bool DecodePNG(const UInt8* data, size_t size, bool rgbaOrder, const PNGDestination& destination)
{
    if (!HasPNGSignature(data, size))
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, LogPNGError, LogPNGWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        ErrorString("Could not create the PNG decoder");
        return false;
    }
    PNGMemorySource source = {data, size, 0};
    png_set_read_fn(png, &source, ReadPNGFromMemory);
    std::vector<png_bytep> rows;
    const bool decoded = DecodePNGImage(png, info, rgbaOrder, destination, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded;
}

struct TextureDestination
{
    Texture2D* texture;
    bool compress;
    std::vector<UInt8>* buffer;
};

UInt8* PrepareTextureDestination(void* context, int width, int height)
{
    TextureDestination& target = *static_cast<TextureDestination*>(context);
    return PrepareDecodeDestination(*target.texture, width, height,
                                    target.compress ? kTexFormatDXT5 : kTexFormatARGB32, target.compress,
                                    *target.buffer);
}

UInt8* PreparePixelsDestination(void* context, int width, int height)
{
    PNGPixels& pixels = *static_cast<PNGPixels*>(context);
    pixels.width = width;
    pixels.height = height;
    pixels.rgba.assign(size_t(width) * size_t(height) * 4, 0);
    return pixels.rgba.data();
}
} // namespace

bool LoadPNGIntoTexture(Texture2D& texture, const UInt8* data, size_t size, bool compress,
                        std::vector<UInt8>& buffer)
{
    TextureDestination target = {&texture, compress, &buffer};
    // The compression buffer is RGBA32; the texture itself is ARGB32.
    return DecodePNG(data, size, compress, {PrepareTextureDestination, &target});
}

bool DecodePNGPixels(const UInt8* data, size_t size, PNGPixels& pixels)
{
    return DecodePNG(data, size, true, {PreparePixelsDestination, &pixels});
}
