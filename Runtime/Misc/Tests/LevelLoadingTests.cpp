// Level loading in every mode: the first level, replacing the current level, additive levels with
// their lightmaps, a level file that cannot be opened, and level data that names objects outside the
// level, mislabels a component or loops its hierarchy.
#include "Runtime/Misc/Tests/LoadingTestSupport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

namespace
{
GameObject* FindGameObject(const char* name)
{
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfType(ClassID(GameObject), &gameObjects);
    for (Object* object : gameObjects)
        if (std::strcmp(object->GetName(), name) == 0)
            return static_cast<GameObject*>(object);
    return nullptr;
}

Renderer* RendererOf(const char* name)
{
    GameObject* gameObject = FindGameObject(name);
    return gameObject != nullptr ? gameObject->QueryComponent<Renderer>() : nullptr;
}

// Lightmap settings of this test: the current level's hold three lightmaps, any loaded one two.
struct FakeLightmaps
{
    static inline Object* s_Current = nullptr;
    static inline int s_Appended = 0;
    static inline int s_LoadedMode = 0;
    static int Count(Object& settings) { return &settings == s_Current ? 3 : 2; }
    static int Mode(Object& settings) { return &settings == s_Current ? 0 : s_LoadedMode; }
    static void Append(Object&, Object&) { ++s_Appended; }
};
const LightmapSettingsFunctions kFakeLightmaps = {&FakeLightmaps::Count, &FakeLightmaps::Mode,
                                                  &FakeLightmaps::Append};

class LevelLoadingTest : public LoadingTest
{
protected:
    void TearDown() override
    {
        SetLightmapSettingsFunctions(nullptr);
        LoadingTest::TearDown();
    }

    // mainData: the global managers, then the first level (a root with a child, its render settings).
    // sharedassets0.assets: the preload table at 1 listing the material at 2, another material at 3.
    // level1: a root with a child, render settings, a time manager (a global manager, never read), and
    // a renderer using sharedassets1.assets' material 2. level2: renderers with lightmap indices 0, 1
    // and 255, its own lightmap and render settings.
    void WriteFixtures()
    {
        FixtureObjects objects;
        {
            GameObject& root = objects.MakeGameObject("FirstRoot");
            objects.MakeGameObject("FirstChild", root.QueryComponent<Transform>());
            std::vector<Object*> level = {&root, root.QueryComponent<Transform>(),
                                          FindGameObject("FirstChild"),
                                          FindGameObject("FirstChild")->QueryComponent<Transform>(),
                                          &objects.Make(ClassID(RenderSettings))};
            ASSERT_TRUE(WriteMainData(Path("mainData"), {}, level));
        }
        {
            FixtureFile extra;
            extra.Add(1, objects.Make(ClassID(Material), "Extra"));
            ASSERT_TRUE(extra.Write(Path("extra.assets")));
        }
        for (int index : {0, 1})
        {
            FixtureFile shared;
            PreloadData& preload = objects.Make<PreloadData>();
            Object& preloaded = objects.Make(ClassID(Material), "Preloaded");
            preload.m_Assets.push_back(PPtr<Object>(&preloaded));
            // An asset of another file, read only because the preload table lists it.
            Object& extra = objects.Make(ClassID(Material));
            shared.MapExternal(extra, shared.AddExternal("extra.assets"), 1);
            preload.m_Assets.push_back(PPtr<Object>(&extra));
            shared.Add(1, preload);
            shared.Add(2, preloaded);
            shared.Add(3, objects.Make(ClassID(Material), "Shared"));
            ASSERT_TRUE(shared.Write(Path("sharedassets" + std::to_string(index) + ".assets")));
        }
        {
            FixtureFile level;
            const int shared = level.AddExternal("sharedassets1.assets");
            Object& material = objects.Make(ClassID(Material));
            level.MapExternal(material, shared, 2);
            GameObject& root = objects.MakeGameObject("LevelOneRoot");
            GameObject& child = objects.MakeGameObject("LevelOneChild", root.QueryComponent<Transform>(),
                                                       {"Transform", "MeshRenderer"});
            child.QueryComponent<Renderer>()->SetMaterialCount(1);
            child.QueryComponent<Renderer>()->SetMaterial(
                PPtr<Material>::FromInstanceID(material.GetInstanceID()), 0);
            level.Add(1, root);
            level.Add(2, *root.QueryComponent<Transform>());
            level.Add(3, child);
            level.Add(4, *child.QueryComponent<Transform>());
            level.Add(5, *child.QueryComponent<Renderer>());
            level.Add(6, objects.Make(ClassID(RenderSettings)));
            level.Add(7, objects.Make(ClassID(TimeManager)));
            ASSERT_TRUE(level.Write(Path("level1")));
        }
        {
            FixtureFile level;
            const int lightmapIndices[] = {0, 1, 255};
            SInt32 pathID = 1;
            for (int i = 0; i < 3; ++i)
            {
                const std::string name = "Lit" + std::to_string(lightmapIndices[i]);
                GameObject& lit =
                    objects.MakeGameObject(name.c_str(), nullptr, {"Transform", "MeshRenderer"});
                lit.QueryComponent<Renderer>()->SetLightmapIndex(
                    lightmapIndices[i] == 255 ? -1 : lightmapIndices[i]);
                level.Add(pathID++, lit);
                level.Add(pathID++, *lit.QueryComponent<Transform>());
                level.Add(pathID++, *lit.QueryComponent<Renderer>());
            }
            level.Add(pathID++, objects.Make(ClassID(LightmapSettings)));
            level.Add(pathID++, objects.Make(ClassID(RenderSettings)));
            ASSERT_TRUE(level.Write(Path("level2")));
        }
        {
            // level3: two render settings and no lightmap settings.
            FixtureFile level;
            level.Add(1, objects.MakeGameObject("LevelThreeRoot"));
            level.Add(2, *FindGameObject("LevelThreeRoot")->QueryComponent<Transform>());
            level.Add(3, objects.Make(ClassID(RenderSettings)));
            level.Add(4, objects.Make(ClassID(RenderSettings)));
            ASSERT_TRUE(level.Write(Path("level3")));
        }
    }

    // The player's start-up: fixtures, persistent manager with the data folder's names, global
    // managers, then the first level.
    void StartAndLoadFirstLevel()
    {
        WriteFixtures();
        StartPersistentManager();
        for (const char* name : {"mainData", "sharedassets0.assets", "sharedassets1.assets", "extra.assets",
                                 "level1", "level2", "level3"})
            Manager().SetPathRemap(name, Path(name));
        ASSERT_EQ("", LoadGlobalManagersForTests("mainData"));
        AwakeFromLoadQueue empty;
        RebuildManagerContextFromLoadedManagers(empty);
        LoadAndWait("mainData", "sharedassets0.assets", 0, PreloadLevelOperation::kLoadMainData);
    }

    // The start-up above, then a mode-0 load of one more level of the scratch folder.
    void StartAndLoadLevel(const char* level, int index)
    {
        StartAndLoadFirstLevel();
        Manager().SetPathRemap(level, Path(level));
        LoadAndWait(level, "", index, PreloadLevelOperation::kLoadLevel);
    }

    void LoadAndWait(const char* level, const char* shared, int index,
                     PreloadLevelOperation::LoadingMode mode)
    {
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(level, shared, index, mode, true);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(1.0f, operation->GetProgress());
        operation->Release();
    }

    Object* SharedAsset(int index, int localIdentifier)
    {
        const std::string path = "sharedassets" + std::to_string(index) + ".assets";
        return Object::IDToPointer(Manager().GetInstanceIDFromPathAndFileID(path, localIdentifier));
    }
};

TEST_F(LevelLoadingTest, TheFirstLevelComesFromMainDataWithOneContiguousRangeOfIDs)
{
    StartAndLoadFirstLevel();

    GameObject* root = FindGameObject("FirstRoot");
    GameObject* child = FindGameObject("FirstChild");
    ASSERT_NE(nullptr, root);
    ASSERT_NE(nullptr, child);
    EXPECT_FALSE(root->IsPersistent());
    EXPECT_EQ(root, &child->QueryComponent<Transform>()->GetParent()->GetGameObject());
    // Path IDs 18 and 20: the preallocated range gives first + 2 x path ID.
    EXPECT_EQ(4, child->GetInstanceID() - root->GetInstanceID());
    EXPECT_GT(root->GetInstanceID(), 10000);

    Object* renderSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    ASSERT_NE(nullptr, renderSettings);
    EXPECT_EQ(root->GetInstanceID() + 2 * (22 - 18), renderSettings->GetInstanceID());

    // The shared assets were read the persistent way, before the level (lower IDs).
    for (int localIdentifier : {1, 2, 3})
    {
        Object* asset = SharedAsset(0, localIdentifier);
        ASSERT_NE(nullptr, asset) << localIdentifier;
        EXPECT_TRUE(asset->IsPersistent());
        EXPECT_LT(asset->GetInstanceID(), root->GetInstanceID());
    }
    EXPECT_FALSE(Manager().IsStreamLoaded("mainData"));
}

TEST_F(LevelLoadingTest, PreloadAndSharedAssetsAreIntegratedBeforeTheLevelIsRead)
{
    StartAndLoadFirstLevel();
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
        "level1", "sharedassets1.assets", 1, PreloadLevelOperation::kLoadLevel, false);
    operation->SetAllowSceneActivation(false);
    for (int i = 0; i < 400 && operation->GetProgress() < 0.9f; ++i)
    {
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.005);
    }

    // Perform is over: the shared assets are in memory, the level's objects wait unregistered.
    EXPECT_FLOAT_EQ(0.9f, operation->GetProgress());
    EXPECT_FALSE(operation->IsDone());
    ASSERT_NE(nullptr, SharedAsset(1, 2));
    EXPECT_NE(nullptr, SharedAsset(1, 3));
    Object* extra = Object::IDToPointer(Manager().GetInstanceIDFromPathAndFileID("extra.assets", 1));
    ASSERT_NE(nullptr, extra);
    EXPECT_STREQ("Extra", extra->GetName());
    EXPECT_EQ(nullptr, FindGameObject("LevelOneRoot"));
    EXPECT_NE(nullptr, FindGameObject("FirstRoot"));

    operation->SetAllowSceneActivation(true);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->IsDone());
    ASSERT_NE(nullptr, FindGameObject("LevelOneRoot"));
    // The level's renderer found its material among the shared assets.
    Renderer* renderer = RendererOf("LevelOneChild");
    ASSERT_NE(nullptr, renderer);
    EXPECT_EQ(SharedAsset(1, 2)->GetInstanceID(), renderer->GetMaterial(0).GetInstanceID());
    operation->Release();
}

TEST_F(LevelLoadingTest, ALoadReplacesTheSceneButKeepsWhatMustSurvive)
{
    StartAndLoadFirstLevel();
    GameObject& kept = CreateGameObject("Kept", {"Transform"});
    kept.SetHideFlags(Object::kDontSave);
    const int firstRenderSettings =
        GetManagerPtrFromContext(ManagerContext::kRenderSettings)->GetInstanceID();
    const int timeManagers = Object::FindObjectsOfType(ClassID(TimeManager));
    GetInputManager().SetKeyState(97, true);

    LoadAndWait("level1", "sharedassets1.assets", 1, PreloadLevelOperation::kLoadLevel);

    EXPECT_FALSE(GetInputManager().GetKey(97)); // input is reset with the level change

    EXPECT_EQ(nullptr, FindGameObject("FirstRoot"));
    EXPECT_EQ(nullptr, FindGameObject("FirstChild"));
    EXPECT_EQ(&kept, FindGameObject("Kept"));
    GameObject* root = FindGameObject("LevelOneRoot");
    GameObject* child = FindGameObject("LevelOneChild");
    ASSERT_NE(nullptr, root);
    ASSERT_NE(nullptr, child);
    EXPECT_EQ(4, child->GetInstanceID() - root->GetInstanceID());
    EXPECT_EQ(nullptr, Object::IDToPointer(firstRenderSettings));
    EXPECT_EQ(root->GetInstanceID() + 10,
              GetManagerPtrFromContext(ManagerContext::kRenderSettings)->GetInstanceID());
    // The level's global manager was never read.
    EXPECT_EQ(timeManagers, Object::FindObjectsOfType(ClassID(TimeManager)));
    EXPECT_FALSE(Manager().IsStreamLoaded("level1"));
    // The cleanup after the load gave the level's renderer its scene node.
    Renderer* renderer = RendererOf("LevelOneChild");
    ASSERT_NE(nullptr, renderer);
    EXPECT_FALSE(renderer->IsInPendingUpdateList());
    EXPECT_TRUE(renderer->IsInScene());
}

TEST_F(LevelLoadingTest, ALevelWithTwoManagersOfOneKindUsesOneAndOneMissingIsMadeFresh)
{
    StartAndLoadFirstLevel();
    const int firstLightmapSettings =
        GetManagerPtrFromContext(ManagerContext::kLightmapSettings)->GetInstanceID();
    LogCatcher log;
    LoadAndWait("level3", "", 3, PreloadLevelOperation::kLoadLevel);

    EXPECT_TRUE(log.Contains("Multiple managers are loaded of type: RenderSettings"));
    GameObject* root = FindGameObject("LevelThreeRoot");
    ASSERT_NE(nullptr, root);
    Object* renderSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    ASSERT_NE(nullptr, renderSettings);
    const int offset = renderSettings->GetInstanceID() - root->GetInstanceID();
    EXPECT_TRUE(offset == 4 || offset == 6) << offset; // one of the level's two (path IDs 3 and 4)
    // The first level's lightmap settings went with it; the new level has none, so a fresh one.
    Object* lightmapSettings = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
    ASSERT_NE(nullptr, lightmapSettings);
    EXPECT_NE(firstLightmapSettings, lightmapSettings->GetInstanceID());
    EXPECT_LT(lightmapSettings->GetInstanceID(), 0);
}

TEST_F(LevelLoadingTest, AnAdditiveLevelKeepsEverythingAndShiftsItsLightmapIndices)
{
    StartAndLoadFirstLevel();
    SetLightmapSettingsFunctions(&kFakeLightmaps);
    FakeLightmaps::s_Current = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
    FakeLightmaps::s_Appended = 0;
    FakeLightmaps::s_LoadedMode = 1;
    const int renderSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings)->GetInstanceID();
    const int lightmapSettingsCount = Object::FindObjectsOfType(ClassID(LightmapSettings));

    LogCatcher log;
    LoadAndWait("level2", "", -1, PreloadLevelOperation::kLoadAdditiveLevel);

    EXPECT_NE(nullptr, FindGameObject("FirstRoot"));
    ASSERT_NE(nullptr, RendererOf("Lit0"));
    EXPECT_EQ(3, RendererOf("Lit0")->GetLightmapIndex());
    EXPECT_EQ(4, RendererOf("Lit1")->GetLightmapIndex());
    EXPECT_EQ(255, RendererOf("Lit255")->GetLightmapIndexRaw());
    EXPECT_EQ(1, FakeLightmaps::s_Appended);
    // The loaded settings were merged and destroyed; the level's other managers were never read.
    EXPECT_EQ(lightmapSettingsCount, Object::FindObjectsOfType(ClassID(LightmapSettings)));
    EXPECT_EQ(renderSettings, GetManagerPtrFromContext(ManagerContext::kRenderSettings)->GetInstanceID());
    EXPECT_TRUE(log.Contains("The loaded level has a different lightmaps mode than the current one. Current: "
                             "Single Lightmaps. Loaded: Dual Lightmaps. Will use: Single Lightmaps."));
}

TEST_F(LevelLoadingTest, AnAdditiveLevelWithoutLightmapsChangesNoIndex)
{
    StartAndLoadFirstLevel();
    LoadAndWait("level2", "", -1, PreloadLevelOperation::kLoadAdditiveLevel);
    ASSERT_NE(nullptr, RendererOf("Lit1"));
    EXPECT_EQ(1, RendererOf("Lit1")->GetLightmapIndex());
    EXPECT_EQ(1, Object::FindObjectsOfType(ClassID(LightmapSettings)));
}

TEST_F(LevelLoadingTest, ALevelFileThatCannotBeOpenedLeavesTheSceneAsItWas)
{
    {
        // Opens for the listing, but its identifiers would run the level's ID range past the positive IDs.
        FixtureObjects objects;
        FixtureFile level;
        level.Add(1100000000, objects.MakeGameObject("Unreachable"));
        ASSERT_TRUE(level.Write(Path("corruptLevel")));
    }
    StartAndLoadFirstLevel();
    const int renderSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings)->GetInstanceID();
    const struct
    {
        std::string path;
        PreloadLevelOperation::LoadingMode mode;
        const char* fileError; // logged by the reader before the level's own error, or null
    } cases[] = {{Path("noSuchLevel"), PreloadLevelOperation::kLoadLevel, nullptr},
                 {Path("noSuchLevel"), PreloadLevelOperation::kLoadAdditiveLevel, nullptr},
                 {Path("corruptLevel"), PreloadLevelOperation::kLoadLevel, "because it is corrupted."}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path + " mode " + std::to_string(c.mode));
        LogCatcher log;
        LoadAndWait(c.path.c_str(), "sharedassets1.assets", 3, c.mode);

        EXPECT_TRUE(log.Contains("Level '" + c.path +
                                 "' (3) couldn't be loaded because its file could "
                                 "not be opened."));
        if (c.fileError != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.fileError));
        }
        EXPECT_NE(nullptr, FindGameObject("FirstRoot"));
        EXPECT_NE(nullptr, FindGameObject("FirstChild"));
        EXPECT_EQ(nullptr, FindGameObject("Unreachable"));
        EXPECT_EQ(renderSettings, GetManagerPtrFromContext(ManagerContext::kRenderSettings)->GetInstanceID());
    }
}

TEST_F(LevelLoadingTest, AReferenceOutsideTheLevelsRangeOfIDsIsNull)
{
    {
        // A renderer whose materials name path IDs of its own file that the level has no object for:
        // one above the file's largest (3), one below 1.
        FixtureObjects objects;
        FixtureFile level;
        GameObject& stray = objects.MakeGameObject("Stray", nullptr, {"Transform", "MeshRenderer"});
        Renderer& renderer = *stray.QueryComponent<Renderer>();
        renderer.SetMaterialCount(2);
        const SInt32 pathIDs[] = {40, -3};
        for (int slot = 0; slot < 2; ++slot)
        {
            Object& missing = objects.Make(ClassID(Material));
            level.MapExternal(missing, 0, pathIDs[slot]);
            renderer.SetMaterial(PPtr<Material>::FromInstanceID(missing.GetInstanceID()), slot);
        }
        level.Add(1, stray);
        level.Add(2, *stray.QueryComponent<Transform>());
        level.Add(3, renderer);
        ASSERT_TRUE(level.Write(Path("strayLevel")));
        FixtureFile unrelated;
        for (int pathID = 1; pathID <= 50; ++pathID)
            unrelated.Add(pathID,
                          objects.Make(ClassID(Material), ("Unrelated" + std::to_string(pathID)).c_str()));
        ASSERT_TRUE(unrelated.Write(Path("unrelated.assets")));
    }
    StartAndLoadLevel("strayLevel", 4);
    // Objects of files read later take the IDs that follow the level's range.
    for (int pathID = 1; pathID <= 50; ++pathID)
        ASSERT_NE(nullptr,
                  PPtrToObject(Manager().GetInstanceIDFromPathAndFileID(Path("unrelated.assets"), pathID)));

    Renderer* renderer = RendererOf("Stray");
    ASSERT_NE(nullptr, renderer);
    for (int slot = 0; slot < 2; ++slot)
        EXPECT_EQ(nullptr, PPtrToObject(renderer->GetMaterial(slot).GetInstanceID())) << slot;
}

TEST_F(LevelLoadingTest, AComponentListedUnderAnotherClassIsDroppedWithAnError)
{
    {
        // The Transform entry of the list names the renderer; the Transform itself is not written.
        FixtureObjects objects;
        FixtureFile level;
        GameObject& mislabelled =
            objects.MakeGameObject("Mislabelled", nullptr, {"Transform", "MeshRenderer"});
        GameObject::Container& list = mislabelled.GetComponentContainerInternal();
        ASSERT_EQ(ClassID(Transform), list[0].classID);
        Component* transform = list[0].component;
        list[0].component = mislabelled.QueryComponent<Renderer>();
        level.Add(1, mislabelled);
        level.Add(2, *mislabelled.QueryComponent<Renderer>());
        const bool written = level.Write(Path("mislabelledLevel"));
        list[0].component = transform;
        ASSERT_TRUE(written);
    }
    LogCatcher log;
    StartAndLoadLevel("mislabelledLevel", 5);

    EXPECT_TRUE(
        log.Contains("Component Transform of game object 'Mislabelled' is a MeshRenderer. Removing it!"));
    GameObject* gameObject = FindGameObject("Mislabelled");
    ASSERT_NE(nullptr, gameObject);
    Renderer* renderer = gameObject->QueryComponent<Renderer>();
    ASSERT_NE(nullptr, renderer);
    EXPECT_EQ(ClassID(MeshRenderer), renderer->GetClassID());
    EXPECT_EQ(gameObject, renderer->GetGameObjectPtr());
    // The game object got a Transform of its own in place of the dropped entry.
    Transform* transform = gameObject->QueryComponent<Transform>();
    ASSERT_NE(nullptr, transform);
    EXPECT_EQ(ClassID(Transform), transform->GetClassID());
    EXPECT_EQ(2, gameObject->GetComponentCount());
    EXPECT_TRUE(gameObject->IsActive());
}

// Two game objects' entries exchanged in the object table: each game object's data lists the other's
// components, whose m_GameObject still names the first.
TEST_F(LevelLoadingTest, GameObjectsWithEachOthersComponentsLoseThemWithAnError)
{
    {
        FixtureObjects objects;
        FixtureFile level;
        GameObject& first = objects.MakeGameObject("First", nullptr, {"Transform", "MeshRenderer"});
        GameObject& second = objects.MakeGameObject("Second", nullptr, {"Transform", "MeshRenderer"});
        GameObject& child = objects.MakeGameObject("Child", first.QueryComponent<Transform>());
        level.Add(1, second); // the exchange: first's path holds second's data, and the other way round
        level.Add(4, first);
        level.MapExternal(first, 0, 1);
        level.MapExternal(second, 0, 4);
        level.Add(2, *first.QueryComponent<Transform>());
        level.Add(3, *first.QueryComponent<Renderer>());
        level.Add(5, *second.QueryComponent<Transform>());
        level.Add(6, *second.QueryComponent<Renderer>());
        level.Add(7, child);
        level.Add(8, *child.QueryComponent<Transform>());
        ASSERT_TRUE(level.Write(Path("exchangedLevel")));
    }
    LogCatcher log;
    StartAndLoadLevel("exchangedLevel", 5);

    EXPECT_TRUE(log.Contains("Failed to load component (Transform)! Removing it!"));
    EXPECT_TRUE(log.Contains("Component MeshRenderer is not among the components of game object"));
    std::vector<Object*> components;
    Object::FindObjectsOfType(ClassID(Component), &components);
    for (Object* object : components)
    {
        Component& component = *static_cast<Component*>(object);
        if (GameObject* owner = component.GetGameObjectPtr())
            EXPECT_NE(-1, owner->GetComponentIndex(&component)) << component.GetClassName();
    }
    EXPECT_EQ(0, Object::FindObjectsOfType(ClassID(MeshRenderer)));
    for (const char* name : {"First", "Second", "Child"})
    {
        GameObject* gameObject = FindGameObject(name);
        ASSERT_NE(nullptr, gameObject) << name;
        ASSERT_NE(nullptr, gameObject->QueryComponent<Transform>()) << name;
        EXPECT_EQ(gameObject, gameObject->QueryComponent<Transform>()->GetGameObjectPtr()) << name;
    }
    EXPECT_EQ(nullptr, FindGameObject("Child")->QueryComponent<Transform>()->GetParent());

    LoadAndWait("level3", "", 3, PreloadLevelOperation::kLoadLevel); // the damaged level goes
    EXPECT_EQ(nullptr, FindGameObject("First"));
}

// A Transform whose m_GameObject names another game object (a retargeted reference): the game object
// that lists it loses it and gets a Transform of its own before its other components wake, which ask
// for one (a Rigidbody reads its pose from it).
TEST_F(LevelLoadingTest, AGameObjectWhoseTransformNamesAnotherGetsATransformOfItsOwn)
{
    {
        FixtureObjects objects;
        FixtureFile level;
        GameObject& lost =
            objects.MakeGameObject("Lost", nullptr, {"Transform", "MeshRenderer", "Rigidbody"});
        GameObject& other = objects.MakeGameObject("Other");
        Transform& transform = *lost.QueryComponent<Transform>();
        transform.SetGameObjectInternal(&other);
        level.Add(1, lost);
        level.Add(2, transform);
        level.Add(3, *lost.QueryComponent<Renderer>());
        level.Add(4, *lost.GetComponentContainerInternal()[2].component.Get());
        level.Add(5, other);
        level.Add(6, *other.QueryComponent<Transform>());
        const bool written = level.Write(Path("retargetedLevel"));
        transform.SetGameObjectInternal(&lost);
        ASSERT_TRUE(written);
    }
    LogCatcher log;
    StartAndLoadLevel("retargetedLevel", 5);

    EXPECT_TRUE(log.Contains("Failed to load component (Transform)! Removing it!"));
    EXPECT_TRUE(log.Contains("Component Transform is not among the components of game object 'Other'"));
    for (const char* name : {"Lost", "Other"})
    {
        GameObject* gameObject = FindGameObject(name);
        ASSERT_NE(nullptr, gameObject) << name;
        Transform* own = gameObject->QueryComponent<Transform>();
        ASSERT_NE(nullptr, own) << name;
        EXPECT_EQ(gameObject, own->GetGameObjectPtr()) << name;
    }
    EXPECT_EQ(FindGameObject("Lost"), RendererOf("Lost")->GetGameObjectPtr());
}

// "Door": a game object with a Transform (at path 2, or renumbered to 213 while the game object still
// lists 2) and a Rigidbody, which reads its pose from the game object's Transform when it wakes.
void WriteDoorLevel(const std::string& path, bool renumbered)
{
    FixtureObjects objects;
    FixtureFile level;
    GameObject& door = objects.MakeGameObject("Door", nullptr, {"Transform", "Rigidbody"});
    Transform& transform = *door.QueryComponent<Transform>();
    level.Add(1, door);
    level.Add(renumbered ? 213 : 2, transform);
    level.MapExternal(transform, 0, 2);
    level.Add(3, *door.GetComponentContainerInternal()[1].component.Get());
    ASSERT_TRUE(level.Write(path));
}

// A Transform's entry renumbered in the object table: its game object lists a path no object has, and
// the Transform read under the new path names a game object that does not list it. Both loads go
// through the same repair, which must be done before the Rigidbody, woken ahead of the game objects,
// reads its pose from the game object's Transform.
TEST_F(LevelLoadingTest, ARigidbodysGameObjectWhoseTransformEntryWasRenumberedGetsATransformBeforeItWakes)
{
    for (const PreloadLevelOperation::LoadingMode mode :
         {PreloadLevelOperation::kLoadLevel, PreloadLevelOperation::kLoadAdditiveLevel})
    {
        SCOPED_TRACE(mode);
        WriteDoorLevel(Path("renumberedLevel"), true);
        LogCatcher log;
        StartAndLoadFirstLevel();
        Manager().SetPathRemap("renumberedLevel", Path("renumberedLevel"));
        LoadAndWait("renumberedLevel", "", 4, mode);

        EXPECT_TRUE(log.Contains("Component Transform could not be loaded when loading game object"));
        EXPECT_TRUE(log.Contains("Component Transform is not among the components of game object 'Door'"));
        GameObject* door = FindGameObject("Door");
        ASSERT_NE(nullptr, door);
        Transform* own = door->QueryComponent<Transform>();
        ASSERT_NE(nullptr, own);
        EXPECT_EQ(door, own->GetGameObjectPtr());
        Rigidbody* body = door->QueryComponent<Rigidbody>();
        ASSERT_NE(nullptr, body);
        EXPECT_EQ(door, body->GetGameObjectPtr());
        TearDown(); // the next mode starts afresh
    }
}

// The stored type tree's name of the component list's class ID field ("first") renamed: the reader
// finds no class IDs, so no entry is the Transform, and the game object gets one before the Rigidbody
// wakes.
TEST_F(LevelLoadingTest, AGameObjectWhoseComponentClassIDsCannotBeReadGetsATransformBeforeItWakes)
{
    WriteDoorLevel(Path("renamedLevel"), false);
    std::string bytes;
    {
        std::ifstream in(Path("renamedLevel"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t field = bytes.find(std::string("first", 6), bytes.find(std::string("m_Component", 12)));
    ASSERT_NE(std::string::npos, field);
    bytes[field + 4] = 'u';
    {
        std::ofstream out(Path("renamedLevel"), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    LogCatcher log;
    StartAndLoadFirstLevel();
    Manager().SetPathRemap("renamedLevel", Path("renamedLevel"));
    LoadAndWait("renamedLevel", "", 4, PreloadLevelOperation::kLoadAdditiveLevel);

    EXPECT_TRUE(log.Contains("Transform component could not be found on game object. Adding one!"));
    GameObject* door = FindGameObject("Door");
    ASSERT_NE(nullptr, door);
    Transform* own = door->QueryComponent<Transform>();
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(door, own->GetGameObjectPtr());
}

// Two child Transforms' entries exchanged in the object table: each father lists, at its child's path,
// a Transform whose data names the other father and game object. Both are dropped, and neither father
// keeps a child that is gone.
TEST_F(LevelLoadingTest, ExchangedChildTransformsLeaveNoFatherListingThem)
{
    {
        FixtureObjects objects;
        FixtureFile level;
        GameObject& firstRoot = objects.MakeGameObject("FirstRoot");
        GameObject& secondRoot = objects.MakeGameObject("SecondRoot");
        GameObject& first = objects.MakeGameObject("FirstChild", firstRoot.QueryComponent<Transform>());
        GameObject& second = objects.MakeGameObject("SecondChild", secondRoot.QueryComponent<Transform>());
        Transform& firstTransform = *first.QueryComponent<Transform>();
        Transform& secondTransform = *second.QueryComponent<Transform>();
        level.Add(1, firstRoot);
        level.Add(2, *firstRoot.QueryComponent<Transform>());
        level.Add(3, secondRoot);
        level.Add(4, *secondRoot.QueryComponent<Transform>());
        level.Add(5, first);
        level.Add(6, secondTransform); // the exchange: each child's path holds the other's data
        level.Add(7, second);
        level.Add(8, firstTransform);
        level.MapExternal(firstTransform, 0, 6);
        level.MapExternal(secondTransform, 0, 8);
        ASSERT_TRUE(level.Write(Path("exchangedChildren")));
    }
    LogCatcher log;
    StartAndLoadLevel("exchangedChildren", 5);

    EXPECT_TRUE(log.Contains("Component Transform is not among the components of game object"));
    EXPECT_FALSE(log.Contains("Transform child")) << "a father still listed a dropped child";
    for (const char* name : {"FirstRoot", "SecondRoot"})
    {
        ASSERT_NE(nullptr, FindGameObject(name)) << name;
        EXPECT_EQ(0, FindGameObject(name)->QueryComponent<Transform>()->GetChildrenCount()) << name;
    }
    for (const char* name : {"FirstChild", "SecondChild"})
    {
        GameObject* gameObject = FindGameObject(name);
        ASSERT_NE(nullptr, gameObject) << name;
        ASSERT_NE(nullptr, gameObject->QueryComponent<Transform>()) << name;
        EXPECT_EQ(gameObject, gameObject->QueryComponent<Transform>()->GetGameObjectPtr()) << name;
    }
}

TEST_F(LevelLoadingTest, TransformsStoredAsEachOthersParentAreSeparatedWithAnError)
{
    {
        FixtureObjects objects;
        FixtureFile level;
        Transform& a = *objects.MakeGameObject("LoopA").QueryComponent<Transform>();
        Transform& b = *objects.MakeGameObject("LoopB").QueryComponent<Transform>();
        a.GetParentPtrInternal() = &b;
        b.GetChildrenInternal().push_back(&a);
        b.GetParentPtrInternal() = &a;
        a.GetChildrenInternal().push_back(&b);
        level.Add(1, a.GetGameObject());
        level.Add(2, a);
        level.Add(3, b.GetGameObject());
        level.Add(4, b);
        const bool written = level.Write(Path("loopLevel"));
        for (Transform* t : {&a, &b})
        {
            t->GetParentPtrInternal() = nullptr;
            t->GetChildrenInternal().clear();
        }
        ASSERT_TRUE(written);
    }
    LogCatcher log;
    StartAndLoadLevel("loopLevel", 6);

    // The loop is cut at the first of its transforms that is checked.
    EXPECT_TRUE(
        log.Contains("The parents of game object 'LoopA' loop back to it. Detaching it from its parent!"));
    GameObject* a = FindGameObject("LoopA");
    GameObject* b = FindGameObject("LoopB");
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    Transform& rootTransform = a->GetComponent<Transform>();
    Transform& childTransform = b->GetComponent<Transform>();
    EXPECT_EQ(nullptr, rootTransform.GetParent());
    EXPECT_EQ(&rootTransform, childTransform.GetParent());
    ASSERT_EQ(1, rootTransform.GetChildrenCount());
    EXPECT_EQ(&childTransform, &rootTransform.GetChild(0));
    EXPECT_EQ(0, childTransform.GetChildrenCount());
    EXPECT_TRUE(a->IsActive());
    EXPECT_TRUE(b->IsActive());
}

// A reference in a father's child list retargeted to a child it lists already: the child is listed
// once, and the level's objects are each destroyed once when the next level replaces it.
TEST_F(LevelLoadingTest, AChildListedTwiceIsListedOnce)
{
    {
        FixtureObjects objects;
        FixtureFile level;
        GameObject& root = objects.MakeGameObject("Root");
        Transform& rootTransform = *root.QueryComponent<Transform>();
        GameObject& first = objects.MakeGameObject("First", &rootTransform);
        GameObject& second = objects.MakeGameObject("Second", &rootTransform);
        Transform::TransformComList& children = rootTransform.GetChildrenInternal();
        ASSERT_EQ(2u, children.size());
        children[1] = first.QueryComponent<Transform>();
        level.Add(1, root);
        level.Add(2, rootTransform);
        level.Add(3, first);
        level.Add(4, *first.QueryComponent<Transform>());
        level.Add(5, second);
        level.Add(6, *second.QueryComponent<Transform>());
        const bool written = level.Write(Path("repeatedChild"));
        children[1] = second.QueryComponent<Transform>();
        ASSERT_TRUE(written);
    }
    LogCatcher log;
    StartAndLoadLevel("repeatedChild", 5);

    EXPECT_TRUE(log.Contains("CheckConsistency: Transform child is listed more than once"));
    Transform& root = FindGameObject("Root")->GetComponent<Transform>();
    // The child that was not listed adds itself back when it wakes.
    ASSERT_EQ(2, root.GetChildrenCount());
    EXPECT_NE(&root.GetChild(0), &root.GetChild(1));
    for (const char* name : {"First", "Second"})
        EXPECT_EQ(&root, FindGameObject(name)->GetComponent<Transform>().GetParent()) << name;

    LoadAndWait("level3", "", 3, PreloadLevelOperation::kLoadLevel); // the damaged level goes
    EXPECT_EQ(nullptr, FindGameObject("First"));
}

// Stored data is checked before the loaded objects wake: a pose that is not finite is zeroed.
TEST_F(LevelLoadingTest, StoredValuesOutOfRangeAreRepairedBeforeTheLevelWakes)
{
    {
        FixtureObjects objects;
        FixtureFile level;
        GameObject& broken = objects.MakeGameObject("NotFinite");
        Transform& transform = *broken.QueryComponent<Transform>();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        transform.SetLocalPositionWithoutNotification(Vector3f(nan, 2.0f, 3.0f));
        level.Add(1, broken);
        level.Add(2, transform);
        ASSERT_TRUE(level.Write(Path("notFiniteLevel")));
    }
    StartAndLoadLevel("notFiniteLevel", 7);

    GameObject* gameObject = FindGameObject("NotFinite");
    ASSERT_NE(nullptr, gameObject);
    const Vector3f position = gameObject->GetComponent<Transform>().GetLocalPosition();
    EXPECT_EQ(0.0f, position.x);
    EXPECT_EQ(2.0f, position.y);
    EXPECT_EQ(3.0f, position.z);
}

// What the operation answers at each step of the loading thread's read.
struct ProgressSteps
{
    static inline PreloadLevelOperation* s_Operation = nullptr;
    static inline std::vector<float> s_Seen;
    static void Observe(const ProgressInfo&) { s_Seen.push_back(s_Operation->GetProgress()); }
};

TEST_F(LevelLoadingTest, ProgressRisesObjectByObjectWhileTheLevelIsRead)
{
    constexpr int kGameObjects = 100;
    {
        FixtureObjects objects;
        FixtureFile level;
        for (int i = 0; i < kGameObjects; ++i)
        {
            GameObject& gameObject = objects.MakeGameObject("Many");
            level.Add(2 * i + 1, gameObject);
            level.Add(2 * i + 2, *gameObject.QueryComponent<Transform>());
        }
        ASSERT_TRUE(level.Write(Path("bigLevel")));
    }
    StartAndLoadFirstLevel();
    Manager().SetPathRemap("bigLevel", Path("bigLevel"));

    // Without shared assets every step of Perform is one object of the level file. The loading thread,
    // woken by the queued operation, is held back until the observer is in place.
    GetPreloadManager().LockPreloading();
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
        "bigLevel", "", -1, PreloadLevelOperation::kLoadAdditiveLevel, false);
    ProgressSteps::s_Operation = operation;
    ProgressSteps::s_Seen.clear();
    SetProgressStepObserver(&ProgressSteps::Observe);
    GetPreloadManager().UnlockPreloading();
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    SetProgressStepObserver(nullptr);

    const std::vector<float>& seen = ProgressSteps::s_Seen;
    ASSERT_EQ(size_t(2 * kGameObjects), seen.size());
    EXPECT_GT(seen.front(), 0.0f);
    // Rising at every step.
    EXPECT_EQ(seen.end(), std::adjacent_find(seen.begin(), seen.end(), std::greater_equal<float>()));
    EXPECT_FLOAT_EQ(0.9f, seen.back());
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfType(ClassID(GameObject), &gameObjects);
    EXPECT_EQ(kGameObjects,
              std::count_if(gameObjects.begin(), gameObjects.end(),
                            [](Object* object) { return std::strcmp(object->GetName(), "Many") == 0; }));
    operation->Release();
}

// Holds the loading thread at the level's first object until the current level's root is gone (or 5 s
// have passed), and tells which came first.
struct TearDownWatch
{
    static inline int s_OldRoot = 0;
    static inline std::atomic<bool> s_Watched{false};
    static inline std::atomic<bool> s_GoneWhileReading{false};
    static void Observe(const ProgressInfo&)
    {
        if (s_Watched.exchange(true))
            return;
        for (int wait = 0; wait < 5000 && Object::IDToPointerThreadSafe(s_OldRoot) != nullptr; ++wait)
            Thread::Sleep(0.001);
        s_GoneWhileReading.store(Object::IDToPointerThreadSafe(s_OldRoot) == nullptr);
    }
};

TEST_F(LevelLoadingTest, ALoadThatMustCompleteTearsTheCurrentLevelDownWhileTheNewOneIsRead)
{
    StartAndLoadFirstLevel();
    Manager().SetPathRemap("level3", Path("level3"));
    TearDownWatch::s_OldRoot = FindGameObject("FirstRoot")->GetInstanceID();
    TearDownWatch::s_Watched = false;
    TearDownWatch::s_GoneWhileReading = false;
    SetProgressStepObserver(&TearDownWatch::Observe);
    LoadAndWait("level3", "", 3, PreloadLevelOperation::kLoadLevel);
    SetProgressStepObserver(nullptr);

    EXPECT_TRUE(TearDownWatch::s_Watched);
    EXPECT_TRUE(TearDownWatch::s_GoneWhileReading);
    EXPECT_EQ(nullptr, FindGameObject("FirstChild"));
    EXPECT_NE(nullptr, FindGameObject("LevelThreeRoot"));
}

TEST_F(LevelLoadingTest, AnAssetLoadWithoutALevelReadsItsPreloadRangeAndCompletesOnTheThread)
{
    {
        FixtureObjects objects;
        FixtureFile assets;
        assets.Add(1, objects.Make(ClassID(Material), "First"));
        assets.Add(2, objects.Make(ClassID(Material), "Second"));
        assets.Add(3, objects.Make(ClassID(Material), "NotListed"));
        ASSERT_TRUE(assets.Write(Path("bundle.assets")));
    }
    StartPersistentManager();
    const int first = Manager().GetInstanceIDFromPathAndFileID(Path("bundle.assets"), 1);
    const int second = Manager().GetInstanceIDFromPathAndFileID(Path("bundle.assets"), 2);
    const int notListed = Manager().GetInstanceIDFromPathAndFileID(Path("bundle.assets"), 3);

    PreloadLevelOperation* operation =
        new PreloadLevelOperation("", "", -1, PreloadLevelOperation::kLoadAssetBundle, false);
    operation->GetPreloadInstanceIDs() = {first, second};
    EXPECT_FALSE(operation->HasIntegrateMainThread());
    GetPreloadManager().AddToQueue(operation);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();

    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    ASSERT_NE(nullptr, Object::IDToPointer(first));
    ASSERT_NE(nullptr, Object::IDToPointer(second));
    EXPECT_STREQ("Second", Object::IDToPointer(second)->GetName());
    EXPECT_TRUE(Object::IDToPointer(first)->IsPersistent());
    EXPECT_EQ(nullptr, Object::IDToPointer(notListed));
    operation->Release();
}

TEST(PreloadDataTest, ThePreloadTableIsAVectorOfObjectReferences)
{
    InitializeEngineForTests();
    PreloadData* preload = Object::Produce<PreloadData>();
    TypeTree tree;
    GenerateTypeTree(*preload, tree);
    std::vector<std::string> rows;
    for (const TypeTree* node : {&tree, &tree.m_Children.back(), &tree.m_Children.back().m_Children.front()})
        rows.push_back(node->m_Name + " " + node->m_Type);
    for (const TypeTree& element : tree.m_Children.back().m_Children.front().m_Children)
        rows.push_back(element.m_Name + " " + element.m_Type);
    EXPECT_EQ((std::vector<std::string>{"Base PreloadData", "m_Assets vector", "Array Array", "size SInt32",
                                        "data PPtr<Object>"}),
              rows);
    EXPECT_EQ("m_Name", tree.m_Children.front().m_Name);
    DeleteObjectInternal(preload);
}
} // namespace

// A script's handle keeps its load's operation until the managed runtime finalizes the handle, often
// many loads later: what the operation keeps after its level is in place must not grow with the level.
TEST_F(LevelLoadingTest, TheAllocatorsTotalReturnsToItsLevelAfterLoadAndUnload)
{
    ASSERT_TRUE(WriteRendererLevel(Path("spheres"), 300));
    StartAndLoadFirstLevel();
    Manager().SetPathRemap("spheres", Path("spheres"));

    std::vector<PreloadLevelOperation*> handles;
    auto loadSpheresThenEmpty = [&]
    {
        for (const char* level : {"spheres", "level3"})
        {
            handles.push_back(
                PreloadLevelOperation::LoadLevel(level, "", 1, PreloadLevelOperation::kLoadLevel, true));
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        }
    };
    for (int i = 0; i < 2; ++i)
        loadSpheresThenEmpty();
    const size_t settled = GetMemoryManager().GetTotalAllocatedSize();
    for (int i = 0; i < 10; ++i)
        loadSpheresThenEmpty();
    const size_t after = GetMemoryManager().GetTotalAllocatedSize();
    // A few hundred bytes for each held operation, whatever the size of its level.
    EXPECT_LT(after, settled + 20 * 1024) << after - settled << " bytes more after 20 loads";
    for (PreloadLevelOperation* handle : handles)
        handle->Release();
}
