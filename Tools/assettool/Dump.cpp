// assettool dump: a serialized file's header, metadata and every object's fields; an asset bundle's
// header, directory and members (BundleDump.cpp).
//
// The engine's own reader opens the file, so a file it rejects gives its messages and nothing else.
// The fields of each object are walked through the file's stored type tree; a file without type trees
// is walked through the trees the running classes generate, which is how the reader reads it.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/EngineGUID.h"
#include "Tools/assettool/AssetTool.h"
#include "Tools/assettool/FieldValue.h"
#include "Tools/assettool/JsonWriter.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

namespace
{
// What the dump knows of one object: where its bytes are and the fields read from them.
struct ObjectDump
{
    // Points at the entry in the file's own object list, so the SerializedFile has to outlive the
    // dump.
    const SerializedObjectInfo* info = nullptr;
    // True once the whole type tree was read. `error` can be set as well: an object whose tree
    // covers fewer bytes than it has keeps its fields and still counts as failed.
    bool ok = false;
    FieldValue fields;
    std::string error; // why the fields could not be read
};

// Works in two steps: ReadObjects fills m_Objects, then PrintText or PrintJson writes them;
// printing without reading first shows no objects. It holds references to the file and its bytes,
// so both have to stay alive and unchanged while it is in use.
class FileDump
{
public:
    FileDump(const SerializedFile& file, const std::string& bytes) : m_File(file), m_Bytes(bytes) {}

    // Reads every object's fields; false when any object failed (each failure is said on stderr).
    bool ReadObjects();
    void PrintText(FILE* output) const;
    void PrintJson(JsonWriter& json) const;

private:
    // The returned tree belongs to the file or to m_GeneratedTrees, not to the caller. Null means
    // `error` has been set.
    const TypeTree* TreeForObject(const SerializedObjectInfo& info, std::string& error);
    void WriteTreeJson(const TypeTree& tree, JsonWriter& json) const;

    const SerializedFile& m_File;
    const std::string& m_Bytes;
    // The field values in m_Objects point at nodes of these trees, so a generated tree is kept as
    // long as the dump and not dropped after its object is read.
    std::map<SInt32, std::unique_ptr<TypeTree>> m_GeneratedTrees; // by class ID, for files without trees
    std::vector<ObjectDump> m_Objects;
};

// The two sources use different keys: stored trees are looked up by the object's typeID, generated
// ones by its classID.
const TypeTree* FileDump::TreeForObject(const SerializedObjectInfo& info, std::string& error)
{
    if (m_File.HasTypeTrees())
    {
        auto type = m_File.GetTypes().find(info.typeID);
        if (type == m_File.GetTypes().end() || type->second.oldType == nullptr)
        {
            error = "the file stores no type tree for type " + std::to_string(info.typeID);
            return nullptr;
        }
        return type->second.oldType;
    }
    // A class is generated once and shared: a file with 500 objects of one class builds its tree
    // for the first and finds it here for the other 499.
    auto generated = m_GeneratedTrees.find(info.classID);
    if (generated != m_GeneratedTrees.end())
        return generated->second.get();
    // A tree is generated by running a live object's own transfer code, so a temporary object is
    // made just for this and deleted as soon as the tree is filled.
    Object* object = Object::Produce(info.classID);
    if (object == nullptr)
    {
        error = "class " + std::to_string(info.classID) + " cannot be produced to generate its type tree";
        return nullptr;
    }
    std::unique_ptr<TypeTree> tree(new TypeTree);
    GenerateTypeTree(*object, *tree, kTransferNoNonCriticalMetaFlags);
    DeleteObjectInternal(object);
    // Moving the unique_ptr into the map leaves the tree at its address, so the returned pointer
    // stays valid while further classes are added.
    return (m_GeneratedTrees[info.classID] = std::move(tree)).get();
}

// Goes on after a failing object, so one bad entry does not hide the others. Each object gets an
// ObjectDump either way, in the file's order, with its reason in `error`.
bool FileDump::ReadObjects()
{
    bool allRead = true;
    for (const SerializedObjectInfo& info : m_File.GetObjects())
    {
        // This reference into the vector holds only until the next emplace_back, so the entry has
        // to be finished within this pass of the loop.
        ObjectDump& dump = m_Objects.emplace_back();
        dump.info = &info;
        const TypeTree* tree = TreeForObject(info, dump.error);
        // The reader checked every entry against the data's end; the file's bytes are checked again
        // here because the dump reads them itself.
        const UInt64 end = UInt64(UInt32(info.byteStart)) + UInt32(info.byteSize);
        // The end is summed in 64 bits so that it cannot wrap. With 4150 bytes in the file, an
        // object at 4096 of size 100 ends at 4196 and is refused. Negative values are tested on
        // their own because the casts turn them into large positive ones. Without a tree, `error`
        // is already set and nothing is read.
        if (tree != nullptr && (info.byteStart < 0 || info.byteSize < 0 || end > m_Bytes.size()))
            dump.error = "the object's bytes lie outside the file";
        else if (tree != nullptr)
        {
            size_t bytesRead = 0;
            const UInt8* data = reinterpret_cast<const UInt8*>(m_Bytes.data()) + info.byteStart;
            // byteStart goes along as the stream base because padding is counted from the start of
            // the file, not from the start of the object.
            dump.ok = ReadFieldValues(*tree, data, size_t(info.byteSize), UInt32(info.byteStart),
                                      m_File.IsBigEndian(), dump.fields, bytesRead, dump.error);
            // The reader cannot run past byteSize, so a difference here means bytes left over at
            // the end. `ok` stays true and the fields are still printed, next to this error.
            if (dump.ok && bytesRead != size_t(info.byteSize))
                dump.error = "the type tree covers " + std::to_string(bytesRead) + " of the object's " +
                             std::to_string(info.byteSize) + " bytes";
        }
        // The error text decides failure, not `ok`, so leftover bytes also make the result false.
        if (!dump.error.empty())
        {
            std::fprintf(stderr, "assettool: object %d (class %d): %s\n", info.pathID, info.classID,
                         dump.error.c_str());
            allRead = false;
        }
    }
    return allRead;
}

// Writes a node and then its children in stored order, which is the order their values take in an
// object's bytes.
void FileDump::WriteTreeJson(const TypeTree& tree, JsonWriter& json) const
{
    json.BeginObject();
    json.Member("type", tree.m_Type);
    json.Member("name", tree.m_Name);
    json.MemberInteger("byteSize", tree.m_ByteSize);
    json.MemberInteger("index", tree.m_Index);
    json.MemberInteger("isArray", tree.m_IsArray);
    json.MemberInteger("version", tree.m_Version);
    json.MemberInteger("metaFlag", tree.m_MetaFlag);
    json.Key("children");
    json.BeginArray();
    for (const TypeTree& child : tree.m_Children)
        WriteTreeJson(child, json);
    json.EndArray();
    json.EndObject();
}

// Needs bytes whose header the engine's reader has accepted, as the header is parsed again here
// without a length check. The objects come from m_Objects, so ReadObjects has to run first.
void FileDump::PrintJson(JsonWriter& json) const
{
    const SerializedFileHeader header =
        ParseSerializedFileHeader(reinterpret_cast<const UInt8*>(m_Bytes.data()));
    json.BeginObject();

    json.Key("header");
    json.BeginObject();
    json.MemberUnsigned("metadataSize", header.metadataSize);
    json.MemberUnsigned("fileSize", header.fileSize);
    json.MemberUnsigned("version", header.version);
    // The key is written for older versions too, as 0, so the JSON header has the same members for
    // every version. The text form leaves the line out instead.
    json.MemberUnsigned("dataOffset",
                        header.version >= UInt32(kHeaderDataOffsetVersion) ? header.dataOffset : 0);
    json.Member("byteOrder", m_File.IsBigEndian() ? "big" : "little");
    json.Member("engineVersion", m_File.GetVersionText());
    json.MemberInteger("targetPlatform", m_File.GetTargetPlatform());
    json.MemberBool("hasTypeTrees", m_File.HasTypeTrees());
    json.EndObject();

    json.Key("types");
    json.BeginArray();
    for (const auto& [classID, type] : m_File.GetTypes())
    {
        // A type entry can come without a stored tree; such entries are left out of the list, not
        // written with a null tree.
        if (type.oldType == nullptr)
            continue;
        json.BeginObject();
        json.MemberInteger("classID", classID);
        json.Member("className", Object::ClassIDToString(classID));
        json.Key("tree");
        WriteTreeJson(*type.oldType, json);
        json.EndObject();
    }
    json.EndArray();

    json.Key("externals");
    json.BeginArray();
    const auto& externals = m_File.GetExternalRefs();
    for (size_t i = 0; i < externals.size(); ++i)
    {
        json.BeginObject();
        json.Member("pathName", externals[i].pathName);
        json.MemberInteger("type", externals[i].type);
        json.Member("guid", GUIDToString(externals[i].guid).c_str());
        json.EndObject();
    }
    json.EndArray();

    json.Key("objects");
    json.BeginArray();
    for (const ObjectDump& object : m_Objects)
    {
        const SerializedObjectInfo& info = *object.info;
        json.BeginObject();
        json.MemberInteger("pathID", info.pathID);
        json.MemberInteger("classID", info.classID);
        json.Member("className", Object::ClassIDToString(info.classID));
        json.MemberInteger("typeID", info.typeID);
        json.MemberInteger("byteStart", info.byteStart);
        json.MemberInteger("byteSize", info.byteSize);
        json.MemberBool("destroyed", info.isDestroyed != 0);
        // "fields" is present for each object and null when reading failed. "error" appears only
        // when there is one, and may stand beside complete fields.
        json.Key("fields");
        if (object.ok)
            WriteFieldValueJson(object.fields, json);
        else
            json.Null();
        if (!object.error.empty())
        {
            json.Member("error", object.error);
        }
        json.EndObject();
    }
    json.EndArray();

    json.EndObject();
}

// Prints the same parts in the same order as PrintJson, with the same precondition on the header
// bytes.
void FileDump::PrintText(FILE* output) const
{
    const SerializedFileHeader header =
        ParseSerializedFileHeader(reinterpret_cast<const UInt8*>(m_Bytes.data()));
    std::fprintf(output, "header\n  metadata size: %u\n  file size: %u\n  version: %u\n", header.metadataSize,
                 header.fileSize, header.version);
    if (header.version >= UInt32(kHeaderDataOffsetVersion))
        std::fprintf(output, "  data offset: %u\n", header.dataOffset);
    std::fprintf(output, "  byte order: %s\n", m_File.IsBigEndian() ? "big" : "little");
    std::fprintf(output, "metadata\n  engine version: \"%s\"\n  target platform: %d\n  type trees: %s\n",
                 m_File.GetVersionText().c_str(), m_File.GetTargetPlatform(),
                 m_File.HasTypeTrees() ? "yes" : "no");

    for (const auto& [classID, type] : m_File.GetTypes())
    {
        if (type.oldType == nullptr)
            continue;
        std::fprintf(output, "type %d %s\n", classID, Object::ClassIDToString(classID).c_str());
        // The tree comes back as one text of many lines; it is split so that each line can be
        // indented under its type.
        std::istringstream lines(TypeTreeToString(*type.oldType));
        for (std::string line; std::getline(lines, line);)
            std::fprintf(output, "  %s\n", line.c_str());
    }

    const auto& externals = m_File.GetExternalRefs();
    // Externals are numbered from 1 here, so the first one prints as "external 1"; the JSON form
    // gives only their order.
    for (size_t i = 0; i < externals.size(); ++i)
        std::fprintf(output, "external %zu: \"%s\" type %d guid %s\n", i + 1, externals[i].pathName.c_str(),
                     externals[i].type, GUIDToString(externals[i].guid).c_str());

    for (const ObjectDump& object : m_Objects)
    {
        const SerializedObjectInfo& info = *object.info;
        std::fprintf(output, "object %d: class %d %s, type %d, bytes %d + %d%s\n", info.pathID, info.classID,
                     Object::ClassIDToString(info.classID).c_str(), info.typeID, info.byteStart,
                     info.byteSize, info.isDestroyed != 0 ? ", destroyed" : "");
        if (object.ok)
            PrintFieldValue(object.fields, output, 2);
        if (!object.error.empty())
            std::fprintf(output, "  error: %s\n", object.error.c_str());
    }
}
} // namespace

// Returns 0 when every object was read in full and 1 otherwise. A failing object does not stop the
// output; only an oversized or rejected file prints no dump. With a `json` writer, `output` is not
// used here, and finishing the writer is left to the caller.
int DumpSerializedBytes(const std::string& name, const std::string& bytes, bool checkVersion, FILE* output,
                        JsonWriter* json)
{
    // The reader takes the size as 32 bits, so a larger one would be cut off by the cast below.
    if (bytes.size() > UINT32_MAX)
    {
        std::fprintf(stderr, "assettool: '%s' is larger than a serialized file can be\n", name.c_str());
        return 1;
    }

    // The reader reads the very bytes the dump walks (the file is read once), as its memory blocks;
    // the last block is only partly used.
    const UInt32 size = UInt32(bytes.size());
    const size_t blockSize = MemoryCacherRead::kDefaultBlockSize;
    // Holds pointers into `bytes`, not copies: two and a half blocks of data give three pointers,
    // at 0, one and two block sizes. `size` tells the reader where the last block's data ends. The
    // vector is declared before `file` and so is destroyed after it.
    std::vector<UInt8*> blocks;
    for (size_t start = 0; start < bytes.size(); start += blockSize)
        blocks.push_back(reinterpret_cast<UInt8*>(const_cast<char*>(bytes.data())) + start);

    SerializedFile file;
    const int options = checkVersion ? 0 : kTransferNoVersionCheck;
    if (!file.InitializeMemory(name, blocks.data(), size, 0, options))
    {
        // Header checks fail without a message of the reader's own.
        std::fprintf(stderr, "assettool: '%s' is not a serialized file this engine can read\n", name.c_str());
        return 1;
    }
    FileDump dump(file, bytes);
    const bool allRead = dump.ReadObjects();
    if (json != nullptr)
        dump.PrintJson(*json);
    else
        dump.PrintText(output);
    return allRead ? 0 : 1;
}

// Reads the file once and picks the format by its first five bytes. A file shorter than that, even
// an empty one, does not match and goes to the serialized file reader, which has to reject it.
int DumpSerializedFile(const std::string& path, bool json, bool checkVersion, FILE* output)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
    {
        std::fprintf(stderr, "assettool: cannot open '%s'\n", path.c_str());
        return 1;
    }
    // A serialized file starts with its metadata size, big-endian: no text, "Zelta" would be 1.5 GB.
    if (bytes.compare(0, 5, "Zelta") == 0)
        return DumpAssetBundle(path, bytes, json, checkVersion, output);
    if (!json)
        return DumpSerializedBytes(path, bytes, checkVersion, output, nullptr);
    JsonWriter writer(output);
    const int result = DumpSerializedBytes(path, bytes, checkVersion, output, &writer);
    // Finished on failure as well, since objects that could not be read still leave a document to
    // close.
    writer.Finish();
    return result;
}
