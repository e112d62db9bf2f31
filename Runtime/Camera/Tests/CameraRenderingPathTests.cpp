// The rendering path a camera renders with (its own, or the player settings' for -1, as far as the device
// can draw it; forward into cube maps), whether it uses HDR, and the warnings when HDR cannot be used.

#include "Runtime/Camera/Tests/CameraTestSupport.h"

#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The awake test looks for this text and the next in the log, so a change to the wording the
// camera logs has to be made here as well.
const char kHDRWithAntiAliasing[] = "HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not "
                                    "supported. This camera will render without HDR buffers. Disable "
                                    "Antialiasing in the Quality settings if you want to use HDR.";
const char kHDRFormatMissing[] = "HDR RenderTexture format is not supported on this platform. This camera "
                                 "will render without HDR buffers.";

// Each test starts with a recording device set, capabilities that allow the deferred path, and its
// own player and quality settings. A test then takes away single capabilities or settings and asks
// the camera what it would render with.
class CameraRenderingPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        // The capabilities are one global struct that the tests write to directly. This copy goes
        // back in TearDown, so a lowered capability does not reach the next test.
        m_SavedCaps = GetGraphicsCaps();
        SetDeferredCaps();
        // Producing an object needs the class registry. It is up by now because the fixture's
        // members, m_Manager among them, are constructed before SetUp runs.
        m_Player = static_cast<PlayerSettings*>(Object::Produce(ClassID(PlayerSettings)));
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, m_Player);
    }
    void TearDown() override
    {
        // The context lets go of the settings before they are deleted, so no lookup finds a dead
        // object. The cameras in m_Objects are still alive here: members are destroyed after
        // TearDown.
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        DeleteObjectInternal(m_Player);
        GetGraphicsCaps() = m_SavedCaps;
        SetGfxDevice(nullptr);
    }

    // Everything the deferred path needs.
    static void SetDeferredCaps()
    {
        // The path test calls this again before each row, so it has to switch back on whatever a
        // row can lower. A new lowered capability in the table needs its line here.
        GraphicsCaps& caps = GetGraphicsCaps();
        // Levels are ten times the shader model: the row named 2.0 uses 20, so this is 3.0.
        caps.shaderLevel = 30;
        caps.hasFragmentPrograms = true;
        caps.hasRenderToTexture = true;
        caps.supportsRenderTextureFormat[kRTFormatDepth] = true;
        caps.hasStencilInRenderTextures = true;
        caps.hasTwoSidedStencil = true;
        caps.hasReadableDepthStencil = true;
    }
    void SetAntiAliasing(int samples)
    {
        // Every level gets the value, so it does not matter which one is current.
        for (QualitySetting& level : m_Quality->GetLevels())
            level.antiAliasing = samples;
    }

    RecordingGfxDevice m_Device;
    GraphicsCaps m_SavedCaps;
    PlayerSettings* m_Player = nullptr;
    ScopedRenderManager m_Manager; // made before the quality settings: it starts the class registry
    ScopedQualitySettings m_Quality;
    // Declared last and so destroyed first, while the render manager that the cameras leave still
    // exists.
    ScopedGameObjects m_Objects;
};
} // namespace

// Paths are numbers here: 0 is vertex-lit, 1 forward, 2 deferred and -1 the player settings'
// choice. A path the device or camera cannot do falls to the next lower one that it can.
TEST_F(CameraRenderingPathTest, PathFallsBackAsTheDeviceAndCameraAllow)
{
    const struct
    {
        const char* name;
        // playerPath decides only in the rows where cameraPath is -1.
        int cameraPath, playerPath;
        bool orthographic;
        // Lambdas without captures convert to plain function pointers, so each row can carry its
        // own change to the capabilities.
        void (*lowerCaps)(GraphicsCaps&);
        int expected;
    } cases[] = {
        {"deferred with every capability", 2, 1, false, [](GraphicsCaps&) {}, 2},
        {"player settings' deferred", -1, 2, false, [](GraphicsCaps&) {}, 2},
        {"player settings' vertex-lit", -1, 0, false, [](GraphicsCaps&) {}, 0},
        {"deferred, orthographic", 2, 1, true, [](GraphicsCaps&) {}, 1},
        {"deferred, shader level 2.0", 2, 1, false, [](GraphicsCaps& c) { c.shaderLevel = 20; }, 1},
        {"deferred, no render textures", 2, 1, false, [](GraphicsCaps& c) { c.hasRenderToTexture = false; },
         1},
        {"deferred, no depth format", 2, 1, false,
         [](GraphicsCaps& c) { c.supportsRenderTextureFormat[kRTFormatDepth] = false; }, 1},
        {"deferred, no stencil in targets", 2, 1, false,
         [](GraphicsCaps& c) { c.hasStencilInRenderTextures = false; }, 1},
        {"deferred, one-sided stencil", 2, 1, false, [](GraphicsCaps& c) { c.hasTwoSidedStencil = false; },
         1},
        // The recording device makes no copy of the depth either (as OpenGL ES 2.0).
        {"deferred, no readable depth", 2, 1, false, [](GraphicsCaps& c) { c.hasReadableDepthStencil = false; },
         1},
        {"deferred down to vertex-lit", 2, 1, false,
         [](GraphicsCaps& c)
         {
             // It takes both steps to get from 2 to 0: level 20 alone ends at forward, as an
             // earlier row shows, and the lack of fragment programs then rules out forward too.
             c.shaderLevel = 20;
             c.hasFragmentPrograms = false;
         },
         0},
        {"forward, shader level 1.x", 1, 1, false, [](GraphicsCaps& c) { c.shaderLevel = 15; }, 0},
        {"forward, no fragment programs", 1, 1, false, [](GraphicsCaps& c) { c.hasFragmentPrograms = false; },
         0},
        {"vertex-lit stays", 0, 1, false, [](GraphicsCaps&) {}, 0},
    };
    Camera& camera = MakeCamera(m_Objects, "Camera");
    for (const auto& c : cases)
    {
        // Full capabilities come back before the row lowers its own; otherwise level 20 from one
        // row would still hold in those after it. The one camera is shared too, so each row sets
        // its path and projection afresh.
        SetDeferredCaps();
        c.lowerCaps(GetGraphicsCaps());
        m_Player->m_RenderingPath = c.playerPath;
        camera.SetRenderingPath(c.cameraPath);
        camera.SetOrthographic(c.orthographic);
        EXPECT_EQ(c.expected, camera.CalculateRenderingPath()) << c.name;
    }
}

TEST_F(CameraRenderingPathTest, HDRNeedsItsFormatAndNoMultisamplingOutsideDeferred)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    camera.SetHDR(true);
    // This format is also the index of the capability entry that each row switches on or off.
    const int hdrFormat = m_Device.GetDefaultHDRRTFormat();
    const struct
    {
        // The rows in turn: plain forward, forward with 4 samples, deferred with 4 samples, format
        // missing, and HDR not asked for. Only the first and third may use HDR.
        int path, antiAliasing;
        bool formatSupported, hdrAsked, expected;
    } cases[] = {
        {1, 0, true, true, true},   {1, 4, true, true, false},  {2, 4, true, true, true},
        {1, 0, false, true, false}, {1, 0, true, false, false},
    };
    for (const auto& c : cases)
    {
        camera.SetRenderingPath(c.path);
        camera.SetHDR(c.hdrAsked);
        SetAntiAliasing(c.antiAliasing);
        GetGraphicsCaps().supportsRenderTextureFormat[hdrFormat] = c.formatSupported;
        EXPECT_EQ(c.expected, camera.CalculateUsingHDR())
            << "path " << c.path << " aa " << c.antiAliasing << " format " << c.formatSupported;
    }
}

// Both reasons hold at once and both messages are expected, so the check must not stop at the
// first one it finds.
TEST_F(CameraRenderingPathTest, AwakeWithHDRWarnsOfEachReasonItCannotBeUsed)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    camera.SetRenderingPath(1);
    SetAntiAliasing(4);
    GetGraphicsCaps().supportsRenderTextureFormat[m_Device.GetDefaultHDRRTFormat()] = false;
    {
        LogListenerCapture log;
        camera.AwakeFromLoad(kDefaultAwakeFromLoad); // HDR off: no check
        EXPECT_FALSE(log.Contains("HDR"));
    }
    camera.SetHDR(true);
    LogListenerCapture log;
    camera.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(log.Contains(kHDRWithAntiAliasing));
    EXPECT_TRUE(log.Contains(kHDRFormatMissing));

    // Deferred takes HDR with multisampling; a supported format leaves nothing to say.
    camera.SetRenderingPath(2);
    // Antialiasing is still 4, so only the change to deferred can silence the first warning, and
    // only this line the second.
    GetGraphicsCaps().supportsRenderTextureFormat[m_Device.GetDefaultHDRRTFormat()] = true;
    // A new capture is needed because the earlier one already holds both warnings.
    LogListenerCapture quiet;
    camera.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(quiet.Contains("HDR"));
}

namespace
{
// Stands in for the render loop: notes the path each render hands it.
std::vector<int> s_LoopPaths;
// Only its address is used: the hooks pass it round as the loop and none of them reads through it.
char s_PathRecordingLoop;
RenderLoop* MakePathRecordingLoop(Camera&)
{
    return reinterpret_cast<RenderLoop*>(&s_PathRecordingLoop);
}
void RecordLoopPath(RenderLoop&, int path, const VisibleNodes&, Shader*, const EngineString&)
{
    s_LoopPaths.push_back(path);
}
void ForgetPathRecordingLoop(RenderLoop*) {}
// Only the three calls a render needs; the rest stay null whatever hooks the struct gains.
Camera::RenderLoopHooks MakePathRecordingHooks()
{
    Camera::RenderLoopHooks hooks = {};
    hooks.create = &MakePathRecordingLoop;
    hooks.render = &RecordLoopPath;
    hooks.destroy = &ForgetPathRecordingLoop;
    return hooks;
}
const Camera::RenderLoopHooks kPathRecordingHooks = MakePathRecordingHooks();
} // namespace

TEST_F(CameraRenderingPathTest, CubemapFacesOfADeferredCameraRenderForwardWhereverTheDeferredPathCameFrom)
{
    GetGraphicsCaps().hasCubeMaps = GetGraphicsCaps().hasRenderToCubemap = true;
    ScopedObject target(Object::Produce(ClassID(RenderTexture)));
    RenderTexture& texture = static_cast<RenderTexture&>(*target);
    texture.SetWidth(16);
    texture.SetHeight(16);
    texture.SetDimension(kTexDimCube);
    GetGraphicsCaps().supportsRenderTextureFormat[texture.GetColorFormat()] = true;
    // This is what the second round's camera resolves to, so both rounds start from the deferred
    // path.
    m_Player->m_RenderingPath = Camera::kRenderPathPrePass;
    const Camera::RenderLoopHooks* saved = Camera::GetRenderLoopHooks();
    // Set before the camera is made, so that it gets the recording loop whenever it creates one.
    Camera::SetRenderLoopHooks(&kPathRecordingHooks);
    Camera& camera = MakeCamera(m_Objects, "Camera");
    for (int path : {int(Camera::kRenderPathPrePass), int(Camera::kRenderPathUsePlayerSettings)})
    {
        camera.SetRenderingPath(path);
        s_LoopPaths.clear();
        EXPECT_TRUE(camera.StandaloneRenderToCubemap(&texture, 1));
        // The braces make a list holding one path, not a vector of that size. Comparing whole
        // lists also fails on a missing or a second render.
        EXPECT_EQ(std::vector<int>{Camera::kRenderPathForward}, s_LoopPaths) << path;
        // Forward holds for the render alone; the camera's own setting must read back unchanged,
        // -1 included.
        EXPECT_EQ(path, camera.GetRenderingPath());
    }
    // The checks above are EXPECTs, which carry on after a failure, so the hooks are put back
    // either way.
    Camera::SetRenderLoopHooks(saved);
}
