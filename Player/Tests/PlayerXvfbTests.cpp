// The player's real window under an X server (Xvfb), driven by xdotool: full screen on Alt+Enter,
// pausing on focus loss, repainting when uncovered while paused, storing the screen after a drag
// resize, the X clipboard (with xclip where it is installed), and the screen selector's dialog. The
// sample game runs with a recording device that reports itself as OpenGL, so the screen manager takes
// the OpenGL path. Skipped where Xvfb or xdotool is missing.
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowDisplay.h"
#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "Player/PlayerCommandLine.h"
#include "Player/PlayerLoop.h"
#include "Player/PlayerStartup.h"
#include "Player/PlayerState.h"
#include "Player/PlayerWindow.h"
#include "Player/ScreenManagerLinux.h"
#include "Player/ScreenSelectorDialog.h"
#include "Player/ScreenSelectorDialogLoader.h"
#include "Player/TabPages.h"
#include "Player/Tests/SampleGameEngine.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/RawInput.h"
#include "Runtime/Misc/Cursor.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Utilities/Argv.h"

#include "Platform/Window/Tests/XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <GL/gl.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <gtk/gtk.h>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>

namespace
{
std::string Run(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
            output += buffer;
        pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output;
}

struct XvfbRun
{
    void (*body)();
    bool loadFirstLevel;
};

// The bodies one after another on the sample game, each in a fresh process, with an X server and a
// preferences folder of the test's own. A fresh process runs the test again up to the statement it
// checks: it finds the server and the folder its parent made in its environment.
void RunOnSampleGameUnderXvfb(std::initializer_list<XvfbRun> runs)
{
    const bool parent = getenv("ZELTA_XVFB_TEST_PARENT") == nullptr;
    XvfbServer server;
    char folder[] = "/tmp/xvfb_prefs_XXXXXX";
    if (parent)
    {
        ASSERT_TRUE(server.Start());
        ASSERT_NE(mkdtemp(folder), nullptr);
        setenv("XDG_CONFIG_HOME", folder, 1);
        setenv("DISPLAY", server.GetDisplay().c_str(), 1);
        setenv("ZELTA_XVFB_TEST_PARENT", "1", 1);
        unsetenv("SDL_VIDEODRIVER");
    }
    for (const XvfbRun& run : runs)
        RunOnSampleGameInAFreshProcess(run.body, run.loadFirstLevel);
    unsetenv("ZELTA_XVFB_TEST_PARENT");
    unsetenv("DISPLAY");
    if (parent)
        std::system((std::string("rm -rf ") + folder).c_str());
}

// The messages of a while, as the message loop takes them.
void Pump(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        WindowMessage message;
        while (PeekWindowMessage(message, true))
            DispatchWindowMessage(message);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The messages until `done` holds, or at most `limitMilliseconds`; whether it held. A loaded machine
// (a sanitizer build on two busy cores) takes a while for the X server's events to come back: the checks
// after it wait for the state they check, not for a guessed time.
bool PumpUntil(const std::function<bool()>& done, int limitMilliseconds = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMilliseconds);
    while (!done() && std::chrono::steady_clock::now() < end)
        Pump(20);
    return done();
}

int CountLogLines(const RecordingGfxDevice& device, const std::string& line)
{
    int count = 0;
    for (const std::string& entry : device.GetLog())
        count += entry == line;
    return count;
}

intptr_t OtherWindowProcedure(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam)
{
    return DefaultWindowProcedure(window, message, wParam, lParam);
}

// The loaded shaders' parsed forms hold state of the device they were parsed with, which only that
// device may release: they go before the device changes under them (a resolution switch parses them
// again with the new one).
void DropParsedShaderForms()
{
    std::vector<Object*> shaders;
    Object::FindObjectsOfType(ClassID(Shader), &shaders);
    for (Object* shader : shaders)
        static_cast<Shader*>(shader)->DropParsedForm();
}

// The recording device stands in for the player's device during the test and hands it back after.
struct DeviceStandIn
{
    DeviceStandIn() : previous(&GetGfxDevice())
    {
        DropParsedShaderForms();
        SetGfxDevice(&device);
    }
    ~DeviceStandIn()
    {
        DestroyRawInput();
        DropParsedShaderForms();
        SetGfxDevice(previous);
    }
    GfxDevice* previous;
    RecordingGfxDevice device{kGfxRendererOpenGL};
};

// The player's own message loop for a while (a quit message from another thread ends it): the frames
// it presented and the share of the time it kept the processor busy.
struct LoopRun
{
    int frames;
    double busyShare;
};

double ThreadProcessorSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

LoopRun RunPlayerLoopFor(const RecordingGfxDevice& device, int milliseconds)
{
    const int framesBefore = CountLogLines(device, "PresentFrame()");
    const double processorBefore = ThreadProcessorSeconds();
    std::thread quitter(
        [milliseconds]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            PostQuitWindowMessage(0);
        });
    PlayerMessageLoop();
    quitter.join();
    return LoopRun{CountLogLines(device, "PresentFrame()") - framesBefore,
                   (ThreadProcessorSeconds() - processorBefore) / (milliseconds * 0.001)};
}

// Another program (xclip) pastes what the player copied, and the player pastes what it copied, whole.
// The player serves its copy while its messages are taken, so the paste runs beside them.
void ExpectClipboardRoundTripWithAnotherProgram(const std::string& text)
{
    std::atomic<bool> pasted{false};
    std::string pastedByXclip;
    std::thread paste(
        [&]
        {
            pastedByXclip = Run("timeout 10 xclip -o -selection clipboard");
            pasted = true;
        });
    while (!pasted)
        Pump(20);
    paste.join();
    EXPECT_EQ(text, pastedByXclip);

    const std::string other = "\xC3\xBC\xC3\xB1\xC3\xAF \xE2\x82\xAC \xF0\x9F\x8E\xAE";
    Run("printf '%s' '" + other + "' | xclip -i -selection clipboard >/dev/null 2>&1");
    PumpUntil([&] { return GetClipboardText() == other; });
    EXPECT_EQ(other, GetClipboardText());
    // xclip serves its copy until another program takes the clipboard: the player does, and xclip ends
    // (it would otherwise hold the test's files open).
    SetClipboardText(text);
    Pump(100);
}

void PlayerWindowUnderX()
{
    DeviceStandIn standIn;
    RecordingGfxDevice& device = standIn.device;
    RegisterWindowClass(kPlayerWindowClassName, PlayerMainWndProc, 0);
    CreateMainWindow();
    CreateRawInput(gMainWindow);
    SwitchToStoredResolution();
    ShowPlatformWindow(gMainWindow, true);
    gPlayerRunning = true;
    ScreenManagerLinux& screen = *GetPlayerScreenManager();
    PumpUntil([&] { return screen.GetWidth() == 640 && screen.GetHeight() == 480; });
    EXPECT_EQ(640, screen.GetWidth());
    EXPECT_EQ(480, screen.GetHeight());

    const std::string player = Run("xdotool search --sync --onlyvisible --name '^Sample Game$' | head -1");
    ASSERT_FALSE(player.empty());
    Run("xdotool windowfocus --sync " + player);
    PumpUntil([] { return gWindowActive; });
    EXPECT_TRUE(gWindowActive);
    // In the foreground the loop runs frame after frame (a sanitizer build on a loaded machine draws the
    // sample's frames slowly: the loop runs until it has drawn a handful, for 20 s at most).
    int foregroundFrames = 0;
    for (int run = 0; run < 40 && foregroundFrames <= 5; ++run)
        foregroundFrames += RunPlayerLoopFor(device, 500).frames;
    EXPECT_LT(5, foregroundFrames);

    // Alt+Enter held down: the key repeats, the screen switches once, asking for the same size (the
    // display's mode nearest 640 x 480). A switch is the toggle and the size change it reports.
    const int switchesBefore = CountLogLines(device, "InvalidateState()");
    Run("xdotool keydown alt+Return; sleep 0.6; xdotool keyup alt+Return");
    PumpUntil(
        [&] {
            return screen.IsFullScreen() && CountLogLines(device, "InvalidateState()") - switchesBefore >= 2;
        });
    // The repeats still queued are taken too, so that a second switch would be counted.
    Pump(300);
    EXPECT_TRUE(screen.IsFullScreen());
    EXPECT_EQ(2, CountLogLines(device, "InvalidateState()") - switchesBefore);
    const int mode = screen.GetDisplay().FindClosestMode(640, 480, true);
    ASSERT_LE(0, mode);
    EXPECT_EQ(screen.GetDisplay().GetModes()[size_t(mode)].width, screen.GetWidth());
    EXPECT_EQ(1, PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1));

    // Another window takes the focus: the OpenGL path leaves full screen and the player pauses.
    RegisterPlatformWindowClass("OtherWindow", OtherWindowProcedure, 0);
    WindowHandle other =
        CreatePlatformWindow("OtherWindow", "Other Window", kWindowStyleNone, 100, 100, nullptr);
    ShowPlatformWindow(other, true);
    Pump(200);
    const std::string otherId = Run("xdotool search --sync --onlyvisible --name '^Other Window$' | head -1");
    Run("xdotool windowfocus --sync " + otherId);
    PumpUntil(
        [&]
        {
            return !gWindowActive && !screen.IsFullScreen() && GetPlayerPause() == kPlayerPausing &&
                   PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1) == 0;
        });
    EXPECT_FALSE(gWindowActive);
    EXPECT_FALSE(screen.IsFullScreen());
    EXPECT_EQ(kPlayerPausing, GetPlayerPause());
    EXPECT_EQ(0, PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1));

    // The loop's next turn pauses; then it waits for messages instead of turning. The busy share is taken
    // once paused: the pausing turn's own frame would count against it on a slow (sanitizer) build.
    const LoopRun pausing = RunPlayerLoopFor(device, 400);
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    EXPECT_GE(1, pausing.frames);
    const LoopRun paused = RunPlayerLoopFor(device, 400);
    EXPECT_EQ(0, paused.frames);
    EXPECT_GT(0.25, paused.busyShare);

    // Paused: uncovering the window repaints the last frame.
    const int framesBefore = CountLogLines(device, "PresentFrame()");
    Run("xdotool windowunmap --sync " + player + "; xdotool windowmap --sync " + player);
    PumpUntil([&] { return CountLogLines(device, "PresentFrame()") > framesBefore; });
    EXPECT_LT(framesBefore, CountLogLines(device, "PresentFrame()"));

    // A drag resize is a switch: the size is stored.
    Run("xdotool windowsize --sync " + player + " 500 400");
    PumpUntil(
        [&]
        {
            return screen.GetWidth() == 500 &&
                   PlayerPrefs::GetInt("Screenmanager Resolution Width", -1) == 500 &&
                   PlayerPrefs::GetInt("Screenmanager Resolution Height", -1) == 400;
        });
    EXPECT_EQ(500, screen.GetWidth());
    EXPECT_EQ(500, PlayerPrefs::GetInt("Screenmanager Resolution Width", -1));
    EXPECT_EQ(400, PlayerPrefs::GetInt("Screenmanager Resolution Height", -1));

    // The X server's clipboard: text the player copies beyond ASCII comes back the same.
    const std::string text = "caf\xC3\xA9 \xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80";
    SetClipboardText(text);
    PumpUntil([&] { return GetClipboardText() == text; });
    EXPECT_EQ(text, GetClipboardText());
    if (HasTestProgram("xclip"))
        ExpectClipboardRoundTripWithAnotherProgram(text);

    DestroyPlatformWindow(other);
}
} // namespace

namespace
{
// The player's window through its switches as the settings and the stored preferences ask: a stored
// size of 0 or below gives way to the defaults, the stored quality is in force for the start-up switch,
// "-popupwindow" keeps the window frameless, and the resizable setting keeps it resizable down to
// 128 x 128.
void WindowSettingsUnderX()
{
    DeviceStandIn standIn;
    const char* const arguments[] = {"SampleGame", "-popupwindow"};
    SetupArgv(2, arguments);
    ASSERT_TRUE(ParseCommandLine());
    PlayerPrefs::SetInt("Screenmanager Resolution Width", 0);
    PlayerPrefs::SetInt("Screenmanager Resolution Height", -5);
    PlayerPrefs::SetInt("ZeltaGraphicsQuality", 1);
    // The window layer writes frame hints only where a window manager made their atom; there is none
    // on this server, so the test makes it (while the layer's connection keeps the server from
    // resetting its atoms).
    ASSERT_TRUE(InitializeWindowLayer());
    Run("xprop -root -f _MOTIF_WM_HINTS 32c -set _MOTIF_WM_HINTS 0");
    RegisterWindowClass(kPlayerWindowClassName, PlayerMainWndProc, 0);
    CreateMainWindow();
    SwitchToStoredResolution();
    ShowPlatformWindow(gMainWindow, true);
    Pump(200);
    ScreenManagerLinux& screen = *GetPlayerScreenManager();
    EXPECT_EQ(640, screen.GetWidth());
    EXPECT_EQ(480, screen.GetHeight());
    EXPECT_EQ(640, PlayerPrefs::GetInt("Screenmanager Resolution Width", -1));
    EXPECT_EQ(480, PlayerPrefs::GetInt("Screenmanager Resolution Height", -1));
    EXPECT_EQ(1, GetQualitySettings().GetCurrentIndex());

    const std::string player = Run("xdotool search --sync --onlyvisible --name '^Sample Game$' | head -1");
    ASSERT_FALSE(player.empty());
    // A drag resize is a second switch; what the window manager is told holds after each.
    for (int pass = 0; pass < 2; ++pass)
    {
        const std::string hints = Run("xprop -id " + player + " WM_NORMAL_HINTS _MOTIF_WM_HINTS");
        EXPECT_NE(std::string::npos, hints.find("program specified minimum size: 128 by 128")) << hints;
        EXPECT_EQ(std::string::npos,
                  hints.find("program specified maximum size: " + std::to_string(screen.GetWidth()) + " by"))
            << hints;
        // Motif hints: flags 2 (decorations given), functions, decorations 0 (no frame).
        EXPECT_NE(std::string::npos, hints.find("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0, 0x0,"))
            << hints;
        Run("xdotool windowsize --sync " + player + " 500 400");
        Pump(300);
    }
    EXPECT_EQ(500, screen.GetWidth());
}

// The start-up switch makes the window's OpenGL context with the stored quality level's anti-aliasing
// (4 samples: the count the software rasterizer offers).
void StoredQualityAntiAliasesUnderX()
{
    GetQualitySettings().GetLevels()[5].antiAliasing = 4;
    PlayerPrefs::SetInt("ZeltaGraphicsQuality", 5);
    RegisterWindowClass(kPlayerWindowClassName, PlayerMainWndProc, 0);
    CreateMainWindow();
    // The real OpenGL device, drawing on this thread, in place of the sample game's null device.
    RegisterGLGfxDevice();
    testing::internal::CaptureStdout();
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGL, kGfxCreateDirect);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, device);
    GfxDevice* nullDevice = &GetGfxDevice();
    DropParsedShaderForms();
    SetGfxDevice(device);
    SwitchToStoredResolution();
    EXPECT_EQ(5, GetQualitySettings().GetCurrentIndex());
    GLint samples = -1;
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_EQ(4, samples);
    // The null device shuts the game down: the shaders give up this device's state first.
    DropParsedShaderForms();
    DestroyGfxDevice();
    SetGfxDevice(nullDevice);
}
} // namespace

TEST(PlayerXvfb, WindowKeepsItsSettingsThroughSwitches)
{
    if (!HasTestProgram("Xvfb") || !HasTestProgram("xdotool") || !HasTestProgram("xprop"))
        GTEST_SKIP() << "Xvfb, xdotool and xprop are needed";
    RunOnSampleGameUnderXvfb({{&WindowSettingsUnderX, true}, {&StoredQualityAntiAliasesUnderX, true}});
}

TEST(PlayerXvfb, RealWindowSwitchesPausesRepaintsAndStores)
{
    if (!HasTestProgram("Xvfb") || !HasTestProgram("xdotool"))
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    RunOnSampleGameUnderXvfb({{&PlayerWindowUnderX, true}});
}

// =====================================================================================================
// the default cursor
// =====================================================================================================
namespace
{
// The opaque pixels of the cursor the X server shows now, counted by colour (ARGB).
std::map<unsigned long, int> ReadShownCursorPixels()
{
    std::map<unsigned long, int> colours;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return colours;
    if (XFixesCursorImage* image = XFixesGetCursorImage(display))
    {
        for (int i = 0; i < image->width * image->height; ++i)
            if ((image->pixels[i] & 0xFF000000u) != 0)
                ++colours[image->pixels[i] & 0xFFFFFFFFu];
        XFree(image);
    }
    XCloseDisplay(display);
    return colours;
}

// The player settings' default cursor is the window's cursor from the start-up on: made of the
// texture's pixels.
void DefaultCursorUnderX()
{
    DeviceStandIn standIn;
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, 0));
    const std::vector<ColorRGBA32> red(256, ColorRGBA32(255, 0, 0, 255));
    texture->SetPixels32(0, red.data(), 256);
    PlayerSettings& settings = GetPlayerSettings();
    settings.defaultCursor.instanceID = texture->GetInstanceID();
    settings.cursorHotspot = Vector2f(0.0f, 0.0f);
    settings.displayResolutionDialog = 0;
    RegisterWindowClass(kPlayerWindowClassName, PlayerMainWndProc, 0);
    CreateMainWindow();
    ASSERT_TRUE(PlayerStartFirstLevel(false));
    ShowPlatformWindow(gMainWindow, true);
    const std::string player = Run("xdotool search --sync --onlyvisible --name '^Sample Game$' | head -1");
    ASSERT_FALSE(player.empty());
    Run("xdotool mousemove --sync --window " + player + " 100 100");
    Pump(100);
    const std::map<unsigned long, int> colours = ReadShownCursorPixels();
    ASSERT_EQ(1u, colours.size());
    EXPECT_EQ(0xFFFF0000u, colours.begin()->first);
}
} // namespace

TEST(PlayerXvfb, DefaultCursorShowsOverTheWindow)
{
    if (!HasTestProgram("Xvfb") || !HasTestProgram("xdotool"))
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    RunOnSampleGameUnderXvfb({{&DefaultCursorUnderX, false}});
}

// =====================================================================================================
// the screen selector's dialog
// =====================================================================================================
namespace
{
// Presses `key` in the selector once it is on the screen, from the background while the dialog runs. A
// selector that never shows ends the test's process instead of leaving it waiting.
void PressInSelectorWhenShown(const std::string& key)
{
    Run("(selector=$(timeout 20 xdotool search --sync --onlyvisible --name '^Sample Game Configuration$' | "
        "head -1); "
        "if [ -n \"$selector\" ]; then xdotool windowfocus --sync $selector key " +
        key + "; else kill -ABRT " + std::to_string(getpid()) + "; fi) >/dev/null 2>&1 &");
}

void SelectorUnderX()
{
    GetPlayerSettings().displayResolutionDialog = 1;
    ScreenSelectorDialogLoader dialog(GetScreenSelectorModulePath());
    SetScreenSelectorView(&dialog);
    PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", 1);

    // Return plays: the windowed choice the defaults ticked is stored.
    PressInSelectorWhenShown("Return");
    EXPECT_TRUE(ShowScreenSelector());
    EXPECT_EQ(0, PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1));

    // Escape is "Quit".
    PressInSelectorWhenShown("Escape");
    EXPECT_FALSE(ShowScreenSelector());
    SetScreenSelectorView(nullptr);
}

// Once the selector shows: its "Input" page, a double click on the first row's "Primary" cell, then the
// shell commands `inCapture` once the capture window ($capture) shows. A capture window that never
// shows ends the test's process.
gboolean CaptureFirstPrimaryCell(gpointer inCapture)
{
    GtkWidget* selector = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* window = windows; window != nullptr; window = window->next)
        if (gtk_widget_get_mapped(GTK_WIDGET(window->data)) &&
            std::string("Sample Game Configuration") == gtk_window_get_title(GTK_WINDOW(window->data)))
            selector = GTK_WIDGET(window->data);
    g_list_free(windows);
    if (selector == nullptr)
        return G_SOURCE_CONTINUE;
    gtk_notebook_set_current_page(GTK_NOTEBOOK(gtk_widget_get_parent(GetTabPage(1))), 1);
    GtkTreeView* rows = GTK_TREE_VIEW(ScreenSelectorDialog::GetPageItem(1, "input-rows"));
    if (!gtk_widget_get_mapped(GTK_WIDGET(rows)))
        return G_SOURCE_CONTINUE;
    GdkRectangle cell;
    GtkTreePath* first = gtk_tree_path_new_first();
    gtk_tree_view_get_cell_area(rows, first, gtk_tree_view_get_column(rows, 1), &cell);
    gtk_tree_path_free(first);
    if (cell.height <= 0)
        return G_SOURCE_CONTINUE;
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_tree_view_get_bin_window(rows), &x, &y);
    x += cell.x + cell.width / 2;
    y += cell.y + cell.height / 2;
    Run("(xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
        " click --repeat 2 --delay 80 1; capture=$(timeout 20 xdotool search --sync --onlyvisible --name "
        "'^Input Configuration$' | head -1); if [ -n \"$capture\" ]; then " +
        static_cast<const char*>(inCapture) + "; else kill -ABRT " + std::to_string(getpid()) +
        "; fi) >/dev/null 2>&1 &");
    return G_SOURCE_REMOVE;
}

// Rebinding through the capture window stores the key at once.
void SelectorRebindsUnderX()
{
    GetPlayerSettings().displayResolutionDialog = 1;
    ScreenSelectorDialogLoader dialog(GetScreenSelectorModulePath());
    SetScreenSelectorView(&dialog);
    // The key X in the capture window, then Escape in the selector.
    const char* rebind =
        "xdotool windowfocus --sync $capture key x; sleep 0.5; xdotool windowfocus --sync "
        "$(xdotool search --onlyvisible --name '^Sample Game Configuration$' | head -1) key Escape";
    g_timeout_add(100, CaptureFirstPrimaryCell, const_cast<char*>(rebind));
    EXPECT_FALSE(ShowScreenSelector());
    SetScreenSelectorView(nullptr);
    EXPECT_EQ("x", std::string(PlayerPrefs::GetString("__Input Key PosHorizontal").c_str()));
    EXPECT_EQ(StringToKey("x"), GetInputManager().GetAxes()[0].positiveButton);
}

// SIGTERM while a capture waits ends the capture and the selector as "Quit", binding nothing (it runs
// before the rebinding, whose key stays stored). A process still running 20 s after the signal is ended.
void SelectorSignalledDuringCaptureUnderX()
{
    InstallCloseSignalHandlers();
    GetPlayerSettings().displayResolutionDialog = 1;
    ScreenSelectorDialogLoader dialog(GetScreenSelectorModulePath());
    SetScreenSelectorView(&dialog);
    const int keyBefore = GetInputManager().GetAxes()[0].positiveButton;
    const std::string pid = std::to_string(getpid());
    const std::string signal =
        "kill -TERM " + pid + "; waited=0; while kill -0 " + pid +
        " && [ $waited -lt 200 ]; do sleep 0.1; waited=$((waited + 1)); done; kill -0 " + pid +
        " && kill -ABRT " + pid;
    g_timeout_add(100, CaptureFirstPrimaryCell, const_cast<char*>(signal.c_str()));
    EXPECT_FALSE(ShowScreenSelector());
    SetScreenSelectorView(nullptr);
    EXPECT_EQ(keyBefore, GetInputManager().GetAxes()[0].positiveButton);
    EXPECT_EQ("", std::string(PlayerPrefs::GetString("__Input Key PosHorizontal").c_str()));
}

// The player's own path after its graphics: quitting the selector loads no level and runs nothing.
void SelectorQuitBeforeTheFirstLevel()
{
    GetPlayerSettings().displayResolutionDialog = 1;
    PressInSelectorWhenShown("Escape");
    EXPECT_FALSE(PlayerStartFirstLevel(false));
    EXPECT_FALSE(gPlayerRunning);
    EXPECT_EQ(0, Object::FindObjectsOfType(ClassID(GameObject)));
}
} // namespace

TEST(PlayerXvfb, ScreenSelectorShowsPlaysAndQuits)
{
    if (!HasTestProgram("Xvfb") || !HasTestProgram("xdotool"))
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    RunOnSampleGameUnderXvfb({{&SelectorUnderX, true},
                              {&SelectorSignalledDuringCaptureUnderX, true},
                              {&SelectorRebindsUnderX, true},
                              {&SelectorQuitBeforeTheFirstLevel, false}});
}
