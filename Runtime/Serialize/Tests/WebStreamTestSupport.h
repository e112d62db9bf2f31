#pragma once
// Builds streamed web file headers (and whole "ZeltaRaw" files) for the tests of the header parser
// and of the downloads that feed streams.

#include "Runtime/Utilities/BaseTypes.h"

#include <string>
#include <utility>
#include <vector>

struct WebStreamHeaderLayout
{
    std::string signature = "ZeltaRaw";
    UInt32 formatVersion = 3;
    UInt32 levelsNeeded = 1;
    std::vector<std::pair<UInt32, UInt32>> levels;
    UInt32 completeFileSize = 0;
    UInt32 padding = 0;     // bytes after the fields, inside the header size
    SInt64 headerSize = -1; // -1: the real size

    WebStreamHeaderLayout() { levels.push_back(std::make_pair(100u, 200u)); }
};

inline void AppendBigEndian(std::vector<UInt8>& bytes, UInt32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(UInt8(value >> shift));
}

inline std::vector<UInt8> BuildWebStreamHeader(const WebStreamHeaderLayout& layout)
{
    std::vector<UInt8> bytes(layout.signature.begin(), layout.signature.end());
    bytes.push_back(0);
    AppendBigEndian(bytes, layout.formatVersion);
    for (const char* text : {"4.1.3f3", "4.1.3f3"})
    {
        bytes.insert(bytes.end(), text, text + std::char_traits<char>::length(text));
        bytes.push_back(0);
    }
    AppendBigEndian(bytes, 7); // unused count
    const size_t headerSizeAt = bytes.size();
    AppendBigEndian(bytes, 0);
    AppendBigEndian(bytes, layout.levelsNeeded);
    AppendBigEndian(bytes, UInt32(layout.levels.size()));
    for (const std::pair<UInt32, UInt32>& level : layout.levels)
    {
        AppendBigEndian(bytes, level.first);
        AppendBigEndian(bytes, level.second);
    }
    if (layout.formatVersion >= 2)
        AppendBigEndian(bytes, layout.completeFileSize);
    if (layout.formatVersion >= 3)
        AppendBigEndian(bytes, 0); // directory size
    bytes.resize(bytes.size() + layout.padding, 0);
    const UInt32 headerSize = layout.headerSize >= 0 ? UInt32(layout.headerSize) : UInt32(bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes[headerSizeAt + size_t(i)] = UInt8(headerSize >> (24 - 8 * i));
    return bytes;
}

// A whole "ZeltaRaw" file: the header, then bodySize bytes of a repeating pattern.
inline std::vector<UInt8> BuildRawWebStreamFile(size_t bodySize)
{
    WebStreamHeaderLayout layout;
    layout.levels = {{UInt32(bodySize), UInt32(bodySize)}};
    // The complete size counts the header, whose length does not depend on the size written into it.
    layout.completeFileSize = UInt32(BuildWebStreamHeader(layout).size() + bodySize);
    std::vector<UInt8> bytes = BuildWebStreamHeader(layout);
    for (size_t i = 0; i < bodySize; ++i)
        bytes.push_back(UInt8(i * 7 + 3));
    return bytes;
}
