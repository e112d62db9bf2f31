#pragma once
// PreloadLevelOperation: every level load, synchronous or not, and the preload range of an asset out
// of a bundle. The loading thread reads the shared-assets file's preload table and the whole
// shared-assets file, lets the main thread integrate them, then reads the level file with one
// contiguous range of instance IDs (its objects are not persistent). The main thread then puts the new
// level in place, replacing the current one (mode 0), beside it (mode 1) or as the first level (mode 2).
//
// Between Perform and IntegrateMainThread the level's objects exist, fully read and threaded-awoken,
// but are neither registered nor visible: they sit only in the operation's awake queue.
//
// A mode-0 load that must complete next frame blocks the main thread until it is in place, so the main
// thread tears the current level down (the first half of the level switch) while the loading thread
// reads the new one, once the level file is known to be readable; the switch then only puts the new
// level in place. Nothing else runs on the main thread meanwhile, so scripts see the same calls in the
// same order.

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/Misc/PreloadManager.h"

#include <atomic>
#include <string>
#include <vector>

class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    enum LoadingMode
    {
        kLoadLevel = 0,         // replaces the current level
        kLoadAdditiveLevel = 1, // beside the current level
        kLoadMainData = 2,      // the first level
        kLoadAssetBundle = 3    // an asset's preload range out of a bundle (no level path)
    };

    // Creates the operation, queues it and returns it with the caller's reference.
    static PreloadLevelOperation* LoadLevel(const std::string& levelPath, const std::string& sharedAssetsPath,
                                            int levelIndex, LoadingMode mode, bool mustCompleteNextFrame);

    // An asset-bundle load with nothing to read: done, progress 1, never queued. The caller's reference.
    static PreloadLevelOperation* CreateCompleted();

    PreloadLevelOperation(const std::string& levelPath, const std::string& sharedAssetsPath, int levelIndex,
                          LoadingMode mode, bool mustCompleteNextFrame);

    float GetProgress() const override;
    bool GetAllowSceneActivation() const override { return m_AllowSceneActivation.load(); }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation.store(allow); }

    void Perform() override;
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() override { return !m_LevelPath.empty(); }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }
    void IntegrateAheadOfPerform() override;

    // Objects to read before anything else (the bundle loader fills it before queueing).
    std::vector<SInt32>& GetPreloadInstanceIDs() { return m_PreloadInstanceIDs; }

protected:
    ~PreloadLevelOperation() override;

private:
    std::vector<SInt32> m_PreloadInstanceIDs;
    int m_LevelIndex;
    std::string m_LevelPath;        // empty for a bundle load
    std::string m_SharedAssetsPath; // may be empty
    LoadingMode m_Mode;
    bool m_MustCompleteNextFrame;
    bool m_LevelFileMissing = false; // written by Perform before the main-thread step
    std::atomic<bool> m_LevelReadStarted{false}; // Perform reads the level file, which is readable
    bool m_TornDown = false;                     // main thread: the level switch's first half has run
    bool m_HoldingReleases = false;              // main thread: the early teardown's releases wait
    std::atomic<bool> m_AllowSceneActivation{true};
    AwakeFromLoadQueue m_AwakeQueue;

    // The loaders' progress target: the loading thread steps it while it reads (holding the persistent
    // manager's loading mutex for a whole file), so both sides go through std::atomic_ref and the main
    // thread sees it rise object by object.
    alignas(std::atomic_ref<float>::required_alignment) mutable float m_ThreadProgress = 0.0f;
};

// The local identifiers of the level file's objects to read: all but global managers and, in mode 1,
// level managers other than the lightmap settings. False when the file cannot be opened.
bool CollectLevelObjects(const std::string& levelPath, int mode, std::vector<SInt32>& localIdentifiers);

// Destroys the current level's scene objects (all but persistent ones and those with the don't-save
// hide flag) and level managers.
void DestroyWorld();
// Puts a level read in mode 0 in place (after DestroyWorld).
void CompleteLevelLoad(const std::string& levelPath, AwakeFromLoadQueue& awakeQueue);
void IntegrateAdditiveLevel(const std::string& levelPath, AwakeFromLoadQueue& awakeQueue);
void IntegrateFirstLevel(AwakeFromLoadQueue& awakeQueue);
void DestroyLevelManagers();
void AfterLevelLoadCleanup();
void MergeAdditiveLightmaps(AwakeFromLoadQueue& awakeQueue);
void ShiftLightmapIndices(AwakeFromLoadQueue& awakeQueue, int shift);

// The player's level switch of a mode-0 load, in two halves: tearDown keeps the objects registered to
// survive level loads and calls DestroyWorld; putInPlace calls CompleteLevelLoad, records the level
// index and tells every game object. Without them the old level is destroyed and the new one put in
// place.
struct LevelSwitchFunctions
{
    void (*tearDown)();
    void (*putInPlace)(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& awakeQueue);
};
void SetLevelSwitchFunctions(const LevelSwitchFunctions* functions);

// What merging an additive level's lightmaps needs of the lightmap settings, installed by their
// subsystem. Without it every lightmap settings object counts as holding no lightmaps.
struct LightmapSettingsFunctions
{
    int (*getLightmapCount)(Object& lightmapSettings);
    int (*getLightmapsMode)(Object& lightmapSettings); // 0 to 3
    // Appends the loaded level's lightmaps to the current settings.
    void (*appendLightmaps)(Object& current, Object& loaded);
};
void SetLightmapSettingsFunctions(const LightmapSettingsFunctions* functions);
