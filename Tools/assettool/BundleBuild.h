#pragma once
// assettool's asset bundles: one serialized file (described as a `file` block is) written as the
// single member of a streamed web file, with an AssetBundle object at path ID 1 that offers every named
// object of the member.
#include <cstdio>
#include <string>

struct BundleSettings
{
    std::string memberName; // "CAB-" followed by the bundle file's name unless given
    bool compressed = true; // "ZeltaWeb" (LZMA) or "ZeltaRaw" (stored)
    int formatVersion = 3;  // 1 to 3
};

// Writes the bundle to outputPath and prints the members' CRC-32 (what a versioned request may
// expect) to output. Non-zero on a description error; nothing is written then.
int BuildAssetBundle(const std::string& memberText, const std::string& sourceName,
                     const BundleSettings& settings, const std::string& outputPath, FILE* output);
