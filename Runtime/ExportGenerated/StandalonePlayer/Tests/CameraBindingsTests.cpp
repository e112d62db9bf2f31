// The Camera group: settings, matrices and the lists of cameras as scripts reach them, and the argument
// checks that log or raise.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"

namespace
{
// Gives each test a game object with a camera, lets C# fixture methods change or query it through
// its wrapper, and checks both their text answers and the native camera or render manager. A test
// may destroy the object itself, but must then clear the pointer to it, because TearDown destroys
// whatever is still set.
class CameraBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // The render manager has to exist before the camera, which is counted in its lists.
        EnsureManager(ManagerContext::kRenderManager, ClassID(RenderManager));
        m_Object = &CreateGameObjectWithHideFlags("Viewer", true, 0, {"Transform", "Camera"});
        m_Camera = m_Object->QueryComponent<Camera>();
    }
    void TearDown() override
    {
        if (m_Object != nullptr)
            DestroyObjectHighLevel(m_Object);
        BindingTest::TearDown();
    }
    // Needs a live camera, so a test that wants the wrapper after destruction must fetch it
    // beforehand.
    MonoObject* Wrapper() { return ObjectToScriptingObject(m_Camera); }
    static size_t ListedCameras()
    {
        const RenderManager& manager = GetRenderManager();
        return manager.GetOnscreenCameras().size() + manager.GetOffscreenCameras().size();
    }

    // Null once a test has destroyed the object. The camera belongs to this object and must not be
    // used after it is gone.
    GameObject* m_Object = nullptr;
    Camera* m_Camera = nullptr;
};

TEST_F(CameraBindings, SettingsAndMatricesReachTheCamera)
{
    EXPECT_EQ(Call("CameraFixture", "Settings", {Wrapper()}), "30 4 SolidColor 0.5 0.5 DeferredLighting False");
    EXPECT_EQ(m_Camera->GetFov(), 30.0f);
    EXPECT_EQ(m_Camera->GetClearFlags(), 2);
    EXPECT_EQ(Call("CameraFixture", "Projection", {Wrapper()}), "7 True");
    // The camera ends on the matrix derived from its settings, so no explicit projection is left
    // behind by the fixture.
    EXPECT_TRUE(m_Camera->IsImplicitProjectionMatrix());
}

TEST_F(CameraBindings, LayerCullDistancesNeedExactly32Floats)
{
    struct Case
    {
        int length;
        const char* expected;
    };
    // A length of -1 stands for a null array, as its expected exception shows.
    const Case cases[] = {
        {32, "32 31"},
        {31, "ZeltaException:  Array needs to contain exactly 32 floats for layerCullDistances."},
        {-1, "NullReferenceException: (null)"},
    };
    for (const Case& c : cases)
    {
        // The runtime takes a pointer to a mutable int, which the const case cannot give, so the
        // value is copied.
        int length = c.length;
        EXPECT_EQ(Call("CameraFixture", "CullDistances", {Wrapper(), &length}), c.expected) << c.length;
    }
    // The value from the accepted call is still there after the two refused ones, which therefore
    // changed nothing.
    EXPECT_EQ(m_Camera->GetLayerCullDistances()[5], 5.0f);
}

TEST_F(CameraBindings, MainNeedsTheTagAndAllCamerasFollowsTheRenderManager)
{
    // The viewer is not tagged "MainCamera".
    EXPECT_EQ(Call("CameraFixture", "Lists"), "True " + std::to_string(ListedCameras()) + " True");
    DestroyObjectHighLevel(m_Object);
    m_Object = nullptr;
    EXPECT_EQ(ListedCameras(), 0u);
    EXPECT_EQ(Call("CameraFixture", "Lists"), "True 0 True");
}

TEST_F(CameraBindings, NullArgumentsLogAndADestroyedCameraRaises)
{
    MonoObject* wrapper = Wrapper();
    {
        // The recorder removes the log hook when it ends, so this block must close before the
        // second recorder below is made; otherwise that one would lose its hook.
        LogModeRecorder log;
        EXPECT_EQ(Call("CameraFixture", "CubemapNull", {wrapper}), "False False");
        EXPECT_EQ(LogModeRecorder::Count("Cubemap must not be null"), 2);
        // Restoring the screen as the target goes to the device.
        RecordingGfxDevice device;
        SetGfxDevice(&device);
        GetRenderManager().SetCurrentCamera(m_Camera);
        EXPECT_EQ(Call("CameraFixture", "SetupCurrentNull"), "ok");
        EXPECT_EQ(GetRenderManager().GetCurrentCamera(), nullptr);
        // The device is a local of this block and must be unset before it is destroyed.
        SetGfxDevice(nullptr);
    }
    DestroyObjectHighLevel(m_Object);
    m_Object = nullptr;
    LogModeRecorder log;
    // The camera is already destroyed here, yet the null argument is logged and nothing is raised.
    EXPECT_EQ(Call("CameraFixture", "CopyFromNull", {wrapper}), "ok");
    EXPECT_EQ(LogModeRecorder::Count("Camera to copy from must not be null"), 1);
    // rfind from position 0 tests only how the answer begins, leaving the rest of the message
    // open.
    EXPECT_EQ(Call("CameraFixture", "Destroyed", {wrapper}).rfind("NullReferenceException", 0), 0u);
}
} // namespace
