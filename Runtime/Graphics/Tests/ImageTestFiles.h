#pragma once
// Test fixtures: PNG and JPEG file images written by libpng and libjpeg themselves, so the decoder is
// checked against files our own code did not make.

#include "Runtime/Utilities/BaseTypes.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

// One PNG: the samples of each row top row first, packed as libpng expects for the colour type and
// bit depth; palette entries and tRNS bytes when given; Adam7 when interlaced.
struct TestPNGDescription
{
    int width;
    int height;
    int colorType;
    int bitDepth;
    std::vector<std::vector<UInt8>> rows;
    std::vector<png_color> palette = {};
    std::vector<UInt8> transparency = {};
    double gamma = 0.0;
    bool interlaced = false;
};

inline void AppendTestPNGBytes(png_structp png, png_bytep data, png_size_t length)
{
    std::vector<UInt8>* out = static_cast<std::vector<UInt8>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline void FlushTestPNG(png_structp) {}

inline bool WriteTestPNGRows(png_structp png, png_infop info, const TestPNGDescription& description,
                             std::vector<png_bytep>& rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, png_uint_32(description.width), png_uint_32(description.height),
                 description.bitDepth, description.colorType,
                 description.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!description.palette.empty())
        png_set_PLTE(png, info, description.palette.data(), int(description.palette.size()));
    if (!description.transparency.empty())
        png_set_tRNS(png, info, description.transparency.data(), int(description.transparency.size()),
                     nullptr);
    if (description.gamma > 0.0)
        png_set_gAMA(png, info, description.gamma);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    return true;
}

inline std::vector<UInt8> WriteTestPNG(const TestPNGDescription& description)
{
    std::vector<UInt8> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, AppendTestPNGBytes, FlushTestPNG);
    std::vector<std::vector<UInt8>> rowCopies = description.rows;
    std::vector<png_bytep> rows;
    for (std::vector<UInt8>& row : rowCopies)
        rows.push_back(row.data());
    if (!WriteTestPNGRows(png, info, description, rows))
        bytes.clear();
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// A JPEG of the given components (1 grey, 3 RGB, 4 CMYK), samples top row first.
inline std::vector<UInt8> WriteTestJPEG(int width, int height, int components,
                                        const std::vector<UInt8>& samples, bool progressive = false)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* memory = nullptr;
    unsigned long memorySize = 0;
    jpeg_mem_dest(&info, &memory, &memorySize);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row =
            const_cast<JSAMPLE*>(&samples[size_t(info.next_scanline) * size_t(width * components)]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<UInt8> bytes(memory, memory + memorySize);
    jpeg_destroy_compress(&info);
    free(memory);
    return bytes;
}

inline void WriteTestBigEndian(UInt32 value, UInt8* p)
{
    for (int i = 0; i < 4; ++i)
        p[i] = UInt8(value >> (24 - 8 * i));
}

// The PNG with its header claiming width x height (the header's checksum made to match).
inline std::vector<UInt8> WithPNGSize(std::vector<UInt8> png, UInt32 width, UInt32 height)
{
    WriteTestBigEndian(width, &png[16]);
    WriteTestBigEndian(height, &png[20]);
    WriteTestBigEndian(UInt32(crc32(crc32(0, nullptr, 0), &png[12], 17)), &png[29]);
    return png;
}

// The JPEG with its first frame header claiming width x height.
inline std::vector<UInt8> WithJPEGSize(std::vector<UInt8> jpeg, UInt16 width, UInt16 height)
{
    for (size_t i = 0; i + 9 <= jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2))
        {
            jpeg[i + 5] = UInt8(height >> 8), jpeg[i + 6] = UInt8(height);
            jpeg[i + 7] = UInt8(width >> 8), jpeg[i + 8] = UInt8(width);
            break;
        }
    return jpeg;
}
