// The player's screen manager over an injected display and a recording device of each kind: what a
// switch changes, the preferences every switch stores, the cursor rules, and the fatal failure.
#include "Player/ScreenManagerLinux.h"

#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "PlatformDependent/Linux/Tests/FakeDisplayBackend.h"
#include "Player/PlayerState.h"
#include "Player/PlayerWindow.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/Tests/PlayerPrefsTestFolder.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Each case gets a new screen manager over a fake display with three modes and an attached 640 x
// 480 window. SetUp installs no device, so a case that switches resolution calls UseDevice first.
// The preferences live in a test folder, so what a case stores there lasts no longer than the
// fixture.
class ScreenManagerLinuxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // With both variables unset the environment names no display, and the one the cases work
        // with is the injected m_Display.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        InitializeObjectModelForTests();
        m_Prefs.reset(new PlayerPrefsTestFolder("Screen"));
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;

        // The backend works on m_Display itself: cases still add modes or set arrangeFails after
        // SetUp, and read changes and restores back from it. It must therefore outlive the
        // manager, which TearDown destroys explicitly.
        m_Display.modes = {Mode(640, 480), Mode(800, 600), Mode(1024, 768)};
        RegisterPlatformWindowClass("ScreenTest", DefaultWindowProcedure, 0);
        // The size given here is the one cases expect before a switch, as
        // MinimisingKeepsTheScreenSize does with 640 and 480.
        m_Window = CreatePlatformWindow("ScreenTest", "", kWindowStyleNone, 640, 480, nullptr);
        ASSERT_NE(nullptr, m_Window);
        CreateScreenManager(
            new ScreenManagerLinux(std::unique_ptr<DisplayBackend>(new FakeDisplayBackend(m_Display))));
        Screen().SetWindow(m_Window);
    }
    void TearDown() override
    {
        // The manager goes first, while the window it was given still exists; the window class is
        // unregistered only after the window layer has shut down.
        DestroyScreenManager();
        ShutdownWindowLayer();
        UnregisterPlatformWindowClass("ScreenTest");
        if (m_PreviousDevice != nullptr)
            SetGfxDevice(m_PreviousDevice);
        // Null in the cases that never call UseDevice, where the delete does nothing.
        delete m_Device;
        m_Prefs.reset();
    }

    // Modes differ in size alone; the two trailing values are the same for each, so they cannot
    // influence which mode a case ends up with.
    static PlatformDisplayMode Mode(int width, int height)
    {
        return PlatformDisplayMode{width, height, 60, 32};
    }
    ScreenManagerLinux& Screen() { return *GetPlayerScreenManager(); }
    // Meant for one call per case: m_Device keeps only the latest device, and that is the one
    // TearDown deletes.
    void UseDevice(GfxDeviceRenderer kind)
    {
        m_Device = new RecordingGfxDevice(kind);
        SetGfxDevice(m_Device);
    }
    // A missing key reads as -1, a value no switch here stores, so passing -1 for all three
    // arguments asserts that nothing was written.
    static void ExpectStored(int width, int height, int fullScreen)
    {
        EXPECT_EQ(width, PlayerPrefs::GetInt("Screenmanager Resolution Width", -1));
        EXPECT_EQ(height, PlayerPrefs::GetInt("Screenmanager Resolution Height", -1));
        EXPECT_EQ(fullScreen, PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1));
    }

    FakeDisplay m_Display;
    WindowHandle m_Window = nullptr;
    RecordingGfxDevice* m_Device = nullptr;
    GfxDevice* m_PreviousDevice = nullptr;
    std::unique_ptr<PlayerPrefsTestFolder> m_Prefs;
};
} // namespace

// Full screen takes over the window's current size, and leaving it restores the display once. The
// three preferences are checked after each real switch, since they are rewritten together.
TEST_F(ScreenManagerLinuxTest, FullScreenToggleKeepsTheSizeAndStoresEverySwitch)
{
    UseDevice(kGfxRendererOpenGL);
    ASSERT_TRUE(Screen().SetResolutionImmediate(800, 600, false, 0));
    ExpectStored(800, 600, 0);
    Screen().SetFullscreen(true);
    EXPECT_TRUE(Screen().IsFullScreen());
    // A single entry also proves that the windowed switch to 800 x 600 before it left the
    // display's mode alone.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{800, 600}}), m_Display.changes);
    ExpectStored(800, 600, 1);
    Screen().SetFullscreen(true); // no change: nothing happens
    EXPECT_EQ(1u, m_Display.changes.size());
    Screen().SetFullscreen(false);
    EXPECT_FALSE(Screen().IsFullScreen());
    EXPECT_EQ(1, m_Display.restores);
    ExpectStored(800, 600, 0);
    // A drag resize is a switch too.
    HandleWindowResize(700, 500);
    // 700 x 500 is none of the display's modes: a window may have a size that full screen could
    // not offer.
    EXPECT_EQ(700, Screen().GetWidth());
    ExpectStored(700, 500, 0);
}

TEST_F(ScreenManagerLinuxTest, MinimisingKeepsTheScreenSize)
{
    UseDevice(kGfxRendererOpenGL);
    // A minimised window reports a size of 0 x 0. Were it taken as a switch, the screen would
    // shrink to nothing and the zeros would be stored for the next start.
    PlayerMainWndProc(m_Window, kWindowMessageSize, kWindowSizeMinimized, MakeSizeParam(0, 0));
    EXPECT_EQ(640, Screen().GetWidth());
    EXPECT_EQ(480, Screen().GetHeight());
    PlayerMainWndProc(m_Window, kWindowMessageSize, kWindowSizeRestored, MakeSizeParam(600, 400));
    EXPECT_EQ(600, Screen().GetWidth());
    ExpectStored(600, 400, 0);
}

// The window's size becomes the render manager's window rectangle, which the cameras' pixel
// rectangles and aspects follow.
TEST_F(ScreenManagerLinuxTest, WindowSizeReachesTheRenderManager)
{
    // SetUp attached the window before this render manager was in the context, so the attach is
    // repeated below to let the size reach it.
    Object* manager = Object::Produce(ClassID(RenderManager));
    SetManagerPtrInContext(ManagerContext::kRenderManager, manager);
    // So does a window's as it is attached, as batch mode's hidden window is, which no switch follows.
    Screen().SetWindow(m_Window);
    EXPECT_EQ(Rectf(0, 0, 640, 480), GetRenderManager().GetWindowRect());
    UseDevice(kGfxRendererOpenGL);
    PlayerMainWndProc(m_Window, kWindowMessageSize, kWindowSizeRestored, MakeSizeParam(600, 400));
    EXPECT_EQ(Rectf(0, 0, 600, 400), GetRenderManager().GetWindowRect());
    DeleteObjectInternal(manager);
}

// The main window hands the player settings' aspect ratios to the display: the modes they refuse are
// never offered.
TEST_F(ScreenManagerLinuxTest, MainWindowLimitsTheModesToTheAllowedAspectRatios)
{
    // The settings must be in the context before CreateMainWindow runs, because that call passes
    // their aspect ratios on to the display.
    PlayerSettings* settings = static_cast<PlayerSettings*>(Object::Produce(ClassID(PlayerSettings)));
    settings->m_SupportedAspectRatios.m_16_9 = false;
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    // 1280 / 720 is 16:9, the ratio just switched off, while the three modes of SetUp are all 4:3
    // (640 / 480 = 800 / 600 = 1024 / 768). Four modes therefore come back as three.
    m_Display.modes.push_back(Mode(1280, 720));
    RegisterWindowClass(kPlayerWindowClassName, PlayerMainWndProc, 0);
    CreateMainWindow();

    const ScreenManager::Resolutions resolutions = Screen().GetResolutions();
    EXPECT_EQ(3u, resolutions.size());
    for (const Resolution& resolution : resolutions)
        EXPECT_NE(1280, resolution.width);

    DestroyPlatformWindow(gMainWindow);
    WindowMessage message;
    // Takes out whatever messages are still queued, so that none of them reaches a later case; the
    // globals the main window used are reset after it for the same reason.
    while (PeekWindowMessage(message, true))
    {
    }
    gMainWindow = nullptr;
    gPlayerQuitting = false;
    UnregisterWindowClass(kPlayerWindowClassName);
    SetDisplayAspectRatioTest(nullptr);
    SetResizableWindowSetting(false);
    // Cleared before the delete, so the context never points to freed settings.
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    DeleteObjectInternal(settings);
}

// Batch mode's hidden window is no size for the next windowed run to open at.
TEST_F(ScreenManagerLinuxTest, NullDeviceSwitchesAndStoresNothing)
{
    UseDevice(kGfxRendererNull);
    // The call reports success although it does nothing, so a null device does not end in the
    // fatal path that UnsettableResolutionEndsThePlayer checks.
    ASSERT_TRUE(Screen().SetResolutionImmediate(1024, 768, true, 0));
    EXPECT_TRUE(m_Display.changes.empty());
    EXPECT_FALSE(Screen().IsFullScreen());
    ExpectStored(-1, -1, -1);
}

// An OpenGL switch makes the window's context anew: render textures give up their surfaces, textures
// upload and shaders parse again, and the screen's memory is counted for the new size; a null device's
// switch remakes nothing.
namespace
{
// Makes one windowed switch to 800 x 600 with a texture, a render texture and a shader alive. Each
// check compares with `remade`, so it fails both when a resource is not remade and when it is
// remade without need.
void ExpectSwitchRemakesResources(ScreenManagerLinux& screen, GfxDeviceRenderer kind, bool remade)
{
    // The device is on the stack. The inner block releases the resources while it is still the
    // current device, and the global pointer is set to null before the device itself is destroyed.
    RecordingGfxDevice device(kind);
    SetGfxDevice(&device);
    {
        ScopedTexture<Texture2D> texture;
        ASSERT_TRUE(texture->InitTexture(8, 4, kTexFormatRGBA32, 0, 1));
        ScopedTexture<RenderTexture> renderTexture;
        renderTexture->SetWidth(16);
        renderTexture->SetHeight(16);
        ASSERT_TRUE(renderTexture->Create());
        Shader* shader = Object::Produce<Shader>();
        shader->SetScript("Shader \"Before\" { SubShader { Pass { } } }");
        // The text changes behind the parsed form: only parsing again shows the new name.
        shader->AssignScriptText(std::string("Shader \"After\" { SubShader { Pass { } } }"));
        // Creating the resources may already have recorded uploads; emptying the log leaves only
        // those the switch causes.
        device.ClearLog();

        ASSERT_TRUE(screen.SetResolutionImmediate(800, 600, false, 0));
        EXPECT_EQ(remade, device.CountCalls("UploadTexture2D(") > 0) << kind;
        EXPECT_EQ(remade, std::string(shader->GetName()) == "After") << kind;
        EXPECT_EQ(remade, !renderTexture->IsCreated()) << kind;
        // The two statistics do not depend on `remade`: they must match for the null device as
        // well. At 800 x 600 the bytes come to 800 * 600 * 12 = 5760000.
        EXPECT_EQ(screen.GetWidth(), device.GetFrameStats().screenWidth) << kind;
        EXPECT_EQ(screen.GetWidth() * screen.GetHeight() * 12, device.GetFrameStats().screenBytes) << kind;
        // The shader has no scoped owner as the textures do, so it is destroyed by hand before the
        // device goes.
        DestroyObjectHighLevel(shader);
    }
    SetGfxDevice(nullptr);
}
} // namespace

TEST_F(ScreenManagerLinuxTest, OpenGLSwitchRemakesTheDeviceResources)
{
    // A copy, whereas `caps` below refers to the global itself; the copy is written back at the
    // end so the changed capabilities do not leak into other cases.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasRenderToTexture = true;
    caps.maxRenderTextureSize = 2048;
    caps.supportsRenderTextureFormat[kRTFormatARGB32] = true;
    ShaderTestEnvironment shaders;
    ExpectSwitchRemakesResources(Screen(), kGfxRendererOpenGL, true);
    // The screen is already 800 x 600 from the run before, and the helper asks for that size
    // again, now on a null device.
    ExpectSwitchRemakesResources(Screen(), kGfxRendererNull, false);
    GetGraphicsCaps() = savedCaps;
}

// Requests are only noted until Update, and a later one replaces an earlier one, so 800 x 600 is
// never applied.
TEST_F(ScreenManagerLinuxTest, PendingRequestsApplyAtTheFrameUpdate)
{
    UseDevice(kGfxRendererOpenGL);
    Screen().RequestResolution(800, 600, false, 0);
    Screen().RequestResolution(1000, 700, false, 0);
    EXPECT_EQ(640, Screen().GetWidth());
    Screen().Update();
    EXPECT_EQ(1000, Screen().GetWidth()); // only the second request
    Screen().RequestSetFullscreen(true);
    // Set after the full-screen request but before Update, which shows that the restriction is
    // examined when a request is applied, not when it is made.
    SetScreenWindowedOnly(true);
    Screen().Update();
    SetScreenWindowedOnly(false);
    EXPECT_FALSE(Screen().IsFullScreen());
}

// A lock asked for without permission is dropped, not remembered for later, and withdrawing the
// permission releases a lock already held.
TEST_F(ScreenManagerLinuxTest, CursorLockNeedsPermission)
{
    Screen().SetAllowCursorLock(false);
    Screen().SetLockCursor(true);
    EXPECT_FALSE(Screen().GetLockCursor());
    Screen().SetAllowCursorLock(true);
    EXPECT_FALSE(Screen().GetLockCursor()); // allowing does not lock by itself
    Screen().SetLockCursor(true);
    EXPECT_TRUE(Screen().GetLockCursor());
    Screen().SetAllowCursorLock(false);
    EXPECT_FALSE(Screen().GetLockCursor());
}

// Hiding takes effect only while the player has focus, but the wish is kept: regaining focus hides
// the cursor with no second SetShowCursor call.
TEST_F(ScreenManagerLinuxTest, HiddenCursorInAWindowShowsOutsideIt)
{
    Screen().SetHasFocus(false);
    Screen().SetShowCursor(false);
    EXPECT_TRUE(Screen().IsCursorShown());
    Screen().SetHasFocus(true);
    EXPECT_FALSE(Screen().IsCursorShown());
}

// For 1000 x 700, the 1024 x 768 entries are off by 24 and 68, against 200 and 100 for 800 x 600.
// Entries 0 and 2 tie, differing only in refresh rate, and the first wins. An empty list gives -1.
TEST_F(ScreenManagerLinuxTest, ClosestResolutionIsThePlainDistance)
{
    const ScreenManager::Resolutions resolutions = {{1024, 768, 0}, {800, 600, 0}, {1024, 768, 60}};
    EXPECT_EQ(0, ScreenManager::FindClosestResolution(resolutions, 1000, 700));
    EXPECT_EQ(-1, ScreenManager::FindClosestResolution({}, 1000, 700));
}

// EXPECT_EXIT runs the statement in a child process, so the exit does not end the test program,
// and the message is matched against the child's standard error.
TEST_F(ScreenManagerLinuxTest, UnsettableResolutionEndsThePlayer)
{
    UseDevice(kGfxRendererOpenGL);
    m_Display.arrangeFails = true;
    EXPECT_EXIT(Screen().SetResolutionImmediate(800, 600, false, 0), testing::ExitedWithCode(1),
                "Couldn't switch to requested monitor resolution");
}
