// The script manager: loading the game's assemblies by their slots, the results of a reload, the
// class tables between native classes and managed ones, and old manager data.

#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Mono/Tests/ScriptTestSupport.h"

namespace
{
class MonoManagerTest : public ScriptRuntimeTest
{
protected:
    // Reloads a fresh manager of these names in place of the global one; its result.
    static int ReloadWith(const std::vector<std::string>& names, MonoManager*& manager,
                          AssemblyMask mask = {})
    {
        // The manager is handed out before anything is loaded, so a caller can look into it after
        // a failed reload too. The caller owns it and destroys it at the end of the test.
        manager = MakeMonoManager(names);
        // The scope object lives until the result has been computed, so the whole reload runs
        // under it and the caller's checks run after it has ended.
        ScopedMonoManager scoped(*manager);
        // An empty mask stands for "whatever the manager finds available", so this helper cannot
        // be used to ask for a reload of no slots.
        return manager->ReloadAssembly(mask.empty() ? manager->GetAvailableAssemblyMask() : mask);
    }
};

TEST_F(MonoManagerTest, ReloadLoadsTheEngineAndGameAssembliesIntoTheirSlots)
{
    // Taken before the first reload, so the counts at the end cover both reloads of this test.
    const size_t mark = ScriptTestLog::Mark();
    MonoManager* manager = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ReloadWith({"ZeltaEngine.dll", "", kTestGameAssembly}, manager),
              MonoManager::kEverythingLoaded);
    const std::string printed = testing::internal::GetCapturedStdout();
    // A slot is the position in the name list. The empty name in slot 1 leaves its slot without an
    // image and does not count as a failure, as the result above shows.
    EXPECT_NE(manager->GetAssemblyImage(0), nullptr);
    EXPECT_EQ(manager->GetAssemblyImage(1), nullptr);
    EXPECT_EQ(manager->GetAssemblyImage(2), GetManagedAssemblyImage(kTestGameAssembly));
    EXPECT_EQ(manager->GetAssemblyIndexFromImage(GetManagedAssemblyImage(kTestGameAssembly)), 2);
    // The core library is loaded too, but it is in no slot of the manager, hence -1.
    EXPECT_EQ(manager->GetAssemblyIndexFromImage(mono_get_corlib()), -1);
    EXPECT_NE(printed.find("Begin MonoManager ReloadAssembly\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("- Completed reload, in"), std::string::npos) << printed;
    // The runtime hands back the assemblies it has; a player reloads only once, and says so.
    EXPECT_EQ(manager->ReloadAssembly(manager->GetAvailableAssemblyMask()), MonoManager::kEverythingLoaded);
    EXPECT_EQ(ScriptTestLog::Count("Reload Assembly may not be called multiple times in the player", mark),
              1);
    EXPECT_FALSE(ScriptTestLog::Contains("Unable to find", mark));
    EXPECT_FALSE(ScriptTestLog::Contains("couldn't be found", mark));
    DestroyObjectHighLevel(manager, true);
}

TEST_F(MonoManagerTest, AFileThatIsNoAssemblyFailsAloneAndTheOthersLoad)
{
    const size_t mark = ScriptTestLog::Mark();
    MonoManager* manager = nullptr;
    testing::internal::CaptureStdout();
    // The third file exists, so the mask asks for it and it fails while loading. A missing file in
    // that place would be left out of the mask and the result would be a success.
    EXPECT_EQ(ReloadWith({"ZeltaEngine.dll", "", "NotAnAssembly.dll", kTestGameAssembly}, manager),
              MonoManager::kFailedLoadingScriptAssemblies);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Failed loading assembly Managed/NotAnAssembly.dll\n"), std::string::npos)
        << printed;
    EXPECT_EQ(ScriptTestLog::Count("Loading script assembly \"Managed/NotAnAssembly.dll\" failed!", mark), 1);
    EXPECT_EQ(manager->GetAssemblyImage(2), nullptr);
    EXPECT_NE(manager->GetAssemblyImage(3), nullptr);
    // A failed game assembly does not stop the class tables from being filled from the engine
    // assembly.
    EXPECT_NE(manager->ClassIDToScriptingClass(ClassID(MonoBehaviour)), nullptr);
    DestroyObjectHighLevel(manager, true);
}

TEST_F(MonoManagerTest, SlotOneIsNeverLoadedEvenWhenItsFileExists)
{
    // The same file stands in slots 1 and 2. Since slot 2 loads it, an empty slot 1 cannot come
    // from a missing or broken file.
    MonoManager* manager = MakeMonoManager({"ZeltaEngine.dll", kTestGameAssembly, kTestGameAssembly});
    AssemblyMask mask = manager->GetAvailableAssemblyMask();
    EXPECT_EQ(mask, AssemblyMask({true, false, true}));
    {
        ScopedMonoManager scoped(*manager);
        EXPECT_EQ(manager->ReloadAssembly(mask), MonoManager::kEverythingLoaded);
    }
    EXPECT_EQ(manager->GetAssemblyImage(1), nullptr);
    EXPECT_NE(manager->GetAssemblyImage(2), nullptr);
    // A missing game assembly is simply not asked for.
    manager->GetAssemblyNames().push_back("Missing.dll");
    // The mask is worked out from the names as they are at the call: a fourth name gives a fourth
    // entry, false because there is no such file.
    EXPECT_EQ(manager->GetAvailableAssemblyMask(), AssemblyMask({true, false, true, false}));
    DestroyObjectHighLevel(manager, true);
}

TEST_F(MonoManagerTest, WithoutTheEngineAssemblyEveryTableIsEmpty)
{
    const size_t mark = ScriptTestLog::Mark();
    MonoManager* manager = nullptr;
    // Slot 0 is tried although its file is missing, unlike a missing game assembly, which the mask
    // leaves out. That is what makes this a failure and not a smaller success.
    EXPECT_EQ(ReloadWith({"Missing.dll", "", kTestGameAssembly}, manager),
              MonoManager::kFailedLoadingEngineAssembly);
    EXPECT_TRUE(ScriptTestLog::Contains("Loading script assembly \"Managed/Missing.dll\" failed!", mark));

    EXPECT_EQ(manager->GetAssemblyImage(0), nullptr);
    // The game assembly's file exists, yet its slot stays empty: without the engine assembly the
    // reload does not keep the others.
    EXPECT_EQ(manager->GetAssemblyImage(2), nullptr);
    EXPECT_EQ(manager->ClassIDToScriptingClass(ClassID(MonoBehaviour)), nullptr);
    EXPECT_EQ(manager->ClassIDToVTable(ClassID(Transform)), nullptr);
    EXPECT_EQ(manager->GetCommonClasses().monoBehaviour, nullptr);
    DestroyObjectHighLevel(manager, true);
}

TEST_F(MonoManagerTest, NativeClassesMapToTheirOwnOrTheirNearestBasesManagedClass)
{
    MonoManager& manager = GetMonoManager();
    MonoClass* component = EngineClass("Component");
    MonoClass* behaviour = EngineClass("Behaviour");
    // Without this guard a missing managed class would be null on both sides of a comparison
    // below, and the look-up would seem right.
    ASSERT_TRUE(component && behaviour);
    EXPECT_EQ(manager.ClassIDToScriptingClass(ClassID(MonoBehaviour)), EngineClass("MonoBehaviour"));
    EXPECT_EQ(manager.ClassIDToScriptingClass(ClassID(Camera)), EngineClass("Camera"));
    // No managed FlareLayer: its nearest base's class stands in, only one way.
    EXPECT_EQ(manager.ClassIDToScriptingClass(ClassID(Transform)), EngineClass("Transform"));
    EXPECT_EQ(manager.ClassIDToScriptingClass(ClassID(MeshRenderer)), EngineClass("MeshRenderer"));
    EXPECT_EQ(manager.ClassIDToScriptingClass(ClassID(FlareLayer)), behaviour);
    EXPECT_EQ(manager.ClassIDToScriptingClass(ClassID(Tree)), EngineClass("Tree"));
    EXPECT_EQ(manager.ClassIDToScriptingClass(ClassID(Light)), EngineClass("Light"));
    EXPECT_EQ(manager.ScriptingClassToClassID(component), ClassID(Component));
    // Behaviour answers its own ID although FlareLayer maps to the same managed class, so the way
    // back is not a plain reversal of the table. A class from the game's assembly gives -1.
    EXPECT_EQ(manager.ScriptingClassToClassID(behaviour), ClassID(Behaviour));
    EXPECT_EQ(manager.ScriptingClassToClassID(GameClass("Tagged")), -1);
    EXPECT_NE(manager.ClassIDToVTable(ClassID(Transform)), nullptr);
    // IDs from data or scripts outside the table have no class.
    for (int classID : {-1, 100000, 1 << 30})
        EXPECT_EQ(manager.ClassIDToScriptingClass(classID), nullptr) << classID;
}

// The upgrade is a static function over plain lists, so this test needs no fixture and no running
// script runtime.
TEST(MonoManagerData, OldDataGetsTheEngineSlotsAndEachCustomAssemblyOnce)
{
    struct Case
    {
        std::vector<std::string> names;
        std::set<std::string> customDlls;
        std::vector<std::string> expected;
    };
    // In the first case the two old engine names become "ZeltaEngine.dll" and an empty slot 1,
    // Game.dll stays once though it is in both lists, and Plugin.dll is appended. A single old
    // name keeps its place and gets no engine slots, and an empty list stays empty.
    const Case cases[] = {
        {{"Engine.dll", "Editor.dll", "Game.dll"},
         {"Game.dll", "Plugin.dll"},
         {"ZeltaEngine.dll", "", "Game.dll", "Plugin.dll"}},
        {{"Only.dll"}, {"Only.dll", "Other.dll"}, {"Only.dll", "Other.dll"}},
        {{}, {}, {}},
    };
    for (const Case& c : cases)
    {
        // The upgrade edits the list in place, so it works on a copy of the constant case.
        std::vector<std::string> names = c.names;
        MonoManager::UpgradeAssemblyNames(names, c.customDlls);
        EXPECT_EQ(names, c.expected);
    }
}
} // namespace
