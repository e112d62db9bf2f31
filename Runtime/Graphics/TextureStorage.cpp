/*
 * Allocates and frees zeroed pixel memory for textures, answers power-of-two questions about their
 * sizes, and rejects stored image data whose format, size or byte count does not add up. Memory
 * from AllocateTextureMemory must go back through FreeTextureMemory, which uses the same memory
 * label.
 */
#include "Runtime/Graphics/TextureStorage.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <climits>
#include <cstring>

namespace
{
const int kTextureDataAlignment = 32;
} // namespace

UInt8* AllocateTextureMemory(size_t imageBytes, int format)
{
    if (imageBytes == 0)
        return nullptr;
    const size_t size = imageBytes + GetBytesFromTextureFormat(format);
    UInt8* data = static_cast<UInt8*>(ENGINE_MALLOC_ALIGNED(kMemTexture, size, kTextureDataAlignment));
    std::memset(data, 0, size);
    return data;
}

void FreeTextureMemory(UInt8* data)
{
    ENGINE_FREE(kMemTexture, data);
}

bool IsPowerOfTwoTextureSize(int size)
{
    // A power of two has a single bit set: 64 & 63 is 0, while 96 & 95 is 64.
    return size > 0 && (size & (size - 1)) == 0;
}

int CeilLog2TextureSize(int size)
{
    int log = 0;
    // Size 5 gives 3, as 8 is the first power not below it; stopping at 30 keeps the shift within
    // an int.
    while (log < 30 && (1 << log) < size)
        ++log;
    return log;
}

bool CheckStoredTextureData(const Object& texture, const StoredTextureDescription& description,
                            UInt32 byteCount)
{
    // Tested first, because the byte check below looks up the pixel size of this format.
    if (!description.formatValid)
    {
        ErrorStringObject(
            Format("Texture '%s' has an invalid texture format (%d)", texture.GetName(), description.format),
            texture.GetInstanceID());
        return false;
    }
    if (!description.sizeValid)
    {
        ErrorStringObject(Format("Texture '%s' has an out of range size (%s)", texture.GetName(),
                                 description.sizeText.c_str()),
                          texture.GetInstanceID());
        return false;
    }
    const long long needed = description.neededBytes;
    // The sum is 64-bit, so an oversized texture is caught instead of wrapping; it includes the
    // spare pixel that AllocateTextureMemory adds.
    if (needed + GetBytesFromTextureFormat(description.format) > INT_MAX || byteCount != needed)
    {
        ErrorStringObject(Format("Texture '%s' has %u bytes of image data where %lld are needed",
                                 texture.GetName(), byteCount, needed),
                          texture.GetInstanceID());
        return false;
    }
    return true;
}
