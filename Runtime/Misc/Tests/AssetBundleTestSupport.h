#pragma once
// A bundle's member file for the tests of bundle creation and of bundles downloaded: a serialized file
// holding the AssetBundle object (at 1) and the texture "hero" (at 2) it offers.

#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/Tests/ResourceManagerTestSupport.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The bundle object offers "hero"; it was built against the script Game.Spinner with hash 77.
inline TestBytes BundleObjectBytes()
{
    TestBytes bytes;
    bytes.String("bundle");
    bytes.Int(1).Ref(2);
    bytes.Int(1).String("hero").Int(0).Int(1).Ref(2);
    bytes.Int(0).Int(0).Ref(2);
    bytes.Int(1).String("Spinner").String("Game").String("Assembly-CSharp.dll").Int(77);
    bytes.Int(0);
    return bytes;
}

// Written at scratchPath (with the bundle object or without it), then returned as bytes.
inline std::vector<UInt8> BuildBundleMemberFile(const std::string& scratchPath, bool withBundleObject)
{
    std::vector<TestRawObject> raw;
    if (withBundleObject)
        raw.push_back({1, ClassID(AssetBundle), BundleObjectBytes().Bytes()});
    if (!WriteAssetFile(scratchPath, {{2, ClassID(Texture2D), "hero"}}, raw))
        return {};
    std::ifstream file(scratchPath, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
