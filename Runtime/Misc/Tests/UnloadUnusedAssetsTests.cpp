// Unloading unused assets: what is freed, what roots and keep flags hold, reloading from files, and the
// timing lines.
#include "Runtime/Misc/Tests/LoadingTestSupport.h"

#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/UnloadUnusedAssets.h"
#include "Runtime/Renderer/Renderer.h"

#include <gtest/gtest.h>

namespace
{
class UnloadUnusedAssetsTest : public LoadingTest
{
};

// Two materials are expected to go, the unreferenced one and the one only the leaf points to. The
// flagged material, the one the renderer uses and the flagged leaf must stay.
TEST_F(UnloadUnusedAssetsTest, FreesWhatNothingReferencesAndKeepsWhatRootsAndFlagsHold)
{
    StartPersistentManager();
    Object* unused = Object::Produce(ClassID(Material));
    Object* kept = Object::Produce(ClassID(Material));
    kept->SetHideFlags(Object::kDontSave);
    Object* used = Object::Produce(ClassID(Material));
    GameObject& scene = CreateGameObject("Scene", {"Transform", "MeshRenderer"});
    Renderer& renderer = *scene.QueryComponent<Renderer>();
    renderer.SetMaterialCount(1);
    // The renderer holds the material by instance ID, so the search for live objects has to follow
    // the scene's renderer to find it.
    renderer.SetMaterial(PPtr<Material>::FromInstanceID(used->GetInstanceID()), 0);
    // A leaf class is kept as a root but its references are not followed.
    PreloadData* leaf = Object::Produce<PreloadData>();
    leaf->SetHideFlags(Object::kDontSave);
    Object* onlyFromLeaf = Object::Produce(ClassID(Material));
    leaf->m_Assets.push_back(PPtr<Object>(onlyFromLeaf));
    // IDs of the objects due to be freed are taken beforehand, because their pointers must not be
    // followed after the unloading.
    const int unusedID = unused->GetInstanceID();
    const int onlyFromLeafID = onlyFromLeaf->GetInstanceID();
    // Without a list to fill, the call just returns the number of objects. Counting right before
    // the unloading makes the later difference exactly what it deleted.
    const int before = Object::FindObjectsOfType(ClassID(Object));

    testing::internal::CaptureStdout();
    UnloadUnusedAssets(true);
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(nullptr, Object::IDToPointer(unusedID));
    EXPECT_EQ(nullptr, Object::IDToPointer(onlyFromLeafID));
    EXPECT_EQ(kept, Object::IDToPointer(kept->GetInstanceID()));
    EXPECT_EQ(used, Object::IDToPointer(used->GetInstanceID()));
    EXPECT_EQ(leaf, Object::IDToPointer(leaf->GetInstanceID()));
    EXPECT_NE(nullptr, scene.QueryComponent<Transform>());
    const int now = Object::FindObjectsOfType(ClassID(Object));
    EXPECT_EQ(before - 2, now);
    // The printed total has to agree with the count taken after the deletion, not with the one
    // before it.
    EXPECT_NE(std::string::npos,
              printed.find("\nUnloading 2 unused Assets to reduce memory usage. Loaded Objects now: " +
                           std::to_string(now) + ".\n"));
    EXPECT_NE(std::string::npos, printed.find("Total: "));
    EXPECT_NE(std::string::npos, printed.find(" ms (FindLiveObjects: "));
    EXPECT_NE(std::string::npos, printed.find(" ms  DeleteObjects: "));
}

TEST_F(UnloadUnusedAssetsTest, AFreedFileAssetLoadsAgainThroughItsHandle)
{
    {
        // These helpers end with the block, before the persistent manager starts, so the handle
        // below has to get its object from the written file.
        FixtureObjects objects;
        FixtureFile assets;
        assets.Add(1, objects.Make(ClassID(Material), "Prefab material"));
        assets.Add(2, objects.Make(ClassID(Material), "Referenced"));
        ASSERT_TRUE(assets.Write(Path("assets")));
    }
    StartPersistentManager();
    const int prefabID = Manager().GetInstanceIDFromPathAndFileID(Path("assets"), 1);
    // The handle is made from an ID alone; the object is read when Get is first called. A handle
    // in a local variable is no root, so it does not keep the material alive.
    PPtr<Object> handle = PPtr<Object>::FromInstanceID(prefabID);
    ASSERT_NE(nullptr, handle.Get());
    EXPECT_TRUE(handle->IsPersistent());

    testing::internal::CaptureStdout();
    UnloadUnusedAssets(false);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(nullptr, Object::IDToPointer(prefabID));
    // With its objects gone, the file's stream is expected to be closed too, so the next Get has
    // to open the file again.
    EXPECT_FALSE(Manager().IsStreamLoaded(Path("assets")));

    Object* reloaded = handle.Get();
    ASSERT_NE(nullptr, reloaded);
    // The reloaded object comes back under the same instance ID, which is what keeps old handles
    // to it valid.
    EXPECT_EQ(prefabID, reloaded->GetInstanceID());
    EXPECT_STREQ("Prefab material", reloaded->GetName());
}

// A script runtime whose statics hold one engine object.
struct FakeScripting
{
    // Instance ID that FromStatics reports as referenced; the test sets it before unloading.
    static inline SInt32 s_HeldByStatics = 0;
    static inline int s_Begun = 0;
    static inline int s_Ended = 0;
    // Carries the mark callback and its state from Begin to the later calls, which receive it as
    // an opaque pointer.
    struct Liveness
    {
        UnloadUnusedAssetsScriptingFunctions::MarkInstanceIDsFunction* mark;
        void* state;
    };
    // The returned object is freed by End, so each Begin needs one End; the two counters let the
    // test check that.
    static void* Begin(int, UnloadUnusedAssetsScriptingFunctions::MarkInstanceIDsFunction* mark, void* state)
    {
        ++s_Begun;
        return new Liveness{mark, state};
    }
    static void FromStatics(void* liveness)
    {
        Liveness& self = *static_cast<Liveness*>(liveness);
        self.mark(self.state, &s_HeldByStatics, 1);
    }
    // Reports nothing, so the statics are the one source of script references in this test.
    static void FromBehaviour(void*, Object&) {}
    static void End(void* liveness)
    {
        ++s_Ended;
        delete static_cast<Liveness*>(liveness);
    }
    static SInt32 ScriptOf(Object&) { return 0; }
    static void Teardown(Object&) {}
    static void Collect() {}
};
// The entries are matched by position, so their order must follow the member order of the struct.
const UnloadUnusedAssetsScriptingFunctions kFakeScripting = {
    &FakeScripting::Begin,    &FakeScripting::FromStatics, &FakeScripting::FromBehaviour, &FakeScripting::End,
    &FakeScripting::ScriptOf, &FakeScripting::Teardown,    &FakeScripting::Collect};

TEST_F(UnloadUnusedAssetsTest, AnObjectOnlyScriptsReferenceSurvivesOnlyWithScriptReferences)
{
    StartPersistentManager();
    SetUnloadUnusedAssetsScriptingFunctions(&kFakeScripting);
    Object* material = Object::Produce(ClassID(Material));
    const int materialID = material->GetInstanceID();
    FakeScripting::s_HeldByStatics = materialID;
    FakeScripting::s_Begun = FakeScripting::s_Ended = 0;

    testing::internal::CaptureStdout();
    UnloadUnusedAssets(true);
    EXPECT_EQ(material, Object::IDToPointer(materialID));
    EXPECT_EQ(1, FakeScripting::s_Begun);
    EXPECT_EQ(1, FakeScripting::s_Ended);

    // The same material is still in the fake statics, but with false the scripting functions are
    // not consulted, so it counts as unused.
    UnloadUnusedAssets(false);
    testing::internal::GetCapturedStdout();
    // The table is removed before the expectations so that later unloadings do not call into the
    // fake.
    SetUnloadUnusedAssetsScriptingFunctions(nullptr);
    EXPECT_EQ(1, FakeScripting::s_Begun); // the runtime is not asked without script references
    EXPECT_EQ(nullptr, Object::IDToPointer(materialID));
}

// Being of a manager class does not protect an object; occupying a slot in the manager context
// does. The two managers here differ in that, and the looser one is freed.
TEST_F(UnloadUnusedAssetsTest, ManagersAndSceneComponentsAreRoots)
{
    StartPersistentManager();
    Object* manager = Object::Produce(ClassID(RenderSettings));
    SetManagerPtrInContext(ManagerContext::kRenderSettings, manager);
    Object* looseManager = Object::Produce(ClassID(HaloManager));
    GameObject& scene = CreateGameObject("Scene", {"Transform", "MeshRenderer"});
    const int looseID = looseManager->GetInstanceID();

    testing::internal::CaptureStdout();
    UnloadUnusedAssets(true);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(manager, Object::IDToPointer(manager->GetInstanceID()));
    EXPECT_EQ(nullptr, Object::IDToPointer(looseID)); // in no slot: an ordinary candidate
    EXPECT_NE(nullptr, scene.QueryComponent<Renderer>());
}
} // namespace
