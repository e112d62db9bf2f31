// The sample game's asset bundle, written by the asset tool, requested by URL and version in the
// player: downloaded into the player's own cache the first time, served from it the next.
#include "Player/Tests/SampleGameEngine.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Network/WWWCached.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Serialize/ThreadedWebStream.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

namespace
{
const char kSampleBundleURL[] = "file://" SAMPLE_GAME_DATA_FOLDER "/Bundles/Crate.zelta3d";

// The bundle's material's colour, and what the request printed.
struct SampleBundleRun
{
    std::string printed;
    ColorRGBAf color = ColorRGBAf(0, 0, 0, 0);
};

SampleBundleRun RequestSampleBundle()
{
    SampleBundleRun run;
    StdoutCapture output;
    WWW* request = WWW::Create(kSampleBundleURL, nullptr, -1, WWWHeaders(), true, 1, 0);
    for (int poll = 0; poll < 10000 && !request->IsDone(); ++poll)
    {
        UpdateAllWebStreams();
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.002);
    }
    AssetBundle* bundle = static_cast<WWWCached*>(request)->GetAssetBundle();
    EXPECT_EQ(request->GetError(), "");
    request->Release();
    // The bundle's main asset is the crate prefab: its renderer's material holds the bundle's colour.
    if (bundle != nullptr &&
        bundle->GetPathRange("bundle crate").first != bundle->GetPathRange("bundle crate").second)
    {
        GameObject* prefab = dynamic_pptr_cast<GameObject>(bundle->GetPathRange("bundle crate").first->second.asset);
        Renderer* renderer = prefab != nullptr ? prefab->QueryComponent<Renderer>() : nullptr;
        Material* material = renderer != nullptr && renderer->GetMaterialCount() > 0
                                 ? static_cast<Material*>(renderer->GetMaterial(0))
                                 : nullptr;
        if (material != nullptr)
            run.color = material->GetColor(MakeFastPropertyName("_Color"));
    }
    EXPECT_NE(bundle, nullptr);
    if (bundle != nullptr)
        UnloadAssetBundleFile(bundle, true);
    run.printed = output.Stop();
    return run;
}
} // namespace

SAMPLE_GAME_TEST(SampleGameBundle, TheToolsBundleIsDownloadedIntoTheCacheThenServedFromIt)
{
    const SampleBundleRun first = RequestSampleBundle();
    EXPECT_NE(first.printed.find(std::string("starting www download: ") + kSampleBundleURL),
              std::string::npos)
        << first.printed;
    EXPECT_NE(first.printed.find("Zelta Samples_Sample Game"), std::string::npos) << first.printed;
    EXPECT_NE(first.printed.find(std::string("loading from cache: ") + kSampleBundleURL), std::string::npos)
        << first.printed;
    EXPECT_FLOAT_EQ(first.color.g, 0.8f);

    const SampleBundleRun second = RequestSampleBundle();
    EXPECT_EQ(second.printed.find("starting www download"), std::string::npos) << second.printed;
    EXPECT_EQ(second.printed.find("cached to"), std::string::npos) << second.printed;
    EXPECT_FLOAT_EQ(second.color.r, 0.2f);
    EXPECT_FLOAT_EQ(second.color.b, 0.3f);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
}
