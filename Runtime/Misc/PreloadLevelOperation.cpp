#include "Runtime/Misc/PreloadLevelOperation.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/GlobalManagers.h"
#include "Runtime/Misc/LoadingGraphicsHooks.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/UnloadUnusedAssets.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>

namespace
{
const LevelSwitchFunctions* s_LevelSwitch = nullptr;
const LightmapSettingsFunctions* s_LightmapSettings = nullptr;

// The loading thread's share of the progress; the main-thread step brings it to 1.
constexpr float kLoadedProgress = 0.9f;
// The delayed calls that wait for a level to be in place.
constexpr int kDelayedCallAfterLoadingLevel = 16;

const char* const kLightmapsModeNames[] = {"Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps",
                                           "RNM"};

const char* LightmapsModeName(int mode)
{
    return mode >= 0 && mode < 4 ? kLightmapsModeNames[mode] : "";
}

void AwakePhysicsManager()
{
    if (Object* physicsManager = GetManagerPtrFromContext(ManagerContext::kPhysicsManager))
        physicsManager->AwakeFromLoad(kDefaultAwakeFromLoad);
}

// The current quality level again, without comparing with a previous one.
void ReapplyQualitySettings()
{
    if (QualitySettings* qualitySettings = GetQualitySettingsPtr())
        qualitySettings->ApplySettings();
}

void RunDelayedCallsAfterLoadingLevel()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kDelayedCallManager);
    if (manager != nullptr && manager->IsDerivedFrom(ClassID(DelayedCallManager)))
        static_cast<DelayedCallManager*>(manager)->Update(kDelayedCallAfterLoadingLevel);
}

// Keys held and axes moved before the level change do not carry into the new level.
void ResetInput()
{
    if (InputManager* input = GetInputManagerPtr())
        input->ResetInputAxes();
}

// Streamed levels stay open: their bytes are only in memory.
void UnloadLevelStream(const std::string& levelPath)
{
    PersistentManager& persistentManager = GetPersistentManager();
    if (!persistentManager.IsPathLoadedFromMemoryOrCache(levelPath))
        persistentManager.UnloadStream(levelPath);
}

// Without the player's switch: the old level goes, the new one is put in place.
void DefaultPutInPlace(int, const std::string& levelPath, AwakeFromLoadQueue& awakeQueue)
{
    CompleteLevelLoad(levelPath, awakeQueue);
}

const LevelSwitchFunctions kDefaultLevelSwitch = {&DestroyWorld, &DefaultPutInPlace};

const LevelSwitchFunctions& LevelSwitch()
{
    return s_LevelSwitch != nullptr ? *s_LevelSwitch : kDefaultLevelSwitch;
}
} // namespace

void SetLevelSwitchFunctions(const LevelSwitchFunctions* functions)
{
    RecordHookTableMembers("LevelSwitchFunctions", functions,
                           {HOOK_TABLE_MEMBER(tearDown), HOOK_TABLE_MEMBER(putInPlace)});
    s_LevelSwitch = functions;
}

void SetLightmapSettingsFunctions(const LightmapSettingsFunctions* functions)
{
    RecordHookTableMembers("LightmapSettingsFunctions", functions,
                           {HOOK_TABLE_MEMBER(getLightmapCount), HOOK_TABLE_MEMBER(getLightmapsMode),
                            HOOK_TABLE_MEMBER(appendLightmaps)});
    s_LightmapSettings = functions;
}

// ---- the operation --------------------------------------------------------------------------------------

PreloadLevelOperation* PreloadLevelOperation::LoadLevel(const std::string& levelPath,
                                                        const std::string& sharedAssetsPath, int levelIndex,
                                                        LoadingMode mode, bool mustCompleteNextFrame)
{
    PreloadLevelOperation* operation =
        new PreloadLevelOperation(levelPath, sharedAssetsPath, levelIndex, mode, mustCompleteNextFrame);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

PreloadLevelOperation* PreloadLevelOperation::CreateCompleted()
{
    PreloadLevelOperation* operation =
        new PreloadLevelOperation(std::string(), std::string(), 0, kLoadAssetBundle, false);
    operation->MarkDone();
    return operation;
}

PreloadLevelOperation::PreloadLevelOperation(const std::string& levelPath,
                                             const std::string& sharedAssetsPath, int levelIndex,
                                             LoadingMode mode, bool mustCompleteNextFrame)
    : m_LevelIndex(levelIndex), m_LevelPath(levelPath), m_SharedAssetsPath(sharedAssetsPath), m_Mode(mode),
      m_MustCompleteNextFrame(mustCompleteNextFrame)
{
}

PreloadLevelOperation::~PreloadLevelOperation()
{
    // Only an operation dropped between its early teardown and its main-thread step still holds them.
    if (m_HoldingReleases)
        GetMemoryManager().EndSharedHeapReleaseHold();
}

float PreloadLevelOperation::GetProgress() const
{
    if (IsDone())
        return 1.0f;
    return std::atomic_ref<float>(m_ThreadProgress).load(std::memory_order_relaxed);
}

void PreloadLevelOperation::Perform()
{
    PersistentManager& persistentManager = GetPersistentManager();
    const ProceduralLoadingHooks& procedural = GetProceduralLoadingHooks();
    if (procedural.beginBatch != nullptr)
        procedural.beginBatch();

    if (!m_SharedAssetsPath.empty())
    {
        const int preloadDataID = persistentManager.GetInstanceIDFromPathAndFileID(m_SharedAssetsPath, 1);
        Object* object = Object::IDToPointerThreadSafe(preloadDataID);
        if (object == nullptr)
            object = persistentManager.LoadObject(preloadDataID);
        if (PreloadData* preloadData = dynamic_pptr_cast<PreloadData>(object))
            for (const PPtr<Object>& asset : preloadData->m_Assets)
                m_PreloadInstanceIDs.push_back(asset.GetInstanceID());
    }

    std::vector<SInt32> levelObjects;
    if (!m_LevelPath.empty())
        m_LevelFileMissing = !CollectLevelObjects(m_LevelPath, m_Mode, levelObjects);

    ProgressInfo progress;
    progress.target = &m_ThreadProgress;
    progress.maximum = kLoadedProgress;
    progress.total = float(m_PreloadInstanceIDs.size() + levelObjects.size());
    persistentManager.LoadObjectsThreaded(m_PreloadInstanceIDs.data(), int(m_PreloadInstanceIDs.size()),
                                          &progress);

    if (m_LevelPath.empty())
    {
        persistentManager.AllowIntegrationAndWait();
        if (procedural.waitForBatch != nullptr)
            procedural.waitForBatch(&progress);
        std::atomic_ref<float>(m_ThreadProgress).store(1.0f, std::memory_order_relaxed);
        MarkDone();
        return;
    }

    std::vector<SInt32> sharedAssetIDs;
    if (!m_SharedAssetsPath.empty())
        persistentManager.LoadFileCompletelyThreaded(m_SharedAssetsPath, nullptr, &sharedAssetIDs, -1, false,
                                                     &progress);
    // The level's objects find the shared assets in memory.
    persistentManager.AllowIntegrationAndWait();

    {
        Mutex::AutoLock lock(persistentManager.GetLoadingMutex());
        if (!m_LevelFileMissing)
        {
            // A file that opened for the listing but cannot be read (say, a corrupt range of
            // identifiers) leaves the scene alone just like a missing one.
            std::vector<SInt32> levelInstanceIDs;
            // Under the same lock as the read: a file open now with a range that fits is read whole, so
            // a waiting main thread may destroy the current level meanwhile.
            if (persistentManager.GetSerializedFile(m_LevelPath) != nullptr &&
                persistentManager.FitsPreallocatedRange(levelObjects, int(levelObjects.size())))
            {
                m_LevelReadStarted.store(true, std::memory_order_release);
                GetPreloadManager().WakeWaitingMainThread();
            }
            m_LevelFileMissing =
                persistentManager.LoadFileCompletelyThreaded(m_LevelPath, &levelObjects, &levelInstanceIDs,
                                                             int(levelObjects.size()), true, &progress) != 0;
        }
        persistentManager.CopyActivationQueue(m_AwakeQueue);
    }
    // The level's procedural materials are linked and generated before it counts as loaded.
    if (procedural.waitForBatch != nullptr)
        procedural.waitForBatch(&progress);
    std::atomic_ref<float>(m_ThreadProgress).store(kLoadedProgress, std::memory_order_relaxed);
}

void PreloadLevelOperation::IntegrateMainThread()
{
    if (m_HoldingReleases)
    {
        m_HoldingReleases = false;
        GetMemoryManager().EndSharedHeapReleaseHold();
    }
    if (m_LevelFileMissing)
    {
        // The current level stays as it is rather than giving way to an empty one.
        char message[512];
        std::snprintf(message, sizeof(message),
                      "Level '%s' (%d) couldn't be loaded because its file could not be opened.",
                      m_LevelPath.c_str(), m_LevelIndex);
        ErrorString(std::string(message));
    }
    else
    {
        switch (m_Mode)
        {
        case kLoadLevel:
            if (!m_TornDown)
            {
                m_TornDown = true;
                LevelSwitch().tearDown();
            }
            LevelSwitch().putInPlace(m_LevelIndex, m_LevelPath, m_AwakeQueue);
            break;
        case kLoadAdditiveLevel:
            IntegrateAdditiveLevel(m_LevelPath, m_AwakeQueue);
            break;
        case kLoadMainData:
            IntegrateFirstLevel(m_AwakeQueue);
            break;
        case kLoadAssetBundle:
            break;
        }
    }
    m_PreloadInstanceIDs.clear();
    m_PreloadInstanceIDs.shrink_to_fit();
    m_AwakeQueue.Clear();
    MarkDone();
}

void PreloadLevelOperation::IntegrateAheadOfPerform()
{
    // Also asked after the main-thread step, while the operation is still current: by then the step
    // has torn down and put the new level in place.
    if (m_Mode != kLoadLevel || !m_MustCompleteNextFrame || m_TornDown || !GetAllowSceneActivation() ||
        !m_LevelReadStarted.load(std::memory_order_acquire))
        return;
    m_TornDown = true;
    // The old level's memory is given back once the new level is read (the main-thread step), as when
    // the switch runs whole there: not block by block into the heap the new level is being read into.
    m_HoldingReleases = true;
    GetMemoryManager().HoldSharedHeapReleases();
    LevelSwitch().tearDown();
}

// ---- reading --------------------------------------------------------------------------------------------

bool CollectLevelObjects(const std::string& levelPath, int mode, std::vector<SInt32>& localIdentifiers)
{
    PersistentManager& persistentManager = GetPersistentManager();
    Mutex::AutoLock lock(persistentManager.GetLoadingMutex());
    SerializedFile* file = persistentManager.GetSerializedFile(levelPath);
    if (file == nullptr)
        return false;
    std::vector<SInt32> all;
    file->GetAllFileIDs(&all);
    for (SInt32 localIdentifier : all)
    {
        const int classID = file->GetClassID(localIdentifier);
        if (Object::IsDerivedFromClassID(classID, ClassID(GlobalGameManager)))
            continue;
        if (mode == PreloadLevelOperation::kLoadAdditiveLevel &&
            Object::IsDerivedFromClassID(classID, ClassID(LevelGameManager)) &&
            classID != ClassID(LightmapSettings))
            continue;
        localIdentifiers.push_back(localIdentifier);
    }
    return true;
}

// ---- putting levels in place ----------------------------------------------------------------------------

void DestroyWorld()
{
    // Visible nodes do not own their renderers: no camera may keep a list across the destruction.
    GetLoadingGraphicsHooks().flushAllCullers();
    std::vector<SInt32> gameObjects;
    {
        // Straight from the table: looking each one up again by its ID would find the same object.
        std::vector<Object*> all;
        Object::FindObjectsOfType(ClassID(GameObject), &all);
        gameObjects.reserve(all.size());
        for (Object* object : all)
        {
            if (!object->IsPersistent() && !object->TestHideFlag(Object::kDontSave))
                gameObjects.push_back(object->GetInstanceID());
        }
    }
    // Roots first: each takes its whole hierarchy.
    for (SInt32 instanceID : gameObjects)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(instanceID));
        if (gameObject == nullptr)
            continue;
        Transform* transform = gameObject->QueryComponent<Transform>();
        if (transform != nullptr && transform->GetParent() == nullptr)
            DestroyObjectHighLevel(gameObject);
    }
    for (SInt32 instanceID : gameObjects)
        if (Object* object = Object::IDToPointer(instanceID))
            DestroyObjectHighLevel(object);

    DestroyLevelManagers();
    if (Object* physicsManager = GetManagerPtrFromContext(ManagerContext::kPhysicsManager))
        static_cast<GameManager*>(physicsManager)->PhysicsRecreateScene();
}

void DestroyLevelManagers()
{
    std::vector<SInt32> managers;
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager != nullptr && manager->IsDerivedFrom(ClassID(LevelGameManager)))
            managers.push_back(manager->GetInstanceID());
    }
    for (SInt32 instanceID : managers)
        DestroyObjectHighLevel(Object::IDToPointer(instanceID));
}

void CompleteLevelLoad(const std::string& levelPath, AwakeFromLoadQueue& awakeQueue)
{
    ResetInput();
    awakeQueue.RegisterObjectInstanceIDs();
    RebuildManagerContextFromLoadedManagers(awakeQueue);
    UnloadLevelStream(levelPath);
    GetPersistentManager().AwakeQueueObjects(awakeQueue);
    AfterLevelLoadCleanup();
}

void AfterLevelLoadCleanup()
{
    UnloadUnusedAssets(true);
    CollectScriptGarbage();
    // The text-mesh cache, render-texture surfaces and the particle updates belong to subsystems this
    // player does not have yet.
    GetLoadingGraphicsHooks().invalidateDeviceState();
    // The level's renderers are only queued by their awake: they get their scene nodes here.
    GetLoadingGraphicsHooks().updateAllRenderers();
    AwakePhysicsManager();
    RunDelayedCallsAfterLoadingLevel();
    ReapplyQualitySettings();
}

void IntegrateFirstLevel(AwakeFromLoadQueue& awakeQueue)
{
    ResetInput();
    DestroyLevelManagers();
    awakeQueue.RegisterObjectInstanceIDs();
    RebuildManagerContextFromLoadedManagers(awakeQueue);
    UnloadLevelStream("mainData");
    GetPersistentManager().AwakeQueueObjects(awakeQueue);
    AwakePhysicsManager();
    RunDelayedCallsAfterLoadingLevel();
    ReapplyQualitySettings();
}

void IntegrateAdditiveLevel(const std::string& levelPath, AwakeFromLoadQueue& awakeQueue)
{
    awakeQueue.RegisterObjectInstanceIDs();
    UnloadLevelStream(levelPath);
    GetPersistentManager().AwakeQueueObjects(awakeQueue);
    MergeAdditiveLightmaps(awakeQueue);
}

// ---- lightmaps of an additive level ---------------------------------------------------------------------

void MergeAdditiveLightmaps(AwakeFromLoadQueue& awakeQueue)
{
    for (int i = 0; i < awakeQueue.GetBucketSize(AwakeFromLoadQueue::kManagersQueue); ++i)
    {
        Object* loaded =
            FindOrReadObject(awakeQueue.GetItem(AwakeFromLoadQueue::kManagersQueue, i).instanceID);
        if (loaded == nullptr || !loaded->IsDerivedFrom(ClassID(LightmapSettings)))
            continue;

        Object* current = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
        if (s_LightmapSettings != nullptr && current != nullptr && current != loaded &&
            s_LightmapSettings->getLightmapCount(*loaded) > 0)
        {
            const int currentMode = s_LightmapSettings->getLightmapsMode(*current);
            const int loadedMode = s_LightmapSettings->getLightmapsMode(*loaded);
            if (currentMode != loadedMode)
            {
                char message[256];
                std::snprintf(
                    message, sizeof(message),
                    "The loaded level has a different lightmaps mode than the current one. Current: "
                    "%s. Loaded: %s. Will use: %s.",
                    LightmapsModeName(currentMode), LightmapsModeName(loadedMode),
                    LightmapsModeName(currentMode));
                WarningString(std::string(message));
            }
            ShiftLightmapIndices(awakeQueue, s_LightmapSettings->getLightmapCount(*current));
            s_LightmapSettings->appendLightmaps(*current, *loaded);
        }
        DestroyObjectHighLevel(loaded);
        return;
    }
}

void ShiftLightmapIndices(AwakeFromLoadQueue& awakeQueue, int shift)
{
    if (shift == 0)
        return;
    const int bucket = AwakeFromLoadQueue::kGameObjectAndComponentQueue;
    for (int i = 0; i < awakeQueue.GetBucketSize(bucket); ++i)
    {
        Object* object = Object::IDToPointer(awakeQueue.GetItem(bucket, i).instanceID);
        if (object == nullptr || !object->IsDerivedFrom(ClassID(Renderer)))
            continue;
        GetLoadingGraphicsHooks().shiftLightmapIndex(*object, shift);
    }
}
