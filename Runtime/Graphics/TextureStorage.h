#pragma once
// What the texture kinds share about their system-memory pixels: the allocation (zeroed, 32-byte
// aligned, one spare pixel), power-of-two sizes, and the check of image data read from a file.

#include "Runtime/Utilities/BaseTypes.h"

#include <cstddef>
#include <string>

class Object;

// imageBytes plus one pixel of the format, zeroed so that no heap contents reach reads, files or the
// device; null for 0 bytes.
UInt8* AllocateTextureMemory(size_t imageBytes, int format);
void FreeTextureMemory(UInt8* data);

bool IsPowerOfTwoTextureSize(int size);
// The exponent of the smallest power of two at or above size (0 for sizes up to 1).
int CeilLog2TextureSize(int size);

// The fields of a texture just read that describe its image data.
struct StoredTextureDescription
{
    bool formatValid;
    int format;
    bool sizeValid;
    std::string sizeText; // the sizes as the message shows them
    long long neededBytes;
};

// False, logging with the texture's name, when the format or sizes are out of range or the stored
// byte count is not what they need.
bool CheckStoredTextureData(const Object& texture, const StoredTextureDescription& description,
                            UInt32 byteCount);
