/*
 * Turns level names and indices into files, runs the blocking first load, and supplies the two
 * halves of a single level switch to the loader. The halves share state with the script-facing
 * functions: DontDestroyOnLoad fills a list of instance IDs that the teardown reads, and the
 * second half records the index that the level queries report. Streamed levels are recognised by
 * their stream name and have no build settings index.
 */
#include "Player/PlayerLevelLoading.h"

#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/CollectDependentObjects.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/VideoTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GlobalManagers.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <set>
#include <vector>

namespace
{
int gLoadedLevelIndex = 0;
// Instance IDs in the order of the requests; duplicates and IDs of dead objects may be in it.
std::vector<SInt32> gDontDestroyOnLoadList;

// The format must hold exactly one %s. The result is cut at 1023 characters.
std::string FormatWithName(const char* format, const std::string& name)
{
    char text[1024];
    snprintf(text, sizeof(text), format, name.c_str());
    return std::string(text);
}

std::string FormatWithIndex(const char* format, int index)
{
    char text[64];
    snprintf(text, sizeof(text), format, index);
    return std::string(text);
}

bool IsStreamLoaded(const std::string& path)
{
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    return persistentManager != nullptr && persistentManager->IsStreamLoaded(path);
}

// An object that is not in memory is read back from its file, so a request counts as dead only
// when both ways give null.
Object* ResolveInstanceID(SInt32 instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr ? object : ReadObjectFromPersistentManager(instanceID);
}

// The survivors and everything they reference; requests of objects that no longer exist are dropped
// (the last request takes the dropped one's place).
std::set<SInt32> CollectKeepSet()
{
    // Being a set, it absorbs duplicate requests and objects referenced by several survivors.
    std::set<SInt32> keep;
    for (size_t i = 0; i < gDontDestroyOnLoadList.size();)
    {
        Object* object = ResolveInstanceID(gDontDestroyOnLoadList[i]);
        if (object != nullptr)
        {
            CollectDependentObjects(*object, keep);
            ++i;
            continue;
        }
        // The index stays put so that the entry moved in is tested too: with 5 dead, {5, 7, 9}
        // becomes {9, 7} and 9 is looked at next.
        gDontDestroyOnLoadList[i] = gDontDestroyOnLoadList.back();
        gDontDestroyOnLoadList.pop_back();
    }
    return keep;
}
} // namespace

bool ResolveLevelPaths(const std::string& name, int index, std::string& levelPath,
                       std::string& sharedAssetsPath, int& resolvedIndex)
{
    // Cleared first, so a failed call leaves both paths empty and the index at -1.
    levelPath.clear();
    sharedAssetsPath.clear();
    resolvedIndex = -1;
    BuildSettings* buildSettings = GetBuildSettingsPtr();
    // A loaded stream wins over a build settings level of the same name. That case returns true
    // with resolvedIndex still -1, so callers must not take -1 for failure.
    if (index == -1)
    {
        const std::string stream = FormatWithName("BuildPlayer-%s", name);
        if (IsStreamLoaded(stream))
        {
            levelPath = stream;
            sharedAssetsPath = FormatWithName("BuildPlayer-%s.sharedAssets", name);
            return true;
        }
        index = buildSettings != nullptr ? buildSettings->GetLevelIndex(name) : -1;
    }
    const std::string file =
        buildSettings != nullptr ? buildSettings->GetLevelFileName(index) : std::string();
    if (file.empty() || !IsFileCreated(PathToAbsolutePath(file.c_str()).c_str()))
    {
        char text[1024];
        snprintf(
            text, sizeof(text),
            "Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\nTo add "
            "a level to the build settings use the menu File->Build Settings...",
            name.c_str(), index);
        DebugStringToFile(static_cast<const char*>(text), 0, __FILE__, __LINE__, kError);
        return false;
    }
    levelPath = file;
    resolvedIndex = index;
    // Index 3 gives "sharedassets3.assets". Only the level file was checked for existence, not
    // this one.
    sharedAssetsPath = FormatWithIndex("sharedassets%d.assets", index);
    return true;
}

namespace
{
// A single (not additive) load's switch: the old level goes, except the objects kept with
// DontDestroyOnLoad and everything they reference; the new level comes in and every game object hears
// "OnLevelWasLoaded".
void TearDownLevel()
{
    // The keep mark is the "don't save" hide flag, set only for the length of the level change.
    const std::set<SInt32> keep = CollectKeepSet();
    // Holds just the objects marked here, so that the mark can be taken off these and no others.
    std::vector<Object*> marked;
    for (SInt32 instanceID : keep)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object != nullptr && !object->TestHideFlag(Object::kDontSave))
        {
            object->SetHideFlagsObjectOnly(object->GetHideFlags() | Object::kDontSave);
            marked.push_back(object);
        }
    }

    PauseVideoTextures();
    // Must run between setting and clearing the marks: they are what spares the kept objects, and
    // the pointers in the marked list are used again afterwards.
    DestroyWorld();

    // Objects that carried the mark before keep it.
    for (Object* object : marked)
        object->SetHideFlagsObjectOnly(object->GetHideFlags() & ~Object::kDontSave);
}

void PutLevelInPlace(int index, const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    // Set before the load is completed, so code that runs during completion or in the message
    // handlers already gets the new index from GetLoadedLevelIndex.
    gLoadedLevelIndex = index;
    CompleteLevelLoad(levelPath, queue);

    MessageData data;
    data.SetInt(index);
    SendMessageToEveryone(kOnLevelWasLoaded, data);
    ResetRandomGenerators();
    GetTimeManager().DidFinishLoadingLevel();
}

// Handed over by address, so it needs static storage.
const LevelSwitchFunctions kPlayerLevelSwitch = {&TearDownLevel, &PutLevelInPlace};
} // namespace

void InstallPlayerLevelSwitch()
{
    SetLevelSwitchFunctions(&kPlayerLevelSwitch);
}

void PlayerLoadFirstLevel()
{
    // Swapping with a temporary also releases the capacity, which clear() would not do.
    std::vector<SInt32>().swap(gDontDestroyOnLoadList);
    gLoadedLevelIndex = 0;
    AwakeFromLoadQueue emptyQueue;
    RebuildManagerContextFromLoadedManagers(emptyQueue);
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
        "mainData", "sharedassets0.assets", 0, PreloadLevelOperation::kLoadMainData, true);
    // Blocks until the load is done; only then is the operation released and the clock reset.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    operation->Release();
    GetTimeManager().ResetTime();
}

// Stores the ID instead of the pointer, so an object destroyed later leaves no dangling entry.
// Null is stored as ID 0. Duplicates are accepted, and CollectKeepSet sorts them out at the next
// switch.
void DontDestroyOnLoad(Object* object)
{
    // Grows the capacity by doubling: 1, 2, 4, 8.
    if (gDontDestroyOnLoadList.size() == gDontDestroyOnLoadList.capacity())
        gDontDestroyOnLoadList.reserve(
            gDontDestroyOnLoadList.empty() ? 1 : gDontDestroyOnLoadList.capacity() * 2);
    gDontDestroyOnLoadList.push_back(object != nullptr ? object->GetInstanceID() : 0);
}

int GetLoadedLevelIndex()
{
    return gLoadedLevelIndex;
}

// Empty for index -1, which has no entry in the build settings.
std::string GetLoadedLevelName()
{
    if (gLoadedLevelIndex == -1 || GetBuildSettingsPtr() == nullptr)
        return std::string();
    return GetBuildSettings().GetLevelName(gLoadedLevelIndex);
}

int GetLevelCount()
{
    return GetBuildSettingsPtr() != nullptr ? GetBuildSettings().GetLevelCount() : 0;
}

bool IsLoadingLevel()
{
    return GetPreloadManager().IsLoadingOrQueued();
}

// Answers for streamed levels only; a level known just to the build settings gives false.
bool CanStreamedLevelBeLoaded(const std::string& name)
{
    return IsStreamLoaded(FormatWithName("BuildPlayer-%s", name));
}
