#pragma once
// PNG encoding of engine images (libpng): screenshots and scripts' encode-to-PNG.

#include "Runtime/Utilities/BaseTypes.h"

#include <vector>

class ImageReference;

// Encodes the image as a PNG file image into buffer: RGB for RGB24 and RGB565 images, RGBA for the
// other pixel formats; the file's first row is the image's top row (its last row in memory). False,
// with the buffer emptied, for an image without pixels or of a format that cannot be encoded.
bool ConvertImageToPNGBuffer(const ImageReference& image, std::vector<UInt8>& buffer);
// Encodes the image as above and writes the PNG to the file at path; false when encoding or writing
// fails.
bool SaveImageToPNGFile(const ImageReference& image, const char* path);
