// libFuzzer target for asset bundles as the player takes them from outside. An input is a mode byte,
// then the bytes; the mode (its value modulo 3) picks:
// 0  the AssetBundle object, read through the safe reader against its type tree (bit 0x80 of the mode:
//    big-endian): every asset's preload range must come out inside the preload table, and the class
//    and script checks run over what was read;
// 1  a stored bundle file, opened by the file reader (header, directory, members opened in the
//    persistent manager, the bundle object found and checked), then unloaded with its objects;
// 2  an "__info" file, read as an entry's (every name read must be one the cache may write) and as
//    the cache's.
// Each must end in a result or a logged error, never in a crash, a read past the bytes or a leak.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment the target first writes a bundle object, a
// stored bundle file and both kinds of "__info" file into that folder (a seed corpus).

#include "Runtime/Misc/AssetBundleCreation.h"
#include "Runtime/Misc/CacheInfoFiles.h"
#include "Runtime/Misc/Tests/AssetBundleTestSupport.h"
#include "Runtime/Serialize/Fuzz/ObjectTransferFuzzing.h"
#include "Runtime/Serialize/Tests/WebArchiveTestSupport.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
enum FuzzMode
{
    kBundleObject = 0,
    kBundleFile = 1,
    kInfoFile = 2
};
const UInt8 kBigEndianFlag = 0x80;

TypeTree& BundleTree()
{
    static TypeTree s_Tree;
    return s_Tree;
}

// The folder the file modes write their input into, made once for the process and removed at its exit.
const ScratchFolder& Scratch()
{
    static const ScratchFolder s_Folder;
    return s_Folder;
}

bool WriteWholeFile(const std::string& path, const UInt8* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

void RequireInsideTable(const AssetInfo& info, size_t tableSize)
{
    if (info.preloadIndex < 0 || info.preloadSize < 0 ||
        SInt64(info.preloadIndex) + info.preloadSize > SInt64(tableSize))
        std::abort();
}

void FuzzBundleObject(const UInt8* data, size_t size, bool swap)
{
    AssetBundle* bundle = Object::Produce<AssetBundle>();
    dynamic_array<UInt8> bytes;
    bytes.assign(data, data + size);
    ReadObjectForFuzzing(*bundle, BundleTree(), bytes, swap);
    for (const auto& entry : bundle->GetAll())
        RequireInsideTable(entry.second, bundle->m_PreloadTable.size());
    RequireInsideTable(bundle->m_MainAsset, bundle->m_PreloadTable.size());
    bundle->GetPathRange("hero");
    CheckClassCompatibility(bundle->m_ClassCompatibility);
    CheckScriptCompatibility(bundle->m_ScriptCompatibility);
    DeleteObjectInternal(bundle);
}

void FuzzBundleFile(const UInt8* data, size_t size)
{
    const std::string path = Scratch().File("bundle.zelta3d");
    if (!WriteWholeFile(path, data, size))
        return;
    if (AssetBundle* bundle = CreateAssetBundleFromFile(path))
        UnloadAssetBundleFile(bundle, true);
}

void FuzzInfoFile(const UInt8* data, size_t size)
{
    if (!WriteWholeFile(Scratch().File("__info"), data, size))
        return;
    SInt64 time = 0;
    std::vector<EngineString> names;
    if (ReadEntryInfo(Scratch().Path().c_str(), time, names))
        for (const EngineString& name : names)
            if (!IsValidCacheMemberName(name))
                std::abort();
    SInt64 expiration = 0, oldest = 0;
    ReadCacheInfo(Scratch().Path().c_str(), expiration, oldest);
}

void WriteSeeds(const std::string& folder)
{
    const TestBytes object = BundleObjectBytes();
    WriteFuzzerSeed(folder, "bundle-object", kBundleObject, object.Bytes().data(), object.Bytes().size());

    const std::vector<UInt8> member = BuildBundleMemberFile(Scratch().File("member"), true);
    const std::vector<UInt8> archive = BuildWebArchive({{"CAB-seed", member}});
    const std::vector<UInt8> file = BuildWebStreamFile(archive, UInt32(archive.size()), false);
    WriteFuzzerSeed(folder, "bundle-file", kBundleFile, file.data(), file.size());

    const char entryInfo[] = "1700000000\nCAB-seed\nCAB-other\n";
    WriteFuzzerSeed(folder, "entry-info", kInfoFile, entryInfo, sizeof(entryInfo) - 1);
    const char cacheInfo[] = "2000000000\n1\n1700000000\n";
    WriteFuzzerSeed(folder, "cache-info", kInfoFile, cacheInfo, sizeof(cacheInfo) - 1);
}

int InitializeTarget(int*, char***)
{
    StartObjectModelForFuzzing();
    // Member files open in the persistent manager, as the player's are.
    static TestPersistentManager s_PersistentManager;
    AssetBundle* bundle = Object::Produce<AssetBundle>();
    GenerateTypeTree(*bundle, BundleTree());
    DeleteObjectInternal(bundle);
    WriteFuzzerSeedsWhenAsked(WriteSeeds);
    return 0;
}

int TestOneInput(const UInt8* data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    // A copy, so that a read past the input's end is caught at the copy's end.
    const std::vector<UInt8> bytes(data + 1, data + size);
    switch (data[0] % 3)
    {
        case kBundleObject:
            FuzzBundleObject(bytes.data(), bytes.size(), (data[0] & kBigEndianFlag) != 0);
            break;
        case kBundleFile:
            FuzzBundleFile(bytes.data(), bytes.size());
            break;
        default:
            FuzzInfoFile(bytes.data(), bytes.size());
            break;
    }
    return 0;
}

const FuzzTargetRegistration s_Registration("AssetBundleFuzzer", InitializeTarget, TestOneInput);
} // namespace
