#pragma once
// assettool: PNG files decoded by the player's own PNG decoder, so that an imported texture holds the
// pixels the player would decode from the same file (gamma correction included). 8-bit RGBA rows, bottom
// row first (the row order of texture data).

#include "Runtime/Graphics/ImageDecoding.h"

#include <string>

// False with a message in error when the file cannot be read or is not a PNG the decoder takes (the
// decoder's own reason is in the log).
bool ReadPngFile(const std::string& path, PNGPixels& image, std::string& error);
