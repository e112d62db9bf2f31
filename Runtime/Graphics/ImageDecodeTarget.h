#pragma once
// What the PNG and JPEG decoders share: recognising their files and preparing where decoded rows go.

#include "Runtime/Utilities/BaseTypes.h"

#include <cstddef>
#include <vector>

class Texture2D;

bool HasPNGSignature(const UInt8* data, size_t size);
bool HasJPEGSignature(const UInt8* data, size_t size);

// Whether a decoded header's size is one the decoders take: each side within the texture's limit, and
// a pixel count that fits the compression buffer.
bool IsDecodableImageSize(SInt64 width, SInt64 height);
// IsDecodableImageSize, checked before anything is allocated; logs why it refuses.
bool CheckDecodedImageSize(int width, int height);

// Sets the texture up for width x height of format (unless it already is) and returns the first byte of
// the decoded image's bottom row: in buffer (RGBA32, with room for the texture's mip chain) when
// compressing, else in the texture's level 0. Null when the texture refuses the size.
UInt8* PrepareDecodeDestination(Texture2D& texture, int width, int height, int format, bool compress,
                                std::vector<UInt8>& buffer);
