// Windows and the message queue on SDL2. Contents:
//   - state: classes, windows, the queue
//   - the video subsystem
//   - classes and windows
//   - system events turned into messages
//   - the queue
#include "Platform/Window/Window.h"

#include "Platform/Window/CloseRequests.h"
#include "Platform/Window/MessageBox.h"
#include "Platform/Window/WindowInternal.h"
#include "Platform/Window/WindowJoystick.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A window handle is a pointer to this record. CreatePlatformWindow allocates it and
// DestroyPlatformWindow deletes it, so other code checks a handle against s_Windows before reading
// through it.
struct PlatformWindow
{
    std::string className;
    WindowProcedure procedure;
    std::string title;
    UInt32 style;
    SDL_Window* sdlWindow; // null while the creation message runs
    int width;             // client size
    int height;
    bool visible;
    // Belongs to the caller: it is stored and handed back, and not freed with the window.
    void* userData;
    bool destroying; // the destroy message is running: a nested destroy does nothing
};

// =====================================================================================================
// state
// =====================================================================================================
namespace
{
struct WindowClass
{
    WindowProcedure procedure;
    UInt32 styles;
};

// Guards the window list and the queue; window procedures are always called without it.
std::mutex s_Mutex;
// Signalled for each queued message; GetWindowMessage waits on it with s_Mutex.
std::condition_variable s_MessageQueued;
// First in, first out. An entry's window is a living one, or null for the quit message; destroying
// a window removes its entries.
std::deque<WindowMessage> s_Queue;
std::vector<PlatformWindow*> s_Windows;
std::map<std::string, WindowClass> s_Classes;
// Not cleared by ShutdownWindowLayer, so a number once given for a name stays right after a
// restart of the layer.
std::map<std::string, UInt32> s_RegisteredMessages;
UInt32 s_NextRegisteredMessage = kWindowMessageFirstRegistered;
// Null or a window in the list: destroying the focus window clears it.
WindowHandle s_FocusWindow = nullptr;
WindowMessageWaitWork s_WaitWork = nullptr;
bool s_VideoStarted = false;
std::string s_VideoDriver;

// The queue is polled this often while GetWindowMessage waits, so that system events and close
// requests raised by signals are seen without a thread of their own.
const auto kWaitSlice = std::chrono::milliseconds(10);

// For callers that hold s_Mutex already; locking it a second time on the same thread is not
// allowed. The handle is only compared, not dereferenced.
bool IsWindowLocked(WindowHandle window)
{
    return window != nullptr && std::find(s_Windows.begin(), s_Windows.end(), window) != s_Windows.end();
}

} // namespace

// Windows without an SDL window are passed over, as a window is listed before SDL_CreateWindow has
// run. Takes s_Mutex itself, so it must be called without it.
WindowHandle FindPlatformWindowBySDLID(Uint32 id)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    for (PlatformWindow* window : s_Windows)
        if (window->sdlWindow != nullptr && SDL_GetWindowID(window->sdlWindow) == id)
            return window;
    return nullptr;
}

SDL_Window* GetPlatformSDLWindow(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return IsWindowLocked(window) ? window->sdlWindow : nullptr;
}

// Only records the size; no size message is queued.
void NotePlatformWindowClientSize(WindowHandle window, int width, int height)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (!IsWindowLocked(window))
        return;
    window->width = width;
    window->height = height;
}

bool IsWindowLayerStarted()
{
    return s_VideoStarted;
}

namespace
{
// The caller holds s_Mutex. Waking the waiter here means that every way of queuing a message ends
// a wait in GetWindowMessage.
void QueueLocked(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam)
{
    s_Queue.push_back(WindowMessage{window, message, wParam, lParam});
    s_MessageQueued.notify_one();
}

// =====================================================================================================
// the video subsystem
// =====================================================================================================
// Null: the environment's choice (SDL_VIDEODRIVER, else SDL's own order). A named driver overrides
// SDL_VIDEODRIVER, which SDL otherwise prefers to the program's hint: the headless fallbacks must start
// whatever driver the environment names.
bool StartVideo(const char* driver)
{
    // The reset also removes the override of an earlier fallback, so that a restart of the layer
    // follows the environment again.
    if (driver != nullptr)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // The driver is asked from SDL after the start, since with a null argument the choice was
    // SDL's.
    const char* name = SDL_GetCurrentVideoDriver();
    s_VideoDriver = name != nullptr ? name : "";
    return true;
}
} // namespace

bool InitializeWindowLayer()
{
    if (s_VideoStarted)
        return true;
    // The player decides what a termination signal means (see InstallCloseSignalHandlers).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The attempts stop at the first that succeeds. Without a display the environment's choice is
    // not tried at all, and the headless drivers come at once.
    if (IsDisplayAvailable())
        s_VideoStarted = StartVideo(nullptr) || StartVideo("offscreen") || StartVideo("dummy");
    else
        s_VideoStarted = StartVideo("offscreen") || StartVideo("dummy");
    return s_VideoStarted;
}

void ShutdownWindowLayer()
{
    // One window at a time, the list being read again for each: its procedure may destroy others
    // meanwhile. DestroyPlatformWindow takes s_Mutex and calls the procedure, so the lock must be
    // released first.
    for (;;)
    {
        WindowHandle window = nullptr;
        {
            std::lock_guard<std::mutex> lock(s_Mutex);
            if (s_Windows.empty())
                break;
            window = s_Windows.back();
        }
        DestroyPlatformWindow(window);
    }
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        // Quit messages name no window and so outlast the windows; left here, one would end the
        // message loop of the next start.
        s_Queue.clear();
        s_Classes.clear();
    }
    DropCloseRequest();
    ResetInputState();
    StopPlatformJoysticks();
    // The cursors go while the video subsystem still runs, and only if it was started.
    if (s_VideoStarted)
        ReleaseLayerCursors();
    if (s_VideoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s_VideoStarted = false;
    s_VideoDriver.clear();
}

// Empty while the layer is stopped. The pointer leads into s_VideoDriver and holds until the next
// start or shutdown.
const char* GetWindowLayerVideoDriver()
{
    return s_VideoDriver.c_str();
}

// =====================================================================================================
// classes and windows
// =====================================================================================================
bool RegisterPlatformWindowClass(const char* className, WindowProcedure procedure, UInt32 classStyles)
{
    if (className == nullptr || className[0] == '\0' || procedure == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(s_Mutex);
    // An existing entry is not replaced: a second registration of a name returns false and the
    // first procedure stays.
    return s_Classes.emplace(className, WindowClass{procedure, classStyles}).second;
}

bool UnregisterPlatformWindowClass(const char* className)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    auto found = s_Classes.find(className != nullptr ? className : "");
    if (found == s_Classes.end())
        return false;
    // A class with a living window stays registered.
    for (PlatformWindow* window : s_Windows)
        if (window->className == found->first)
            return false;
    s_Classes.erase(found);
    return true;
}

// The steps are: list the window, create its SDL window, send the create message, ask for the size
// limits. A failure in the second or third goes through DestroyPlatformWindow, so there is one
// path that frees a window.
WindowHandle CreatePlatformWindow(const char* className, const char* title, UInt32 style, int width,
                                  int height, void* createParameter)
{
    WindowProcedure procedure = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        auto found = s_Classes.find(className != nullptr ? className : "");
        if (found == s_Classes.end())
            return nullptr;
        // Copied, so that the procedure can be called below without the lock.
        procedure = found->second.procedure;
    }
    if (!InitializeWindowLayer())
        return nullptr;

    PlatformWindow* window = new PlatformWindow{className,
                                                procedure,
                                                title != nullptr ? title : "",
                                                style,
                                                nullptr,
                                                std::max(width, 1),
                                                std::max(height, 1),
                                                false,
                                                nullptr,
                                                false};
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        // Listed before the procedure first runs, because the layer's functions refuse handles
        // that are not in the list.
        s_Windows.push_back(window);
    }
    // Windows start hidden and appear with ShowPlatformWindow. Only the sizable and borderless
    // bits have an effect on the SDL window.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (style & kWindowStyleSizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (style & kWindowStyleBorderless)
        flags |= SDL_WINDOW_BORDERLESS;
    window->sdlWindow = SDL_CreateWindow(window->title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                         SDL_WINDOWPOS_UNDEFINED, window->width, window->height, flags);
    // The create message is sent only if SDL made its window, so the procedure can already use
    // that window while handling it. An answer of -1 refuses the creation.
    if (window->sdlWindow == nullptr ||
        procedure(window, kWindowMessageCreate, 0, reinterpret_cast<intptr_t>(createParameter)) == -1)
    {
        // A refused creation still tells the procedure that the window goes.
        DestroyPlatformWindow(window);
        return nullptr;
    }
    // The smallest size the user may drag the window to is the procedure's answer, asked once.
    WindowMinMaxInfo limits = {0, 0};
    // Zero in both fields sets no limit. If one is given, the other is raised to 1, as SDL takes
    // only positive sizes: {640, 0} becomes 640x1.
    procedure(window, kWindowMessageGetMinMaxInfo, 0, reinterpret_cast<intptr_t>(&limits));
    if (limits.minTrackWidth > 0 || limits.minTrackHeight > 0)
        SDL_SetWindowMinimumSize(window->sdlWindow, std::max(limits.minTrackWidth, 1),
                                 std::max(limits.minTrackHeight, 1));
    return window;
}

// The handle stays valid while the procedure handles the destroy message, and is dead when this
// returns true. False means an unknown handle or a destruction already under way.
bool DestroyPlatformWindow(WindowHandle window)
{
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        if (!IsWindowLocked(window) || window->destroying)
            return false;
        // Set under the same lock as the test, so that of two calls only one goes on and the
        // record is deleted once.
        window->destroying = true;
    }
    // Without the lock, as the procedure may call back into functions that take it.
    window->procedure(window, kWindowMessageDestroy, 0, 0);
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Windows.erase(std::remove(s_Windows.begin(), s_Windows.end(), window), s_Windows.end());
        // Done after the procedure has returned, so that messages it posted to its own window go
        // too. Otherwise the queue would hand out a pointer to a deleted window.
        s_Queue.erase(std::remove_if(s_Queue.begin(), s_Queue.end(),
                                     [window](const WindowMessage& message)
                                     { return message.window == window; }),
                      s_Queue.end());
        if (s_FocusWindow == window)
            s_FocusWindow = nullptr;
    }
    // Null when SDL_CreateWindow failed and the creation is being undone.
    if (window->sdlWindow != nullptr)
        SDL_DestroyWindow(window->sdlWindow);
    delete window;
    return true;
}

bool IsPlatformWindow(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return IsWindowLocked(window);
}

void ShowPlatformWindow(WindowHandle window, bool show)
{
    if (!IsPlatformWindow(window))
        return;
    // Noted at once, so IsPlatformWindowVisible agrees before SDL's shown or hidden event has been
    // read.
    window->visible = show;
    if (show)
        SDL_ShowWindow(window->sdlWindow);
    else
        SDL_HideWindow(window->sdlWindow);
}

bool IsPlatformWindowVisible(WindowHandle window)
{
    return IsPlatformWindow(window) && window->visible;
}

void SetPlatformWindowTitle(WindowHandle window, const char* title)
{
    if (!IsPlatformWindow(window))
        return;
    window->title = title != nullptr ? title : "";
    SDL_SetWindowTitle(window->sdlWindow, window->title.c_str());
}

// The pointer holds until the title is set again or the window is destroyed.
const char* GetPlatformWindowTitle(WindowHandle window)
{
    return IsPlatformWindow(window) ? window->title.c_str() : "";
}

// Gives the recorded size, not one asked from SDL: the size requested at creation, until a size
// event or NotePlatformWindowClientSize changes it.
bool GetPlatformWindowClientSize(WindowHandle window, int& width, int& height)
{
    width = height = 0;
    if (!IsPlatformWindow(window))
        return false;
    width = window->width;
    height = window->height;
    return true;
}

void SetPlatformWindowUserData(WindowHandle window, void* data)
{
    if (IsPlatformWindow(window))
        window->userData = data;
}

void* GetPlatformWindowUserData(WindowHandle window)
{
    return IsPlatformWindow(window) ? window->userData : nullptr;
}

WindowHandle GetKeyboardFocusWindow()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_FocusWindow;
}

// Changes only the layer's record: SDL is not told, and no focus messages are queued. Null clears
// the focus; an unknown handle leaves it as it was.
void SetKeyboardFocusWindow(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (window == nullptr || IsWindowLocked(window))
        s_FocusWindow = window;
}

// =====================================================================================================
// system events turned into messages
// =====================================================================================================
namespace
{
void TranslateWindowEvent(const SDL_WindowEvent& event)
{
    // Must come before the lock below, since the search takes s_Mutex itself.
    WindowHandle window = FindPlatformWindowBySDLID(event.windowID);
    if (window == nullptr)
        return;
    std::lock_guard<std::mutex> lock(s_Mutex);
    switch (event.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
        QueueLocked(window, kWindowMessageClose, 0, 0);
        break;
    // SDL sends this for every change of size, by the user or by the program. Its separate resized
    // event is left to the default case, so one change gives one message.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        window->width = event.data1;
        window->height = event.data2;
        QueueLocked(window, kWindowMessageSize, kWindowSizeRestored, MakeSizeParam(event.data1, event.data2));
        break;
    // The message says 0x0 but the recorded size is kept: a minimised 800x600 window still reports
    // 800x600 from GetPlatformWindowClientSize.
    case SDL_WINDOWEVENT_MINIMIZED:
        QueueLocked(window, kWindowMessageSize, kWindowSizeMinimized, MakeSizeParam(0, 0));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        s_FocusWindow = window;
        QueueLocked(window, kWindowMessageActivate, 1, 0);
        QueueLocked(window, kWindowMessageSetFocus, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Cleared only if the focus is still here. If another window's gain was read first, this
        // loss must not take the focus from it.
        if (s_FocusWindow == window)
            s_FocusWindow = nullptr;
        QueueLocked(window, kWindowMessageActivate, 0, 0);
        QueueLocked(window, kWindowMessageKillFocus, 0, 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        QueueLocked(window, kWindowMessagePaint, 0, 0);
        break;
    case SDL_WINDOWEVENT_SHOWN:
        window->visible = true;
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        window->visible = false;
        break;
    default:
        break;
    }
}

bool IsQueueEmpty()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_Queue.empty();
}

// Fills the queue for PeekWindowMessage. Close requests come before the test for an empty queue,
// so they are taken even while messages are waiting.
void TranslateSystemEvents()
{
    if (TakeCloseRequest())
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        for (PlatformWindow* window : s_Windows)
            QueueLocked(window, kWindowMessageClose, 0, 0);
    }
    // The system is asked only when the queue has run dry: asking costs system calls (SDL2 polls its
    // devices), and the messages already queued came from earlier events.
    if (!s_VideoStarted || !IsQueueEmpty())
        return;
    // Events are collected once, then drained with SDL_PeepEvents, which does not collect more.
    // All that were collected become messages before the first of them is read.
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
    {
        switch (event.type)
        {
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(event.window);
            break;
        // The input translation is asked first; the joysticks get only the events it does not
        // take.
        default:
            // SDL_QUIT among others is dropped: closing is said per window.
            if (!TranslateInputEvent(event))
                TranslateJoystickEvent(event);
            break;
        }
    }
}
} // namespace

// =====================================================================================================
// the queue
// =====================================================================================================
UInt32 RegisterWindowMessageName(const char* name)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    auto found = s_RegisteredMessages.find(name != nullptr ? name : "");
    if (found != s_RegisteredMessages.end())
        return found->second;
    // Numbers are given in the order of first use: the first name gets
    // kWindowMessageFirstRegistered, the second that plus 1, and asking again gives the same
    // number.
    return s_RegisteredMessages[name != nullptr ? name : ""] = s_NextRegisteredMessage++;
}

// The check and the queuing share one lock, so the window cannot leave the list between them.
bool PostWindowMessage(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (!IsWindowLocked(window))
        return false;
    QueueLocked(window, message, wParam, lParam);
    return true;
}

// Goes to the end of the queue, so messages queued earlier are still delivered. With no window it
// is not removed when windows are destroyed.
void PostQuitWindowMessage(int exitCode)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    QueueLocked(nullptr, kWindowMessageQuit, uintptr_t(exitCode), 0);
}

// Calls the procedure directly on the caller's thread and returns its answer, ahead of anything
// queued. The lock covers only the handle check and is free again when the procedure runs.
intptr_t SendWindowMessage(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam)
{
    if (!IsPlatformWindow(window))
        return 0;
    return window->procedure(window, message, wParam, lParam);
}

// The answers for messages a procedure does not handle. Close destroys the window, so a procedure
// that wants to ask the user first must handle it and not pass it on.
intptr_t DefaultWindowProcedure(WindowHandle window, UInt32 message, uintptr_t, intptr_t)
{
    switch (message)
    {
    case kWindowMessageClose:
        DestroyPlatformWindow(window);
        return 0;
    case kWindowMessageEraseBackground:
        return 1;
    default:
        return 0;
    }
}

// Without remove the front message stays, and the next call gives the same one.
bool PeekWindowMessage(WindowMessage& message, bool remove)
{
    TranslateSystemEvents();
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (s_Queue.empty())
        return false;
    message = s_Queue.front();
    if (remove)
    {
        s_Queue.pop_front();
        // Told only of messages that leave the queue, not of mere looks. It runs under s_Mutex, so
        // it must not call functions that take it.
        NoteInputMessageTaken(message);
    }
    return true;
}

void SetWindowMessageWaitWork(WindowMessageWaitWork work)
{
    s_WaitWork = work;
}

// A posted message ends the wait at once; a system event or close request is seen at the next
// pass, after at most one slice and the wait work. The work runs before each wait and without the
// lock, so it may post messages itself.
bool GetWindowMessage(WindowMessage& message)
{
    while (!PeekWindowMessage(message, true))
    {
        if (s_WaitWork != nullptr)
            s_WaitWork();
        std::unique_lock<std::mutex> lock(s_Mutex);
        s_MessageQueued.wait_for(lock, kWaitSlice, [] { return !s_Queue.empty(); });
    }
    // On quit the message is still filled in, with the exit code in wParam.
    return message.message != kWindowMessageQuit;
}

// The window may have been destroyed since the message was taken from the queue; SendWindowMessage
// checks the handle again and then returns 0.
intptr_t DispatchWindowMessage(const WindowMessage& message)
{
    if (message.window == nullptr || message.message == kWindowMessageQuit)
        return 0;
    return SendWindowMessage(message.window, message.message, message.wParam, message.lParam);
}
