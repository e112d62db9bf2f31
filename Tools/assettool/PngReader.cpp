#include "Tools/assettool/PngReader.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace
{
struct PngFileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};

// The largest side a texture takes.
const png_uint_32 kMaxPngSide = 10000;
} // namespace

bool ReadPngFile(const std::string& path, PngImage& image, std::string& error)
{
    std::unique_ptr<FILE, PngFileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
    {
        error = "cannot read '" + path + "'";
        return false;
    }
    png_image decoder = {};
    decoder.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&decoder, file.get()))
    {
        error = "'" + path + "' is not a readable PNG: " + decoder.message;
        return false;
    }
    if (decoder.width == 0 || decoder.height == 0 || decoder.width > kMaxPngSide ||
        decoder.height > kMaxPngSide)
    {
        png_image_free(&decoder);
        error = "'" + path + "' is " + std::to_string(decoder.width) + " x " +
                std::to_string(decoder.height) + " pixels; textures take 1 to 10000 a side";
        return false;
    }
    decoder.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(decoder.width);
    image.height = static_cast<int>(decoder.height);
    image.rgba.assign(PNG_IMAGE_SIZE(decoder), 0);
    // A negative row stride makes libpng write the last row first.
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(decoder));
    if (!png_image_finish_read(&decoder, nullptr, image.rgba.data(), stride, nullptr))
    {
        error = "'" + path + "' could not be decoded: " + decoder.message;
        png_image_free(&decoder);
        return false;
    }
    return true;
}
