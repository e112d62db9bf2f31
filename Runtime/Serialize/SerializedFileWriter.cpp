/*
 * Collects serialized objects, type trees and external references in memory, then lays them out as
 * one serialized file. Objects arrive either live, and are turned into bytes at once in the file's
 * byte order, or as ready-made bytes. Both kinds wait in a map keyed by path ID, whose sorted
 * order fixes the order of the object table and of the data. Finish assigns positions, has the
 * metadata built from them and assembles the file, and WriteToFile puts that result on disk.
 * Unsupported settings leave the writer invalid, and adding objects or finishing then returns
 * false.
 */
#include "Runtime/Serialize/SerializedFileWriter.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>

namespace
{
const UInt32 kObjectAlignment = 8;
const UInt32 kVersion9DataAlignment = 16;

// Rounds up to the next multiple and leaves exact multiples alone: with alignment 8, 20 becomes 24
// and 24 stays 24.
UInt32 AlignUp(UInt32 value, UInt32 alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// The byte order is a template parameter, so the caller picks one of two instantiations at run
// time. The bytes in `data` are complete only after CompleteWriting, which also trims the vector
// to the written size.
template <bool kSwap> bool SerializeObject(Object& object, int options, dynamic_array<UInt8>& data)
{
    MemoryCacherVectorWrite cacher(data);
    StreamedBinaryWrite<kSwap> transfer;
    CachedWriter& writer = transfer.Init(options);
    writer.InitWrite(cacher);
    object.VirtualRedirectTransfer(transfer);
    return writer.CompleteWriting();
}
} // namespace

SerializedFileWriter::SerializedFileWriter(const Settings& settings) : m_Settings(settings)
{
    m_Valid = settings.version >= kFirstWritableSerializedFileVersion &&
              settings.version <= kCurrentSerializedFileVersion &&
              (!settings.longPathIDs || settings.version >= kVersionTextAndLongPathIDsVersion);
    if (!m_Valid)
        ErrorString("The serialized file writer cannot write format version " +
                    std::to_string(settings.version) + (settings.longPathIDs ? " with long path IDs" : ""));
}

SerializedFileWriter::~SerializedFileWriter()
{
    // The map holds raw owning pointers, allocated under the same memory label in both add
    // methods.
    for (std::pair<const SInt32, TypeTree*>& type : m_Types)
        ENGINE_DELETE(type.second, kMemTypeTree);
}

bool SerializedFileWriter::AddObject(SInt32 pathID, Object& object, int options)
{
    if (!m_Valid || m_Objects.count(pathID) != 0)
        return false;
    dynamic_array<UInt8> data(kMemSerialization);
    const bool written = m_Settings.bigEndian ? SerializeObject<true>(object, options, data)
                                              : SerializeObject<false>(object, options, data);
    // Nothing has been stored yet, so a failed object leaves its path ID free and no tree behind.
    if (!written)
        return false;

    const SInt32 classID = object.GetClassID();
    // An object whose layout is its own (a script behaviour) stores its tree under a type ID of its own.
    const SInt32 typeID = object.GetNeedsPerObjectTypeTree() ? NewPerObjectTypeID() : classID;
    // Later objects of a class find its ID taken and skip generation. A per-object type ID is
    // fresh each time, so such an object gets its own tree.
    if (m_Settings.typeTrees && m_Types.count(typeID) == 0)
    {
        TypeTree* tree = ENGINE_NEW(TypeTree, kMemTypeTree)();
        GenerateTypeTree(object, *tree, options);
        m_Types[typeID] = tree;
    }
    PendingObject& pending = m_Objects[pathID];
    pending.pathID = pathID;
    pending.classID = classID;
    pending.typeID = typeID;
    pending.data.swap(data);
    return true;
}

SInt32 SerializedFileWriter::NewPerObjectTypeID()
{
    // Class IDs are positive, so negative type IDs never meet a class's own entry.
    return m_NextPerObjectTypeID--;
}

bool SerializedFileWriter::AddObjectData(SInt32 pathID, SInt32 classID, SInt32 typeID, const UInt8* data,
                                         UInt32 size, const TypeTree* typeTree)
{
    if (!m_Valid || m_Objects.count(pathID) != 0)
        return false;
    // The first tree stored for a type ID wins; a different one passed later for the same ID is
    // ignored.
    if (m_Settings.typeTrees && typeTree != nullptr && m_Types.count(typeID) == 0)
        m_Types[typeID] = ENGINE_NEW(TypeTree, kMemTypeTree)(*typeTree);
    PendingObject& pending = m_Objects[pathID];
    pending.pathID = pathID;
    pending.classID = classID;
    pending.typeID = typeID;
    pending.data = dynamic_array<UInt8>(kMemSerialization);
    pending.data.assign(data, data + size);
    return true;
}

void SerializedFileWriter::AddExternalRef(const FileIdentifier& identifier)
{
    m_Externals.push_back(identifier);
}

// `byteStarts` must hold one position per pending object in map order, because entries are matched
// by index alone.
void SerializedFileWriter::BuildMetadata(const std::vector<SInt32>& byteStarts,
                                         dynamic_array<UInt8>& metadata) const
{
    SerializedFileMetadata description;
    description.versionText = m_Settings.versionText;
    description.targetPlatform = m_Settings.targetPlatform;
    for (const std::pair<const SInt32, TypeTree*>& type : m_Types)
        description.types.push_back(std::make_pair(type.first, type.second));
    description.longPathIDs = m_Settings.longPathIDs;
    size_t index = 0;
    for (const std::pair<const SInt32, PendingObject>& entry : m_Objects)
    {
        SerializedObjectInfo info;
        info.pathID = entry.second.pathID;
        info.byteStart = byteStarts[index++];
        info.byteSize = SInt32(entry.second.data.size());
        info.typeID = entry.second.typeID;
        info.classID = SInt16(entry.second.classID);
        description.objects.push_back(info);
    }
    description.externals = m_Externals;

    MetadataWriter writer(metadata, m_Settings.bigEndian);
    WriteSerializedFileMetadata(writer, m_Settings.version, description);
}

// The steps depend on each other: the metadata records object positions, and the header needs the
// metadata's size.
bool SerializedFileWriter::Finish(dynamic_array<UInt8>& file) const
{
    if (!m_Valid)
        return false;
    const bool version9 = m_Settings.version >= kHeaderDataOffsetVersion;

    // Object positions: relative to the data offset in version 9, to the file's start before it.
    std::vector<SInt32> byteStarts;
    UInt32 dataSize = 0;
    const UInt32 firstObject = version9 ? 0 : AlignUp(kSerializedFileHeaderSize, kObjectAlignment);
    for (const std::pair<const SInt32, PendingObject>& entry : m_Objects)
    {
        // Example with objects of 5 and 3 bytes: version 9 starts them at 0 and 8, earlier
        // versions at 24 and 32. `dataSize` ends at 11 in both cases, since it counts from the
        // first object and includes the gap between them.
        const UInt32 start = AlignUp(firstObject + dataSize, kObjectAlignment);
        byteStarts.push_back(SInt32(start));
        dataSize = start + UInt32(entry.second.data.size()) - firstObject;
    }

    dynamic_array<UInt8> metadata(kMemSerializationTemp);
    BuildMetadata(byteStarts, metadata);

    SerializedFileHeader header = {};
    header.version = UInt32(m_Settings.version);
    UInt32 dataStart;
    if (version9)
    {
        header.metadataSize = UInt32(metadata.size());
        // With 100 metadata bytes the data starts at AlignUp(120, 16) = 128. As 16 is a multiple
        // of 8, objects aligned relative to this offset are also aligned in the file.
        header.dataOffset = AlignUp(kSerializedFileHeaderSize + header.metadataSize, kVersion9DataAlignment);
        header.endianness = m_Settings.bigEndian ? 1 : 0;
        header.fileSize = header.dataOffset + dataSize;
        dataStart = header.dataOffset;
    }
    else
    {
        // The extra byte is the endianness byte that leads the metadata region.
        header.metadataSize = UInt32(metadata.size()) + 1;
        header.fileSize = firstObject + dataSize + header.metadataSize;
        // Positions already count from the file's start here, so nothing is added when the objects
        // are copied.
        dataStart = 0;
    }

    file.clear();
    // Zero filling supplies the padding; the copies below write only real content.
    file.resize(header.fileSize, 0);
    WriteSerializedFileHeader(header, file.data());
    if (version9)
        std::memcpy(file.data() + kSerializedFileHeaderSize, metadata.data(), metadata.size());
    else
    {
        // The region directly follows the last object's bytes, without alignment.
        const UInt32 regionStart = header.fileSize - header.metadataSize;
        file[regionStart] = m_Settings.bigEndian ? 1 : 0;
        std::memcpy(file.data() + regionStart + 1, metadata.data(), metadata.size());
    }
    size_t index = 0;
    for (const std::pair<const SInt32, PendingObject>& entry : m_Objects)
    {
        const dynamic_array<UInt8>& data = entry.second.data;
        if (!data.empty())
            std::memcpy(file.data() + dataStart + UInt32(byteStarts[index]), data.data(), data.size());
        ++index;
    }
    return true;
}

bool SerializedFileWriter::WriteToFile(const std::string& path) const
{
    dynamic_array<UInt8> file(kMemSerializationTemp);
    if (!Finish(file))
        return false;
    FILE* stream = std::fopen(path.c_str(), "wb");
    bool written = stream != nullptr && std::fwrite(file.data(), 1, file.size(), stream) == file.size();
    // Closing flushes buffered bytes, so a failure here means the file may be incomplete even if
    // fwrite accepted everything.
    if (stream != nullptr && std::fclose(stream) != 0)
        written = false;
    if (!written)
        ErrorString("Could not write serialized file '" + path + "'");
    return written;
}
