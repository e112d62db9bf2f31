#pragma once
// assettool: PNG files decoded with libpng into 8-bit RGBA rows, bottom row first (the row order of
// texture data).

#include "Runtime/Utilities/BaseTypes.h"

#include <string>
#include <vector>

struct PngImage
{
    int width = 0;
    int height = 0;
    std::vector<UInt8> rgba; // width * height * 4 bytes, the image's last row first
};

// False with a message in error when the file cannot be read or is not a PNG libpng decodes.
bool ReadPngFile(const std::string& path, PngImage& image, std::string& error);
