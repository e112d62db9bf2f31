#pragma once
// What the files of the window layer's user32 backend share; not for its users.
#include "Platform/Window/Window.h"

#include <windows.h>

#include <string>

struct PlatformWindow
{
    HWND hwnd; // set as soon as the system creates the window (WM_NCCREATE)
    WindowProcedure procedure;
    std::string title;
    UInt32 style; // WindowStyle
    void* createParameter;
    void* userData;
    int minimumWidth; // the smallest client size the user may drag to, 0: the procedure's answer
    int minimumHeight;
    bool fullscreen; // put in full screen on a display mode by the layer
};

// Layer messages posted by the layer or its users travel as WM_APP + their number; registered messages
// (0xC000 and up) as themselves.
const UINT kLayerMessageBase = WM_APP;

// Removes and frees a window whose Win32 window is gone (WM_NCDESTROY).
void ForgetDestroyedWindow(WindowHandle window);
// The layer's window of a Win32 window, null for a window of anyone else.
WindowHandle FindPlatformWindowByHWND(HWND hwnd);

// Turns a Win32 message into the layer's message with the parameters the layer's procedures expect;
// false for a message the layer does not carry (the system handles it). Raw input is read here, so a
// WM_INPUT message is translated once.
bool ToLayerMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, WindowMessage& result);
// The Win32 message of a layer message whose parameters are the system's own, 0 for any other.
UINT ToSystemMessage(UInt32 layerMessage);

// The window procedure of every class the layer registers.
LRESULT CALLBACK User32WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The thread whose queue the layer reads (the one that started it).
DWORD GetWindowLayerThread();
// Registers the mouse's raw input for the window (WM_INPUT while it has the input).
void RegisterRawMouseInput(HWND hwnd);

// Text as the system's UTF-16. wineg++ makes wchar_t, and with it WCHAR, 16 bits wide, but the C++ run
// time linked into the program was built with a 32-bit wchar_t: the compiled members of std::wstring and
// std::char_traits<wchar_t> (wcslen, wmemset) count and write 32-bit units, so they cut a 16-bit string
// short or write past the end of its buffer. The library's generic traits keep every operation on these
// strings in code compiled here, at WCHAR's width.
typedef std::basic_string<WCHAR, __gnu_cxx::char_traits<WCHAR>> SystemString;
SystemString WidenUTF8(const char* utf8);
std::string NarrowToUTF8(const WCHAR* wide);
