/*
 * Packs one described serialized file into an asset bundle for the streamed web layout.
 * BuildAssetBundleMember parses the description, derives an AssetBundle object from the named
 * objects in it and builds the serialized file from the text with that object appended.
 * WriteAssetBundle takes finished member bytes, puts a directory in front, compresses the result
 * if the settings ask for it, and prefixes a header whose size fields depend on both forms. The
 * settings' memberName goes into both the object's m_Name and the directory, so both calls need
 * the same settings.
 */
#include "Tools/assettool/BundleBuild.h"

#include "Runtime/Utilities/Digest.h"
#include "Tools/assettool/AssetTool.h"
#include "Tools/assettool/Description.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <lzma.h>

namespace
{
// Reserved for the generated object; DescribeBundleObject rejects a description that already uses
// this ID.
const SInt32 kBundleObjectPathID = 1;
const char kVersionText[] = "4.1.3f3";
// The player decodes with one shared dictionary block of this size.
const UInt32 kMaxDictionaryBytes = 8u << 20;
// Must stay a power of two, because Aligned rounds with a bit mask.
const size_t kAlignment = 16;

// Rounds up to the next multiple of 16 and leaves exact multiples alone: 18 gives 33 & ~15 = 32,
// and 32 stays 32.
size_t Aligned(size_t offset)
{
    return (offset + kAlignment - 1) & ~(kAlignment - 1);
}

// Shifts out the highest byte first, so the result doesn't depend on the host's byte order:
// 0x01020304 is appended as 01 02 03 04.
void AppendBigEndian(std::vector<UInt8>& bytes, UInt32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(UInt8(value >> shift));
}

void AppendString(std::vector<UInt8>& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    // The terminating zero is the only end mark, as no length is stored; it also counts towards
    // the directory and header sizes.
    bytes.push_back(0);
}

// ---- the AssetBundle object ---------------------------------------------------------------------------

const DescriptionObject* FindObject(const FileDescription& file, SInt32 pathID)
{
    // The result points into file.objects, so it is valid only while that vector is left
    // unchanged.
    for (const DescriptionObject& object : file.objects)
        if (object.pathID == pathID)
            return &object;
    return nullptr;
}

// The object and every object of the file it reaches through references, each once, in the order met.
void AddPreloadRange(const FileDescription& file, SInt32 pathID, std::vector<SInt32>& range)
{
    const DescriptionObject* object = FindObject(file, pathID);
    if (object == nullptr || std::find(range.begin(), range.end(), pathID) != range.end())
        return;
    // The ID is recorded before its references are followed, so objects that refer to each other
    // end the recursion at the find above instead of looping.
    range.push_back(pathID);
    std::vector<DescriptionReference> references;
    for (const DescriptionAssignment& assignment : object->assignments)
        CollectReferences(assignment.value, references);
    // Only fileID 0, the file itself, is followed. A reference to an ID the file doesn't describe
    // adds nothing, since FindObject returns null for it.
    for (const DescriptionReference& reference : references)
        if (reference.fileID == 0)
            AddPreloadRange(file, SInt32(reference.pathID), range);
}

// The name an object is offered under: its m_Name (or the builders' `name`), in lower case.
std::string AssetNameOf(const DescriptionObject& object)
{
    for (const DescriptionAssignment& assignment : object.assignments)
    {
        // The first string assignment under either name decides. A value of another kind is passed
        // over, while an empty string yields an empty name, which leaves the object out of the
        // container.
        if ((assignment.path == "m_Name" || assignment.path == "name") &&
            assignment.value.kind == DescriptionValue::kString)
        {
            std::string name = assignment.value.text;
            // The cast matters for bytes above 127: std::tolower is undefined for negative values
            // other than EOF.
            for (char& c : name)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            return name;
        }
    }
    return std::string();
}

// preloadIndex and preloadSize select a slice of m_PreloadTable, so they must match what the
// caller appends there.
std::string AssetInfoText(int preloadIndex, size_t preloadSize, SInt32 pathID)
{
    return "{ preloadIndex = " + std::to_string(preloadIndex) +
           " preloadSize = " + std::to_string(preloadSize) + " asset = @" + std::to_string(pathID) + " }";
}

// The AssetBundle object's description: the first named object is the main asset.
bool DescribeBundleObject(const FileDescription& file, const std::string& memberName, std::string& text,
                          std::string& error)
{
    std::string preloadTable, container, mainAsset;
    int preloadCount = 0;
    for (const DescriptionObject& object : file.objects)
    {
        if (object.pathID == kBundleObjectPathID)
        {
            error = "path ID 1 is the bundle's own object";
            return false;
        }
        // Unnamed objects get no container entry, but still enter the preload table when a named
        // object reaches them.
        const std::string name = AssetNameOf(object);
        if (name.empty())
            continue;
        // The range starts empty for each asset, so an object shared by two assets is listed in
        // both slices.
        std::vector<SInt32> range;
        AddPreloadRange(file, object.pathID, range);
        for (SInt32 pathID : range)
            preloadTable += " @" + std::to_string(pathID);
        const std::string info = AssetInfoText(preloadCount, range.size(), object.pathID);
        container += " { first = \"" + EscapeForDescriptionString(name) + "\" second = " + info + " }";
        if (mainAsset.empty())
            mainAsset = info;
        // The next slice starts where this one ends: ranges of 3 and 2 objects get preloadIndex 0
        // and 3, and the table holds 5 entries.
        preloadCount += int(range.size());
    }
    if (mainAsset.empty())
    {
        error = "the bundle offers no asset: name one with m_Name";
        return false;
    }
    // The leading newline keeps the object off the last line of the member text, which may lack a
    // line end of its own.
    text = "\nobject AssetBundle " + std::to_string(kBundleObjectPathID) + " { m_Name = \"" +
           EscapeForDescriptionString(memberName) + "\" m_PreloadTable = [" + preloadTable +
           " ] m_Container = [" + container + " ] m_MainAsset = " + mainAsset + " }\n";
    return true;
}

// ---- the streamed web file ----------------------------------------------------------------------------

// The directory, then each member at an offset aligned to 16 bytes (serialized files are read at
// aligned offsets of the archive).
std::vector<UInt8> BuildArchive(const std::string& memberName, const std::vector<UInt8>& member,
                                UInt32& directorySize)
{
    std::vector<UInt8> archive;
    AppendBigEndian(archive, 1);
    AppendString(archive, memberName);
    // The 8 bytes are the offset and size fields appended next. A five-letter name gives 4 + 6 + 8
    // = 18, so the member starts at offset 32.
    directorySize = UInt32(archive.size() + 8);
    AppendBigEndian(archive, UInt32(Aligned(directorySize)));
    AppendBigEndian(archive, UInt32(member.size()));
    // The archive is now exactly directorySize long, so this padding ends at the offset already
    // written in the directory.
    archive.resize(Aligned(archive.size()), 0);
    archive.insert(archive.end(), member.begin(), member.end());
    return archive;
}

// LZMA in the single-stream layout, its header carrying the real size (encoders write "unknown").
bool CompressLzma(const std::vector<UInt8>& data, std::vector<UInt8>& body)
{
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT))
        return false;
    options.dict_size = std::min(options.dict_size, kMaxDictionaryBytes);
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
        return false;
    // The room beyond the input size covers data that doesn't shrink, since the single lzma_code
    // call below can't ask for more output space. If it still ran out, the result would not be
    // LZMA_STREAM_END and the function would fail.
    body.resize(data.size() + data.size() / 2 + 1024);
    stream.next_in = data.data();
    stream.avail_in = data.size();
    stream.next_out = body.data();
    stream.avail_out = body.size();
    const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    // total_out is read before lzma_end, which runs ahead of the result check so that the
    // encoder's memory is freed on failure too.
    body.resize(size_t(stream.total_out));
    lzma_end(&stream);
    if (result != LZMA_STREAM_END || body.size() < 13)
        return false;
    // The 13-byte header holds one properties byte, four bytes of dictionary size and then the
    // uncompressed size, little-endian in bytes 5 to 12. The size check above keeps these writes
    // inside the body.
    for (int i = 0; i < 8; ++i)
        body[5 + size_t(i)] = UInt8(UInt64(data.size()) >> (8 * i));
    return true;
}

// The header for one level that is the whole body, padded to 16 bytes.
std::vector<UInt8> BuildHeader(const BundleSettings& settings, UInt32 bodySize, UInt32 archiveSize,
                               UInt32 directorySize)
{
    std::vector<UInt8> header;
    AppendString(header, settings.compressed ? "ZeltaWeb" : "ZeltaRaw");
    AppendBigEndian(header, UInt32(settings.formatVersion));
    AppendString(header, kVersionText);
    AppendString(header, kVersionText);
    AppendBigEndian(header, 1); // the unused count
    // The header's own size isn't known until it is padded, so its position is kept and a zero
    // holds the place.
    const size_t headerSizeAt = header.size();
    AppendBigEndian(header, 0);
    AppendBigEndian(header, 1); // levels needed
    AppendBigEndian(header, 1); // level count
    AppendBigEndian(header, bodySize);
    AppendBigEndian(header, archiveSize);
    const size_t completeSizeAt = header.size();
    // Later format versions only add fields at the end: version 2 the complete size, version 3
    // also the directory size.
    if (settings.formatVersion >= 2)
        AppendBigEndian(header, 0);
    if (settings.formatVersion >= 3)
        AppendBigEndian(header, directorySize);
    header.resize(Aligned(header.size()), 0);
    // Overwrites a placeholder in the same big-endian order as AppendBigEndian, without changing
    // the header's length.
    const auto store = [&header](size_t at, UInt32 value)
    {
        for (int i = 0; i < 4; ++i)
            header[at + size_t(i)] = UInt8(value >> (24 - 8 * i));
    };
    // Sizes are stored after padding so that they count it. With "ZeltaWeb" and version 3 the
    // fields take 61 bytes, so the header size is 64 and the complete size 64 plus the body.
    store(headerSizeAt, UInt32(header.size()));
    if (settings.formatVersion >= 2)
        store(completeSizeAt, UInt32(header.size() + bodySize));
    return header;
}

} // namespace

bool BuildAssetBundleMember(const std::string& memberText, const std::string& sourceName,
                            const BundleSettings& settings, const std::string& outputPath, BuiltFile& member)
{
    FileDescription file;
    std::string error, bundleObject;
    // This parse only serves to derive the bundle object; the member itself is built from the
    // combined text below.
    if (!ParseDescription(memberText, sourceName, file, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    if (!DescribeBundleObject(file, settings.memberName, bundleObject, error))
    {
        std::fprintf(stderr, "%s: bundle '%s': %s\n", sourceName.c_str(), outputPath.c_str(), error.c_str());
        return false;
    }
    return BuildSerializedFileInMemory(memberText + bundleObject, sourceName, member);
}

bool WriteAssetBundle(const BundleSettings& settings, const std::vector<UInt8>& member,
                      const std::string& outputPath, const std::string& shownPath, FILE* output)
{
    UInt32 directorySize = 0;
    const std::vector<UInt8> archive = BuildArchive(settings.memberName, member, directorySize);
    // Without compression the body stays a plain copy of the archive, and the header then carries
    // the same number for both sizes.
    std::vector<UInt8> body = archive;
    if (settings.compressed && !CompressLzma(archive, body))
    {
        std::fprintf(stderr, "assettool: LZMA compression of '%s' failed\n", outputPath.c_str());
        return false;
    }
    std::vector<UInt8> bundle =
        BuildHeader(settings, UInt32(body.size()), UInt32(archive.size()), directorySize);
    bundle.insert(bundle.end(), body.begin(), body.end());
    if (!WriteFileAtomically(outputPath, bundle.data(), bundle.size(), -1))
        return false;
    // The checksum covers the member's uncompressed bytes, not the header, directory or compressed
    // body, so it is the same for compressed and raw bundles. It is printed only once the write
    // has succeeded.
    const UInt32 crc = CRCDone(CRCFeed(CRCBegin(), member.data(), member.size()));
    std::fprintf(output, "%s: members' CRC-32 %u (0x%08x)\n", shownPath.c_str(), crc, crc);
    return true;
}
