#pragma once
// DisplayModeSwitcher: the display side of the screen manager. It knows the desktop and the virtual
// screen, lists the full-screen modes the display offers, picks the mode nearest to a request,
// switches with a downward fallback, and gives the player's window the frame, size and position that
// windowed, borderless and full-screen play need.

#include "Platform/Window/WindowDisplay.h"

#include <memory>
#include <utility>
#include <vector>

// What the switcher asks of the display; the window layer's by default, a list of modes in tests.
class DisplayBackend
{
public:
    virtual ~DisplayBackend() = default;
    virtual void GetModes(std::vector<PlatformDisplayMode>& modes) = 0;
    virtual bool GetDesktopMode(PlatformDisplayMode& mode) = 0;
    virtual PlatformRect GetVirtualScreen() = 0;
    virtual bool TestMode(const PlatformDisplayMode& mode) = 0;
    // Switches the display to the mode with the window full screen on it.
    virtual bool ChangeMode(WindowHandle window, const PlatformDisplayMode& mode) = 0;
    // The display back to the desktop mode, the window out of full screen.
    virtual bool RestoreDesktop(WindowHandle window) = 0;
    // Frame, client size and (when place is set) the top-left corner of the window.
    virtual bool ArrangeWindow(WindowHandle window, bool borderless, bool resizable, int width, int height,
                               bool place, int x, int y) = 0;
};
std::unique_ptr<DisplayBackend> CreateWindowLayerDisplayBackend();

struct DisplayModeEntry
{
    int width;
    int height;
    std::vector<std::pair<int, int>> refreshes; // {refresh rate (0: default), bits per pixel}, in order found
};

class DisplayModeSwitcher
{
public:
    explicit DisplayModeSwitcher(std::unique_ptr<DisplayBackend> backend);
    ~DisplayModeSwitcher();
    DisplayModeSwitcher(const DisplayModeSwitcher&) = delete;
    DisplayModeSwitcher& operator=(const DisplayModeSwitcher&) = delete;

    void SetWindow(WindowHandle window);
    WindowHandle GetWindow() const { return m_Window; }
    void SetClientSize(int width, int height);
    // The mode sizes in list order (the list is built first).
    std::vector<std::pair<int, int>> GetResolutions();
    int GetBestRefreshRate(int index, int preferredRate);
    // The switch of the OpenGL device: the display mode changes itself. False (with the reasons in the
    // error text) when nothing could be set.
    bool SetResolutionOpenGL(int width, int height, bool fullScreen, int preferredRate);
    // The switch of the devices that only size the window.
    bool SetWindowSizeGLES(int width, int height);
    void RestoreDesktopMode();
    void Release();

    int FindClosestMode(int width, int height, bool fullScreen) const;
    const std::vector<DisplayModeEntry>& GetModes() const { return m_Modes; }
    bool IsFullScreen() const { return m_FullScreen; }
    bool IsDesktopChanged() const { return m_DesktopChanged; }
    int GetClientWidth() const { return m_ClientWidth; }
    int GetClientHeight() const { return m_ClientHeight; }
    int GetDesktopWidth() const { return m_DesktopWidth; }
    int GetDesktopHeight() const { return m_DesktopHeight; }
    int GetDesktopRefresh() const { return m_DesktopRefresh; }

    void BuildModeList();

private:
    int FindOrAddMode(int width, int height);
    bool ChangeDesktopMode(int index, int bitsPerPixel, int preferredRate);
    void LimitToVirtualScreen(int& width, int& height) const;
    bool ArrangeWindow(bool fullScreen, int width, int height);

    std::unique_ptr<DisplayBackend> m_Backend;
    std::vector<DisplayModeEntry> m_Modes; // landscape first, then by width and height
    WindowHandle m_Window = nullptr;
    bool m_ModesBuilt = false;
    int m_DesktopWidth = 0;
    int m_DesktopHeight = 0;
    PlatformRect m_VirtualScreen = {0, 0, 0, 0};
    int m_DesktopRefresh = 0; // 0 when the display does not say (or says 1, its hardware default)
    int m_ClientWidth = 0;
    int m_ClientHeight = 0;
    bool m_FullScreen = false;     // the last successful switch was to full screen
    bool m_DesktopChanged = false; // the display mode was changed for full screen
};

// Process-wide: "popupwindow" (a frameless window in windowed mode), the player setting
// "resizableWindow", the user sizing the window (no repositioning then), and the player settings'
// test of a mode's aspect ratio (null: every size).
void SetBorderlessWindow(bool borderless);
void SetResizableWindowSetting(bool resizable);
void SetUserSizingWindow(bool sizing);
bool IsUserSizingWindow();
typedef bool (*AspectRatioTest)(int width, int height);
void SetDisplayAspectRatioTest(AspectRatioTest test);
