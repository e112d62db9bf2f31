#include "Runtime/Serialize/Fuzz/SerializedFileStructureMutation.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/TypeTree.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace
{
struct ParsedFile
{
    SerializedFileHeader header;
    SerializedFileMetadata metadata; // byte starts relative to the data offset
    ~ParsedFile()
    {
        for (auto& type : metadata.types)
            ENGINE_DELETE(type.second, kMemTypeTree);
    }
};

bool Parse(const uint8_t* data, size_t size, ParsedFile& parsed)
{
    if (size < size_t(kSerializedFileHeaderSize))
        return false;
    parsed.header = ParseSerializedFileHeader(data);
    const SerializedFileHeader& header = parsed.header;
    if (header.version != UInt32(kHeaderDataOffsetVersion) || header.fileSize != size ||
        header.dataOffset > header.fileSize || header.endianness > 1 ||
        header.metadataSize > size - size_t(kSerializedFileHeaderSize))
        return false;
    const uint8_t* metadata = data + kSerializedFileHeaderSize;
    MetadataReader reader(metadata, metadata + header.metadataSize, header.endianness != 0);
    return ReadSerializedFileMetadata(reader, int(header.version), 0, header.fileSize - header.dataOffset,
                                      parsed.metadata) &&
           parsed.metadata.objects.size() >= 2;
}

// The same metadata written back in place: only values changed, so its size is the same.
bool WriteBack(uint8_t* data, const ParsedFile& parsed)
{
    dynamic_array<UInt8> bytes;
    MetadataWriter writer(bytes, parsed.header.endianness != 0);
    WriteSerializedFileMetadata(writer, int(parsed.header.version), parsed.metadata);
    if (bytes.size() != parsed.header.metadataSize)
        return false;
    std::memcpy(data + kSerializedFileHeaderSize, bytes.data(), bytes.size());
    return true;
}

// Two entries, of one class where the file has two such, trade their data ranges.
bool ExchangeEntries(ParsedFile& parsed, std::minstd_rand& random)
{
    std::vector<SerializedObjectInfo>& objects = parsed.metadata.objects;
    const size_t first = random() % objects.size();
    std::vector<size_t> sameClass, others;
    for (size_t i = 0; i < objects.size(); ++i)
        if (i != first)
            (objects[i].classID == objects[first].classID ? sameClass : others).push_back(i);
    const std::vector<size_t>& pool = !sameClass.empty() ? sameClass : others;
    const size_t second = pool[random() % pool.size()];
    std::swap(objects[first].byteStart, objects[second].byteStart);
    std::swap(objects[first].byteSize, objects[second].byteSize);
    return true;
}

// A reference of one object's data to an object of this file ({file index 0, path ID}, 4-byte
// aligned in the data) now names another object of the file.
bool RetargetReference(uint8_t* data, const ParsedFile& parsed, std::minstd_rand& random)
{
    const std::vector<SerializedObjectInfo>& objects = parsed.metadata.objects;
    const bool swap = parsed.header.endianness != 0;
    auto readWord = [&](const uint8_t* at)
    {
        SInt32 value;
        std::memcpy(&value, at, sizeof(value));
        if (swap)
            SwapEndianBytes(value);
        return value;
    };
    std::vector<uint8_t*> references;
    for (const SerializedObjectInfo& object : objects)
    {
        uint8_t* begin = data + parsed.header.dataOffset + size_t(object.byteStart);
        for (size_t at = 0; at + 8 <= size_t(object.byteSize); at += 4)
        {
            const SInt32 pathID = readWord(begin + at + 4);
            if (readWord(begin + at) == 0 && pathID != 0 &&
                std::any_of(objects.begin(), objects.end(),
                            [&](const SerializedObjectInfo& o) { return o.pathID == pathID; }))
                references.push_back(begin + at + 4);
        }
    }
    if (references.empty())
        return false;
    SInt32 target = objects[random() % objects.size()].pathID;
    if (swap)
        SwapEndianBytes(target);
    std::memcpy(references[random() % references.size()], &target, sizeof(target));
    return true;
}
} // namespace

size_t MutateSerializedFileStructure(uint8_t* data, size_t size, unsigned seed)
{
    ParsedFile parsed;
    if (!Parse(data, size, parsed))
        return 0;
    std::minstd_rand random(seed);
    if (random() % 2 == 0)
        return RetargetReference(data, parsed, random) ? size : 0;
    std::vector<uint8_t> before(data + kSerializedFileHeaderSize,
                                data + kSerializedFileHeaderSize + parsed.header.metadataSize);
    if (ExchangeEntries(parsed, random) && WriteBack(data, parsed))
        return size;
    std::memcpy(data + kSerializedFileHeaderSize, before.data(), before.size());
    return 0;
}
