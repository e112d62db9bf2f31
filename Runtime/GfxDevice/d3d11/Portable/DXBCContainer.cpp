/*
 * Packs shader chunks into a checksummed DXBC container and takes such a container apart again
 * after checking it. Writing lays down the header, the offset table and the chunks in one pass,
 * then hashes everything from byte 20, so the digest has to come last. Reading goes through one
 * validator that checks the header, the offsets and the contents of signature and program chunks
 * before a chunk pointer reaches the caller. Parsed lists hold pointers into the caller's buffer,
 * which must outlive them.
 */
#include "Runtime/GfxDevice/d3d11/Portable/DXBCContainer.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>

// Copying instead of casting the pointer keeps the read defined at addresses that are not
// multiples of four. The bytes are taken in host order, which equals the container's order on a
// little-endian machine.
UInt32 ReadDXBCWord(const void* at)
{
    UInt32 value;
    std::memcpy(&value, at, 4);
    return value;
}

void WriteDXBCWord(void* at, UInt32 value)
{
    std::memcpy(at, &value, 4);
}

UInt32 GetDXBCChunkFourCC(const UInt8* chunk)
{
    return ReadDXBCWord(chunk);
}

UInt32 GetDXBCChunkDataSize(const UInt8* chunk)
{
    return ReadDXBCWord(chunk + 4);
}

// ---------------------------------------------------------------------------------------------------
// Checksum
// ---------------------------------------------------------------------------------------------------

namespace
{
// bits must lie in 1 to 31, since a count of 0 would shift right by the full 32 bits, which is
// undefined. The amounts passed here run from 4 to 23.
inline UInt32 RotateLeft(UInt32 value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}

// MD5's compression function (RFC 1321) over one 64-byte block.
void CompressMD5Block(UInt32 state[4], const UInt8* block)
{
    static const UInt32 kSine[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    static const int kShift[16] = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

    UInt32 words[16];
    for (int i = 0; i < 16; ++i)
        words[i] = ReadDXBCWord(block + 4 * i);

    UInt32 a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i)
    {
        UInt32 f;
        int word;
        switch (i / 16)
        {
        case 0:
            f = (b & c) | (~b & d);
            word = i;
            break;
        case 1:
            f = (d & b) | (~d & c);
            word = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            word = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            word = (7 * i) % 16;
            break;
        }
        const UInt32 rotated = RotateLeft(a + f + kSine[i] + words[word], kShift[(i / 16) * 4 + i % 4]);
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}
} // namespace

void ComputeDXBCChecksum(const void* data, size_t size, UInt8 digest[16])
{
    UInt32 state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const UInt8* bytes = static_cast<const UInt8*>(data);
    const size_t fullBlocks = size / 64;
    for (size_t i = 0; i < fullBlocks; ++i)
        CompressMD5Block(state, bytes + 64 * i);

    const size_t remaining = size % 64;
    // Zero-filled so that the bytes after the 0x80 marker count as padding. The copy is skipped
    // when nothing is left over, because data may be null for an empty input.
    UInt8 buffer[64] = {};
    if (remaining != 0)
        std::memcpy(buffer, bytes + 64 * fullBlocks, remaining);
    buffer[remaining] = 0x80;
    // The last block keeps 56 bytes between its two length words. With 55 bytes left the data and
    // the marker just fit; with 56 the marker would fall out.
    if (remaining >= 56)
    {
        // No room for the tail's words: this block ends in padding and the last one holds no data.
        CompressMD5Block(state, buffer);
        std::memset(buffer, 0, sizeof(buffer));
    }

    // The byte count is kept modulo 2^29, so the bit count fits one word.
    const UInt32 bitCount = UInt32(size & 0x1FFFFFFF) << 3;
    UInt8 last[64];
    // Trace for 100 bytes: one whole block, 36 bytes left, bitCount 800, so the last block starts
    // with 800 and ends with (800 >> 2) | 1 = 201.
    WriteDXBCWord(last, bitCount);
    std::memcpy(last + 4, buffer, 56);
    WriteDXBCWord(last + 60, (bitCount >> 2) | 1);
    CompressMD5Block(state, last);

    for (int i = 0; i < 4; ++i)
        WriteDXBCWord(digest + 4 * i, state[i]);
}

// ---------------------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------------------

void WriteDXBCContainer(int chunkCount, void* out, const UInt8* const* chunks, size_t totalSize)
{
    // totalSize must match the chunks exactly, because the copy loop does not check against it.
    // Chunks with 8 and 20 data bytes start at 32 + 2 * 4 = 40 and at 40 + 16 = 56, and the
    // container ends at 56 + 28 = 84.
    UInt8* bytes = static_cast<UInt8*>(out);
    WriteDXBCWord(bytes, kDXBCMagic);
    std::memset(bytes + kDXBCChecksumOffset, 0, 16);
    WriteDXBCWord(bytes + 20, 1);
    WriteDXBCWord(bytes + 24, UInt32(totalSize));
    WriteDXBCWord(bytes + 28, UInt32(chunkCount));

    size_t offset = kDXBCHeaderSize + 4 * size_t(chunkCount);
    for (int i = 0; i < chunkCount; ++i)
    {
        const size_t chunkSize = kDXBCChunkHeaderSize + GetDXBCChunkDataSize(chunks[i]);
        WriteDXBCWord(bytes + kDXBCHeaderSize + 4 * i, UInt32(offset));
        std::memcpy(bytes + offset, chunks[i], chunkSize);
        offset += chunkSize;
    }
    // The hash covers the sizes and offsets written above, and the digest lands in bytes 4 to 19,
    // outside the hashed range, so storing it does not invalidate it.
    ComputeDXBCChecksum(bytes + kDXBCChecksummedFrom, totalSize - kDXBCChecksummedFrom,
                        bytes + kDXBCChecksumOffset);
}

void BuildDXBCContainer(const UInt8* const* chunks, int chunkCount, dynamic_array<UInt8>& outBytes)
{
    size_t totalSize = kDXBCHeaderSize;
    // The extra 4 bytes per chunk are its entry in the offset table.
    for (int i = 0; i < chunkCount; ++i)
        totalSize += GetDXBCChunkDataSize(chunks[i]) + kDXBCChunkHeaderSize + 4;
    outBytes.resize_uninitialized(totalSize);
    WriteDXBCContainer(chunkCount, outBytes.data(), chunks, totalSize);
}

// ---------------------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------------------

namespace
{
constexpr UInt32 kCustomDataOpcode = 53;

// The element table and every name lie inside the chunk, each name with its terminating zero.
bool IsSignatureChunkSound(const UInt8* data, UInt64 dataSize)
{
    if (dataSize < 8)
        return false;
    const UInt64 count = ReadDXBCWord(data);
    const UInt64 tableOffset = ReadDXBCWord(data + 4);
    // The offset is tested before the subtraction, which would wrap for an offset past the end.
    // With 80 bytes and the table at 8, (80 - 8) / 24 = 3 elements fit.
    if (tableOffset % 4 != 0 || tableOffset > dataSize ||
        count > (dataSize - tableOffset) / kDXBCSignatureElementSize)
        return false;
    for (UInt64 i = 0; i < count; ++i)
    {
        const UInt64 nameOffset = ReadDXBCWord(data + tableOffset + i * kDXBCSignatureElementSize);
        if (nameOffset >= dataSize ||
            std::memchr(data + nameOffset, 0, size_t(dataSize - nameOffset)) == nullptr)
            return false;
    }
    return true;
}

// Version and length tokens, then instructions that tile the stated length exactly: a zero length or
// one that runs past the end is malformed. A custom-data block states its length in its second token.
bool IsProgramChunkSound(const UInt8* data, UInt64 dataSize)
{
    if (dataSize < 8)
        return false;
    // The length counts words and includes the two leading tokens, so 2 is an empty but valid
    // program.
    const UInt64 length = ReadDXBCWord(data + 4);
    if (length < 2 || length > dataSize / 4)
        return false;
    UInt64 position = 2;
    while (position < length)
    {
        const UInt32 opcodeToken = ReadDXBCWord(data + 4 * position);
        UInt64 instructionLength = (opcodeToken >> 24) & 0x7F;
        // Bits 0 to 10 hold the opcode and bits 24 to 30 the length in words. A custom-data block
        // with no room for its second token gets length 0 and is refused below.
        if ((opcodeToken & 0x7FF) == kCustomDataOpcode)
            instructionLength = position + 1 < length ? ReadDXBCWord(data + 4 * (position + 1)) : 0;
        // Refusing zero guarantees progress; the second test keeps position from passing length,
        // so the loop ends exactly on it.
        if (instructionLength == 0 || instructionLength > length - position)
            return false;
        position += instructionLength;
    }
    return true;
}

// Chunk kinds not listed pass without a look at their content, so code reading them has to do its
// own checks.
bool IsChunkContentSound(UInt32 fourCC, const UInt8* data, UInt64 dataSize)
{
    switch (fourCC)
    {
    case kDXBCInputSignature:
    case kDXBCOutputSignature:
        return IsSignatureChunkSound(data, dataSize);
    case kDXBCProgramSM4:
    case kDXBCProgramSM5:
        return IsProgramChunkSound(data, dataSize);
    default:
        return true;
    }
}

// Fills chunks (when given) with the validated chunk headers; false for any malformation.
bool ReadContainer(const void* container, size_t size, dynamic_array<const UInt8*>* chunks, size_t& totalSize)
{
    const UInt8* bytes = static_cast<const UInt8*>(container);
    if (bytes == nullptr || size < kDXBCHeaderSize || ReadDXBCWord(bytes) != kDXBCMagic)
        return false;
    totalSize = ReadDXBCWord(bytes + 24);
    const UInt64 chunkCount = ReadDXBCWord(bytes + 28);
    // The stated total may be smaller than the buffer, and from here on it is the limit instead of
    // size. Testing it against the header size first keeps the subtraction in the last test from
    // wrapping.
    if (totalSize > size || totalSize < kDXBCHeaderSize || chunkCount > (totalSize - kDXBCHeaderSize) / 4)
        return false;
    const UInt64 firstChunk = kDXBCHeaderSize + 4 * chunkCount;
    if (chunks != nullptr)
        chunks->reserve(size_t(chunkCount));
    for (UInt64 i = 0; i < chunkCount; ++i)
    {
        const UInt64 offset = ReadDXBCWord(bytes + kDXBCHeaderSize + 4 * i);
        // Chunks are word-aligned, so their tokens can be read as words where they lie.
        if (offset < firstChunk || offset % 4 != 0 || offset + kDXBCChunkHeaderSize > totalSize)
            return false;
        const UInt8* chunk = bytes + offset;
        const UInt64 dataSize = GetDXBCChunkDataSize(chunk);
        // The header test above keeps this subtraction from wrapping, so a huge data size is
        // caught without overflow.
        if (dataSize > totalSize - offset - kDXBCChunkHeaderSize)
            return false;
        if (!IsChunkContentSound(GetDXBCChunkFourCC(chunk), GetDXBCChunkData(chunk), dataSize))
            return false;
        if (chunks != nullptr)
            chunks->push_back(chunk);
    }
    return true;
}
} // namespace

DXBCChunkList* ParseDXBCContainer(const void* container, size_t size)
{
    dynamic_array<const UInt8*> chunks(kMemGfxDevice);
    size_t totalSize = 0;
    if (!ReadContainer(container, size, &chunks, totalSize))
        return nullptr;
    DXBCChunkList* list = ENGINE_NEW(DXBCChunkList, kMemGfxDevice);
    list->container = static_cast<const UInt8*>(container);
    list->containerSize = totalSize;
    list->chunks.swap(chunks);
    return list;
}

void FreeDXBCChunkList(DXBCChunkList* list)
{
    ENGINE_DELETE(list, kMemGfxDevice);
}

const UInt8* FindDXBCChunk(const void* container, size_t size, UInt32 fourCC)
{
    // The whole container is validated first, so a malformed chunk yields null even when a
    // matching one comes before it.
    DXBCChunkList* list = ParseDXBCContainer(container, size);
    if (list == nullptr)
        return nullptr;
    const UInt8* found = nullptr;
    for (const UInt8* chunk : list->chunks)
    {
        if (GetDXBCChunkFourCC(chunk) == fourCC)
        {
            found = chunk;
            break;
        }
    }
    // Freeing the list leaves found valid, since it points into the caller's container.
    FreeDXBCChunkList(list);
    return found;
}
