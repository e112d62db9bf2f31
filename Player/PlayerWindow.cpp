// The player's windows and message loop. Contents:
//   - window classes
//   - the main window and its window procedure
//   - the message loop
//   - the batch-mode window
#include "Player/PlayerWindow.h"

#include "PlatformDependent/Linux/ProcessEntry.h"
#include "PlatformDependent/Linux/SingleInstance.h"
#include "Player/PlayerCommandLine.h"
#include "Player/PlayerLoop.h"
#include "Player/PlayerShutdown.h"
#include "Player/PlayerState.h"
#include "Player/ScreenManagerLinux.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/GuiWindowEvents.h"
#include "Runtime/Input/ImeMessages.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/RawInput.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

const char kPlayerWindowClassName[] = "ZeltaWndClass";

namespace
{
const UInt32 kPlayerWindowClassStyles = 0x2B;
} // namespace

// =====================================================================================================
// window classes
// =====================================================================================================
bool RegisterWindowClass(const char* className, WindowProcedure procedure, UInt32 classStyles)
{
    if (RegisterPlatformWindowClass(className, procedure, classStyles))
        return true;
    ConsolePrintf("Failed to register window class %s: %s\n", className, "the class is already registered");
    return false;
}

bool RegisterPlayerWindowClass()
{
    return RegisterWindowClass(kPlayerWindowClassName, PlayerMainWndProc, kPlayerWindowClassStyles);
}

void UnregisterWindowClass(const char* className)
{
    UnregisterPlatformWindowClass(className);
}

// =====================================================================================================
// the main window and its window procedure
// =====================================================================================================
namespace
{
// Without player settings every ratio passes, so a missing settings object filters out no display
// mode.
bool IsAspectRatioAllowedByPlayerSettings(int width, int height)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings == nullptr || settings->IsAspectRatioAllowed(float(width), float(height));
}
} // namespace

// The window is made by class name, so RegisterPlayerWindowClass has to succeed first, and the
// screen manager must already exist because it is used here without a null check.
void CreateMainWindow()
{
    const PlayerSettings* playerSettings = GetPlayerSettingsPtr();
    const bool resizable = playerSettings != nullptr && playerSettings->resizableWindow;
    // Every resolution switch restyles the window from these, and lists only the allowed modes.
    SetResizableWindowSetting(resizable);
    SetDisplayAspectRatioTest(IsAspectRatioAllowedByPlayerSettings);
    UInt32 style = resizable ? UInt32(kWindowStyleOverlapped)
                             : UInt32(kWindowStyleCaption | kWindowStyleSystemMenu | kWindowStyleMinimizeBox);
    // "popupwindow" asks for a frameless window in windowed mode: frameless from the start, before the
    // first switch restyles it.
    if (GetPopupWindow())
        style = kWindowStyleBorderless;
    WindowHandle window = CreatePlatformWindow(kPlayerWindowClassName, "", style, 320, 240, nullptr);
    if (window == nullptr)
        ExitWithErrorDialog("Failed to create window");
    // Messages that arrive during creation still see gMainWindow as null, since it is set after
    // CreatePlatformWindow returns.
    gMainWindow = window;
    GetPlayerScreenManager()->SetWindow(window);
    SetPlatformWindowTitle(window, playerSettings != nullptr ? playerSettings->productName.c_str() : "");
}

// The user-sizing flag is up just for the duration of the switch, so code beneath OnWindowResized
// can tell this resize from one the program asked for. Without a screen manager nothing changes
// and the result is false.
bool HandleWindowResize(int width, int height)
{
    ScreenManagerLinux* screen = GetPlayerScreenManager();
    if (screen == nullptr)
        return false;
    SetUserSizingWindow(true);
    const bool result = screen->OnWindowResized(width, height);
    SetUserSizingWindow(false);
    return result;
}

namespace
{
bool IsGfxDeviceOfKind(GfxDeviceRenderer kind)
{
    // The existence test comes first because GetGfxDevice may be called only when there is a
    // device.
    return IsGfxDevice() && GetGfxDevice().GetRenderer() == kind;
}

// Works on transitions: gWindowActive still holds the old state while the steps run and is updated
// last. It starts out true, so a first activation lifts no pause and merely takes the keyboard
// focus.
void OnActivate(WindowHandle window, bool activated)
{
    if (!activated)
    {
        // A repeated deactivation, or one during quitting, skips the full-screen, cursor and pause
        // steps and just clears the flag.
        if (gWindowActive && !gPlayerQuitting)
        {
            ScreenManagerLinux* screen = GetPlayerScreenManager();
            if (IsGfxDeviceOfKind(kGfxRendererOpenGL) && screen != nullptr)
                screen->SetFullscreen(false);
            if (screen != nullptr)
                screen->SetAllowCursorLock(false);
            // Pausing rather than paused: RunIdleTurn turns it into paused and still runs one last
            // frame, so that frame can see the new state.
            if (!GetRunInBackground())
                SetPlayerPause(kPlayerPausing);
        }
        gWindowActive = false;
        return;
    }
    if (!gWindowActive)
    {
        SetPlayerPause(kPlayerRunning);
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->SetAllowCursorLock(true);
    }
    SetKeyboardFocusWindow(window);
    gWindowActive = true;
}

// The last frame again, for a window uncovered while paused.
void RepaintPausedFrame()
{
    // Needs an existing device. With an invalid device state the drawing is skipped, but the frame
    // is still begun, ended and presented so the calls stay paired.
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    if (device.IsValidState())
        RenderCamerasAndGUI();
    device.EndFrame();
    device.PresentFrame();
}

// The input-method messages and the clicks that commit a composition.
bool IsImeMessage(UInt32 message)
{
    return (message >= kWindowMessageImeStartComposition && message <= kWindowMessageImeNotify) ||
           message == kWindowMessageLButtonDown || message == kWindowMessageRButtonDown ||
           message == kWindowMessageMButtonDown;
}

bool IsGuiInputMessage(UInt32 message)
{
    // Both ranges rely on the numeric order of the message constants; renumbering them changes
    // what counts as GUI input. CommonTail names the system key-down separately.
    return (message >= kWindowMessageKeyDown && message <= kWindowMessageMouseMove) ||
           (message >= kWindowMessageSysKeyUp && message <= kWindowMessageMouseHorizontalWheel &&
            message != kWindowMessageInput);
}

// Raw input and the GUI see messages only while gPlayerRunning is set, so nothing reaches them
// before start-up ends or during a quit attempt. The GUI gets its message even if raw input has
// handled it; handled only keeps the default procedure out.
intptr_t CommonTail(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam)
{
    if (gPlayerRunning)
    {
        bool handled = false;
        HandleRawInputWindowMessage(window, message, wParam, lParam, handled);
        if (IsGuiInputMessage(message) || message == kWindowMessageSysKeyDown)
            DispatchGuiWindowMessage(message, wParam, lParam);
        if (handled)
            return 0;
    }
    return DefaultWindowProcedure(window, message, wParam, lParam);
}
} // namespace

// A message passes the single-instance check, then the input method, then the switch. A case that
// breaks goes on to CommonTail for input and default handling; a case that returns ends the
// message there.
intptr_t PlayerMainWndProc(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam)
{
    SingleInstance* singleInstance = GetPlayerSingleInstance();
    if (singleInstance != nullptr && message == singleInstance->GetIdentityMessage())
        return intptr_t(message);
    intptr_t imeResult = 0;
    // A click the input method consumes stops here and reaches neither raw input nor the GUI.
    if (IsImeMessage(message) && HandleImeMessage(window, message, wParam, lParam, imeResult))
        return imeResult;

    switch (message)
    {
    case kWindowMessageSize:
        // A minimized window's size must not become the screen resolution. Otherwise lParam packs
        // the client size: 0x02580320 gives width 0x0320 = 800 and height 0x0258 = 600.
        if (wParam != kWindowSizeMinimized)
            HandleWindowResize(LowWord(lParam), HighWord(lParam));
        break;
    case kWindowMessageExitSizeMove:
    {
        int width = 0, height = 0;
        // This message carries no size, so the final one is read from the window.
        GetPlatformWindowClientSize(window, width, height);
        HandleWindowResize(width, height);
        break;
    }
    case kWindowMessageDestroy:
        // Set before the quit message is posted, so that RunIdleTurn runs no further frame while
        // that message is on its way.
        gPlayerQuitting = true;
        gPlayerRunning = false;
        PostQuitWindowMessage(0);
        break;
    case kWindowMessageActivate:
        // Only the low word decides: a wParam of 0x00010000 counts as a deactivation.
        OnActivate(window, LowWord(intptr_t(wParam)) != 0);
        break;
    case kWindowMessageSetFocus:
        ActivateRawInput();
        SendApplicationFocus(true);
        break;
    case kWindowMessageKillFocus:
        // The reverse of gaining focus: the application hears of the loss before raw input is
        // switched off.
        SendApplicationFocus(false);
        DeactivateRawInput();
        break;
    case kWindowMessagePaint:
        // A running player presents its next frame anyway; a paused one has to redraw what was
        // uncovered.
        if (gPlayerRunning && GetPlayerPause() == kPlayerPaused)
            RepaintPausedFrame();
        return 0;
    case kWindowMessageClose:
        // A refused quit leaves the window and the engine as they are.
        if (!TryQuitPlayer(false))
            return 0;
        // An OpenGL context must go before its window.
        if (IsGfxDeviceOfKind(kGfxRendererOpenGL))
            FinalPlayerShutdown();
        DestroyPlatformWindow(window);
        // The class can go only after its window, so this follows the destruction.
        UnregisterWindowClass(kPlayerWindowClassName);
        if (window == gMainWindow)
            gMainWindow = nullptr;
        return 0;
    case kWindowMessageEraseBackground:
        // Nonzero reports the background as erased, which keeps the default procedure from
        // painting over the frame.
        return 1;
    case kWindowMessageGetMinMaxInfo:
    {
        WindowMinMaxInfo* info = reinterpret_cast<WindowMinMaxInfo*>(lParam);
        info->minTrackWidth = 128;
        info->minTrackHeight = 128;
        break;
    }
    case kWindowMessageSysKeyDown:
        // Alt+Enter switches between window and full screen. The repeat bit is set on
        // auto-repeated presses, so holding the keys toggles once.
        if (wParam == kWindowKeyReturn && (lParam & kKeyRepeatBit) == 0)
        {
            if (ScreenManagerLinux* screen = GetPlayerScreenManager())
                screen->SetFullscreen(!screen->IsFullScreen());
            return 0;
        }
        break;
    case kWindowMessageSysCommand:
    {
        // The system uses the low four bits itself, so they are masked off before comparing:
        // 0xF103 becomes 0xF100. Returning 0 below suppresses the menu, screen saver and monitor
        // power commands.
        const uintptr_t command = wParam & 0xFFF0;
        if (command == kWindowSysCommandKeyMenu || command == kWindowSysCommandScreenSave ||
            command == kWindowSysCommandMonitorPower)
            return 0;
        break;
    }
    default:
        break;
    }
    return CommonTail(window, message, wParam, lParam);
}

// =====================================================================================================
// the message loop
// =====================================================================================================
namespace
{
// A later start with "single-instance" hands its activation over: the window comes to the front.
void ServiceOtherInstances()
{
    SingleInstance* singleInstance = GetPlayerSingleInstance();
    if (singleInstance == nullptr)
        return;
    EngineStringArray texts;
    singleInstance->ServiceOtherInstances(texts);
    // The texts serve only as a sign that another start called; their content is not read. Other
    // instances are answered in batch mode too, but no window is raised there.
    if (!texts.empty() && gMainWindow != nullptr && !IsBatchmode())
    {
        ShowPlatformWindow(gMainWindow, true);
        SetKeyboardFocusWindow(gMainWindow);
    }
}

// Decides between polling, which leaves room for idle turns, and blocking until a message comes.
// Example: an inactive window without run-in-background polls while pausing, the next idle turn
// makes it paused, and from then on the loop blocks.
bool ShouldPeekWithoutWaiting()
{
    return gWindowActive || (!gPlayerQuitting && GetRunInBackground()) || GetPlayerPause() == kPlayerPausing;
}

// A turn with no message waiting: run a frame unless quitting, paused or the device is not ready.
void RunIdleTurn()
{
    if (gPlayerQuitting)
        return;
    if (IsGfxDevice() && !GetGfxDevice().IsReadyToBeginFrame())
        return;
    // Slows the loop while the Direct3D 9 state is invalid; the turn still goes on to the frame.
    if (IsGfxDeviceOfKind(kGfxRendererD3D9) && !GetGfxDevice().IsValidState())
        Thread::Sleep(0.1);
    InputManager* inputManager = GetInputManagerPtr();
    if (inputManager != nullptr && inputManager->GetShouldQuit())
    {
        if (gPlayerShutDown || gPlayerQuitting)
            return;
        // Cleared for the cleanup so that window messages arriving meanwhile bring no input to the
        // engine. If the cleanup is refused, it is set again and this turn continues with its
        // frame.
        gPlayerRunning = false;
        if (PlayerCleanup(true, false))
        {
            gPlayerQuitting = true;
            PostQuitWindowMessage(0);
            return;
        }
        gPlayerRunning = true;
    }
    if (GetPlayerPause() == kPlayerPaused)
        return;
    // Changed before the frame, so this last frame already runs as paused and raw input is told
    // so; the next turn returns at the check above.
    if (GetPlayerPause() == kPlayerPausing)
        SetPlayerPause(kPlayerPaused);
    UpdateRawInput(GetPlayerPause() == kPlayerPaused);
    PlayerLoop(IsBatchmode());
}

// Waiting messages go first: after each one the loop starts over, and a frame runs only when a
// peek finds the queue empty.
int RunMessageTurns()
{
    WindowMessage message;
    PeekWindowMessage(message, false);
    for (;;)
    {
        ServiceOtherInstances();
        bool taken = true;
        if (ShouldPeekWithoutWaiting())
            taken = PeekWindowMessage(message, true);
        else
            GetWindowMessage(message);
        if (taken)
        {
            // The exit code is the value given to PostQuitWindowMessage, 0 for the calls in the
            // player's windows.
            if (message.message == kWindowMessageQuit)
                return int(message.wParam);
            DispatchWindowMessage(message);
            continue;
        }
        RunIdleTurn();
    }
}
} // namespace

int PlayerMessageLoop()
{
    // Linux timers are precise to well under a millisecond, so there is no timer resolution to raise.
    // A later "single-instance" start waits at most 200 ms for its answer, so the instances are also
    // served while the loop waits for a message (paused, in the background).
    SetWindowMessageWaitWork(ServiceOtherInstances);
    const int exitCode = RunMessageTurns();
    // The hook is removed again so that waits outside the loop no longer call it.
    SetWindowMessageWaitWork(nullptr);
    return exitCode;
}

// =====================================================================================================
// the batch-mode window
// =====================================================================================================
namespace
{
const char kBatchModeWindowClassName[] = "Zelta.BatchModeWindow";
// Counts the batch-mode windows that hold the class; it is registered with the first and
// unregistered with the last.
int s_BatchModeClassReferences = 0;

bool RegisterBatchModeWindowClass()
{
    // The Windows shell version check has no counterpart here: every Linux system qualifies.
    if (s_BatchModeClassReferences == 0 &&
        !RegisterPlatformWindowClass(kBatchModeWindowClassName, BatchModeWindowProc, 0))
    {
        AppendErrorMessage("Failed to register batch mode window class: %s",
                           "the class is already registered");
        return false;
    }
    ++s_BatchModeClassReferences;
    return true;
}

void UnregisterBatchModeWindowClass()
{
    // With two holders the first call lowers the count to 1 and returns, the second reaches 0 and
    // unregisters. A call at 0 does nothing, so the count cannot go negative.
    if (s_BatchModeClassReferences == 0 || --s_BatchModeClassReferences > 0)
        return;
    if (!UnregisterPlatformWindowClass(kBatchModeWindowClassName))
        ConsolePrintf("Failed to unregister batch mode window class: %s\n",
                      "a window of the class still exists");
}
} // namespace

// On success the caller holds the object and ends it with Destroy. On failure the object and the
// class reference taken here are both given back.
BatchModeWindow* CreateBatchModeWindow(const char* title)
{
    if (!RegisterBatchModeWindowClass())
    {
        AppendErrorMessage("Failed to create batch mode window.");
        return nullptr;
    }
    BatchModeWindow* object = ENGINE_NEW(BatchModeWindow, kMemDefault)();
    // The object travels as the creation parameter; BatchModeWindowProc stores the handle in it,
    // so the result is only tested for null.
    if (CreatePlatformWindow(kBatchModeWindowClassName, title, kWindowStyleNone, 320, 240, object) == nullptr)
    {
        AppendErrorMessage("Failed to create batch mode window: %s",
                           InitializeWindowLayer() ? "the window could not be made"
                                                   : "no video driver could be started");
        ENGINE_DELETE(object, kMemDefault);
        UnregisterBatchModeWindowClass();
        return nullptr;
    }
    return object;
}

// The order matters: destroying the window makes its procedure write to this object, so the object
// is deleted afterwards, and the class reference goes last because no window may be left. The
// pointer is dead once this returns.
void BatchModeWindow::Destroy()
{
    BatchModeWindow* self = this;
    if (m_Window != nullptr && !DestroyPlatformWindow(m_Window))
        ConsolePrintf("Failed to destroy batch mode window: %s\n", "the window no longer exists");
    ENGINE_DELETE(self, kMemDefault);
    UnregisterBatchModeWindowClass();
}

intptr_t BatchModeWindowProc(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam)
{
    switch (message)
    {
    case kWindowMessageCreate:
    {
        BatchModeWindow* object = reinterpret_cast<BatchModeWindow*>(lParam);
        object->m_Window = window;
        // Lets the destroy message find the object again.
        SetPlatformWindowUserData(window, object);
        return 0;
    }
    case kWindowMessageDestroy:
    {
        BatchModeWindow* object = static_cast<BatchModeWindow*>(GetPlatformWindowUserData(window));
        PostQuitWindowMessage(0);
        // Tells the object that its window is gone, so a later Destroy skips the window and just
        // frees the object and the class.
        if (object != nullptr)
            object->m_Window = nullptr;
        SetPlatformWindowUserData(window, nullptr);
        return 0;
    }
    case kWindowMessageClose:
        // Through the player's quit attempt, which also marks the player as quitting, so that the
        // shutdown after the loop does not clean the engine up a second time.
        if (TryQuitPlayer(false) && !DestroyPlatformWindow(window))
            ConsolePrintf("Failed to destroy batch mode window: %s\n", "the window no longer exists");
        return 0;
    default:
        return DefaultWindowProcedure(window, message, wParam, lParam);
    }
}
