// Windows and window classes of the window layer on user32. Contents:
//   - the layer (start, stop)
//   - classes and windows
//   - text conversion
#include "Platform/Window/User32/User32Internal.h"
#include "Platform/Window/User32/User32Window.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace
{
// A class of the layer as kept beside its Win32 class. The procedure is not given to Win32: it is
// copied into each window created from the class.
struct WindowClass
{
    WindowProcedure procedure;
    SystemString name;
};

// Guards the class and window lists: other threads ask whether a window exists before posting to it.
std::mutex s_Mutex;
// Keyed by the class name exactly as the caller gave it, in UTF-8.
std::map<std::string, WindowClass> s_Classes;
// Owns the windows: CreatePlatformWindow adds them, ForgetDestroyedWindow removes and deletes
// them. A handle is good only while its pointer is in this list.
std::vector<PlatformWindow*> s_Windows;
// Zero means the layer is not started; the functions below test it that way.
DWORD s_Thread = 0;

// The caller holds s_Mutex, which is not recursive, so code under the lock must use this and not
// IsPlatformWindow. Only pointers are compared, so a stale handle is never dereferenced.
bool IsWindowLocked(WindowHandle window)
{
    return window != nullptr && std::find(s_Windows.begin(), s_Windows.end(), window) != s_Windows.end();
}

// The layer's styles as the system's.
DWORD ToSystemStyle(UInt32 style)
{
    // Borderless wins over every other bit: borderless with caption still gives WS_POPUP alone.
    if (style & kWindowStyleBorderless)
        return WS_POPUP;
    DWORD result = WS_OVERLAPPED;
    if (style & kWindowStyleCaption)
        result |= WS_CAPTION;
    if (style & kWindowStyleSystemMenu)
        result |= WS_SYSMENU;
    if (style & kWindowStyleMinimizeBox)
        result |= WS_MINIMIZEBOX;
    if (style & kWindowStyleMaximizeBox)
        result |= WS_MAXIMIZEBOX;
    if (style & kWindowStyleSizable)
        result |= WS_THICKFRAME;
    return result;
}
} // namespace

// =====================================================================================================
// the layer
// =====================================================================================================
bool InitializeWindowLayer()
{
    // The first call fixes the layer's thread. Later calls, such as the one in each window
    // creation, leave it as it is.
    if (s_Thread == 0)
        s_Thread = GetCurrentThreadId();
    return true;
}

DWORD GetWindowLayerThread()
{
    return s_Thread != 0 ? s_Thread : GetCurrentThreadId();
}

void ShutdownWindowLayer()
{
    // The list is read anew for each window, as a procedure may destroy other windows while its
    // own goes. The lock is released before the destruction, which takes it again.
    for (;;)
    {
        WindowHandle window = nullptr;
        {
            std::lock_guard<std::mutex> lock(s_Mutex);
            if (s_Windows.empty())
                break;
            window = s_Windows.back();
        }
        // When Win32 destroys nothing, the entry is removed by hand; otherwise the loop would pick
        // the same window for ever.
        if (!DestroyPlatformWindow(window))
            ForgetDestroyedWindow(window);
    }
    std::map<std::string, WindowClass> classes;
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        // Classes go after the windows, since Win32 does not unregister a class that still has
        // some. The swap empties the list under the lock and leaves the system calls outside it.
        classes.swap(s_Classes);
    }
    for (const auto& entry : classes)
        UnregisterClassW(entry.second.name.c_str(), GetModuleHandleW(nullptr));
    s_Thread = 0;
}

const char* GetWindowLayerVideoDriver()
{
    return s_Thread != 0 ? "user32" : "";
}

// =====================================================================================================
// classes and windows
// =====================================================================================================
bool RegisterPlatformWindowClass(const char* className, WindowProcedure procedure, UInt32 classStyles)
{
    if (className == nullptr || className[0] == '\0' || procedure == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (s_Classes.count(className) != 0)
        return false;
    WindowClass windowClass = {procedure, WidenUTF8(className)};
    WNDCLASSEXW system = {};
    system.cbSize = sizeof(system);
    system.style = classStyles; // the class styles are the system's (redraw, double clicks, own DC)
    // Every class shares this one Win32 procedure, whatever procedure the layer's class has.
    system.lpfnWndProc = User32WindowProcedure;
    system.hInstance = GetModuleHandleW(nullptr);
    system.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    system.lpszClassName = windowClass.name.c_str();
    if (RegisterClassExW(&system) == 0)
        return false;
    // Entered only once the system has accepted the class, so a failed registration leaves no
    // entry and the name can be tried again.
    s_Classes.emplace(className, windowClass);
    return true;
}

bool UnregisterPlatformWindowClass(const char* className)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    auto found = s_Classes.find(className != nullptr ? className : "");
    if (found == s_Classes.end())
        return false;
    // The class of each living window is asked from the system and compared in its wide form; one
    // match keeps the class registered.
    for (PlatformWindow* window : s_Windows)
    {
        WCHAR name[256];
        if (GetClassNameW(window->hwnd, name, 256) > 0 && found->second.name == SystemString(name))
            return false;
    }
    UnregisterClassW(found->second.name.c_str(), GetModuleHandleW(nullptr));
    s_Classes.erase(found);
    return true;
}

WindowHandle CreatePlatformWindow(const char* className, const char* title, UInt32 style, int width,
                                  int height, void* createParameter)
{
    // Both are copied under the lock, so that the creation below can run without it.
    SystemString systemClass;
    WindowProcedure procedure = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        auto found = s_Classes.find(className != nullptr ? className : "");
        if (found == s_Classes.end())
            return nullptr;
        systemClass = found->second.name;
        procedure = found->second.procedure;
    }
    InitializeWindowLayer();
    PlatformWindow* window = new PlatformWindow{
        nullptr, procedure, title != nullptr ? title : "", style, createParameter, nullptr, 0, 0, false};
    {
        // Listed before CreateWindowExW, because messages arrive during that call and the handle
        // must already pass IsPlatformWindow.
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Windows.push_back(window);
    }
    const DWORD systemStyle = ToSystemStyle(style);
    // The caller's size is the client area, and the frame is added around it. With a frame of 8 at
    // the sides and bottom and 31 at the top, 800x600 becomes {-8, -31, 808, 608}, so the
    // differences give an outer size of 816x639. Sizes below 1 are raised to 1.
    RECT outer = {0, 0, std::max(width, 1), std::max(height, 1)};
    AdjustWindowRectEx(&outer, systemStyle, FALSE, 0);
    // WM_NCCREATE ties the Win32 window to this one; WM_CREATE asks the procedure (-1 refuses).
    HWND hwnd =
        CreateWindowExW(0, systemClass.c_str(), WidenUTF8(window->title.c_str()).c_str(), systemStyle,
                        CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top,
                        nullptr, nullptr, GetModuleHandleW(nullptr), window);
    if (hwnd == nullptr)
    {
        // A window the procedure refused was destroyed, and forgotten, already.
        if (IsPlatformWindow(window))
            ForgetDestroyedWindow(window);
        return nullptr;
    }
    return window;
}

// The window must not have been forgotten before: removing an absent entry does nothing, but the
// delete runs in any case.
void ForgetDestroyedWindow(WindowHandle window)
{
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Windows.erase(std::remove(s_Windows.begin(), s_Windows.end(), window), s_Windows.end());
    }
    delete window;
}

// After true the handle is dead. False means an unknown handle or a refusal by Win32, which
// destroys a window only on the thread that created it.
bool DestroyPlatformWindow(WindowHandle window)
{
    HWND hwnd = GetPlatformWindowHWND(window);
    // WM_DESTROY reaches the procedure; WM_NCDESTROY forgets the window.
    return hwnd != nullptr && DestroyWindow(hwnd);
}

bool IsPlatformWindow(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return IsWindowLocked(window);
}

WindowHandle FindPlatformWindowByHWND(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    for (PlatformWindow* window : s_Windows)
        if (window->hwnd == hwnd)
            return window;
    return nullptr;
}

// The check and the read share one lock. Null stands both for an unknown handle and for a window
// whose HWND is not set, so callers need a single test.
HWND GetPlatformWindowHWND(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return IsWindowLocked(window) ? window->hwnd : nullptr;
}

void ShowPlatformWindow(WindowHandle window, bool show)
{
    HWND hwnd = GetPlatformWindowHWND(window);
    if (hwnd == nullptr)
        return;
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    if (show)
        RegisterRawMouseInput(hwnd);
}

bool IsPlatformWindowVisible(WindowHandle window)
{
    // The system's visible state is asked, so a window wholly covered by others still counts as
    // visible.
    HWND hwnd = GetPlatformWindowHWND(window);
    return hwnd != nullptr && IsWindowVisible(hwnd);
}

void SetPlatformWindowTitle(WindowHandle window, const char* title)
{
    HWND hwnd = GetPlatformWindowHWND(window);
    if (hwnd == nullptr)
        return;
    window->title = title != nullptr ? title : "";
    SetWindowTextW(hwnd, WidenUTF8(window->title.c_str()).c_str());
}

// The pointer leads into the window's own string: it holds until the title is set again or the
// window is destroyed.
const char* GetPlatformWindowTitle(WindowHandle window)
{
    return IsPlatformWindow(window) ? window->title.c_str() : "";
}

bool GetPlatformWindowClientSize(WindowHandle window, int& width, int& height)
{
    // Cleared first, so that a failure leaves 0x0 and not the caller's old values.
    width = height = 0;
    HWND hwnd = GetPlatformWindowHWND(window);
    RECT client;
    if (hwnd == nullptr || !GetClientRect(hwnd, &client))
        return false;
    width = client.right - client.left;
    height = client.bottom - client.top;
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
    // GetFocus knows only the calling thread's focus, so the answer is meaningful on the thread
    // that owns the windows.
    return FindPlatformWindowByHWND(GetFocus());
}

void SetKeyboardFocusWindow(WindowHandle window)
{
    SetFocus(window != nullptr ? GetPlatformWindowHWND(window) : nullptr);
}

// =====================================================================================================
// text conversion
// =====================================================================================================
SystemString WidenUTF8(const char* utf8)
{
    if (utf8 == nullptr || utf8[0] == '\0')
        return SystemString();
    // The length counts the terminator, because -1 is passed: "ab" gives 3. A failed conversion
    // gives 0, and the one zero character allocated then ends as an empty string.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    SystemString wide(size_t(std::max(length, 1)), WCHAR(0));
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], length);
    // Cuts the terminator off again: the 3 characters for "ab" become 2.
    wide.resize(SystemString::traits_type::length(wide.c_str()));
    return wide;
}

std::string NarrowToUTF8(const WCHAR* wide)
{
    if (wide == nullptr || wide[0] == 0)
        return std::string();
    // Counted in bytes with the terminator: one "é" gives 3, and the string is cut to 2 below.
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(std::max(length, 1)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &utf8[0], length, nullptr, nullptr);
    utf8.resize(strlen(utf8.c_str()));
    return utf8;
}
