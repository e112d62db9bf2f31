/*
 * Encodes an uncompressed image as PNG into a byte vector with libpng and can write that vector to
 * a file. Each source pixel is first brought to red, green, blue, alpha order, then three or four
 * of those bytes go into a row that libpng consumes. libpng hands its output to a callback that
 * appends to the vector. Its errors come back as a jump into the row writer, which reports failure
 * so that the caller can free the library's structures and empty the buffer.
 */
#include "Runtime/Graphics/ImageEncoding.h"

#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"

#include <algorithm>
#include <csetjmp>
#include <png.h>

namespace
{
// One pixel of a source format as 8-bit red, green, blue, alpha; false for formats not encoded.
bool ReadPixelRGBA(const UInt8* p, int format, UInt8 out[4])
{
    switch (format)
    {
    case kTexFormatAlpha8:
        out[0] = out[1] = out[2] = 255;
        out[3] = p[0];
        return true;
    case kTexFormatRGB24:
        out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255;
        return true;
    case kTexFormatRGBA32:
        out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3];
        return true;
    case kTexFormatARGB32:
        out[0] = p[1], out[1] = p[2], out[2] = p[3], out[3] = p[0];
        return true;
    case kTexFormatBGRA32:
        out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = p[3];
        return true;
    case kTexFormatRGB565:
    {
        const unsigned v = unsigned(p[0]) | (unsigned(p[1]) << 8);
        const unsigned r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        // The top bits of each channel are repeated in the freed low bits, so that full scale
        // stays full: red 31 gives 248 | 7 = 255, and red 16 gives 128 | 4 = 132.
        out[0] = UInt8((r << 3) | (r >> 2)), out[1] = UInt8((g << 2) | (g >> 4)), out[2] = UInt8((b << 3) | (b >> 2));
        out[3] = 255;
        return true;
    }
    default:
        return false;
    }
}

void AppendPNGBytes(png_structp png, png_bytep data, png_size_t length)
{
    std::vector<UInt8>* buffer = static_cast<std::vector<UInt8>*>(png_get_io_ptr(png));
    buffer->insert(buffer->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// Writes the rows; kept apart from the set-up so that nothing with a destructor lives across the
// library's error jump.
bool WritePNGRows(png_structp png, png_infop info, const ImageReference& image, bool rgb, std::vector<UInt8>& row)
{
    // libpng reports an error by jumping back here, where setjmp then returns non-zero.
    if (setjmp(png_jmpbuf(png)))
        return false;
    const int width = image.GetWidth(), height = image.GetHeight();
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    const int channels = rgb ? 3 : 4;
    const int pixelBytes = GetBytesFromTextureFormat(image.GetFormat());
    // Memory holds the bottom row first and PNG the top row, so the rows are written last to
    // first.
    for (int y = height - 1; y >= 0; --y)
    {
        const UInt8* source = image.GetRowPtr(y);
        for (int x = 0; x < width; ++x)
        {
            UInt8 rgba[4];
            // The result can be ignored because the caller has already probed this format.
            ReadPixelRGBA(source + x * pixelBytes, image.GetFormat(), rgba);
            std::copy_n(rgba, channels, &row[size_t(x) * channels]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    return true;
}
} // namespace

bool ConvertImageToPNGBuffer(const ImageReference& image, std::vector<UInt8>& buffer)
{
    buffer.clear();
    UInt8 probe[4];
    const UInt8 zero[4] = {};
    // Converting one zero pixel tests the format before any libpng structure exists.
    if (!image.IsValidImage() || !ReadPixelRGBA(zero, image.GetFormat(), probe))
        return false;
    const bool rgb = image.GetFormat() == kTexFormatRGB24 || image.GetFormat() == kTexFormatRGB565;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    buffer.reserve(4096);
    png_set_write_fn(png, &buffer, AppendPNGBytes, FlushNothing);
    // Four bytes per pixel are enough for both layouts; the row lives here, outside the function
    // that libpng may jump back into.
    std::vector<UInt8> row(size_t(image.GetWidth()) * 4);
    const bool written = WritePNGRows(png, info, image, rgb, row);
    png_destroy_write_struct(&png, &info);
    if (!written)
        buffer.clear();
    return !buffer.empty();
}

bool SaveImageToPNGFile(const ImageReference& image, const char* path)
{
    std::vector<UInt8> png;
    return ConvertImageToPNGBuffer(image, png) && WriteBytesToFile(png.data(), SInt64(png.size()), path);
}
