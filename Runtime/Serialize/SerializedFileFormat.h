#pragma once
// The serialized file's byte layout: header, format versions, accepted target platforms, and the two
// cursors that read and write the metadata block in either byte order.
//
// Layout of a file (positions relative to the file's own start):
//   versions 2-8: header (20) | object data | endianness byte + metadata (the last "metadata size" bytes)
//   version 9:    header (20) | metadata ("metadata size" bytes) | ... | object data from "data offset"
// The four header words are big-endian in every file; the metadata and the object data are in the
// byte order named by the endianness byte (0 little, 1 big).

#include "Runtime/Serialize/TransferFunctions/SwapEndianBytes.h"
#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>
#include <string>

enum
{
    kSerializedFileHeaderSize = 20,
    kMinimumSerializedFileVersion = 2,
    kCurrentSerializedFileVersion = 9,
    kFirstWritableSerializedFileVersion = 5,

    kTypeTreeReservedWordVersion = 2,            // nodes carry one extra word after the byte size
    kTypeTreeWithoutIndexAndMetaFlagVersion = 3, // nodes store neither index nor meta flags
    kExternalsWithGUIDVersion = 5,               // externals carry GUID and type; a closing text follows
    kExternalsWithTextVersion = 6,               // each external starts with a text that is not kept
    kVersionTextAndLongPathIDsVersion = 7,
    kTargetPlatformVersion = 8,
    kHeaderDataOffsetVersion = 9 // metadata after the header, data offset and endianness in the header
};

// The engine version text a file without type trees must carry to be read by this build.
extern const char* const kSerializedFileEngineVersion; // "4.1.3f3"

// Header as it stands in the file, words already swapped to host order.
struct SerializedFileHeader
{
    UInt32 metadataSize; // bytes of the metadata region (with the leading endianness byte before version 9)
    UInt32 fileSize;     // bytes of the whole file, header included
    UInt32 version;
    UInt32 dataOffset; // version 9: where object data starts
    UInt8 endianness;  // version 9: 0 little, 1 big
};

// Reads the 20 header bytes (always big-endian words).
SerializedFileHeader ParseSerializedFileHeader(const UInt8* bytes);
// Writes them.
void WriteSerializedFileHeader(const SerializedFileHeader& header, UInt8* bytes);

// Target platforms a version-8-or-later file may name.
bool IsAcceptedSerializedFileTargetPlatform(SInt32 platform);

// Class 1012 was renumbered to 1011; every class ID read from metadata goes through this.
inline SInt32 RemapObsoleteSerializedClassID(SInt32 classID)
{
    return classID == 1012 ? 1011 : classID;
}

// Reads the metadata block. Every fixed-width field and every string is checked against the block's
// end: a block that ends inside a field (or inside a string, before its terminator) sets the failed
// flag, and from then on every read fails, so a parser can check once at the end of a section.
class MetadataReader
{
public:
    MetadataReader(const UInt8* begin, const UInt8* end, bool swapBytes)
        : m_Cursor(begin), m_End(end), m_SwapBytes(swapBytes)
    {
    }

    template <typename T> bool Read(T& value)
    {
        if (m_Failed || size_t(m_End - m_Cursor) < sizeof(T))
            return Fail();
        std::memcpy(&value, m_Cursor, sizeof(T));
        m_Cursor += sizeof(T);
        if (m_SwapBytes)
            SwapEndianBytes(value);
        return true;
    }

    // A NUL-terminated text; the terminator must lie inside the block.
    bool ReadString(std::string& text);
    bool SkipString();
    bool SkipBytes(size_t count);

    bool SwapsBytes() const { return m_SwapBytes; }
    bool Failed() const { return m_Failed; }
    size_t BytesLeft() const { return size_t(m_End - m_Cursor); }
    // For readers of a nested structure (a type tree) that advance the cursor themselves; a nested
    // reader that fails marks this one failed.
    const UInt8*& Cursor() { return m_Cursor; }
    const UInt8* End() const { return m_End; }
    bool MarkFailed() { return Fail(); }

private:
    bool Fail()
    {
        m_Failed = true;
        return false;
    }
    const char* FindTerminator() const;

    const UInt8* m_Cursor;
    const UInt8* m_End;
    bool m_SwapBytes;
    bool m_Failed = false;
};

// Appends metadata in the file's byte order.
class MetadataWriter
{
public:
    MetadataWriter(dynamic_array<UInt8>& output, bool swapBytes) : m_Output(output), m_SwapBytes(swapBytes) {}

    template <typename T> void Write(T value)
    {
        if (m_SwapBytes)
            SwapEndianBytes(value);
        const size_t at = m_Output.size();
        m_Output.resize_uninitialized(at + sizeof(T));
        std::memcpy(m_Output.data() + at, &value, sizeof(T));
    }
    void WriteString(const std::string& text);
    void WriteBytes(const void* data, size_t size);

    bool SwapsBytes() const { return m_SwapBytes; }
    dynamic_array<UInt8>& Output() { return m_Output; }

private:
    dynamic_array<UInt8>& m_Output;
    bool m_SwapBytes;
};
