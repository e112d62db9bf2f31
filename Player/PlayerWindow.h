#pragma once
// The player's windows and its message loop: the main window with its window procedure, the hidden
// batch-mode window, and the loop that runs a frame whenever no message waits.

#include "Platform/Window/Window.h"

// Registers a window class; a failure is printed as "Failed to register window class %s: %s\n".
bool RegisterWindowClass(const char* className, WindowProcedure procedure, UInt32 classStyles);
void UnregisterWindowClass(const char* className);

extern const char kPlayerWindowClassName[]; // "ZeltaWndClass"
// Registers the main window's class with its procedure and class styles (redraw on size changes, double
// clicks, its own device context).
bool RegisterPlayerWindowClass();

// Creates the (hidden) main window, stores it in gMainWindow and hands it to the screen. Fails
// through ExitWithErrorDialog("Failed to create window").
void CreateMainWindow();
intptr_t PlayerMainWndProc(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam);
// Runs until the quit message is taken; returns its exit code.
int PlayerMessageLoop();
// Passes a client size from the window to the screen.
bool HandleWindowResize(int width, int height);

// The batch-mode window: one never-shown window that owns the message loop in batch mode.
class BatchModeWindow
{
public:
    WindowHandle GetWindowHandle() const { return m_Window; }
    // Destroys the window when it still exists, deletes the object and releases the class.
    void Destroy();

private:
    friend intptr_t BatchModeWindowProc(WindowHandle window, UInt32 message, uintptr_t wParam,
                                        intptr_t lParam);
    WindowHandle m_Window = nullptr; // null once the window is destroyed
};

// Null (with the reason appended to the error text) when the window cannot be made.
BatchModeWindow* CreateBatchModeWindow(const char* title);
intptr_t BatchModeWindowProc(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam);
