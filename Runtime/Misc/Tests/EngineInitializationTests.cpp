// Loading the global managers from "mainData", refilling the manager context and the shutdown.
#include "Runtime/Misc/Tests/LoadingTestSupport.h"

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// A test writes its mainData first, then starts the persistent manager, then loads in two steps:
// preloading a few managers and loading the rest. Both steps return an empty string on success and
// the error text otherwise.
class EngineInitializationTest : public LoadingTest
{
protected:
    // mainData under its own name, as the player's data folder has it.
    void StartWithMainData()
    {
        // The redirect is set on the persistent manager, so that has to be started first.
        StartPersistentManager();
        Manager().SetPathRemap("mainData", Path("mainData"));
    }
    // The class ID the context expects in a slot, or -1 for a slot that has no manager class.
    int SlotClassID(int slot) { return GetManagerContext().m_ManagerClassIDs[slot]; }
};

TEST_F(EngineInitializationTest, MainDataWithTheSeventeenManagersFillsEveryGlobalSlot)
{
    ASSERT_TRUE(WriteMainData(Path("mainData")));
    StartWithMainData();

    EXPECT_EQ("", PreloadGlobalManagers("mainData"));
    // The slots that preloading alone has to fill. A manager's local identifier in mainData is its
    // slot plus one, so slot 11 is read from identifier 12.
    for (int slot : {0, 1, 11, 6, 12})
        EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("mainData", slot + 1),
                  GetManagerPtrFromContext(slot)->GetInstanceID())
            << slot;

    EXPECT_EQ("", PlayerLoadGlobalManagers("mainData"));
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        // A slot without a class has nothing to load, so it is passed over.
        if (SlotClassID(slot) == -1)
            continue;
        // An ASSERT follows because the checks after it go through the pointer.
        Object* manager = GetManagerPtrFromContext(slot);
        ASSERT_NE(nullptr, manager) << slot;
        EXPECT_EQ(SlotClassID(slot), manager->GetClassID()) << slot;
        EXPECT_TRUE(manager->IsPersistent()) << slot;
        EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("mainData", slot + 1), manager->GetInstanceID());
    }
    // Every later file object gets an instance ID above 10000.
    EXPECT_GT(Manager().GetInstanceIDFromPathAndFileID("level1", 1), 10000);
}

TEST_F(EngineInitializationTest, ManagersMissingFromMainDataAreProducedFreshAndNamedInOneLine)
{
    // The map goes from slot to class ID and changes what is written there; -1 leaves the manager
    // out of the file.
    ASSERT_TRUE(WriteMainData(Path("mainData"),
                              {{ManagerContext::kTagManager, -1}, {ManagerContext::kResourceManager, -1}}));
    StartWithMainData();
    // The tag registries as a process has them before any tag manager is read.
    CleanupTagMaps();
    // Done before the managers are loaded, so that the built-in tags checked below must come from
    // the tag manager made fresh during loading.
    InitializeTagMaps();

    // Started before loading, since the line is printed while the managers are loaded.
    StdoutCapture output;
    // Managers that are missing here are no error: the result is empty and defaults take their
    // place.
    ASSERT_EQ("", LoadGlobalManagersForTests("mainData"));
    const std::string printed = output.Stop();
    EXPECT_NE(std::string::npos,
              printed.find("Global managers not stored in mainData, made with their defaults: TagManager, "
                           "ResourceManager\n"))
        << printed;
    Object* resourceManager = GetManagerPtrFromContext(ManagerContext::kResourceManager);
    ASSERT_NE(nullptr, resourceManager);
    EXPECT_EQ(ClassID(ResourceManager), resourceManager->GetClassID());
    EXPECT_LT(resourceManager->GetInstanceID(), 0); // made at run time
    // It was not read from a file, so it is not persistent, unlike the managers that were.
    EXPECT_FALSE(resourceManager->IsPersistent());
    EXPECT_STREQ("ResourceManager", resourceManager->GetName());

    // The fresh tag manager's built-in tags are set and found by name.
    GameObject& tagged = CreateGameObject("Tagged", {});
    for (const char* name : {"Respawn", "Player", "MainCamera"})
    {
        const int tag = StringToTag(name);
        // An unknown name must stop the test here: a negative tag cast to UInt32 would become a
        // huge one.
        ASSERT_GE(tag, 0) << name;
        tagged.SetTag(UInt32(tag));
        EXPECT_EQ(&tagged, FindGameObjectWithTag(UInt32(StringToTag(name)))) << name;
        EXPECT_EQ(name, TagToString(tagged.GetTag()));
    }
    // Removed by hand, so that no tagged object is left for later tests to find.
    DestroyObjectHighLevel(&tagged);
}

TEST_F(EngineInitializationTest, AManagerOfTheWrongClassIsRefused)
{
    // Local identifier 3 (slot 2, the tag manager) holds an audio manager.
    ASSERT_TRUE(WriteMainData(Path("mainData"), {{ManagerContext::kTagManager, ClassID(AudioManager)}}));
    StartWithMainData();

    // Slot 2 is not among the preloaded ones, so the wrong class goes unnoticed until the second
    // step.
    EXPECT_EQ("", PreloadGlobalManagers("mainData"));
    // A missing tag manager is replaced by a default one, but an object of the wrong class is an
    // error. This message ends with a line feed, while those of preloading do not.
    EXPECT_EQ("Could not load global game manager #2\n", PlayerLoadGlobalManagers("mainData"));
}

// Preloading is stricter than the step after it: a manager that is missing is refused just like
// one of the wrong class, and no default is made for it.
TEST_F(EngineInitializationTest, PreloadingRefusesAMissingOrWrongManager)
{
    struct Case
    {
        // Slot to class ID, as WriteMainData takes it. A slot that is not named keeps its proper
        // manager.
        std::map<int, int> classOfSlot;
        const char* expected;
    } cases[] = {
        {{{ManagerContext::kPlayerSettings, ClassID(InputManager)}},
         "Could not preload global game manager #0"},
        {{{ManagerContext::kBuildSettings, -1}}, "Could not preload global game manager #11"},
        {{{ManagerContext::kQualitySettings, ClassID(TimeManager)}},
         "Could not preload global game manager #12"},
    };
    ASSERT_TRUE(WriteMainData(Path("mainData")));
    // Numbers the files mainData0 to mainData2. The second loop starts again from 0 and walks the
    // cases in the same order, so each case meets its own file.
    int index = 0;
    for (const Case& c : cases)
        ASSERT_TRUE(WriteMainData(Path("mainData" + std::to_string(index++)), c.classOfSlot));
    // No redirect is needed here, because the files are passed by their full paths.
    StartPersistentManager();

    index = 0;
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, PreloadGlobalManagers(Path("mainData" + std::to_string(index++)).c_str()));
    // With no file at all, the failure is reported for slot 0.
    EXPECT_EQ("Could not preload global game manager #0", PreloadGlobalManagers(Path("noSuchFile").c_str()));
}

TEST_F(EngineInitializationTest, TwoManagersOfOneKindAreReportedAndOneOfThemIsUsed)
{
    ASSERT_TRUE(WriteMainData(Path("mainData")));
    StartWithMainData();
    ASSERT_EQ("", LoadGlobalManagersForTests("mainData"));

    LogCatcher log;
    // Render settings are not among the global managers, so after loading mainData there can be
    // two of them made by hand.
    Object* first = Object::Produce(ClassID(RenderSettings));
    Object* second = Object::Produce(ClassID(RenderSettings));
    // Nothing is waiting in the queue, so the rebuild has to find the two among the objects
    // already alive.
    AwakeFromLoadQueue empty;
    RebuildManagerContextFromLoadedManagers(empty);
    EXPECT_TRUE(log.Contains("Multiple managers are loaded of type: RenderSettings"));
    Object* renderSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    // Which of the two is taken is left open; code must not count on the first or the last.
    EXPECT_TRUE(renderSettings == first || renderSettings == second);

    // None loaded: a fresh one; the global slots keep their managers.
    DestroyObjectHighLevel(first);
    DestroyObjectHighLevel(second);
    // With both gone the slot must not stay empty or point at a destroyed object, so a new one is
    // made for it.
    RebuildManagerContextFromLoadedManagers(empty);
    renderSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    ASSERT_NE(nullptr, renderSettings);
    EXPECT_EQ(ClassID(RenderSettings), renderSettings->GetClassID());
    // Identifier 1 belongs to slot 0, the player settings: the rebuild must leave the manager read
    // from mainData in place.
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("mainData", 1),
              GetManagerPtrFromContext(ManagerContext::kPlayerSettings)->GetInstanceID());
}

TEST_F(EngineInitializationTest, CheckingTheGlobalManagersNamesMissingAndDuplicatedOnes)
{
    ASSERT_TRUE(WriteMainData(Path("mainData")));
    StartWithMainData();
    ASSERT_EQ("", LoadGlobalManagersForTests("mainData"));
    EXPECT_EQ("", CheckGlobalManagers());

    // The extra one is never put in the context, so the check has to count the living objects and
    // not just look at the slots.
    Object* extraTimeManager = Object::Produce(ClassID(TimeManager));
    DestroyObjectHighLevel(GetManagerPtrFromContext(ManagerContext::kAudioManager));
    // Each finding starts with a space and they are joined in one string, so the whole text is
    // compared.
    EXPECT_EQ(" Missing AudioManager Too many instances of TimeManager", CheckGlobalManagers());
    // Removed so that the second time manager does not outlast the test.
    DestroyObjectHighLevel(extraTimeManager);
}

TEST_F(EngineInitializationTest, DestroyingAllObjectsLeavesNoObjectAlive)
{
    GameObject* prefab = nullptr;
    {
        // These objects serve only to write the files. They end with this block, before anything
        // is loaded, so what is alive later was loaded or made below.
        FixtureObjects objects;
        FixtureFile assets;
        assets.Add(1, objects.MakeGameObject("Prefab"));
        assets.Add(2, *objects.MakeGameObject("Unused").QueryComponent<Transform>());
        ASSERT_TRUE(WriteMainData(Path("mainData")));
        ASSERT_TRUE(assets.Write(Path("assets")));
    }
    StartWithMainData();
    ASSERT_EQ("", LoadGlobalManagersForTests("mainData"));
    // Brings one object of the assets file into memory and leaves identifier 2 unread, so the
    // shutdown meets a file that is only partly loaded.
    prefab = dynamic_pptr_cast<GameObject>(
        ReadObjectFromPersistentManager(Manager().GetInstanceIDFromPathAndFileID(Path("assets"), 1)));
    ASSERT_NE(nullptr, prefab);

    // A parent with a child, so that destroying one object can take another along while everything
    // is being destroyed.
    GameObject& scene = CreateGameObject("Scene", {"Transform"});
    CreateGameObject("Child", {"Transform"})
        .QueryComponent<Transform>()
        ->SetParent(scene.QueryComponent<Transform>(), 0);
    GameObject& kept = CreateGameObject("Kept", {"Transform"});
    // The flag keeps an object out of saving; it must not protect it from this final destruction.
    kept.SetHideFlags(Object::kDontSave);
    // An object that belongs to no game object, so it is not reached by way of one.
    Object::Produce(ClassID(Material));

    DestroyAllObjects();
    EXPECT_EQ(0, Object::FindObjectsOfType(ClassID(Object)));
    // Goes over every slot of the context, not just the global ones, so no pointer to a destroyed
    // manager may remain.
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(nullptr, GetManagerPtrFromContext(slot)) << slot;
}

// The graphics step creates process-wide services, so it runs in a child process of its own: a device
// that cannot be made fails it without setting its flag; once it succeeds a second call does nothing.
TEST_F(EngineInitializationTest, TheGraphicsStepRunsOnceAndOnlyOnSuccess)
{
    ASSERT_TRUE(WriteMainData(Path("mainData")));
    StartWithMainData();
    ASSERT_EQ("", LoadGlobalManagersForTests("mainData"));
    // In this style the child starts the test program anew and runs this test from its beginning,
    // so the mainData steps above happen in the child as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child can report just an exit code, so its checks are folded into one. The first
    // attempt, with a creator that returns null, must fail and leave no device. With the null
    // renderer both calls must then return true, while the version line is printed once, which
    // shows that the second call did no work.
    EXPECT_EXIT(
        {
            SetClientGfxDeviceCreator([](GfxDeviceRenderer, UInt32) -> GfxDevice* { return nullptr; });
            const bool failed = !InitializeEngineGraphics() && !IsGfxDevice();
            SetClientGfxDeviceCreator(nullptr);
            SetForcedGfxRenderer(kGfxRendererNull);
            testing::internal::CaptureStdout();
            const bool first = InitializeEngineGraphics();
            const bool second = InitializeEngineGraphics();
            const std::string printed = testing::internal::GetCapturedStdout();
            const std::string versionLine = "Initialize engine version: 4.1.3f3 (9174d583c97b)\n";
            const size_t at = printed.find(versionLine);
            const bool once =
                at != std::string::npos && printed.find(versionLine, at + 1) == std::string::npos;
            std::exit(failed && first && second && once && IsGfxDevice() && GetJobScheduler() != nullptr ? 0
                                                                                                         : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Shutdown tears the class registry down, so it runs in a child process of its own.
TEST_F(EngineInitializationTest, CleanupEngineLeavesNoObjectAndNoTable)
{
    ASSERT_TRUE(WriteMainData(Path("mainData")));
    StartWithMainData();
    ASSERT_EQ("", LoadGlobalManagersForTests("mainData"));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The counter is static because a lambda passed as a plain function pointer can capture
    // nothing. The child exits with 0 when the table of objects is gone and no message has reached
    // the callback since it was registered, neither during the cleanup nor after it.
    EXPECT_EXIT(
        {
            static int s_LoggedToCallback = 0;
            RegisterLogCallback([](const char*, const char*, LogType) { ++s_LoggedToCallback; }, false);
            CreateGameObject("Scene", {"Transform"});
            CleanupEngine();
            m_Manager.reset();
            LogString("after cleanup"); // the log callback went with the engine
            std::exit(Object::GetIDToPointerMapInternal() == nullptr && s_LoggedToCallback == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
} // namespace
