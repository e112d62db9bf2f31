// The core services scripts reach that are not components, as scripts use them: data objects they make,
// the resource folders and asset bundles by type (over a file the asset tool writes), the profiler and
// the reproduction hook the player does not carry, and the cursor.

#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Graphics/Tests/ImageTestFiles.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/Cursor.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"

#include <cstdlib>
#include <fstream>

namespace
{
constexpr int kPrefabCount = 50;
// Prefab i is the game object 100 + 4i with its transform, renderer and material after it.
int PrefabMaterial(int prefab)
{
    return 103 + 4 * prefab;
}

// The resource folders: a prefab with a rigid body, textures under a/x, A/X, ab/x and textures/grass.
// The bundle: 50 prefabs of a renderer and a material each, and two textures.
std::string AssetsDescription(const std::string& png)
{
    std::string text =
        "object ResourceManager 1 { m_Container = [ { first = \"prefabs/crate\", second = @10 },"
        " { first = \"a/x\", second = @20 }, { first = \"A/X\", second = @21 }, { first = \"ab/x\", second = "
        "@22 },"
        " { first = \"textures/grass\", second = @23 } ] }\n"
        "object GameObject 10 { m_Name = \"Crate\" m_IsActive = true"
        " m_Component = [ { first = 4, second = @11 }, { first = 54, second = @12 } ] }\n"
        "object Transform 11 { m_GameObject = @10 }\n"
        "object Rigidbody 12 { m_GameObject = @10 }\n"
        "object Texture2D 20 { name = \"x\" png = \"" +
        png +
        "\" }\n"
        "object Texture2D 21 { name = \"upper x\" png = \"" +
        png +
        "\" }\n"
        "object Texture2D 22 { name = \"ab x\" png = \"" +
        png +
        "\" }\n"
        "object Texture2D 23 { name = \"grass\" png = \"" +
        png +
        "\" }\n"
        "object Texture2D 300 { name = \"tile a\" png = \"" +
        png +
        "\" }\n"
        "object Texture2D 301 { name = \"tile b\" png = \"" +
        png + "\" }\n";
    std::string preloadTable, container;
    for (int i = 0; i < kPrefabCount; ++i)
    {
        const int id = 100 + 4 * i;
        const std::string name = "Prefab " + std::to_string(i);
        text += "object GameObject " + std::to_string(id) + " { m_Name = \"" + name +
                "\" m_IsActive = true m_Component = [ { first = 4, second = @" + std::to_string(id + 1) +
                " }, { first = 23, second = @" + std::to_string(id + 2) + " } ] }\n";
        text += "object Transform " + std::to_string(id + 1) + " { m_GameObject = @" + std::to_string(id) +
                " }\n";
        text += "object MeshRenderer " + std::to_string(id + 2) + " { m_GameObject = @" + std::to_string(id) +
                " m_Materials = [ @" + std::to_string(id + 3) + " ] }\n";
        text += "object Material " + std::to_string(id + 3) + " { m_Name = \"material " + std::to_string(i) +
                "\" }\n";
        for (int member = 0; member < 4; ++member)
            preloadTable += " @" + std::to_string(id + member);
        container += " { first = \"prefab " + std::to_string(i) +
                     "\" second = { preloadIndex = " + std::to_string(4 * i) + " preloadSize = 4 asset = @" +
                     std::to_string(id) + " } }";
    }
    const int textures = 4 * kPrefabCount;
    preloadTable += " @300 @301";
    container += " { first = \"tile a\" second = { preloadIndex = " + std::to_string(textures) +
                 " preloadSize = 1 asset = @300 } }";
    container += " { first = \"tile b\" second = { preloadIndex = " + std::to_string(textures + 1) +
                 " preloadSize = 1 asset = @301 } }";
    text += "object AssetBundle 2 { m_Name = \"prefabs\" m_PreloadTable = [" + preloadTable +
            " ] m_Container = [" + container +
            " ] m_MainAsset = { preloadIndex = " + std::to_string(textures) +
            " preloadSize = 1 asset = @300 } }\n";
    return text;
}

class CoreServicesBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        EnsureManager(ManagerContext::kPhysicsManager, ClassID(PhysicsManager));
    }

    // The assets file, written by the asset tool and opened; its resource manager is the game's.
    void OpenAssets()
    {
        const std::string description = m_Folder.File("assets.txt");
        m_Path = m_Folder.File("assets.assets");
        const std::string png = m_Folder.File("pixel.png");
        const std::vector<UInt8> pixel = WriteTestPNG({1, 1, PNG_COLOR_TYPE_RGB, 8, {{255, 0, 0}}});
        std::ofstream(png, std::ios::binary)
            .write(reinterpret_cast<const char*>(pixel.data()), long(pixel.size()));
        std::ofstream(description) << AssetsDescription(png);
        ASSERT_EQ(
            std::system(
                ("'" + std::string(ASSET_TOOL) + "' build '" + description + "' '" + m_Path + "'").c_str()),
            0);
        // Objects an earlier test's files left in memory may hold the instance IDs this manager gives ours.
        DeleteLoadedAssets();
        m_PreviousResources = GetManagerPtrFromContext(ManagerContext::kResourceManager);
        ResourceManager* resources = dynamic_pptr_cast<ResourceManager>(Stored(1));
        ASSERT_NE(resources, nullptr);
        SetManagerPtrInContext(ManagerContext::kResourceManager, resources);
    }
    void TearDown() override
    {
        if (!m_Path.empty())
        {
            SetManagerPtrInContext(ManagerContext::kResourceManager, m_PreviousResources);
            DeleteLoadedAssets();
        }
        BindingTest::TearDown();
    }
    void DeleteLoadedAssets()
    {
        for (int pathID = 1; pathID <= 301; ++pathID)
            if (Object* object = Object::IDToPointer(IDOf(pathID)))
                DeleteObjectInternal(object);
    }
    int IDOf(int pathID) { return m_Persistent.GetInstanceIDFromPathAndFileID(m_Path, pathID); }
    Object* Stored(int pathID)
    {
        PPtr<Object> stored;
        stored.SetInstanceID(IDOf(pathID));
        return stored;
    }
    bool InMemory(int pathID) { return Object::IDToPointer(IDOf(pathID)) != nullptr; }

    ScratchFolder m_Folder;
    TestPersistentManager m_Persistent;
    std::string m_Path;
    Object* m_PreviousResources = nullptr;
};

TEST_F(CoreServicesBindings, DataObjectsAreMadeByNameByTypeAndByNew)
{
    Script("SavedSettings");
    Script("NotSettings");
    LogModeRecorder log;
    EXPECT_EQ(Call("CoreServicesFixture", "MakeSettings"),
              "alive 7 alive alive made 7 | null null null null | NullReferenceException: ");
    // Only the object made by new is warned about.
    EXPECT_EQ(LogModeRecorder::Count("TestGame.SavedSettings must be instantiated using the "
                                     "ScriptableObject.CreateInstance method instead of new SavedSettings."),
              1);
    EXPECT_EQ(
        LogModeRecorder::Count("Instance of NotSettings couldn't be created. The the script class needs to "
                               "derive from ScriptableObject."),
        1);
    EXPECT_EQ(
        LogModeRecorder::Count(
            "Instance of MissingSettings couldn't be created because there is no script with that name."),
        1);
}

TEST_F(CoreServicesBindings, ResourcesLoadByPathAndFolderAsTheTypeAsks)
{
    ASSERT_NO_FATAL_FAILURE(OpenAssets());
    EXPECT_EQ(Call("CoreServicesFixture", "LoadResources"),
              "Crate Crate(Clone) True [Crate:Rigidbody] null [grass:Texture2D] | "
              "[upper x:Texture2D x:Texture2D] [upper x:Texture2D x:Texture2D] 5 1 | "
              "null [] NullReferenceException: (null) NullReferenceException: (null) null");
}

TEST_F(CoreServicesBindings, ABundleLoadsByTypeAndReadsOnlyWhatMatches)
{
    ASSERT_NO_FATAL_FAILURE(OpenAssets());
    MonoObject* bundle = ObjectToScriptingObject(Stored(2));
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(Call("CoreServicesFixture", "LoadBundleTextures", {bundle}),
              "[tile a:Texture2D tile b:Texture2D] 2");
    for (int i = 0; i < kPrefabCount; ++i)
        EXPECT_FALSE(InMemory(PrefabMaterial(i))) << "material of prefab " << i;

    EXPECT_EQ(Call("CoreServicesFixture", "LoadBundleRenderer", {bundle}),
              "Prefab 7 material 7 null null NullReferenceException: (null) NullReferenceException: (null)");
    EXPECT_TRUE(InMemory(PrefabMaterial(7)));
    EXPECT_FALSE(InMemory(PrefabMaterial(8)));
}

TEST_F(CoreServicesBindings, TheProfilerAndTheReproductionHookAreNotCarried)
{
    LogModeRecorder log;
    EXPECT_EQ(Call("CoreServicesFixture", "UseProfiler"), "False False False True 0 0 0 0 False");
    EXPECT_EQ(LogModeRecorder::Count("Profiler is not supported in this build"), 3);
    EXPECT_EQ(Call("CoreServicesFixture", "CaptureReproductionScreenshot"),
              "ZeltaException: This method only works with internal development builds.");
}

TEST_F(CoreServicesBindings, ACursorTextureAndItsHotspotReachTheCursor)
{
    Texture2D* texture = Object::Produce<Texture2D>();
    MonoObject* wrapper = ObjectToScriptingObject(texture);
    float x = 8.0f, y = 8.0f;
    int software = kCursorModeForceSoftware;
    Invoke("CoreServicesFixture", "SetCursor", {wrapper, &x, &y, &software});
    EXPECT_EQ(GetCursorTexture(), texture->GetInstanceID());
    EXPECT_EQ(GetCursorHotspot(), Vector2f(8.0f, 8.0f));

    // A destroyed texture gives the default cursor.
    DeleteObjectInternal(texture);
    Invoke("CoreServicesFixture", "SetCursor", {wrapper, &x, &y, &software});
    EXPECT_EQ(GetCursorTexture(), 0);
}

// Unloading is for assets: the objects of a scene game object are refused, each with an error naming it,
// and left where the scene points to them; the game object then goes whole (a transform unloaded before
// crashed the destroy, a rigid body unloaded the physics step after).
TEST_F(CoreServicesBindings, UnloadingRefusesTheObjectsOfTheScene)
{
    Script("HostileSceneBehaviour");
    const size_t mark = ScriptTestLog::Mark();
    EXPECT_EQ(Call("CoreServicesFixture", "UnloadSceneObjects"),
              "Transform Rigidbody BoxCollider HostileSceneBehaviour GameObject Camera destroyed");
    for (const char* named :
         {"Transform", "Rigidbody", "BoxCollider", "HostileSceneBehaviour", "GameObject", "Camera"})
        EXPECT_EQ(
            ScriptTestLog::CountOfType(std::string("UnloadAsset may only be used on assets, not on game "
                                                   "objects or their components: ") +
                                           named + " \"Crate\" is left as it is (Destroy removes it)",
                                       LogType_Error, mark),
            1)
            << named;
}

// Every binding of these classes called as a careless or hostile script would: null, destroyed and
// wrong-class objects, objects of the scene where any object is taken, NaN and huge values. Each may raise or
// log; none may bring the process down.
TEST_F(CoreServicesBindings, EveryCoreServiceBindingLivesThroughHostileArguments)
{
    EnsureManager(ManagerContext::kQualitySettings, ClassID(QualitySettings));
    ASSERT_NO_FATAL_FAILURE(OpenAssets());
    // The script behaviour among the scene objects the calls are given (unloading must refuse them).
    Script("HostileSceneBehaviour");
    const char* trace = getenv("ZELTA_HOSTILE_TRACE");
    bool traced = trace != nullptr && trace[0] == '1';
    const std::string answer =
        Call("HostileCallFixture", "CallEveryCoreServiceBinding", {Text(""), Text(""), &traced});
    // No line after the count: the fixture made every call it meant to.
    EXPECT_EQ(answer.find('\n'), std::string::npos) << answer;
    EXPECT_EQ(answer.rfind("70 bindings", 0), 0u) << answer;
    SetCursor(0, Vector2f(0.0f, 0.0f), kCursorModeAuto);
}
} // namespace
