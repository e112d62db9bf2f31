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

    size_t DataStart(const SerializedObjectInfo& object) const
    {
        return size_t(header.dataOffset) + size_t(object.byteStart);
    }
};

// What a mutation works on: the file's bytes, its parsed tables and the seed's random numbers.
struct Mutation
{
    uint8_t* data;
    size_t size;
    ParsedFile& parsed;
    std::minstd_rand random;
    std::string* description;

    size_t Pick(size_t count) { return random() % count; }
    void Describe(const std::string& text)
    {
        if (description != nullptr)
            *description = text;
    }
};

std::string Named(const SerializedObjectInfo& object)
{
    return "path ID " + std::to_string(object.pathID) + " (class " + std::to_string(object.classID) + ")";
}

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

// Two entries trade their data ranges: mostly two of one class where the file has two such, as when
// two game objects' entries are exchanged, sometimes any two.
size_t ExchangeEntries(Mutation& m)
{
    std::vector<SerializedObjectInfo>& objects = m.parsed.metadata.objects;
    const size_t first = m.Pick(objects.size());
    const bool anyClass = m.Pick(4) == 0;
    std::vector<size_t> sameClass, others;
    for (size_t i = 0; i < objects.size(); ++i)
        if (i != first)
            (objects[i].classID == objects[first].classID && !anyClass ? sameClass : others).push_back(i);
    const std::vector<size_t>& pool = !sameClass.empty() ? sameClass : others;
    const size_t second = pool[m.Pick(pool.size())];
    std::swap(objects[first].byteStart, objects[second].byteStart);
    std::swap(objects[first].byteSize, objects[second].byteSize);
    if (!WriteBack(m.data, m.parsed))
        return 0;
    m.Describe("exchanged the data of " + Named(objects[first]) + " and " + Named(objects[second]));
    return m.size;
}

// A reference of one object's data to an object of this file ({file index 0, path ID}, 4-byte aligned
// in the data) now names another object of the file (one of the referent's class, or any) or the
// object of that path ID in one of the files the file names.
size_t RetargetReference(Mutation& m)
{
    const ParsedFile& parsed = m.parsed;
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
    auto writeWord = [&](uint8_t* at, SInt32 value)
    {
        if (swap)
            SwapEndianBytes(value);
        std::memcpy(at, &value, sizeof(value));
    };
    auto findObject = [&](SInt32 pathID)
    {
        return std::find_if(objects.begin(), objects.end(),
                            [&](const SerializedObjectInfo& o) { return o.pathID == pathID; });
    };
    struct Reference
    {
        uint8_t* at;
        const SerializedObjectInfo* holder;
        const SerializedObjectInfo* referent;
    };
    std::vector<Reference> references;
    for (const SerializedObjectInfo& object : objects)
    {
        uint8_t* begin = m.data + parsed.DataStart(object);
        for (size_t at = 0; at + 8 <= size_t(object.byteSize); at += 4)
        {
            const SInt32 pathID = readWord(begin + at + 4);
            const auto referent =
                readWord(begin + at) == 0 && pathID != 0 ? findObject(pathID) : objects.end();
            if (referent != objects.end())
                references.push_back({begin + at, &object, &*referent});
        }
    }
    if (references.empty())
        return 0;
    const Reference& reference = references[m.Pick(references.size())];
    const std::string where = "the reference at byte " +
                              std::to_string(reference.at - (m.data + parsed.DataStart(*reference.holder))) +
                              " of " + Named(*reference.holder) + " to " + Named(*reference.referent);
    const std::vector<FileIdentifier>& externals = parsed.metadata.externals;
    if (!externals.empty() && m.Pick(4) == 0)
    {
        const size_t file = 1 + m.Pick(externals.size());
        writeWord(reference.at, SInt32(file));
        m.Describe(where + " names file " + std::to_string(file) + " ('" + externals[file - 1].pathName +
                   "')");
        return m.size;
    }
    std::vector<const SerializedObjectInfo*> targets;
    const bool sameClass = m.Pick(2) == 0;
    for (const SerializedObjectInfo& object : objects)
        if (&object != reference.referent && (!sameClass || object.classID == reference.referent->classID))
            targets.push_back(&object);
    if (targets.empty())
        for (const SerializedObjectInfo& object : objects)
            if (&object != reference.referent)
                targets.push_back(&object);
    const SerializedObjectInfo& target = *targets[m.Pick(targets.size())];
    writeWord(reference.at + 4, target.pathID);
    m.Describe(where + " names " + Named(target));
    return m.size;
}

// The file ends early: at the start or end of an object's data (or of the header or metadata), or
// inside an object's data. A cut copy keeps the header's file size; a short write states the new one.
size_t Truncate(Mutation& m)
{
    const ParsedFile& parsed = m.parsed;
    const std::vector<SerializedObjectInfo>& objects = parsed.metadata.objects;
    size_t cut = 0;
    std::string where;
    const SerializedObjectInfo& object = objects[m.Pick(objects.size())];
    if (m.Pick(2) == 0 && object.byteSize >= 2)
    {
        cut = parsed.DataStart(object) + 1 + m.Pick(size_t(object.byteSize) - 1);
        where = "inside the data of " + Named(object);
    }
    else
    {
        std::vector<std::pair<size_t, std::string>> boundaries = {
            {size_t(kSerializedFileHeaderSize), "the header's end"},
            {size_t(kSerializedFileHeaderSize) + parsed.header.metadataSize, "the metadata's end"},
            {parsed.DataStart(object), "the start of " + Named(object) + "'s data"},
            {parsed.DataStart(object) + size_t(object.byteSize), "the end of " + Named(object) + "'s data"}};
        boundaries.erase(std::remove_if(boundaries.begin(), boundaries.end(),
                                        [&](const auto& b) { return b.first >= m.size; }),
                         boundaries.end());
        if (boundaries.empty())
            return 0;
        const auto& boundary = boundaries[m.Pick(boundaries.size())];
        cut = boundary.first;
        where = "at " + boundary.second;
    }
    const bool shortWrite = m.Pick(2) == 0;
    if (shortWrite)
    {
        SerializedFileHeader header = parsed.header;
        header.fileSize = UInt32(cut);
        WriteSerializedFileHeader(header, m.data);
    }
    m.Describe("cut to " + std::to_string(cut) + " of " + std::to_string(m.size) + " bytes " + where +
               (shortWrite ? ", the header saying so" : ", the header's size kept"));
    return cut;
}

// One to four bytes of one object's data (or, a quarter of the time, of the metadata) get some of their
// bits inverted.
size_t FlipBytes(Mutation& m)
{
    const ParsedFile& parsed = m.parsed;
    const std::vector<SerializedObjectInfo>& objects = parsed.metadata.objects;
    size_t begin = kSerializedFileHeaderSize;
    size_t length = parsed.header.metadataSize;
    std::string region = "the metadata";
    if (m.Pick(4) != 0)
    {
        const SerializedObjectInfo& object = objects[m.Pick(objects.size())];
        begin = parsed.DataStart(object);
        length = size_t(object.byteSize);
        region = Named(object);
    }
    if (length == 0)
        return 0;
    std::string offsets;
    for (size_t flips = 1 + m.Pick(4); flips > 0; --flips)
    {
        const size_t at = m.Pick(length);
        m.data[begin + at] ^= uint8_t(1 + m.Pick(255));
        offsets += (offsets.empty() ? "" : ", ") + std::to_string(at);
    }
    m.Describe("flipped bits of " + region + " at bytes " + offsets);
    return m.size;
}
} // namespace

const char* StructureMutationKindName(StructureMutationKind kind)
{
    static const char* const kNames[] = {"exchange", "retarget", "truncate", "flip"};
    return kNames[size_t(kind)];
}

size_t MutateSerializedFile(uint8_t* data, size_t size, StructureMutationKind kind, unsigned seed,
                            std::string* description)
{
    ParsedFile parsed;
    if (!Parse(data, size, parsed))
        return 0;
    Mutation mutation{data, size, parsed, std::minstd_rand(seed), description};
    switch (kind)
    {
    case StructureMutationKind::kExchangeEntries:
        return ExchangeEntries(mutation);
    case StructureMutationKind::kRetargetReference:
        return RetargetReference(mutation);
    case StructureMutationKind::kTruncate:
        return Truncate(mutation);
    case StructureMutationKind::kFlipBytes:
        return FlipBytes(mutation);
    case StructureMutationKind::kCount:
        break;
    }
    return 0;
}

size_t MutateSerializedFileStructure(uint8_t* data, size_t size, unsigned seed)
{
    const auto kind = StructureMutationKind(seed % unsigned(StructureMutationKind::kCount));
    return MutateSerializedFile(data, size, kind, seed / unsigned(StructureMutationKind::kCount));
}
