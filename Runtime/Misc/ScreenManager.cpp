/*
 * Records resolution and full-screen requests and carries them out in Update through the virtual
 * SetResolutionImmediate, which a platform class overrides. One process-wide instance is held
 * here, next to a windowed-only flag that the full-screen switches consult.
 */
#include "Runtime/Misc/ScreenManager.h"

#include <cstdlib>

namespace
{
ScreenManager* s_ScreenManager = nullptr;
bool s_WindowedOnly = false;
} // namespace

void ScreenManager::Update()
{
    if (m_RequestedWidth != -1 && m_RequestedHeight != -1)
    {
        SetResolutionImmediate(m_RequestedWidth, m_RequestedHeight, m_RequestedFullscreen,
                               m_RequestedRefreshRate);
        // Cleared whatever the call returned, so a failed request is not retried in the next
        // frame.
        m_RequestedWidth = m_RequestedHeight = -1;
    }
    if (m_RequestedFullscreenSwitch != -1)
    {
        const bool wanted = m_RequestedFullscreenSwitch != 0 && !s_WindowedOnly;
        m_RequestedFullscreenSwitch = -1;
        // Runs after the resolution step, so it compares with the state that step left behind and
        // keeps its size.
        if (wanted != IsFullScreen())
            SetResolutionImmediate(GetWidth(), GetHeight(), wanted, 0);
    }
}

bool ScreenManager::SetResolutionImmediate(int, int, bool, int)
{
    return false;
}

void ScreenManager::SetHasFocus(bool inside)
{
    m_HasFocus = inside;
    // Looks redundant, but setting the unchanged value lets an override re-evaluate the cursor
    // with the new m_HasFocus.
    SetShowCursor(GetShowCursor());
}

void ScreenManager::SetCurrentSize(int width, int height)
{
    m_Width = width;
    m_Height = height;
}

void ScreenManager::RequestResolution(int width, int height, bool fullScreen, int refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreen = fullScreen;
    m_RequestedRefreshRate = refreshRate;
}

void ScreenManager::RequestSetFullscreen(bool fullScreen)
{
    m_RequestedFullscreenSwitch = fullScreen ? 1 : 0;
}

void ScreenManager::SetIsFullScreenImmediate(bool fullScreen)
{
    if (s_WindowedOnly)
        fullScreen = false;
    if (fullScreen != IsFullScreen())
        SetResolutionImmediate(GetWidth(), GetHeight(), fullScreen, 0);
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    if (!allow)
        SetLockCursor(false);
}

void ScreenManager::SetAutorotationFlag(int bit, bool on)
{
    // The argument is a mask, not a bit number: clearing 4 in flags 5 leaves 1.
    m_AutorotationFlags = on ? (m_AutorotationFlags | bit) : (m_AutorotationFlags & ~bit);
}

int ScreenManager::FindClosestResolution(const Resolutions& resolutions, int width, int height)
{
    int best = -1;
    int bestDistance = 0;
    for (size_t i = 0; i < resolutions.size(); ++i)
    {
        const int distance =
            std::abs(width - resolutions[i].width) + std::abs(height - resolutions[i].height);
        // The strict comparison keeps the earlier entry on a tie. For 1000x700, 800x600 scores 300
        // and 1024x768 scores 92, so the latter wins.
        if (best == -1 || distance < bestDistance)
        {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

void SetScreenWindowedOnly(bool windowedOnly)
{
    s_WindowedOnly = windowedOnly;
}

bool GetScreenWindowedOnly()
{
    return s_WindowedOnly;
}

void CreateScreenManager(ScreenManager* screenManager)
{
    // The old manager is deleted first, so the argument must not be the one already installed.
    DestroyScreenManager();
    s_ScreenManager = screenManager;
}

void DestroyScreenManager()
{
    delete s_ScreenManager;
    s_ScreenManager = nullptr;
}

ScreenManager& GetScreenManager()
{
    // Not checked for null; valid only between Create and Destroy.
    return *s_ScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return s_ScreenManager;
}
