#pragma once
// assettool's asset bundles: one serialized file (described as a `file` block is) written as the
// single member of a streamed web file, with an AssetBundle object at path ID 1 that offers every named
// object of the member.
#include "Runtime/Utilities/BaseTypes.h"

#include <cstdio>
#include <string>
#include <vector>

struct BundleSettings
{
    std::string memberName; // "CAB-" followed by the bundle file's name unless given
    bool compressed = true; // "ZeltaWeb" (LZMA) or "ZeltaRaw" (stored)
    int formatVersion = 3;  // 1 to 3
};

// The member: the block's file with the bundle object added, built in memory. False on a description
// error.
struct BuiltFile;
bool BuildAssetBundleMember(const std::string& memberText, const std::string& sourceName,
                            const BundleSettings& settings, const std::string& outputPath, BuiltFile& member);
// Writes the bundle around its member to outputPath and prints the members' CRC-32 (what a versioned
// request may expect) to output, under shownPath (where the bundle ends up).
bool WriteAssetBundle(const BundleSettings& settings, const std::vector<UInt8>& member,
                      const std::string& outputPath, const std::string& shownPath, FILE* output);
