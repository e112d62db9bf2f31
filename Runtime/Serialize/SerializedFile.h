#pragma once
// SerializedFile: one serialized file (a scene, an asset file, the global managers, an asset-bundle
// member) opened for reading from disk, from a range inside a larger file or from memory. Opening
// validates the header and parses the metadata (version text, target platform, one type tree per
// class, the object table, the external references); ReadObject then reads any listed object into a
// live object, with the plain binary reader when the stored layout matches the class's current one
// and with SafeBinaryRead otherwise.
//
// Byte layout: SerializedFileFormat.h. The asset tool writes files through SerializedFileWriter.h.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/CacheReader.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/dynamic_block_vector.h"
#include "Runtime/Utilities/EngineGUID.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class SafeBinaryRead;
class TypeTree;

// An external reference of a serialized file: another file its objects refer to.
struct FileIdentifier
{
    std::string pathName;
    SInt32 type = 0;
    EngineGUID guid;
};

// One object listed in a file's object table.
struct SerializedObjectInfo
{
    SInt32 pathID = 0;    // the object's local identifier in the file
    SInt32 byteStart = 0; // absolute within the serialized file (the data offset already added)
    SInt32 byteSize = 0;
    SInt32 typeID = 0;  // the class ID whose type tree applies
    SInt16 classID = 0; // the class to produce
    UInt16 isDestroyed = 0;
};

// What the metadata block holds, in file order. Parsed by ReadSerializedFileMetadata and written by
// WriteSerializedFileMetadata; SerializedFile keeps it in its own tables.
struct SerializedFileMetadata
{
    std::string versionText;    // version 7 and later
    SInt32 targetPlatform = -2; // version 8 and later
    // (class ID, stored tree); the trees are owned by whoever holds the metadata.
    std::vector<std::pair<SInt32, TypeTree*>> types;
    bool longPathIDs = false;                  // version 7 and later: path IDs take 8 bytes
    std::vector<SerializedObjectInfo> objects; // byte starts relative to the data offset
    std::vector<FileIdentifier> externals;
};

// Parses a metadata block. `dataOffset` is added to every byte start and the objects must end by
// `dataEnd`. On failure logs the messages of the failing field and answers false; the trees already
// read stay in `metadata.types` for the caller to free.
bool ReadSerializedFileMetadata(MetadataReader& reader, int version, UInt32 dataOffset, UInt32 dataEnd,
                                SerializedFileMetadata& metadata);
void WriteSerializedFileMetadata(MetadataWriter& writer, int version, const SerializedFileMetadata& metadata);

class SerializedFile
{
public:
    // Per class ID of the file: the stored tree and the tree the running class generates.
    struct Type
    {
        TypeTree* oldType = nullptr; // owned; null when the file stores none for the class
        TypeTree* newType = nullptr; // owned; generated on first use
        bool equal = false;          // both trees exist and are equal: the plain reader may be used
    };

    SerializedFile();
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Over a file on disk (the cacher keeps at most cacheCount blocks of cacheSize bytes).
    bool InitializeRead(const std::string& path, const ResourceImageGroup& resourceImages, unsigned cacheSize,
                        unsigned cacheCount, int options, UInt32 readOffset = 0);
    // Over memory blocks of 102400 bytes each (the last may be partly used); `path` names the file in
    // messages. The blocks stay the caller's.
    bool InitializeMemory(const std::string& path, UInt8** blocks, UInt32 size, UInt32 readOffset,
                          int options);

    // Reads the listed object `pathID` into *object, producing it through the class registry when
    // *object is null. Defined with the object model (Runtime/BaseClasses/SerializedFileObjects.cpp)
    // because it produces objects.
    void ReadObject(SInt32 pathID, SInt32 instanceID, ObjectCreationMode mode, bool isPersistent,
                    TypeTree** oldTypeTree, bool* didChangeTypeTree, Object** object);
    // Path IDs of the entries not destroyed whose class has a factory, in table order. Defined with the
    // object model too (it asks the class registry).
    void GetAllFileIDs(std::vector<SInt32>* pathIDs) const;

    bool IsAvailable(SInt32 pathID) const;
    // The class ID of a listed entry; callers ask IsAvailable first (-1 for an unlisted ID).
    int GetClassID(SInt32 pathID) const;
    bool MarkObjectDestroyed(SInt32 pathID);
    SInt32 GetHighestID() const;

    void AddExternalRef(const FileIdentifier& identifier);
    // External i; file index i + 1 in the file's references (index 0 is the file itself).
    const dynamic_block_vector<FileIdentifier>& GetExternalRefs() const { return m_Externals; }

    bool HasTypeTrees() const { return m_HasTypeTrees; }
    bool IsBigEndian() const { return m_BigEndian; }
    bool IsMemoryLoaded() const { return m_MemoryLoaded; }
    bool IsModified() const { return m_Modified; }
    int GetOptions() const { return m_Options; }
    int GetVersion() const { return m_Version; }
    SInt32 GetTargetPlatform() const { return m_TargetPlatform; }
    const std::string& GetVersionText() const { return m_VersionText; }
    std::string GetPathName() const;
    // Why the header refused the file (which it does without a message of its own), for the caller
    // that opened it to report; null when the header was accepted or the file was never opened.
    const char* GetHeaderRejection() const { return m_HeaderRejection; }
    // Whether InitializeRead could open the file at all (a failure to open it may pass: out of descriptors).
    bool WasFileOpened() const { return m_FileOpened; }
    const std::vector<SerializedObjectInfo>& GetObjects() const { return m_Objects; }
    const std::map<SInt32, Type>& GetTypes() const { return m_Types; }
    CacheReaderBase* GetCacher() const { return m_Cacher; }

private:
    bool ReadHeader();
    bool ReadMetadata(UInt32 metadataPosition, UInt32 metadataSize, UInt32 dataOffset, UInt32 dataEnd);
    bool TakeMetadata(SerializedFileMetadata& metadata);
    // Whole files are listed and read in table order: the entry after the one found last is tried
    // first (inline, as objects are read from another library), which spares the binary search its
    // cache misses on large tables. A stale hint only misses.
    const SerializedObjectInfo* FindObject(SInt32 pathID) const
    {
        const SerializedObjectInfo* const hinted = FindHintedObject(pathID);
        return hinted != nullptr ? hinted : SearchObject(pathID);
    }
    SerializedObjectInfo* FindObject(SInt32 pathID)
    {
        return const_cast<SerializedObjectInfo*>(static_cast<const SerializedFile*>(this)->FindObject(pathID));
    }
    // The hinted entry when it is `pathID`'s, else null.
    const SerializedObjectInfo* FindHintedObject(SInt32 pathID) const
    {
        // Kept and compared in bytes: an index would cost a multiply by the entry's size at every look-up.
        const char* const table = reinterpret_cast<const char*>(m_Objects.data());
        const size_t tableBytes = size_t(reinterpret_cast<const char*>(std::to_address(m_Objects.cend())) - table);
        const size_t next = m_NextObjectOffset;
        const SerializedObjectInfo* const entry = reinterpret_cast<const SerializedObjectInfo*>(table + next);
        if (next < tableBytes && entry->pathID == pathID)
        {
            m_NextObjectOffset = next + sizeof(SerializedObjectInfo);
            return entry;
        }
        return nullptr;
    }
    const SerializedObjectInfo* SearchObject(SInt32 pathID) const;
    static void UpdateEqualState(Type& type);
    // The class's generated tree is made when first needed, then compared with the stored one. The
    // entries used recently are answered inline, each in the slot of its class ID's low bits: a file
    // alternates a few classes (a game object, then its components), which one remembered entry missed
    // at every object.
    Type& PrepareType(SInt32 typeID, Object& object)
    {
        Type* const cached = FindCachedType(typeID);
        return cached != nullptr ? *cached : PrepareTypeSlow(typeID, object);
    }
    // The cached entry of `typeID`, else null. A slot that matches holds a type (see m_TypeCache).
    Type* FindCachedType(SInt32 typeID)
    {
        const TypeCacheEntry& cached = m_TypeCache[UInt32(typeID) & (kTypeCacheSize - 1)];
        if (cached.typeID != typeID)
            return nullptr;
        if (cached.type == nullptr)
            __builtin_unreachable();
        return cached.type;
    }
    Type& PrepareTypeSlow(SInt32 typeID, Object& object);
    // The plain reads of ReadObject; each reports bytes consumed other than the entry's size.
    void ReadObjectPlain(Object& object, const SerializedObjectInfo& info, int options);
    template <bool kSwap>
    void ReadObjectPlain(StreamedBinaryRead<kSwap>& kept, Object& object, const SerializedObjectInfo& info,
                         int options);
    template <bool kSwap> void ReadObjectPlainNested(Object& object, const SerializedObjectInfo& info, int options);
    void ReadObjectPlainSwapped(Object& object, const SerializedObjectInfo& info, int options);
    // Sets m_ObjectReadOptions from the options and the byte order, once the header is read.
    void SetObjectReadOptions();
    // Sets the kept plain readers up over the stream, once it is open.
    void StartPlainReaders();
    // Hands the blocks the kept plain readers hold to the lease.
    void ParkPlainReaders();
    UInt32 ReadObjectSafe(Object& object, const SerializedObjectInfo& info, const TypeTree& oldType,
                          int options);
    // The parts of ReadObject (Runtime/BaseClasses/SerializedFileObjects.cpp) besides the plain reads.
    // `hinted` is the entry ReadObject found at the hint, null when it searched there in vain.
    void ReadObjectGeneral(const SerializedObjectInfo* hinted, SInt32 pathID, SInt32 instanceID,
                           ObjectCreationMode mode, bool isPersistent, TypeTree** oldTypeTree,
                           bool* didChangeTypeTree, Object** object);
    Object* ProduceObject(const SerializedObjectInfo& info, SInt32 instanceID, ObjectCreationMode mode);
    void ReadObjectChanged(Object& object, const SerializedObjectInfo& info, const Type& type, int options,
                           TypeTree** oldTypeTree, bool* didChangeTypeTree);
    int ObjectReadOptions(ObjectCreationMode mode) const
    {
        return mode == kCreateObjectFromNonMainThread ? m_ObjectReadOptions | kTransferOnLoadingThread
                                                      : m_ObjectReadOptions;
    }
    // A plain read changes no type tree; the stored tree is the type's, or null without type trees.
    static void SetPlainReadOutputs(const Type* type, TypeTree** oldTypeTree, bool* didChangeTypeTree)
    {
        if (didChangeTypeTree != nullptr)
            *didChangeTypeTree = false;
        if (oldTypeTree != nullptr)
            *oldTypeTree = type != nullptr ? type->oldType : nullptr;
    }
    void ApplyFileHideFlags(Object& object) const
    {
        if ((m_Options & kTransferNoVersionCheck) != 0)
            object.SetHideFlagsObjectOnly(Object::kHideAllFlags);
    }
    UInt32 ReadObjectSafe(SafeBinaryRead& transfer, Object& object, const SerializedObjectInfo& info,
                          const TypeTree& oldType, int options);

    int m_Options = 0;                      // transfer option bits, kTransferFromSerializedFile included
    int m_ObjectReadOptions = 0;            // m_Options with the bits every object's read adds to them
    UInt32 m_ReadOffset = 0;                // where the file starts in its underlying stream
    CacheReaderBase* m_Cacher = nullptr;    // owned
    CachedBlockLease m_BlockLease;          // the block the last object read ended in, kept locked
    SafeBinaryRead* m_SafeReader = nullptr; // owned; made at the first object read with the safe reader
    bool m_SafeReaderInUse = false;
    // The plain readers kept for the objects read one after another (the one of the file's byte order
    // is used): set up once when the file opens and re-pointed at each object. While one is reading,
    // a read nested in the object's gets a reader of its own.
    StreamedBinaryRead<false> m_PlainReader;
    StreamedBinaryRead<true> m_SwappedPlainReader;
    bool m_PlainReaderInUse = false;
    ResourceImageGroup m_ResourceImageGroup;
    std::string m_PathName;
    const char* m_HeaderRejection = nullptr;
    bool m_FileOpened = false;
    bool m_BigEndian = false;
    bool m_MemoryLoaded = false;
    bool m_Modified = false;
    bool m_HasTypeTrees = false; // the file stores at least one type tree
    int m_Version = 0;
    SInt32 m_TargetPlatform = -2;
    std::string m_VersionText;

    std::map<SInt32, Type> m_Types;
    // Entries PrepareType used recently, by class ID's low bits (map entries never move). Only a type
    // whose class tree is made is kept, so that a hit is one compare. An empty slot holds an ID whose
    // low bits are another slot's, which no look-up of this slot can match.
    struct TypeCacheEntry
    {
        SInt32 typeID = 0;
        Type* type = nullptr;
    };
    static const unsigned kTypeCacheSize = 8;
    TypeCacheEntry m_TypeCache[kTypeCacheSize] = {{1, nullptr}, {2, nullptr}, {3, nullptr}, {4, nullptr},
                                                  {5, nullptr}, {6, nullptr}, {7, nullptr}, {0, nullptr}};
    std::vector<SerializedObjectInfo> m_Objects; // sorted by path ID
    mutable size_t m_NextObjectOffset = 0; // byte offset of the entry after the one the look-up found last
    dynamic_block_vector<FileIdentifier> m_Externals;
};
