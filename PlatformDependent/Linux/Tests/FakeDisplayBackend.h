#pragma once
// A display for tests: a list of modes, a desktop, sizes that refuse to switch, and a record of what
// the switcher asked for.

#include "PlatformDependent/Linux/DisplayModeSwitcher.h"

#include <set>

struct FakeDisplay
{
    std::vector<PlatformDisplayMode> modes;
    PlatformDisplayMode desktop = {1024, 768, 60, 32};
    std::set<std::pair<int, int>> failingSizes; // ChangeMode refuses these
    std::vector<std::pair<int, int>> changes;   // every ChangeMode that succeeded
    int restores = 0;
    bool windowFullScreen = false;
    int arrangedWidth = 0, arrangedHeight = 0;
    int arrangedX = 0, arrangedY = 0;
    bool arrangeFails = false;
    bool known = true; // false: the window layer has not run yet, nothing is known of the display
};

class FakeDisplayBackend : public DisplayBackend
{
public:
    explicit FakeDisplayBackend(FakeDisplay& display) : m_Display(display) {}
    void GetModes(std::vector<PlatformDisplayMode>& modes) override { modes = m_Display.modes; }
    bool GetDesktopMode(PlatformDisplayMode& mode) override
    {
        if (m_Display.known)
            mode = m_Display.desktop;
        return m_Display.known;
    }
    PlatformRect GetVirtualScreen() override
    {
        return m_Display.known ? PlatformRect{0, 0, 1280, 1024} : PlatformRect{0, 0, 0, 0};
    }
    bool TestMode(const PlatformDisplayMode&) override { return true; }
    bool ChangeMode(WindowHandle, const PlatformDisplayMode& mode) override
    {
        if (m_Display.failingSizes.count({mode.width, mode.height}))
            return false;
        m_Display.changes.emplace_back(mode.width, mode.height);
        m_Display.windowFullScreen = true;
        return true;
    }
    bool RestoreDesktop(WindowHandle) override
    {
        ++m_Display.restores;
        m_Display.windowFullScreen = false;
        return true;
    }
    bool ArrangeWindow(WindowHandle, bool, bool, int width, int height, bool, int x, int y) override
    {
        m_Display.arrangedWidth = width;
        m_Display.arrangedHeight = height;
        m_Display.arrangedX = x;
        m_Display.arrangedY = y;
        return !m_Display.arrangeFails;
    }

private:
    FakeDisplay& m_Display;
};
