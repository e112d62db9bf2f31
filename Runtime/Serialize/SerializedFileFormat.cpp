/*
 * Converts the fixed-size file header between its 20 bytes and a struct, checks target platform
 * numbers against a fixed list, and supplies the out-of-line string and byte steps of the metadata
 * reader and writer. Header words are big-endian whatever the header's endianness byte says, so
 * they can be decoded before that byte is known. The reader moves a cursor towards a fixed end and
 * stops moving once it has failed; the writer appends to a growing buffer.
 */
#include "Runtime/Serialize/SerializedFileFormat.h"

const char* const kSerializedFileEngineVersion = "4.1.3f3";

namespace
{
UInt32 ReadBigEndianWord(const UInt8* bytes)
{
    // Each byte is widened before its shift: a plain UInt8 promotes to signed int, and 0x80 << 24
    // would reach the sign bit. Bytes 0, 0, 1, 2 give 258.
    return (UInt32(bytes[0]) << 24) | (UInt32(bytes[1]) << 16) | (UInt32(bytes[2]) << 8) | UInt32(bytes[3]);
}

void WriteBigEndianWord(UInt32 value, UInt8* bytes)
{
    bytes[0] = UInt8(value >> 24);
    bytes[1] = UInt8(value >> 16);
    bytes[2] = UInt8(value >> 8);
    bytes[3] = UInt8(value);
}
} // namespace

// Reads bytes 0 to 16 without a length check, so the caller must supply at least 17.
SerializedFileHeader ParseSerializedFileHeader(const UInt8* bytes)
{
    SerializedFileHeader header;
    header.metadataSize = ReadBigEndianWord(bytes);
    header.fileSize = ReadBigEndianWord(bytes + 4);
    header.version = ReadBigEndianWord(bytes + 8);
    header.dataOffset = ReadBigEndianWord(bytes + 12);
    header.endianness = bytes[16];
    return header;
}

void WriteSerializedFileHeader(const SerializedFileHeader& header, UInt8* bytes)
{
    WriteBigEndianWord(header.metadataSize, bytes);
    WriteBigEndianWord(header.fileSize, bytes + 4);
    WriteBigEndianWord(header.version, bytes + 8);
    WriteBigEndianWord(header.dataOffset, bytes + 12);
    bytes[16] = header.endianness;
    bytes[17] = bytes[18] = bytes[19] = 0;
}

bool IsAcceptedSerializedFileTargetPlatform(SInt32 platform)
{
    static const SInt32 kAccepted[] = {2, 3, 4, 5, 6, 7, 14, 16, 17, 19, 21, 22, 23, 24, 25};
    for (SInt32 accepted : kAccepted)
        if (platform == accepted)
            return true;
    return false;
}

// ---- MetadataReader ----------------------------------------------------------------------------------

const char* MetadataReader::FindTerminator() const
{
    // An empty block may have no storage at all (a header declaring no metadata): memchr must not see
    // its null pointer.
    if (m_Cursor == m_End)
        return nullptr;
    return static_cast<const char*>(std::memchr(m_Cursor, 0, size_t(m_End - m_Cursor)));
}

bool MetadataReader::ReadString(std::string& text)
{
    const char* terminator = m_Failed ? nullptr : FindTerminator();
    if (terminator == nullptr)
        return Fail();
    const char* begin = reinterpret_cast<const char*>(m_Cursor);
    text.assign(begin, terminator);
    // Steps past the terminator, which the text leaves out: "abc" advances the cursor by 4.
    m_Cursor = reinterpret_cast<const UInt8*>(terminator) + 1;
    return true;
}

bool MetadataReader::SkipString()
{
    const char* terminator = m_Failed ? nullptr : FindTerminator();
    if (terminator == nullptr)
        return Fail();
    m_Cursor = reinterpret_cast<const UInt8*>(terminator) + 1;
    return true;
}

bool MetadataReader::SkipBytes(size_t count)
{
    // Comparing counts first keeps the cursor from ever passing the end; skipping exactly what is
    // left succeeds.
    if (m_Failed || BytesLeft() < count)
        return Fail();
    m_Cursor += count;
    return true;
}

// ---- MetadataWriter ----------------------------------------------------------------------------------

void MetadataWriter::WriteString(const std::string& text)
{
    // The extra byte is the terminator that ReadString searches for, so an empty string still
    // takes one byte.
    WriteBytes(text.c_str(), text.size() + 1);
}

void MetadataWriter::WriteBytes(const void* data, size_t size)
{
    const size_t at = m_Output.size();
    m_Output.resize_uninitialized(at + size);
    // The address is taken after the resize, which may move the storage.
    if (size != 0)
        std::memcpy(m_Output.data() + at, data, size);
}
