#include "Runtime/Serialize/Fuzz/SerializedFileStructureMutation.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"

#include <algorithm>
#include <cstring>
#include <iterator>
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

SInt32 ReadWord(const Mutation& m, const uint8_t* at)
{
    SInt32 value;
    std::memcpy(&value, at, sizeof(value));
    if (m.parsed.header.endianness != 0)
        SwapEndianBytes(value);
    return value;
}

void WriteWord(const Mutation& m, uint8_t* at, SInt32 value)
{
    if (m.parsed.header.endianness != 0)
        SwapEndianBytes(value);
    std::memcpy(at, &value, sizeof(value));
}

const SerializedObjectInfo* FindObject(const ParsedFile& parsed, SInt32 pathID)
{
    for (const SerializedObjectInfo& object : parsed.metadata.objects)
        if (object.pathID == pathID)
            return &object;
    return nullptr;
}

// A reference of one object's data to an object of this file: {file index 0, path ID of a listed
// object}, 4-byte aligned in the data.
struct Reference
{
    uint8_t* at;
    const SerializedObjectInfo* holder;
    const SerializedObjectInfo* referent;
};

std::vector<Reference> FindReferences(Mutation& m)
{
    std::vector<Reference> references;
    for (const SerializedObjectInfo& object : m.parsed.metadata.objects)
    {
        uint8_t* begin = m.data + m.parsed.DataStart(object);
        for (size_t at = 0; at + 8 <= size_t(object.byteSize); at += 4)
        {
            const SInt32 pathID = ReadWord(m, begin + at + 4);
            const SerializedObjectInfo* referent =
                ReadWord(m, begin + at) == 0 && pathID != 0 ? FindObject(m.parsed, pathID) : nullptr;
            if (referent != nullptr)
                references.push_back({begin + at, &object, referent});
        }
    }
    return references;
}

std::string Where(const Mutation& m, const Reference& reference)
{
    return "the reference at byte " +
           std::to_string(reference.at - (m.data + m.parsed.DataStart(*reference.holder))) + " of " +
           Named(*reference.holder) + " to " + Named(*reference.referent);
}

// A reference now names another object of the file (one of the referent's class, or any) or the object
// of that path ID in one of the files the file names.
size_t RetargetReference(Mutation& m)
{
    const std::vector<SerializedObjectInfo>& objects = m.parsed.metadata.objects;
    const std::vector<Reference> references = FindReferences(m);
    if (references.empty())
        return 0;
    const Reference& reference = references[m.Pick(references.size())];
    const std::string where = Where(m, reference);
    const std::vector<FileIdentifier>& externals = m.parsed.metadata.externals;
    if (!externals.empty() && m.Pick(4) == 0)
    {
        const size_t file = 1 + m.Pick(externals.size());
        WriteWord(m, reference.at, SInt32(file));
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
    WriteWord(m, reference.at + 4, target.pathID);
    m.Describe(where + " names " + Named(target));
    return m.size;
}

// A reference between two objects of one class (a Transform's father or child) closes a loop: it now
// names the object holding it, or another object of that class the holder names (its father becomes
// its child).
size_t CloseCycle(Mutation& m)
{
    std::vector<Reference> sameClass;
    for (const Reference& reference : FindReferences(m))
        if (reference.referent->classID == reference.holder->classID &&
            reference.referent != reference.holder)
            sameClass.push_back(reference);
    if (sameClass.empty())
        return 0;
    const Reference& reference = sameClass[m.Pick(sameClass.size())];
    std::vector<const SerializedObjectInfo*> targets = {reference.holder};
    for (const Reference& other : sameClass)
        if (other.holder == reference.holder && other.referent != reference.referent)
            targets.push_back(other.referent);
    const SerializedObjectInfo& target = *targets[m.Pick(targets.size())];
    WriteWord(m, reference.at + 4, target.pathID);
    m.Describe(Where(m, reference) + " names " +
               (&target == reference.holder ? "its holder" : Named(target)));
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
// An object-table entry takes a path ID no object has: the object moves away from where every
// reference to it points, and one it names as its own (a component's game object) does not list it.
// Half the time only its low byte changes, as one damaged byte does.
size_t RenumberEntry(Mutation& m)
{
    std::vector<SerializedObjectInfo>& objects = m.parsed.metadata.objects;
    SerializedObjectInfo& entry = objects[m.Pick(objects.size())];
    const SInt32 old = entry.pathID;
    SInt32 renumbered = 0;
    for (int attempt = 0; attempt < 64 && renumbered == 0; ++attempt)
    {
        const SInt32 candidate = m.Pick(2) == 0 ? SInt32((UInt32(old) & ~0xFFu) | UInt32(m.Pick(256)))
                                                : SInt32(1 + m.Pick(1u << 20));
        if (candidate != 0 && FindObject(m.parsed, candidate) == nullptr)
            renumbered = candidate;
    }
    if (renumbered == 0)
        return 0;
    entry.pathID = renumbered;
    if (!WriteBack(m.data, m.parsed))
        return 0;
    m.Describe("renumbered path ID " + std::to_string(old) + " (class " + std::to_string(entry.classID) +
               ") to " + std::to_string(renumbered) + ", which no other object has");
    return m.size;
}

// An object-table entry takes another entry's path ID: two entries with one path ID, of which the
// reader keeps one.
size_t DuplicateEntry(Mutation& m)
{
    std::vector<SerializedObjectInfo>& objects = m.parsed.metadata.objects;
    const size_t first = m.Pick(objects.size());
    size_t second = m.Pick(objects.size() - 1);
    second += second >= first ? 1 : 0;
    const SInt32 old = objects[first].pathID;
    objects[first].pathID = objects[second].pathID;
    if (!WriteBack(m.data, m.parsed))
        return 0;
    m.Describe("renumbered path ID " + std::to_string(old) + " (class " +
               std::to_string(objects[first].classID) + ") to that of " + Named(objects[second]));
    return m.size;
}

void CollectNodes(TypeTree& node, std::vector<TypeTree*>& nodes)
{
    nodes.push_back(&node);
    for (TypeTree& child : node.m_Children)
        CollectNodes(child, nodes);
}

// A field of one class's stored type tree is renamed (one letter changed, so the metadata keeps its
// size) or resized (its byte size changed): the reader no longer finds the field, or reads it at the
// wrong width.
size_t EditTypeTree(Mutation& m)
{
    std::vector<std::pair<SInt32, TypeTree*>>& types = m.parsed.metadata.types;
    if (types.empty())
        return 0;
    std::pair<SInt32, TypeTree*>& type = types[m.Pick(types.size())];
    std::vector<TypeTree*> nodes;
    CollectNodes(*type.second, nodes);
    TypeTree& node = *nodes[m.Pick(nodes.size())];
    const std::string field = "the field '" + node.m_Name + "' (" + node.m_Type + ") of class " +
                              std::to_string(type.first) + "'s type tree";
    std::string change;
    if (!node.m_Name.empty() && m.Pick(2) == 0)
    {
        const size_t at = m.Pick(node.m_Name.size());
        const char letter = char('a' + m.Pick(26));
        node.m_Name[at] = letter != node.m_Name[at] ? letter : '_';
        change = "renamed '" + node.m_Name + "'";
    }
    else
    {
        const SInt32 sizes[] = {0, -1, 1, 2, 4, 8, node.m_ByteSize + 1, node.m_ByteSize * 2, 1 << 20};
        SInt32 size = sizes[m.Pick(std::size(sizes))];
        size = size != node.m_ByteSize ? size : size + 4;
        change = "resized from " + std::to_string(node.m_ByteSize) + " to " + std::to_string(size) + " bytes";
        node.m_ByteSize = size;
    }
    if (!WriteBack(m.data, m.parsed))
        return 0;
    m.Describe(field + " " + change);
    return m.size;
}

// Walks one object's data as its stored type tree lays it out and notes where each array's (and each
// string's) element count lies. False when the data does not follow the tree.
bool FindLengths(const Mutation& m, const TypeTree& node, size_t end, size_t& at,
                 std::vector<size_t>& lengths, int depth)
{
    if (depth > 64)
        return false;
    if (node.m_IsArray != 0)
    {
        if (node.m_Children.size() != 2 || end - at < 4)
            return false;
        const SInt32 count = ReadWord(m, m.data + at);
        lengths.push_back(at);
        at += 4;
        const TypeTree& element = node.m_Children.back();
        if (count < 0 || size_t(count) > end - at)
            return false;
        if (element.m_Children.empty() && element.m_ByteSize >= 0)
        {
            const size_t bytes = size_t(count) * size_t(element.m_ByteSize);
            if (bytes > end - at)
                return false;
            at += bytes;
        }
        else
        {
            for (SInt32 i = 0; i < count; ++i)
                if (!FindLengths(m, element, end, at, lengths, depth + 1))
                    return false;
        }
    }
    else if (node.m_Children.empty())
    {
        if (node.m_ByteSize < 0 || size_t(node.m_ByteSize) > end - at)
            return false;
        at += size_t(node.m_ByteSize);
    }
    else
    {
        for (const TypeTree& child : node.m_Children)
            if (!FindLengths(m, child, end, at, lengths, depth + 1))
                return false;
    }
    if ((node.m_MetaFlag & kMetaAlignBytes) != 0)
        at = std::min(end, (at + 3) & ~size_t(3));
    return true;
}

// The element count of one array or string in one object's data (found through its type tree) is
// changed: to zero, one more or one less, many more, or negative.
size_t ChangeLength(Mutation& m)
{
    const std::vector<SerializedObjectInfo>& objects = m.parsed.metadata.objects;
    const std::vector<std::pair<SInt32, TypeTree*>>& types = m.parsed.metadata.types;
    std::vector<std::pair<const SerializedObjectInfo*, size_t>> lengths;
    for (const SerializedObjectInfo& object : objects)
    {
        const auto type =
            std::find_if(types.begin(), types.end(), [&](const auto& t) { return t.first == object.typeID; });
        if (type == types.end())
            continue;
        std::vector<size_t> found;
        size_t at = m.parsed.DataStart(object);
        if (FindLengths(m, *type->second, at + size_t(object.byteSize), at, found, 0))
            for (size_t offset : found)
                lengths.emplace_back(&object, offset);
    }
    if (lengths.empty())
        return 0;
    const auto& [object, offset] = lengths[m.Pick(lengths.size())];
    const SInt32 old = ReadWord(m, m.data + offset);
    const SInt32 counts[] = {0, old + 1, old - 1, old * 2 + 3, 1 << 16, 0x7FFFFFFF, -1};
    SInt32 count = counts[m.Pick(std::size(counts))];
    count = count != old ? count : old + 1;
    WriteWord(m, m.data + offset, count);
    m.Describe("the length at byte " + std::to_string(offset - m.parsed.DataStart(*object)) + " of " +
               Named(*object) + " changed from " + std::to_string(old) + " to " + std::to_string(count));
    return m.size;
}
} // namespace

const char* StructureMutationKindName(StructureMutationKind kind)
{
    static const char* const kNames[] = {"exchange",  "retarget", "truncate", "flip", "renumber",
                                         "duplicate", "typetree", "length",   "cycle"};
    static_assert(std::size(kNames) == size_t(StructureMutationKind::kCount), "one name per kind");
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
    case StructureMutationKind::kRenumberEntry:
        return RenumberEntry(mutation);
    case StructureMutationKind::kDuplicateEntry:
        return DuplicateEntry(mutation);
    case StructureMutationKind::kEditTypeTree:
        return EditTypeTree(mutation);
    case StructureMutationKind::kChangeLength:
        return ChangeLength(mutation);
    case StructureMutationKind::kCloseCycle:
        return CloseCycle(mutation);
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
