// assettool dump of asset bundles: the streamed web file's header, the archive directory with the
// members' CRC-32 (the value a versioned request may expect), and each member as a serialized file.
//
// The body goes through the player's own in-memory sink (the LZMA decoder or the stored copy, the
// directory reader), so a bundle the player would refuse is refused here with the same message.
#include "Runtime/Serialize/WebMemorySinks.h"
#include "Runtime/Serialize/WebStream.h"
#include "Runtime/Utilities/Digest.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/assettool/AssetTool.h"
#include "Tools/assettool/JsonWriter.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace
{
// Holds a copy of one archive member's bytes, so that it can still be printed after ReadMembers
// has destroyed the sink that decoded it. The start offset is kept only to be shown.
struct BundleMember
{
    std::string name;
    UInt32 start = 0;
    std::string bytes;
};

// The sink keeps the archive in blocks of kBlockSize bytes, so a member can begin in the middle of
// one block and run on into the next. The offsets count from the start of the archive and end is
// exclusive. An entry whose start equals its end gives an empty string.
std::string CopyMemberBytes(const WebArchiveEntry& entry)
{
    std::string bytes;
    bytes.reserve(entry.end - entry.start);
    for (UInt32 offset = entry.start; offset < entry.end;)
    {
        const UInt32 block = offset / WebArchiveBlocks::kBlockSize;
        const UInt32 position = offset % WebArchiveBlocks::kBlockSize;
        // A piece stops at the member's end or at the block's end, whichever comes first. A member
        // that starts 10 bytes before a block boundary and is 30 bytes long is copied as 10 bytes
        // and then 20.
        const UInt32 piece = std::min<UInt32>(entry.end - offset, WebArchiveBlocks::kBlockSize - position);
        bytes.append(reinterpret_cast<const char*>(entry.memoryBlocks[block] + position), piece);
        offset += piece;
    }
    return bytes;
}

// The archive out of the body, member by member; false, with the reason on standard error, when the
// body does not give the whole archive.
bool ReadMembers(const std::string& path, const std::string& bytes, const WebStreamHeader& header,
                 UInt32& archiveSize, std::vector<BundleMember>& members)
{
    // A stored archive is the rest of the file, as the player's file reader takes it (a format 1 header
    // names no complete size).
    WebStreamHeader bodyHeader = header;
    // The size is capped at UINT32_MAX because the header field has 32 bits. The caller's header
    // stays as parsed, so the dump still prints the size the file itself gives.
    if (!header.compressed)
        bodyHeader.completeFileSize = UInt32(std::min<size_t>(bytes.size(), UINT32_MAX));
    EngineString error;
    std::unique_ptr<WebStreamSink> sink(CreateWebStreamMemorySink(bodyHeader, error));
    if (sink != nullptr)
    {
        // Everything behind the header goes in with one call. The subtraction relies on the caller
        // having parsed a complete header out of these same bytes, so headerSize is not beyond
        // their end.
        sink->Feed(reinterpret_cast<const UInt8*>(bytes.data()) + header.headerSize,
                   bytes.size() - header.headerSize);
        // The error is read only after Finish, so that a problem found at the end of the body is
        // reported too.
        sink->Finish();
        error = sink->GetError();
        // A body can stop early without the sink reporting an error. If 900 of 1000 archive bytes
        // came out, the members would be incomplete, so this counts as a failure as well.
        if (error.empty() && sink->GetProcessedSize() != sink->GetTotalSize())
            error = Format("the body gives %u archive bytes of %u", sink->GetProcessedSize(), sink->GetTotalSize());
    }
    if (!error.empty())
    {
        std::fprintf(stderr, "assettool: '%s': %s\n", path.c_str(), error.c_str());
        return false;
    }
    archiveSize = sink->GetTotalSize();
    // The members are copied while the sink is alive, in the order of its entries. MembersCRC
    // depends on that order.
    for (const WebArchiveEntry& entry : sink->GetEntries())
        members.push_back({entry.name.c_str(), entry.start, CopyMemberBytes(entry)});
    return true;
}

// One checksum runs on through the members' bytes, as if they were joined end to end. Names, start
// offsets and the directory do not enter it, but changing the order of the members changes the
// result.
UInt32 MembersCRC(const std::vector<BundleMember>& members)
{
    UInt32 crc = CRCBegin();
    for (const BundleMember& member : members)
        crc = CRCFeed(crc, reinterpret_cast<const UInt8*>(member.bytes.data()), member.bytes.size());
    return CRCDone(crc);
}

// The text follows from the parsed compression flag and is not copied from the file.
const char* Signature(const WebStreamHeader& header)
{
    return header.compressed ? "ZeltaWeb" : "ZeltaRaw";
}

// A member that cannot be dumped turns the result to 1 but does not stop the loop, so the members
// after it are still printed.
int PrintText(const std::string& path, const WebStreamHeader& header, UInt32 archiveSize,
              const std::vector<BundleMember>& members, bool checkVersion, FILE* output)
{
    std::fprintf(output,
                 "bundle\n  signature: %s\n  format version: %u\n  player version: \"%s\"\n"
                 "  engine version: \"%s\"\n  header size: %u\n  levels needed: %u\n",
                 Signature(header), header.formatVersion, header.playerVersion.c_str(),
                 header.engineVersion.c_str(), header.headerSize, header.levelsNeeded);
    for (size_t i = 0; i < header.levels.size(); ++i)
        std::fprintf(output, "  level %zu: body bound %u, archive bound %u\n", i + 1, header.levels[i].first,
                     header.levels[i].second);
    // Each size is printed only from the format version whose header carries it: the complete file
    // size from 2 on, the directory size from 3 on.
    if (header.formatVersion >= 2)
        std::fprintf(output, "  complete file size: %u\n", header.completeFileSize);
    if (header.formatVersion >= 3)
        std::fprintf(output, "  directory size: %u\n", header.directorySize);
    const UInt32 crc = MembersCRC(members);
    std::fprintf(output, "  archive size: %u\n  members' CRC-32: %u (0x%08x)\n", archiveSize, crc, crc);
    int result = 0;
    for (size_t i = 0; i < members.size(); ++i)
    {
        std::fprintf(output, "member %zu: \"%s\", archive bytes %u + %zu\n", i + 1, members[i].name.c_str(),
                     members[i].start, members[i].bytes.size());
        // The name handed on is the bundle's path, a colon and the member's name, which tells the
        // members apart in messages. The null writer selects text output.
        if (DumpSerializedBytes(path + ":" + members[i].name, members[i].bytes, checkVersion, output, nullptr) != 0)
            result = 1;
    }
    return result;
}

// Unlike the text form, this writes completeFileSize and directorySize for every format version,
// so a reader finds the same keys each time. The result is 1 when at least one member fails, and
// the document is still completed.
int PrintJson(const std::string& path, const WebStreamHeader& header, UInt32 archiveSize,
              const std::vector<BundleMember>& members, bool checkVersion, FILE* output)
{
    JsonWriter json(output);
    json.BeginObject();
    json.Key("bundle");
    json.BeginObject();
    json.Member("signature", Signature(header));
    json.MemberUnsigned("formatVersion", header.formatVersion);
    json.Member("playerVersion", header.playerVersion.c_str());
    json.Member("engineVersion", header.engineVersion.c_str());
    json.MemberUnsigned("headerSize", header.headerSize);
    json.MemberUnsigned("levelsNeeded", header.levelsNeeded);
    json.Key("levels");
    json.BeginArray();
    for (const auto& [bodyBound, archiveBound] : header.levels)
    {
        json.BeginObject();
        json.MemberUnsigned("bodyBound", bodyBound);
        json.MemberUnsigned("archiveBound", archiveBound);
        json.EndObject();
    }
    json.EndArray();
    json.MemberUnsigned("completeFileSize", header.completeFileSize);
    json.MemberUnsigned("directorySize", header.directorySize);
    json.MemberUnsigned("archiveSize", archiveSize);
    json.MemberUnsigned("crc32", MembersCRC(members));
    json.EndObject();

    int result = 0;
    json.Key("members");
    json.BeginArray();
    for (const BundleMember& member : members)
    {
        json.BeginObject();
        json.Member("name", member.name);
        json.MemberUnsigned("start", member.start);
        json.MemberUnsigned("size", member.bytes.size());
        // The member's dump continues with the same writer, so its output becomes the value of
        // this key.
        json.Key("file");
        if (DumpSerializedBytes(path + ":" + member.name, member.bytes, checkVersion, output, &json) != 0)
            result = 1;
        // A dump that fails before it writes anything leaves the key without a value. The null
        // fills that place and keeps the document well formed.
        if (json.AwaitsValue())
            json.Null();
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    json.Finish();
    return result;
}
} // namespace

// Returns 0 when the header, the body and every member could be read, otherwise 1. The header and
// the whole body are checked before printing starts, so a bundle refused at either step writes
// nothing to output.
int DumpAssetBundle(const std::string& path, const std::string& bytes, bool json, bool checkVersion,
                    FILE* output)
{
    WebStreamHeader header;
    const UInt8* data = reinterpret_cast<const UInt8*>(bytes.data());
    const int probe = WebStream::ParseHeader(header, data, data + bytes.size());
    // A header that merely ends too soon is told apart from data that is no such header at all,
    // since the first points to a truncated file.
    if (probe != WebStream::kHeaderComplete)
    {
        std::fprintf(stderr, "assettool: '%s': %s\n", path.c_str(),
                     probe == WebStream::kNeedMoreData ? "the bundle's header is cut short"
                                                       : "no streamed web file header");
        return 1;
    }
    UInt32 archiveSize = 0;
    std::vector<BundleMember> members;
    if (!ReadMembers(path, bytes, header, archiveSize, members))
        return 1;
    return json ? PrintJson(path, header, archiveSize, members, checkVersion, output)
                : PrintText(path, header, archiveSize, members, checkVersion, output);
}
