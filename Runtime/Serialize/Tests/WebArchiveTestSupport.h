#pragma once
// Builds whole streamed web files for the tests of the web stream and its sinks: an archive of named
// members, stored as is ("ZeltaRaw") or LZMA-compressed ("ZeltaWeb", by liblzma or by the xz program)
// with the real archive size in the LZMA header.

#include "Runtime/Serialize/Tests/WebStreamTestSupport.h"

#include <cstdio>
#include <lzma.h>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<std::string, std::vector<UInt8>>> WebArchiveMembers;

// Members follow the directory in order, each starting at a multiple of 16 bytes: a serialized file's
// reader aligns its reads to the archive's offsets, not to the member's.
inline std::vector<UInt8> BuildWebArchive(const WebArchiveMembers& members)
{
    const auto aligned = [](size_t offset) { return (offset + 15) & ~size_t(15); };
    size_t directorySize = 4;
    for (const auto& member : members)
        directorySize += member.first.size() + 1 + 8;
    std::vector<UInt8> archive;
    AppendBigEndian(archive, UInt32(members.size()));
    size_t offset = aligned(directorySize);
    for (const auto& member : members)
    {
        archive.insert(archive.end(), member.first.begin(), member.first.end());
        archive.push_back(0);
        AppendBigEndian(archive, UInt32(offset));
        AppendBigEndian(archive, UInt32(member.second.size()));
        offset = aligned(offset + member.second.size());
    }
    for (const auto& member : members)
    {
        archive.resize(aligned(archive.size()), 0);
        archive.insert(archive.end(), member.second.begin(), member.second.end());
    }
    return archive;
}

// Bytes that compress, but not to nothing.
inline std::vector<UInt8> WebArchiveTestBytes(size_t size, UInt32 seed)
{
    std::vector<UInt8> bytes(size);
    UInt32 state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1103515245u + 12345u;
        bytes[i] = UInt8((state >> 16) % 16 + (i / 1000) % 7);
    }
    return bytes;
}

// The LZMA header carries the real size, as the asset tool writes it (encoders write "unknown").
inline void SetLzmaHeaderSize(std::vector<UInt8>& body, UInt64 size)
{
    for (int i = 0; i < 8; ++i)
        body[5 + size_t(i)] = UInt8(size >> (8 * i));
}

inline std::vector<UInt8> CompressLzmaAlone(const std::vector<UInt8>& data)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 1);
    lzma_stream stream = LZMA_STREAM_INIT;
    std::vector<UInt8> body(data.size() + data.size() / 2 + 1024);
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
        return {};
    stream.next_in = data.data();
    stream.avail_in = data.size();
    stream.next_out = body.data();
    stream.avail_out = body.size();
    const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    body.resize(result == LZMA_STREAM_END ? size_t(stream.total_out) : 0);
    lzma_end(&stream);
    if (!body.empty())
        SetLzmaHeaderSize(body, data.size());
    return body;
}

// The same through `xz --format=lzma` (an outside encoder); empty when the program failed.
inline std::vector<UInt8> CompressWithXz(const std::vector<UInt8>& data, const std::string& scratchPath)
{
    FILE* input = std::fopen(scratchPath.c_str(), "wb");
    if (input == nullptr)
        return {};
    std::fwrite(data.data(), 1, data.size(), input);
    std::fclose(input);
    FILE* pipe = popen(("xz --format=lzma -c '" + scratchPath + "'").c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::vector<UInt8> body;
    UInt8 buffer[65536];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        body.insert(body.end(), buffer, buffer + count);
    const bool ok = pclose(pipe) == 0 && body.size() > 13;
    std::remove(scratchPath.c_str());
    if (!ok)
        return {};
    SetLzmaHeaderSize(body, data.size());
    return body;
}

// A whole file: header (levels as given, or one level bounding the whole archive), then the body.
inline std::vector<UInt8> BuildWebStreamFile(const std::vector<UInt8>& body, UInt32 archiveSize,
                                             bool compressed,
                                             std::vector<std::pair<UInt32, UInt32>> levels = {})
{
    WebStreamHeaderLayout layout;
    layout.signature = compressed ? "ZeltaWeb" : "ZeltaRaw";
    layout.levels =
        levels.empty() ? std::vector<std::pair<UInt32, UInt32>>{{UInt32(body.size()), archiveSize}} : levels;
    // Padded to 16 bytes: a stored bundle's members are read from the file at absolute offsets.
    layout.padding = UInt32((16 - BuildWebStreamHeader(layout).size() % 16) % 16);
    const size_t headerSize = BuildWebStreamHeader(layout).size();
    layout.completeFileSize = UInt32(headerSize + body.size());
    std::vector<UInt8> file = BuildWebStreamHeader(layout);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}
