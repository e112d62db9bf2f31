/*
 * Opens a serialized file from disk or from memory blocks, turns its header and metadata into
 * tables, and reads objects through the type trees stored with them. Both ways of opening create a
 * cacher, attach the block lease to it, start the plain readers and then go from header to
 * metadata to tables. The object read options are worked out last, because parsing can change what
 * they depend on. The metadata reader and writer share one field order and have to change
 * together. Look-ups and insertions rely on the object table staying sorted by path ID.
 */
#include "Runtime/Serialize/SerializedFile.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <climits>

// Sections:  [metadata reading]  [metadata writing]  [opening]  [object table]  [object reading]

// ==== [metadata reading] ==============================================================================
namespace
{
// Smallest encodings, used to reject a count that cannot fit in the bytes left before anything is
// allocated for it.
size_t MinimumObjectEntrySize(bool longPathIDs)
{
    // Path ID, byte start, byte size, type ID, class ID and destroyed flag: 20 bytes with short
    // path IDs, 24 with long ones.
    return (longPathIDs ? 8 : 4) + 4 + 4 + 4 + 2 + 2;
}

size_t MinimumExternalSize(int version)
{
    if (version < kExternalsWithGUIDVersion)
        return 1; // the path's terminator
    // An empty text where the version has one, the GUID, the type and the path's terminator: 22
    // bytes with the text, 21 without.
    return (version >= kExternalsWithTextVersion ? 1 : 0) + 16 + 4 + 1;
}

// Fails on a negative count and on one whose smallest possible elements would not fit in the bytes
// left. Dividing avoids the overflow that multiplying a huge count could cause: with 100 bytes
// left and 20 per element, 5 passes and 6 fails.
bool ReadCount(MetadataReader& reader, size_t minimumElementSize, SInt32& count)
{
    if (!reader.Read(count))
        return false;
    if (count < 0 || size_t(count) > reader.BytesLeft() / minimumElementSize)
        return reader.MarkFailed();
    return true;
}

bool ReadTypes(MetadataReader& reader, int version, SerializedFileMetadata& metadata)
{
    SInt32 typeCount;
    // Four bytes, the class ID alone, is a lower bound for an entry, since a type tree follows it.
    if (!ReadCount(reader, 4, typeCount))
        return false;
    for (SInt32 i = 0; i < typeCount; ++i)
    {
        SInt32 classID;
        if (!reader.Read(classID))
            return false;
        // The tree joins the table before it is read, so one that fails halfway still has an owner
        // to free it.
        TypeTree* tree = ENGINE_NEW(TypeTree, kMemTypeTree)();
        metadata.types.push_back(std::make_pair(RemapObsoleteSerializedClassID(classID), tree));
        if (!ReadTypeTree(*tree, reader.Cursor(), reader.End(), version, reader.SwapsBytes()))
            return reader.MarkFailed();
    }
    return true;
}

bool ReadObjectEntry(MetadataReader& reader, UInt32 dataOffset, UInt32 dataEnd, bool longPathIDs,
                     SerializedObjectInfo& info)
{
    if (longPathIDs)
    {
        // The low 32 bits of the value: the first four bytes of a little-endian entry, the last four
        // of a big-endian one.
        SInt64 pathID;
        if (!reader.Read(pathID))
            return false;
        info.pathID = SInt32(UInt32(UInt64(pathID)));
    }
    else if (!reader.Read(info.pathID))
        return false;

    SInt32 byteStart, typeID;
    if (!reader.Read(byteStart) || !reader.Read(info.byteSize) || !reader.Read(typeID) ||
        !reader.Read(info.classID) || !reader.Read(info.isDestroyed))
        return false;

    // The sums are made in 64 bits so that large 32-bit values cannot wrap past the checks. A
    // start of 100 with a data offset of 4096 and a size of 12 covers 4196 to 4208, and that end
    // must not exceed dataEnd.
    const SInt64 start = SInt64(byteStart) + SInt64(dataOffset);
    const SInt64 end = start + SInt64(info.byteSize);
    if (byteStart < 0 || info.byteSize < 0 || start > SInt64(INT_MAX) || end > SInt64(INT_MAX) ||
        end > SInt64(dataEnd))
        return reader.MarkFailed();
    // From here on byteStart counts from the start of the serialized file and not from its data
    // section; just the read offset remains to be added when the object is read.
    info.byteStart = SInt32(start);
    info.typeID = RemapObsoleteSerializedClassID(typeID);
    info.classID = SInt16(RemapObsoleteSerializedClassID(info.classID));
    return true;
}

bool ReadObjects(MetadataReader& reader, UInt32 dataOffset, UInt32 dataEnd, SerializedFileMetadata& metadata)
{
    SInt32 objectCount;
    if (!ReadCount(reader, MinimumObjectEntrySize(metadata.longPathIDs), objectCount))
        return false;
    // ReadCount has held the count against the bytes left, which bounds this allocation.
    metadata.objects.resize(size_t(objectCount));
    for (SerializedObjectInfo& info : metadata.objects)
        if (!ReadObjectEntry(reader, dataOffset, dataEnd, metadata.longPathIDs, info))
            return false;
    return true;
}

bool ReadExternals(MetadataReader& reader, int version, SerializedFileMetadata& metadata)
{
    SInt32 externalCount;
    if (!ReadCount(reader, MinimumExternalSize(version), externalCount))
        return false;
    metadata.externals.resize(size_t(externalCount));
    for (FileIdentifier& external : metadata.externals)
    {
        // The oldest entries are a path alone. Later versions put a GUID and a type before it, and
        // later ones still a text before the GUID, which is read past and not kept.
        if (version >= kExternalsWithGUIDVersion)
        {
            if (version >= kExternalsWithTextVersion && !reader.SkipString())
                return false;
            for (UInt32& word : external.guid.data)
                if (!reader.Read(word))
                    return false;
            if (!reader.Read(external.type))
                return false;
        }
        if (!reader.ReadString(external.pathName))
            return false;
    }
    return true;
}
} // namespace

// Parses the sections in their stored order and stops at the first failure. The metadata then
// holds what was read so far, including type trees that the caller still has to take over.
bool ReadSerializedFileMetadata(MetadataReader& reader, int version, UInt32 dataOffset, UInt32 dataEnd,
                                SerializedFileMetadata& metadata)
{
    if (version >= kVersionTextAndLongPathIDsVersion && !reader.ReadString(metadata.versionText))
        return false;
    if (version >= kTargetPlatformVersion)
    {
        if (!reader.Read(metadata.targetPlatform))
            return false;
        if (!IsAcceptedSerializedFileTargetPlatform(metadata.targetPlatform))
        {
            ErrorString(
                Format("The file can not be loaded because it was created for another build target that "
                       "is not compatible with this platform.\nPlease make sure to build asset bundles "
                       "using the build target platform that it is used by.\nFile's Build target is: %d\n",
                       int(metadata.targetPlatform)));
            return false;
        }
    }
    if (!ReadTypes(reader, version, metadata))
        return false;
    // The flag has to be known before the object table, since it decides whether an entry starts
    // with a path ID of 4 or 8 bytes.
    if (version >= kVersionTextAndLongPathIDsVersion)
    {
        SInt32 longPathIDs;
        if (!reader.Read(longPathIDs))
            return false;
        metadata.longPathIDs = longPathIDs != 0;
    }
    if (!ReadObjects(reader, dataOffset, dataEnd, metadata) || !ReadExternals(reader, version, metadata))
        return false;
    // A closing string follows the externals in these versions; it must be present but its text is
    // not kept.
    if (version >= kExternalsWithGUIDVersion && !reader.SkipString())
        return false;
    return !reader.Failed();
}

// ==== [metadata writing] ==============================================================================
void WriteSerializedFileMetadata(MetadataWriter& writer, int version, const SerializedFileMetadata& metadata)
{
    // The fields follow ReadSerializedFileMetadata one for one under the same version tests, so a
    // change to one function needs the same change in the other.
    if (version >= kVersionTextAndLongPathIDsVersion)
        writer.WriteString(metadata.versionText);
    if (version >= kTargetPlatformVersion)
        writer.Write(metadata.targetPlatform);

    writer.Write(SInt32(metadata.types.size()));
    for (const std::pair<SInt32, TypeTree*>& type : metadata.types)
    {
        writer.Write(type.first);
        WriteTypeTree(*type.second, writer.Output(), version, writer.SwapsBytes());
    }

    // Versions without the flag have no way to announce long path IDs, so they get short ones
    // whatever the metadata asks for.
    const bool longPathIDs = version >= kVersionTextAndLongPathIDsVersion && metadata.longPathIDs;
    if (version >= kVersionTextAndLongPathIDsVersion)
        writer.Write(SInt32(longPathIDs ? 1 : 0));
    writer.Write(SInt32(metadata.objects.size()));
    for (const SerializedObjectInfo& info : metadata.objects)
    {
        // Widening keeps the sign, and the reader takes the low 32 bits back, so a path ID of -1
        // survives the round trip.
        if (longPathIDs)
            writer.Write(SInt64(info.pathID));
        else
            writer.Write(info.pathID);
        // Written as it stands, while the reader adds the data offset on the way in. Entries
        // passed to the writer therefore need starts relative to the data section.
        writer.Write(info.byteStart);
        writer.Write(info.byteSize);
        writer.Write(info.typeID);
        writer.Write(info.classID);
        writer.Write(info.isDestroyed);
    }

    writer.Write(SInt32(metadata.externals.size()));
    for (const FileIdentifier& external : metadata.externals)
    {
        if (version >= kExternalsWithGUIDVersion)
        {
            // An empty string holds the place of the text that the reader skips.
            if (version >= kExternalsWithTextVersion)
                writer.WriteString(std::string());
            for (UInt32 word : external.guid.data)
                writer.Write(word);
            writer.Write(external.type);
        }
        writer.WriteString(external.pathName);
    }
    if (version >= kExternalsWithGUIDVersion)
        writer.WriteString(std::string());
}

// ==== [opening] =======================================================================================
SerializedFile::SerializedFile() = default;

// The order matters: the readers go first or hand their blocks to the lease, the lease then lets
// go, and after that the cacher it is attached to can be deleted. The type trees, stored and
// generated, belong to the type table and are freed with it.
SerializedFile::~SerializedFile()
{
    ENGINE_DELETE(m_SafeReader, kMemSerialization);
    ParkPlainReaders();
    m_BlockLease.Release();
    ENGINE_DELETE(m_Cacher, kMemSerialization);
    for (std::pair<const SInt32, Type>& type : m_Types)
    {
        ENGINE_DELETE(type.second.oldType, kMemTypeTree);
        ENGINE_DELETE(type.second.newType, kMemTypeTree);
    }
}

bool SerializedFile::InitializeRead(const std::string& path, const ResourceImageGroup& resourceImages,
                                    unsigned cacheSize, unsigned cacheCount, int options, UInt32 readOffset)
{
    m_PathName = path;
    m_ResourceImageGroup = resourceImages;
    m_ReadOffset = readOffset;
    m_Options = options | kTransferFromSerializedFile;
    m_BigEndian = (options & kTransferSwapEndian) != 0;
    FileCacherRead* cacher =
        ENGINE_NEW(FileCacherRead, kMemSerialization)(path, int(cacheSize), int(cacheCount));
    m_Cacher = cacher;
    m_BlockLease.Attach(*m_Cacher);
    // Needs the lease attached and the image group stored, because the readers start on that lease
    // and are given that group.
    StartPlainReaders();
    // A file that could not be opened (the cacher said why) has no header to reject: that may pass.
    m_FileOpened = cacher->IsOpen();
    const bool read = m_FileOpened && ReadHeader();
    SetObjectReadOptions();
    return read;
}

bool SerializedFile::InitializeMemory(const std::string& path, UInt8** blocks, UInt32 size, UInt32 readOffset,
                                      int options)
{
    m_PathName = path;
    m_ReadOffset = readOffset;
    m_Options = options | kTransferFromSerializedFile;
    m_BigEndian = (options & kTransferSwapEndian) != 0;
    m_MemoryLoaded = true;
    // Rounds up, so a last block that is partly filled counts as a whole one and a size of zero
    // gives no blocks. The sum is made in 64 bits because it could pass the 32-bit range for a
    // size near the limit.
    const UInt64 blockCount =
        (UInt64(size) + MemoryCacherRead::kDefaultBlockSize - 1) / MemoryCacherRead::kDefaultBlockSize;
    std::vector<UInt8*> blockList(blocks, blocks + blockCount);
    m_Cacher = ENGINE_NEW(MemoryCacherRead, kMemSerialization)(blockList, size);
    m_BlockLease.Attach(*m_Cacher);
    StartPlainReaders();
    const bool read = ReadHeader();
    SetObjectReadOptions();
    return read;
}

// Has to run after ReadHeader, which sets the byte order from the file and may add the legacy flag
// to the options; called earlier, it would miss both.
void SerializedFile::SetObjectReadOptions()
{
    m_ObjectReadOptions = m_Options | kTransferRemapIDs;
    if (m_BigEndian)
        m_ObjectReadOptions |= kTransferSwapEndian;
}

void SerializedFile::StartPlainReaders()
{
    m_PlainReader.GetCachedReader().StartRun(m_BlockLease);
    m_PlainReader.GetCachedReader().InitResourceImages(m_ResourceImageGroup);
    m_SwappedPlainReader.GetCachedReader().StartRun(m_BlockLease);
}

std::string SerializedFile::GetPathName() const
{
    return m_PathName;
}

namespace
{
const char kNotASerializedFile[] = "it is not a serialized file this engine can read";
const char kShorterThanItsHeader[] = "it is shorter than its header says (cut short)";
} // namespace

// Checks the header against the real length, finds the metadata and data regions for the file's
// version and hands them to ReadMetadata. Until the header has passed, a failure returns false
// with its reason in m_HeaderRejection; after that the reason is null and a failure is logged.
bool SerializedFile::ReadHeader()
{
    // Header checks fail the open without a message of their own; the reason is kept for the opener.
    m_HeaderRejection = kNotASerializedFile;
    const UInt64 length = m_Cacher->GetFileLength();
    if (length < UInt64(m_ReadOffset) + kSerializedFileHeaderSize)
    {
        m_HeaderRejection = kShorterThanItsHeader;
        return false;
    }
    UInt8 headerBytes[kSerializedFileHeaderSize];
    m_Cacher->DirectRead(headerBytes, m_ReadOffset, kSerializedFileHeaderSize);
    const SerializedFileHeader header = ParseSerializedFileHeader(headerBytes);

    if (header.metadataSize == 0xFFFFFFFFu || header.version < UInt32(kMinimumSerializedFileVersion) ||
        header.version > UInt32(kCurrentSerializedFileVersion))
        return false;
    // The file may be longer than the header says but not shorter, so a serialized file can lie at
    // an offset inside a larger one.
    if (length < UInt64(m_ReadOffset) + header.fileSize)
    {
        m_HeaderRejection = kShorterThanItsHeader;
        return false;
    }
    m_Version = int(header.version);

    UInt32 metadataPosition, metadataSize, dataOffset, dataEnd;
    UInt8 endianness;
    if (header.version >= UInt32(kHeaderDataOffsetVersion))
    {
        // The metadata must lie inside the file as well, or it would be read from past its end.
        if (header.dataOffset > header.fileSize || header.fileSize < UInt32(kSerializedFileHeaderSize) ||
            header.metadataSize > header.fileSize - kSerializedFileHeaderSize)
            return false;
        // In this layout the metadata follows the header directly. The check above compares the
        // file size with the header size before subtracting, so the unsigned difference cannot
        // wrap.
        metadataPosition = kSerializedFileHeaderSize;
        metadataSize = header.metadataSize;
        endianness = header.endianness;
        dataOffset = header.dataOffset;
        dataEnd = header.fileSize;
    }
    else
    {
        if (header.metadataSize == 0 || header.metadataSize > header.fileSize)
            return false;
        // In the older layout the metadata ends the file and starts with its byte-order flag. A
        // file of 1000 bytes with 200 of metadata has the flag at 800, the remaining 199 bytes
        // from 801 and object data up to 800. A metadata size of zero was refused above, as it
        // leaves no room for the flag.
        const UInt32 regionStart = header.fileSize - header.metadataSize;
        m_Cacher->DirectRead(&endianness, m_ReadOffset + regionStart, 1);
        metadataPosition = regionStart + 1;
        metadataSize = header.metadataSize - 1;
        dataOffset = 0;
        dataEnd = regionStart;
    }
    if (endianness > 1)
        return false;
    // The file's own flag replaces the byte order taken from the options when opening.
    m_BigEndian = endianness == 1;
    m_HeaderRejection = nullptr;

    if (!ReadMetadata(metadataPosition, metadataSize, dataOffset, dataEnd))
    {
        ErrorString(Format("Failed to read file '%s' because it is corrupted.", m_PathName.c_str()));
        return false;
    }
    return true;
}

bool SerializedFile::ReadMetadata(UInt32 metadataPosition, UInt32 metadataSize, UInt32 dataOffset,
                                  UInt32 dataEnd)
{
    dynamic_array<UInt8> block(kMemSerializationTemp);
    block.resize_uninitialized(metadataSize);
    // An empty metadata block is not read but still goes to the parser, which then fails on the
    // first field it needs.
    if (metadataSize != 0)
        m_Cacher->DirectRead(block.data(), m_ReadOffset + metadataPosition, metadataSize);

    MetadataReader reader(block.begin(), block.end(), m_BigEndian);
    SerializedFileMetadata metadata;
    const bool parsed = ReadSerializedFileMetadata(reader, m_Version, dataOffset, dataEnd, metadata);
    // Called on a line of its own because writing it after parsed && would skip the hand-over of
    // the trees when parsing failed.
    const bool taken = TakeMetadata(metadata);
    return parsed && taken;
}

// Moves the parsed tables in (the trees change owner even when parsing failed, so that they are freed
// with the file) and applies the checks that need the file's options.
bool SerializedFile::TakeMetadata(SerializedFileMetadata& metadata)
{
    m_HasTypeTrees = !metadata.types.empty();
    for (const std::pair<SInt32, TypeTree*>& stored : metadata.types)
    {
        // Two stored entries can end up with one ID, for instance after an obsolete ID was
        // remapped. The later tree then replaces the earlier one, which is freed first.
        Type& type = m_Types[stored.first];
        ENGINE_DELETE(type.oldType, kMemTypeTree);
        type.oldType = stored.second;
        UpdateEqualState(type);
    }
    // The type table owns the trees now, so the list gives up its pointers to them.
    metadata.types.clear();
    m_TargetPlatform = metadata.targetPlatform;
    m_VersionText = metadata.versionText;

    m_Objects = std::move(metadata.objects);
    // Entries are kept sorted by path ID for the binary search; writers list them in order already, so
    // the sort runs only for files that do not. Of two entries with one path ID the first listed wins.
    if (!std::is_sorted(m_Objects.begin(), m_Objects.end(),
                        [](const SerializedObjectInfo& a, const SerializedObjectInfo& b)
                        { return a.pathID < b.pathID; }))
        std::stable_sort(m_Objects.begin(), m_Objects.end(),
                         [](const SerializedObjectInfo& a, const SerializedObjectInfo& b)
                         { return a.pathID < b.pathID; });
    // Removes every entry but the first of a run with equal path IDs, which works because equal
    // entries are neighbours by now and the stable sort kept their listed order.
    m_Objects.erase(std::unique(m_Objects.begin(), m_Objects.end(),
                                [](const SerializedObjectInfo& a, const SerializedObjectInfo& b)
                                { return a.pathID == b.pathID; }),
                    m_Objects.end());

    // Without type trees the data can only be read in the layout of the current classes, so the
    // version has to match. A file with no objects has nothing to misread and passes.
    if (!m_Objects.empty() && !m_HasTypeTrees && (m_Options & kTransferNoVersionCheck) == 0)
    {
        const std::string::size_type lineFeed = m_VersionText.find('\n');
        // With a line feed in the text, what follows it must be exactly 1 and the part before it
        // is not compared. Without one, the whole text must equal the engine's version.
        const bool matches = lineFeed != std::string::npos
                                 ? m_VersionText.compare(lineFeed + 1, std::string::npos, "1") == 0
                                 : m_VersionText == kSerializedFileEngineVersion;
        if (!matches)
        {
            ErrorString(Format(
                "Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                m_PathName.c_str(), kSerializedFileEngineVersion, m_VersionText.c_str()));
            return false;
        }
    }
    // Compares the first seven characters only, so text after them does not matter. The flag
    // reaches object reads because the read options are computed after this.
    if (m_VersionText.compare(0, 7, "3.5.0f5") == 0)
        m_Options |= kTransferLegacyFile;

    m_Externals.resize(metadata.externals.size());
    for (size_t i = 0; i < metadata.externals.size(); ++i)
        m_Externals[i] = metadata.externals[i];
    return true;
}

// ==== [object table] ==================================================================================
const SerializedObjectInfo* SerializedFile::SearchObject(SInt32 pathID) const
{
    std::vector<SerializedObjectInfo>::const_iterator found =
        std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
                         [](const SerializedObjectInfo& info, SInt32 id) { return info.pathID < id; });
    if (found == m_Objects.end() || found->pathID != pathID)
        return nullptr;
    // Keeps the byte offset of the entry after the one found: a hit at index 4 stores five entry
    // sizes. A hit on the last entry stores the size of the whole table, so the offset needs a
    // bounds check before it is used.
    m_NextObjectOffset = size_t(found - m_Objects.begin() + 1) * sizeof(SerializedObjectInfo);
    return &*found;
}

bool SerializedFile::IsAvailable(SInt32 pathID) const
{
    // An unknown path ID and an entry marked as destroyed both count as not available.
    const SerializedObjectInfo* info = FindObject(pathID);
    return info != nullptr && info->isDestroyed == 0;
}

int SerializedFile::GetClassID(SInt32 pathID) const
{
    // A destroyed entry still reports its class; -1 means that the table has no such path ID.
    const SerializedObjectInfo* info = FindObject(pathID);
    return info != nullptr ? info->classID : -1;
}

// Returns whether the object was in the table. An unknown path ID gets an entry of its own that is
// already marked, so later look-ups find it as destroyed; the file counts as modified in both
// cases.
bool SerializedFile::MarkObjectDestroyed(SInt32 pathID)
{
    m_Modified = true;
    SerializedObjectInfo* info = FindObject(pathID);
    if (info != nullptr)
    {
        info->isDestroyed = 1;
        return true;
    }
    SerializedObjectInfo entry;
    entry.pathID = pathID;
    entry.isDestroyed = 1;
    // Inserting at the lower bound keeps the table sorted for the binary search. It can also move
    // the entries, so pointers from earlier look-ups must not be used afterwards.
    m_Objects.insert(std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
                                      [](const SerializedObjectInfo& other, SInt32 id)
                                      { return other.pathID < id; }),
                     entry);
    return false;
}

SInt32 SerializedFile::GetHighestID() const
{
    // The table is sorted, so the last entry has the highest path ID; destroyed entries count too,
    // and an empty table gives 0.
    return m_Objects.empty() ? 0 : m_Objects.back().pathID;
}

void SerializedFile::AddExternalRef(const FileIdentifier& identifier)
{
    // Appending leaves the positions of the earlier externals unchanged. Duplicates are not looked
    // for, so adding an identifier twice makes two entries.
    m_Externals.push_back(identifier);
}

// ==== [object reading] ================================================================================
void SerializedFile::UpdateEqualState(Type& type)
{
    // Compares the trees themselves and not their pointers; a type with one tree missing is not
    // equal. It has to run again whenever either tree is replaced.
    type.equal = type.oldType != nullptr && type.newType != nullptr && *type.oldType == *type.newType;
}

SerializedFile::Type& SerializedFile::PrepareTypeSlow(SInt32 typeID, Object& object)
{
    // Creates an empty entry when the file stored no tree for this type.
    Type& type = m_Types[typeID];
    // The class's tree is made once: the virtual question is only asked while there is none.
    if (type.newType == nullptr && !object.GetNeedsPerObjectTypeTree())
    {
        type.newType = ENGINE_NEW(TypeTree, kMemTypeTree)();
        GenerateTypeTree(object, *type.newType, m_Options | kTransferNoNonCriticalMetaFlags);
        UpdateEqualState(type);
    }
    // Map nodes never move, so the entry can be kept for the inline look-up once its tree is made.
    if (type.newType != nullptr)
        m_TypeCache[UInt32(typeID) & (kTypeCacheSize - 1)] = TypeCacheEntry{typeID, &type};
    // A class that needs a tree per object leaves newType null, so its type is not cached. Types
    // whose IDs agree in the masked low bits share a cache slot, and the latest one takes it.
    return type;
}

// Reads an object by its stored tree with a reader that is free, and returns the number of bytes
// read. The overload below does the actual read.
UInt32 SerializedFile::ReadObjectSafe(Object& object, const SerializedObjectInfo& info,
                                      const TypeTree& oldType, int options)
{
    // The block a kept plain reader holds goes to the lease, where this read starts; and again after
    // it, in case a plain read nested in this one took a block, so that one block stays locked between
    // reads. Not while the plain reader is busy with an object whose transfer led here: it still
    // reads its block.
    const bool parkPlainReaders = !m_PlainReaderInUse;
    if (parkPlainReaders)
        ParkPlainReaders();
    UInt32 bytesRead;
    // The file's reader is reused, since its field stacks allocate when made; a read begun while it is
    // busy (an object whose transfer reads another) gets a reader of its own.
    if (m_SafeReaderInUse)
    {
        // A local reader keeps the outer read's state intact, since the shared one is still in the
        // middle of its object.
        SafeBinaryRead transfer;
        bytesRead = ReadObjectSafe(transfer, object, info, oldType, options);
    }
    else
    {
        if (m_SafeReader == nullptr)
            m_SafeReader = ENGINE_NEW(SafeBinaryRead, kMemSerialization)();
        // Marks the shared reader as taken for the whole transfer, so a read begun from inside it
        // takes the other branch.
        m_SafeReaderInUse = true;
        bytesRead = ReadObjectSafe(*m_SafeReader, object, info, oldType, options);
        m_SafeReaderInUse = false;
    }
    if (parkPlainReaders)
        ParkPlainReaders();
    return bytesRead;
}

// Hands the blocks held by both plain readers to the lease, so the next read can start from there
// and, on destruction, the lease can release them.
void SerializedFile::ParkPlainReaders()
{
    m_PlainReader.GetCachedReader().ParkRun();
    m_SwappedPlainReader.GetCachedReader().ParkRun();
}

UInt32 SerializedFile::ReadObjectSafe(SafeBinaryRead& transfer, Object& object,
                                      const SerializedObjectInfo& info, const TypeTree& oldType, int options)
{
    // byteStart already includes the data offset, so only the file's place within its container is
    // added: a read offset of 1000 and a start of 4196 give 5196.
    const UInt32 position = m_ReadOffset + UInt32(info.byteStart);
    CachedReader& reader = transfer.Init(oldType, int(position), info.byteSize, options);
    reader.InitRead(m_BlockLease, position, UInt32(info.byteSize));
    // Resetting before the transfer gives a field that the transfer does not fill its reset value
    // and not whatever the object held before.
    object.Reset();
    object.VirtualRedirectTransfer(transfer);
    // The distance the reader has moved from the object's start, which can differ from the stored
    // byteSize.
    return reader.End() - position;
}
