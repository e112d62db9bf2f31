#pragma once
// ScreenManager: the one object that knows the player window's size, full-screen state and cursor
// state, and that applies resolution and full-screen requests once per frame. The platform's screen
// manager derives from it and does what touches the window and the display; this base answers as a
// screen without a display would.

#include <vector>

struct Resolution
{
    int width;
    int height;
    int refreshRate; // Hz, 0 = the display's default
};

class ScreenManager
{
public:
    typedef std::vector<Resolution> Resolutions;

    ScreenManager() = default;
    virtual ~ScreenManager() = default;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Applies the pending requests: a resolution (only with both sizes set), then a full-screen switch.
    virtual void Update();
    virtual bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate);
    virtual Resolutions GetResolutions() const { return Resolutions(); }
    virtual Resolution GetCurrentResolution() const { return Resolution{GetWidth(), GetHeight(), 0}; }
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool) {}
    virtual bool GetLockCursor() const { return false; }
    virtual void SetLockCursor(bool) {}
    virtual int GetSleepTimeout() const { return -1; }
    virtual void SetSleepTimeout(int) {}
    // Whether the window holding the keyboard focus is the player's.
    virtual bool HasFocus() const { return true; }
    // Whether the mouse is inside the window; setting it re-applies the cursor state.
    virtual bool GetHasFocus() const { return m_HasFocus; }
    virtual void SetHasFocus(bool inside);
    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    virtual int GetRequestedWidth() const { return m_RequestedWidth; }
    virtual int GetRequestedHeight() const { return m_RequestedHeight; }
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullScreen() const { return m_IsFullScreen; }
    virtual void SetCurrentSize(int width, int height);

    // Recorded now, applied at the next Update.
    void RequestResolution(int width, int height, bool fullScreen, int refreshRate);
    void RequestSetFullscreen(bool fullScreen);
    // Switches at once when the state changes (windowed-only turns full screen into windowed).
    void SetIsFullScreenImmediate(bool fullScreen);
    // Forbidding also unlocks the cursor (the window lost the focus).
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    void SetAutorotationFlag(int bit, bool on);
    int GetAutorotationFlags() const { return m_AutorotationFlags; }
    int GetOrientation() const { return m_Orientation; }
    // Whether cursor changes reach the window (the player holds them while paused).
    bool GetCursorUpdates() const { return m_CursorUpdates; }
    void SetCursorUpdates(bool on) { m_CursorUpdates = on; }
    void SetOrientation(int orientation) { m_Orientation = orientation; }

    // The index of the first resolution with the smallest |width - w| + |height - h|; -1 when empty.
    static int FindClosestResolution(const Resolutions& resolutions, int width, int height);

protected:
    int m_RequestedWidth = -1; // a pending resolution request; -1: none
    int m_RequestedHeight = -1;
    int m_RequestedFullscreenSwitch = -1; // -1 none, 0 windowed, 1 full screen
    int m_RequestedRefreshRate = -1;
    bool m_RequestedFullscreen = false; // the full-screen flag of the pending resolution request
    bool m_CursorUpdates = true;
    bool m_AllowCursorLock = true;
    bool m_HasFocus = false; // the mouse is inside the window
    bool m_IsFullScreen = false;
    int m_Width = 0; // the current window size, set by the platform layer
    int m_Height = 0;
    int m_AutorotationFlags = 0; // bit 0 portrait, 1 upside down, 2 landscape left, 3 landscape right
    int m_Orientation = 0;
};

// The player's windowed-only setting: every full-screen request becomes a windowed one.
void SetScreenWindowedOnly(bool windowedOnly);
bool GetScreenWindowedOnly();

// The process-wide screen manager. Create takes ownership; a second Create replaces the first.
void CreateScreenManager(ScreenManager* screenManager);
void DestroyScreenManager();
ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();
