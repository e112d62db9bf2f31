#pragma once
// DXBC containers: the checksum, writing a container from chunks, and reading one back into its chunk
// list. Reading checks every offset, size, signature table and program instruction length against the
// container, so that code walking a parsed container (the fog patchers) never reads past it.

#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

constexpr UInt32 MakeDXBCFourCC(char a, char b, char c, char d)
{
    return UInt32(UInt8(a)) | UInt32(UInt8(b)) << 8 | UInt32(UInt8(c)) << 16 | UInt32(UInt8(d)) << 24;
}

constexpr UInt32 kDXBCMagic = MakeDXBCFourCC('D', 'X', 'B', 'C');
constexpr UInt32 kDXBCInputSignature = MakeDXBCFourCC('I', 'S', 'G', 'N');
constexpr UInt32 kDXBCOutputSignature = MakeDXBCFourCC('O', 'S', 'G', 'N');
constexpr UInt32 kDXBCProgramSM4 = MakeDXBCFourCC('S', 'H', 'D', 'R');
constexpr UInt32 kDXBCProgramSM5 = MakeDXBCFourCC('S', 'H', 'E', 'X');
constexpr UInt32 kDXBCLevel9 = MakeDXBCFourCC('A', 'o', 'n', '9');

constexpr size_t kDXBCHeaderSize = 32;     // magic, checksum, 1, total size, chunk count
constexpr size_t kDXBCChunkHeaderSize = 8; // FourCC, data size
constexpr size_t kDXBCChecksumOffset = 4;
constexpr size_t kDXBCChecksummedFrom = 20;
constexpr size_t kDXBCSignatureElementSize = 24;

// The container checksum: MD5's compression function with the container's own final block (the bit
// count leads it, (2 * size) | 1 ends it). digest receives the four state words, little-endian.
void ComputeDXBCChecksum(const void* data, size_t size, UInt8 digest[16]);

// Writes the header, the chunk offsets and the chunks (each a FourCC, a data size and the data) into out,
// which holds totalSize bytes: 32 + 4 * chunkCount + the chunks' sizes with their headers. The checksum
// covers bytes 20 to the end.
void WriteDXBCContainer(int chunkCount, void* out, const UInt8* const* chunks, size_t totalSize);
// The same into a byte array sized to fit.
void BuildDXBCContainer(const UInt8* const* chunks, int chunkCount, dynamic_array<UInt8>& outBytes);

// A read container: one pointer per offset, in the order of the offset table, each at the chunk's
// 8-byte header inside the container (which the list does not own).
struct DXBCChunkList
{
    const UInt8* container;
    size_t containerSize; // the total size the header states (never more than the buffer held)
    dynamic_array<const UInt8*> chunks;
};

// Null when the magic is not "DXBC" or anything in the container is malformed: the header, an offset or
// a size outside the container, a signature's element table or a name outside its chunk or a name
// without its terminating zero, a program whose length token or an instruction's length is zero or runs
// past the program.
DXBCChunkList* ParseDXBCContainer(const void* container, size_t size);
void FreeDXBCChunkList(DXBCChunkList* list);

// The first chunk (at its 8-byte header) with that FourCC; null when there is none or the container is
// malformed as above.
const UInt8* FindDXBCChunk(const void* container, size_t size, UInt32 fourCC);

// Fields of a chunk found through the two functions above.
UInt32 GetDXBCChunkFourCC(const UInt8* chunk);
UInt32 GetDXBCChunkDataSize(const UInt8* chunk);
inline const UInt8* GetDXBCChunkData(const UInt8* chunk)
{
    return chunk + kDXBCChunkHeaderSize;
}

// Little-endian 32-bit access at any alignment.
UInt32 ReadDXBCWord(const void* at);
void WriteDXBCWord(void* at, UInt32 value);
