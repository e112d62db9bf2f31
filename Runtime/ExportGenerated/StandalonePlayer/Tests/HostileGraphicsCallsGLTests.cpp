// Every graphics binding called as a hostile script would (HostileCallFixture): null, destroyed and
// wrong-class objects, NaN, infinite, huge and negative values, short arrays, on the OpenGL device; then,
// in the same environment, every group the other hostile runs leave out. Each call may raise a managed
// exception or log an error; none may bring the process down, and under the sanitizers none may touch
// memory it does not own. The cases each fault was found by follow it.

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Camera/Drawing/Tests/CameraDrawingGLTestSupport.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingCensusTables.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Renderer/RendererScene.h"

#include <cstdlib>
#include <set>

namespace
{
class HostileGraphicsCallsGLTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // The managers the player always has while scripts run.
        EnsureManager(ManagerContext::kQualitySettings, ClassID(QualitySettings));
        EnsureManager(ManagerContext::kRenderSettings, ClassID(RenderSettings));
        m_MadeScreenManager = GetScreenManagerPtr() == nullptr;
        if (m_MadeScreenManager)
            CreateScreenManager(new ScreenManager());
        ASSERT_NO_FATAL_FAILURE(m_Headless.Create());
        m_Shaders.reset(new ShaderTestEnvironment());
        m_Manager.reset(new ScopedRenderManager());
        (*m_Manager)->SetWindowRect(Rectf(0, 0, gltest::kSize, gltest::kSize));
    }
    void TearDown() override
    {
        GetRendererScene().ClearIntermediateRenderers();
        m_Manager.reset();
        if (RenderTexturePool* pool = GetRenderTexturePoolPtr())
            pool->DestroyAll();
        m_Shaders.reset();
        m_Headless.Destroy();
        if (m_MadeScreenManager)
            DestroyScreenManager();
        BindingTest::TearDown();
    }

    // ZELTA_HOSTILE_TRACE=1 prints each call before it is made, which names the call a crash happened in.
    static bool Traced()
    {
        const char* trace = getenv("ZELTA_HOSTILE_TRACE");
        return trace != nullptr && trace[0] == '1';
    }

    // The fixture's answer for one class and method ("" for all).
    static std::string CallEverything(const char* className = "", const char* method = "")
    {
        bool traced = Traced();
        return Call("HostileCallFixture", "CallEverything", {Text(className), Text(method), &traced});
    }

    gltest::HeadlessGLDevice m_Headless;
    std::unique_ptr<ShaderTestEnvironment> m_Shaders;
    std::unique_ptr<ScopedRenderManager> m_Manager;
    bool m_MadeScreenManager = false;
};

TEST_F(HostileGraphicsCallsGLTest, EveryGraphicsBindingLivesThroughHostileArguments)
{
    const char* onlyClass = getenv("ZELTA_HOSTILE_CLASS");
    const char* onlyMethod = getenv("ZELTA_HOSTILE_METHOD");
    const std::string answer = CallEverything(onlyClass != nullptr ? onlyClass : "", onlyMethod != nullptr ? onlyMethod : "");
    // No line after the count: the fixture made every call it meant to.
    EXPECT_EQ(answer.find('\n'), std::string::npos) << answer;
    std::printf("%s\n", answer.c_str());
}

// The rest of the managers the player always has while scripts run, for the groups that reach them:
// the global ones stay, as in the other tests; the scene's are made here and taken away after. The sound
// output is the no-sound one.
class HostileCallsGLTest : public HostileGraphicsCallsGLTest
{
protected:
    void SetUp() override
    {
        HostileGraphicsCallsGLTest::SetUp();
        for (const SceneManager& manager : kSceneManagers)
            if (GetManagerPtrFromContext(manager.slot) == nullptr)
            {
                m_MadeSceneManagers.push_back(manager.slot);
                SetManagerPtrInContext(manager.slot, Object::Produce(manager.classID));
            }
        setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
        EnsureManager(ManagerContext::kAudioManager, ClassID(AudioManager));
        if (GetAudioManager().GetSystem() == nullptr)
            GetAudioManager().AwakeFromLoad(kDefaultAwakeFromLoad);
        EnsureManager(ManagerContext::kAnimationManager, ClassID(AnimationManager));
        EnsureManager(ManagerContext::kPhysicsManager, ClassID(PhysicsManager));
        EnsureManager(ManagerContext::kNetworkManager, ClassID(NetworkManager));
        EnsureManager(ManagerContext::kMasterServerInterface, ClassID(MasterServerInterface));
        EnsureManager(ManagerContext::kNavMeshLayers, ClassID(NavMeshLayers));
    }
    void TearDown() override
    {
        GetNetworkManagerPtr()->NetworkOnApplicationQuit();
        GetMasterServerInterfacePtr()->NetworkOnApplicationQuit();
        for (int slot : m_MadeSceneManagers)
        {
            DestroyObjectHighLevel(GetManagerPtrFromContext(slot));
            SetManagerPtrInContext(slot, nullptr);
        }
        HostileGraphicsCallsGLTest::TearDown();
    }

    struct SceneManager
    {
        int slot;
        int classID;
    };
    static constexpr SceneManager kSceneManagers[] = {
        {ManagerContext::kSceneSettings, ClassID(SceneSettings)},
        {ManagerContext::kHaloManager, ClassID(HaloManager)},
        {ManagerContext::kLightmapSettings, ClassID(LightmapSettings)},
        {ManagerContext::kNavMeshSettings, ClassID(NavMeshSettings)},
    };
    std::vector<int> m_MadeSceneManagers;
};

// The classes of every binding group that no other hostile run calls, one group at a time: with the
// census tables naming every registered class, no group is left without its hostile run.
TEST_F(HostileCallsGLTest, EveryOtherGroupLivesThroughHostileArguments)
{
    const std::vector<std::string> covered = CallStrings("HostileCallFixture", "CoveredClasses");
    const std::set<std::string> coveredClasses(covered.begin(), covered.end());
    for (const BindingNameTable& table : GetBindingNameTables())
    {
        std::vector<std::string> classes;
        for (const ClassBindingNames& entry : table.classes)
            if (coveredClasses.count(entry.className) == 0)
                classes.push_back(entry.className);
        if (classes.empty())
            continue;
        bool traced = Traced();
        const std::string answer = Call("HostileCallFixture", "CallEveryBindingOfClasses",
                                        {StringVectorToScriptingArray(classes), &traced});
        EXPECT_EQ(answer.find('\n'), std::string::npos) << table.area << ": " << answer;
        std::printf("%s: %s\n", table.area, answer.c_str());
    }
}
} // namespace

// The calls that brought the process down before their mends, each run alone with the error it now logs
// (an empty text where the call raises instead): a null name's length read through a null string, a
// constructor binding given a null wrapper, a packing padding below 0 or near 2^31 that split the atlas
// tree without end, a sub-mesh count near 2^31 made at once. Then those the sanitizers caught: a pixel
// at INT_MIN wrapped with an overflow, a colour array the runtime refused written through, rectangles of
// NaN converted to ints, a freed compute buffer left in its wrapper, lists leaked by a raise after them,
// and a master texture limit of 2^31 - 1 used as a shift.
TEST_F(HostileGraphicsCallsGLTest, CallsThatOnceCrashedNowLogOrRaise)
{
    struct Case
    {
        const char* className;
        const char* method;
        const char* logged;
    };
    const Case cases[] = {
        {"Shader", "SetGlobalTextureMatrixName", "SetGlobalTextureMatrixName: Invalid empty propertyName"},
        {"Texture2D", "Internal_Create", ""},
        {"Material", "Internal_CreateWithString", ""},
        {"Texture2D", "PackTextures", ""},
        {"Mesh", "set_subMeshCount", "subMeshCount can't be set above 1048576"},
        {"Texture2D", "GetPixel", ""},
        {"Texture2D", "GetPixels", ""},
        {"Texture2D", "INTERNAL_CALL_ReadPixels", ""},
        {"GL", "INTERNAL_CALL_Viewport", ""},
        {"ComputeBuffer", "DestroyBuffer", ""},
        {"Gradient", "SetKeys", ""},
        {"Mesh", "CombineMeshes", ""},
        {"QualitySettings", "set_masterTextureLimit", ""},
    };
    for (const Case& c : cases)
    {
        LogModeRecorder log;
        EXPECT_EQ(CallEverything(c.className, c.method).find('\n'), std::string::npos) << c.method;
        if (c.logged[0] != '\0')
        {
            EXPECT_GE(LogModeRecorder::Count(c.logged), 1) << c.method;
        }
    }
}
