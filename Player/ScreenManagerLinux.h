#pragma once
// The player's screen manager: the window it draws into, its size and full-screen state, the display
// modes on offer and the mouse cursor (shown or hidden, locked or free). Mode switches go through the
// display-mode switcher by the graphics device's kind; every switch stores the screen preferences.

#include "Platform/Window/Window.h"
#include "PlatformDependent/Linux/DisplayModeSwitcher.h"
#include "Runtime/Misc/ScreenManager.h"

class ScreenManagerLinux : public ScreenManager
{
public:
    explicit ScreenManagerLinux(std::unique_ptr<DisplayBackend> backend = CreateWindowLayerDisplayBackend());
    ~ScreenManagerLinux() override;

    bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate) override;
    Resolutions GetResolutions() const override;
    Resolution GetCurrentResolution() const override;
    bool GetShowCursor() const override { return m_ShowCursor; }
    void SetShowCursor(bool show) override;
    bool GetLockCursor() const override { return m_CursorLocked; }
    void SetLockCursor(bool lock) override;
    bool HasFocus() const override;
    bool IsFullScreen() const override { return m_Display.IsFullScreen(); }

    // With a window: its client size becomes the screen size. Null releases the window.
    bool SetWindow(WindowHandle window);
    WindowHandle GetWindow() const { return m_Display.GetWindow(); }
    // Leaves or enters full screen at the current size (refresh rate 0) when the state changes.
    void SetFullscreen(bool fullScreen);
    // The user sized the window.
    bool OnWindowResized(int width, int height);
    bool IsCursorShown() const { return m_CursorShown; }

    DisplayModeSwitcher& GetDisplay() { return m_Display; }

private:
    void OnResolutionChanged(int width, int height, bool fullScreen);

    mutable DisplayModeSwitcher m_Display; // the mode list is built on first use
    bool m_ShowCursor = true;              // what scripts asked for
    bool m_CursorShown = true;             // what the window layer was last told
    bool m_CursorLocked = false;
};

// The Direct3D devices' own part of a switch: the back buffer made for the window's client size. The
// Winelib player installs it (its devices are built against Wine's headers); false when the device
// refused the size.
typedef bool (*Direct3DScreenModeSwitch)(WindowHandle window, int width, int height, int refreshRate);
void SetDirect3DScreenModeSwitch(Direct3DScreenModeSwitch modeSwitch);

// Start-up's switch: the stored size and full-screen flag (the player settings' defaults when none).
bool SwitchToStoredResolution();
ScreenManagerLinux* GetPlayerScreenManager();
