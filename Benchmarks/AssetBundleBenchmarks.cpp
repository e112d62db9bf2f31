// A 20 MB "ZeltaWeb" asset bundle loaded as a script's AssetBundle.CreateFromMemory loads it: the create
// request copies the bytes into a web stream, the loading thread waits for its decompression, the main
// thread makes the bundle, and every asset it offers (five 1024 x 1024 RGBA32 textures, 4 MB each) is
// then loaded through its handle; the bundle is unloaded with its assets after each run. Beside it, the
// `xz --format=lzma -d` program decodes the same LZMA body into /dev/null: the floor the decompression
// alone sets. One run each (wall time: the work is spread over the loading and stream threads).

#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleCreation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/Tests/ResourceManagerTestSupport.h"
#include "Runtime/Serialize/Tests/WebArchiveTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace
{
const int kTextureCount = 5;
const int kTextureSize = 1024;

// The bundle object offering texture i (at path ID 2 + i) as "texture i", each preloading itself; the
// first is the main asset.
TestBytes BundleObjectOfTextures()
{
    TestBytes bytes;
    bytes.String("benchmark");
    bytes.Int(kTextureCount);
    for (int i = 0; i < kTextureCount; ++i)
        bytes.Ref(2 + i);
    bytes.Int(kTextureCount);
    for (int i = 0; i < kTextureCount; ++i)
        bytes.String("texture " + std::to_string(i)).Int(i).Int(1).Ref(2 + i);
    bytes.Int(0).Int(1).Ref(2);
    bytes.Int(0);
    bytes.Int(0);
    return bytes;
}

struct BundleBenchmarkSetup
{
    ScratchFolder folder;
    NullGfxDevice& device = *new NullGfxDevice(); // kept: textures made on it may outlive the setup
    std::unique_ptr<TestPersistentManager> manager;
    std::vector<UInt8> file;   // the whole "ZeltaWeb" file
    std::string bodyPath;      // its LZMA body alone, for xz
    UInt32 archiveSize = 0;

    BundleBenchmarkSetup()
    {
        InitializeObjectModelForTests();
        InitializeManagerContext();
        SetGfxDevice(&device);
        if (GetPersistentManagerPtr() == nullptr)
            manager = std::make_unique<TestPersistentManager>();

        SerializedFileWriter::Settings settings;
        settings.typeTrees = false;
        SerializedFileWriter writer(settings);
        writer.AddObjectData(1, ClassID(AssetBundle), ClassID(AssetBundle), BundleObjectOfTextures().Bytes().data(),
                             UInt32(BundleObjectOfTextures().Bytes().size()), nullptr);
        const size_t textureBytes = size_t(kTextureSize) * kTextureSize * 4;
        for (int i = 0; i < kTextureCount; ++i)
        {
            Texture2D* texture = Object::Produce<Texture2D>();
            texture->SetName(("texture " + std::to_string(i)).c_str());
            texture->InitTexture(kTextureSize, kTextureSize, kTexFormatRGBA32, 0, 1);
            const std::vector<UInt8> pixels = WebArchiveTestBytes(textureBytes, UInt32(i));
            std::memcpy(texture->GetRawImageData(), pixels.data(), textureBytes);
            writer.AddObject(2 + i, *texture);
            DeleteObjectInternal(texture);
        }
        const std::string memberPath = folder.File("member");
        if (!writer.WriteToFile(memberPath))
            return;
        std::ifstream memberFile(memberPath, std::ios::binary);
        const std::vector<UInt8> member((std::istreambuf_iterator<char>(memberFile)), std::istreambuf_iterator<char>());
        const std::vector<UInt8> archive = BuildWebArchive({{"CAB-benchmark", member}});
        const std::vector<UInt8> body = CompressLzmaAlone(archive);
        archiveSize = UInt32(archive.size());
        file = BuildWebStreamFile(body, archiveSize, true);
        bodyPath = folder.File("body.lzma");
        std::ofstream(bodyPath, std::ios::binary).write(reinterpret_cast<const char*>(body.data()), long(body.size()));
    }
};

BundleBenchmarkSetup& BundleSetup()
{
    static BundleBenchmarkSetup s_Setup;
    return s_Setup;
}

void SetArchiveCounters(benchmark::State& state, UInt32 archiveSize)
{
    state.counters["archive_MB"] = double(archiveSize) / 1e6;
    state.counters["MB/s"] =
        benchmark::Counter(double(state.iterations()) * archiveSize / 1e6, benchmark::Counter::kIsRate);
}

void BM_AssetBundleFromMemoryEveryAssetLoaded(benchmark::State& state)
{
    BundleBenchmarkSetup& setup = BundleSetup();
    if (setup.file.empty())
        state.SkipWithError("the bundle could not be written");
    for (auto _ : state)
    {
        AssetBundleCreateRequest* request = new AssetBundleCreateRequest(setup.file.data(), setup.file.size());
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        AssetBundle* bundle = dynamic_pptr_cast<AssetBundle>(Object::IDToPointer(request->GetAssetBundleInstanceID()));
        int loaded = 0;
        if (bundle != nullptr)
            for (const auto& entry : bundle->GetAll())
                loaded += dynamic_pptr_cast<Texture2D>(entry.second.asset.Get()) != nullptr;
        if (loaded != kTextureCount)
            state.SkipWithError("not every asset of the bundle loaded");
        if (bundle != nullptr)
            UnloadAssetBundleFile(bundle, true);
        request->Release();
    }
    SetArchiveCounters(state, setup.archiveSize);
}
BENCHMARK(BM_AssetBundleFromMemoryEveryAssetLoaded)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_XzLzmaDecodeBaseline(benchmark::State& state)
{
    BundleBenchmarkSetup& setup = BundleSetup();
    const std::string command = "xz --format=lzma -dc '" + setup.bodyPath + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("xz did not decode the body (is xz-utils installed?)");
    SetArchiveCounters(state, setup.archiveSize);
}
BENCHMARK(BM_XzLzmaDecodeBaseline)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
} // namespace
