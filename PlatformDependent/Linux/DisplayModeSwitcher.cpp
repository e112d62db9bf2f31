// Display modes and resolution switching. Contents:
//   - process-wide settings
//   - the window layer's backend
//   - the mode list
//   - switching
#include "PlatformDependent/Linux/DisplayModeSwitcher.h"

#include "PlatformDependent/Linux/ProcessEntry.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

// =====================================================================================================
// process-wide settings
// =====================================================================================================
namespace
{
// These settings are shared by all switchers in the process. The setters just store a value, so a
// change shows the next time a window is arranged, not at once.
bool s_Borderless = false;
bool s_Resizable = false;
bool s_UserSizing = false;
// Consulted while the mode list is being built, which happens once per switcher. A test set after
// that no longer filters the list.
AspectRatioTest s_AspectRatioTest = nullptr;

// A mode must reach all three minimums to be listed: 640x480 at 16 bits passes, 640x350 fails on
// its height.
const int kMinimumModeWidth = 512;
const int kMinimumModeHeight = 384;
const int kMinimumBitsPerPixel = 15;
const int kWindowedPenalty = 0x100000;
} // namespace

void SetBorderlessWindow(bool borderless)
{
    s_Borderless = borderless;
}
void SetResizableWindowSetting(bool resizable)
{
    s_Resizable = resizable;
}
void SetUserSizingWindow(bool sizing)
{
    s_UserSizing = sizing;
}
bool IsUserSizingWindow()
{
    return s_UserSizing;
}
void SetDisplayAspectRatioTest(AspectRatioTest test)
{
    s_AspectRatioTest = test;
}

// =====================================================================================================
// the window layer's backend
// =====================================================================================================
namespace
{
// Forwards to the window layer's free functions and holds no state of its own, so the switcher
// keeps all the bookkeeping.
class WindowLayerDisplayBackend : public DisplayBackend
{
public:
    void GetModes(std::vector<PlatformDisplayMode>& modes) override { GetPlatformDisplayModes(modes); }
    bool GetDesktopMode(PlatformDisplayMode& mode) override { return GetPlatformDesktopMode(mode); }
    PlatformRect GetVirtualScreen() override { return GetPlatformVirtualScreen(); }
    bool TestMode(const PlatformDisplayMode& mode) override { return TestPlatformDisplayMode(mode); }
    bool ChangeMode(WindowHandle window, const PlatformDisplayMode& mode) override
    {
        return SetPlatformFullscreenMode(window, mode);
    }
    bool RestoreDesktop(WindowHandle window) override
    {
        // A window that is not full screen already counts as restored, so this reports success
        // without calling the window layer to leave.
        return !IsPlatformWindowFullscreen(window) || LeavePlatformFullscreen(window);
    }
    bool ArrangeWindow(WindowHandle window, bool borderless, bool resizable, int width, int height,
                       bool place, int x, int y) override
    {
        // This refusal travels up through DisplayModeSwitcher::ArrangeWindow and makes
        // SetResolutionOpenGL return false.
        if (!IsPlatformWindow(window))
            return false;
        SetPlatformWindowFrame(window, borderless, resizable);
        // The switcher sets place for full screen too. The second test keeps those coordinates
        // from being applied to a window whose size the display mode already decides.
        if (place && !IsPlatformWindowFullscreen(window))
            PlacePlatformWindow(window, width, height, x, y);
        RaisePlatformWindow(window);
        return true;
    }
};
} // namespace

std::unique_ptr<DisplayBackend> CreateWindowLayerDisplayBackend()
{
    return std::unique_ptr<DisplayBackend>(new WindowLayerDisplayBackend());
}

// =====================================================================================================
// the mode list
// =====================================================================================================
DisplayModeSwitcher::DisplayModeSwitcher(std::unique_ptr<DisplayBackend> backend)
    : m_Backend(std::move(backend))
{
    m_VirtualScreen = m_Backend->GetVirtualScreen();
    PlatformDisplayMode desktop;
    if (m_Backend->GetDesktopMode(desktop))
    {
        m_DesktopWidth = desktop.width;
        m_DesktopHeight = desktop.height;
        m_DesktopRefresh = desktop.refreshRate == 1 ? 0 : desktop.refreshRate;
    }
}

DisplayModeSwitcher::~DisplayModeSwitcher()
{
    // The backend member is destroyed after this body has run, so Release can still use it to put
    // the desktop back.
    Release();
}

void DisplayModeSwitcher::SetWindow(WindowHandle window)
{
    m_Window = window;
    GetPlatformWindowClientSize(window, m_ClientWidth, m_ClientHeight);
}

void DisplayModeSwitcher::SetClientSize(int width, int height)
{
    // Only records a size; the window itself is not touched.
    m_ClientWidth = width;
    m_ClientHeight = height;
}

int DisplayModeSwitcher::FindOrAddMode(int width, int height)
{
    // One entry per size: modes that differ in rate or depth share it, and BuildModeList adds
    // their pairs to its refreshes.
    for (size_t i = 0; i < m_Modes.size(); ++i)
        if (m_Modes[i].width == width && m_Modes[i].height == height)
            return int(i);
    // A refused size gets -1 and no entry, so the caller must check the index before using it.
    if (s_AspectRatioTest != nullptr && !s_AspectRatioTest(width, height))
        return -1;
    m_Modes.push_back(DisplayModeEntry{width, height, {}});
    return int(m_Modes.size() - 1);
}

void DisplayModeSwitcher::BuildModeList()
{
    // The list is built once. Callers can therefore ask for it before each use at no cost.
    if (m_ModesBuilt)
        return;
    // The display is known once the window layer runs, which may be after this object was made.
    m_VirtualScreen = m_Backend->GetVirtualScreen();
    std::vector<PlatformDisplayMode> modes;
    m_Backend->GetModes(modes);
    for (const PlatformDisplayMode& mode : modes)
    {
        // TestMode comes last, so the backend is asked only about modes that pass the size and
        // depth limits.
        if (mode.width < kMinimumModeWidth || mode.height < kMinimumModeHeight ||
            mode.bitsPerPixel < kMinimumBitsPerPixel || !m_Backend->TestMode(mode))
            continue;
        const int index = FindOrAddMode(mode.width, mode.height);
        // A rate of 1 becomes 0 here as it does for the desktop rate, so GetBestRefreshRate
        // compares like with like.
        if (index >= 0)
            m_Modes[index].refreshes.emplace_back(mode.refreshRate == 1 ? 0 : mode.refreshRate,
                                                  mode.bitsPerPixel);
    }
    // Starts from what the constructor learned, at 32 bits, because the fallback entry below is
    // made from this value even when the backend reports no desktop mode.
    PlatformDisplayMode desktop = {m_DesktopWidth, m_DesktopHeight, m_DesktopRefresh, 32};
    if (m_Backend->GetDesktopMode(desktop))
    {
        m_DesktopWidth = desktop.width;
        m_DesktopHeight = desktop.height;
        m_DesktopRefresh = desktop.refreshRate == 1 ? 0 : desktop.refreshRate;
    }
    // Gives FindClosestMode at least one candidate when no mode was accepted. Its single refresh
    // rate, 0, stands for the default.
    if (m_Modes.empty())
        m_Modes.push_back(DisplayModeEntry{desktop.width, desktop.height, {{0, desktop.bitsPerPixel}}});
    // Indexes returned by FindOrAddMode end here. The order matters to SetResolutionOpenGL, which
    // steps down the list after a failure. For example 768x1024, 1920x1080, 1280x720 and 1024x768
    // become 1024x768, 1280x720, 1920x1080 and 768x1024; a square size counts as landscape.
    std::stable_sort(m_Modes.begin(), m_Modes.end(),
                     [](const DisplayModeEntry& a, const DisplayModeEntry& b)
                     {
                         const bool aLandscape = a.width >= a.height, bLandscape = b.width >= b.height;
                         if (aLandscape != bLandscape)
                             return aLandscape;
                         if (a.width != b.width)
                             return a.width < b.width;
                         return a.height < b.height;
                     });
    ConsolePrintf("desktop: %ix%i %iHz; virtual: %ix%i at %i,%i\n", m_DesktopWidth, m_DesktopHeight,
                  m_DesktopRefresh, m_VirtualScreen.width, m_VirtualScreen.height, m_VirtualScreen.x,
                  m_VirtualScreen.y);
    m_ModesBuilt = true;
}

std::vector<std::pair<int, int>> DisplayModeSwitcher::GetResolutions()
{
    BuildModeList();
    std::vector<std::pair<int, int>> sizes;
    for (const DisplayModeEntry& entry : m_Modes)
        sizes.emplace_back(entry.width, entry.height);
    return sizes;
}

int DisplayModeSwitcher::FindClosestMode(int width, int height, bool fullScreen) const
{
    // Stays -1 when the list is empty. This method does not build the list itself, so callers run
    // BuildModeList first.
    int best = -1;
    long long bestDistance = 0;
    for (size_t i = 0; i < m_Modes.size(); ++i)
    {
        const DisplayModeEntry& entry = m_Modes[i];
        long long distance = std::abs(width - entry.width) + std::abs(height - entry.height);
        // For a window, a mode smaller than the desktop in both directions beats one that is not.
        // With a 1920x1080 desktop and a request for 1920x1080, the equal mode scores 0 + 1048576
        // while 1600x900 scores 320 + 180 = 500 and wins.
        if (!fullScreen && !(entry.width < m_DesktopWidth && entry.height < m_DesktopHeight))
            distance += kWindowedPenalty;
        // Modes beyond the desktop are chosen reluctantly. On a 1920x1080 desktop a request for
        // 2000x1100 gives 1920x1080 a distance of 80 + 20 = 100, and 2048x1152 a distance of (48 +
        // 52) * 8 = 800. An exact match stays at 0 and still wins.
        if (fullScreen && (entry.width > m_DesktopWidth || entry.height > m_DesktopHeight))
            distance *= 8;
        // Being a factor, this also leaves an exact full-screen match at 0, so a portrait mode can
        // still be had by asking for its very size.
        if (entry.height > entry.width)
            distance *= 16;
        // The strict comparison keeps the earlier entry on a tie, which among modes of the same
        // orientation is the narrower one.
        if (best == -1 || distance < bestDistance)
        {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

int DisplayModeSwitcher::GetBestRefreshRate(int index, int preferredRate)
{
    if (index < 0 || index >= int(m_Modes.size()))
        return 0;
    // Groups the size's pairs by rate, so that a rate can be checked against the full set of
    // depths found for that size.
    std::map<int, std::set<int>> depthsOfRate;
    std::set<int> allDepths;
    for (const auto& refresh : m_Modes[index].refreshes)
    {
        depthsOfRate[refresh.first].insert(refresh.second);
        allDepths.insert(refresh.second);
    }
    // With no preference the desktop's rate is the target. If that is 0 as well, the distance is
    // the rate itself and the lowest qualifying rate wins.
    if (preferredRate == 0)
        preferredRate = m_DesktopRefresh;
    int best = 0;
    int bestDistance = -1;
    // Ascending rates: on a tie the lower rate, met first, stays.
    for (const auto& rate : depthsOfRate)
    {
        // A rate must be offered at all depths of the size. With {60, 32}, {60, 16} and {75, 32},
        // 75 lacks 16 bits, so even a preference for 75 yields 60. If no rate qualifies the result
        // is 0, the default.
        if (rate.second != allDepths)
            continue;
        const int distance = std::abs(rate.first - preferredRate);
        if (bestDistance < 0 || distance < bestDistance)
        {
            best = rate.first;
            bestDistance = distance;
        }
    }
    return best;
}

// =====================================================================================================
// switching
// =====================================================================================================
bool DisplayModeSwitcher::ChangeDesktopMode(int index, int bitsPerPixel, int preferredRate)
{
    // The index is used unchecked, so it must lie within the list; SetResolutionOpenGL stops its
    // loop before it turns negative.
    const DisplayModeEntry& entry = m_Modes[index];
    const PlatformDisplayMode mode = {entry.width, entry.height, GetBestRefreshRate(index, preferredRate),
                                      bitsPerPixel};
    if (!m_Backend->ChangeMode(m_Window, mode))
        return false;
    // Both flags change only after the backend has accepted the mode, so a failed attempt leaves
    // the record of an earlier switch intact.
    m_FullScreen = true;
    m_DesktopChanged = true;
    return true;
}

void DisplayModeSwitcher::RestoreDesktopMode()
{
    // Makes repeated calls harmless: once the flags are cleared, the restore from Release or the
    // destructor does nothing.
    if (!m_FullScreen || !m_DesktopChanged)
        return;
    m_Backend->RestoreDesktop(m_Window);
    m_FullScreen = false;
    m_DesktopChanged = false;
}

void DisplayModeSwitcher::Release()
{
    RestoreDesktopMode();
    m_Modes.clear();
}

void DisplayModeSwitcher::LimitToVirtualScreen(int& width, int& height) const
{
    // An extent of 0 means the virtual screen is not known, and then that direction is not
    // limited. On a 3840x1080 virtual screen, 5000x1200 is cut to 3840x1080.
    if (m_VirtualScreen.width > 0)
        width = std::min(width, m_VirtualScreen.width);
    if (m_VirtualScreen.height > 0)
        height = std::min(height, m_VirtualScreen.height);
}

// Full screen covers the display; a window is centred on the desktop, or on the virtual screen when
// it is larger than the desktop. A window the user is sizing stays where the user puts it.
bool DisplayModeSwitcher::ArrangeWindow(bool fullScreen, int width, int height)
{
    if (!fullScreen)
        LimitToVirtualScreen(width, height);
    const bool borderless = fullScreen || s_Borderless;
    const bool place = fullScreen || !s_UserSizing;
    // A 1280x720 window on a 1920x1080 desktop lands at (1920 - 1280) / 2 = 320 and (1080 - 720) /
    // 2 = 180.
    int x = (m_DesktopWidth - width) / 2;
    int y = (m_DesktopHeight - height) / 2;
    if (!fullScreen && (width > m_DesktopWidth || height > m_DesktopHeight))
    {
        // The virtual screen's origin can be negative. With a 3840x1080 virtual screen at -1920,0,
        // a 2560 wide window gets x = -1920 + (3840 - 2560) / 2 = -1280.
        x = m_VirtualScreen.x + (m_VirtualScreen.width - width) / 2;
        y = m_VirtualScreen.y + (m_VirtualScreen.height - height) / 2;
    }
    if (!m_Backend->ArrangeWindow(m_Window, borderless, !fullScreen && s_Resizable, width, height, place, x,
                                  y))
        return false;
    m_ClientWidth = width;
    m_ClientHeight = height;
    return true;
}

bool DisplayModeSwitcher::SetResolutionOpenGL(int width, int height, bool fullScreen, int preferredRate)
{
    BuildModeList();
    // Full screen is left before the window is arranged, because the window layer's backend does
    // not place a window that is still full screen.
    if (!fullScreen && m_FullScreen)
        RestoreDesktopMode();
    const int start = FindClosestMode(width, height, fullScreen);
    if (fullScreen)
    {
        int n = start;
        // Failures walk towards the front of the list, so 1920x1080 is followed by 1280x720 and
        // then 1024x768. From a portrait mode the walk goes on into the landscape modes, largest
        // width first. An empty list gives -1 and skips the loop.
        while (n >= 0 && !ChangeDesktopMode(n, 32, preferredRate))
        {
            AppendErrorMessage("Switching to resolution %dx%d failed, trying lower one", m_Modes[n].width,
                               m_Modes[n].height);
            --n;
        }
        if (n >= 0)
        {
            // The window takes the size of the mode that was really set, which may differ from the
            // request.
            width = m_Modes[n].width;
            height = m_Modes[n].height;
        }
        else
        {
            // Every full-screen mode failed: play in a window at the nearest mode's size, on the
            // desktop as it is (a changed display under a window would leave the desktop switched).
            fullScreen = false;
            if (start >= 0)
            {
                width = m_Modes[start].width;
                height = m_Modes[start].height;
            }
            // Has an effect when an earlier full-screen switch is still in force, since the failed
            // attempts did not clear its flags.
            RestoreDesktopMode();
        }
    }
    if (!fullScreen && m_DesktopChanged)
        RestoreDesktopMode();
    if (!ArrangeWindow(fullScreen, width, height))
    {
        AppendErrorMessage("All resolution switches have failed");
        return false;
    }
    // Records what was reached, not what was asked: the windowed fallback also returns true, so
    // callers learn the outcome from IsFullScreen.
    m_FullScreen = fullScreen;
    return true;
}

bool DisplayModeSwitcher::SetWindowSizeGLES(int width, int height)
{
    // The desktop the window is centred on is learned with the modes.
    BuildModeList();
    // Arranged as a window whatever the current state; neither the display mode nor m_FullScreen
    // is changed here.
    ArrangeWindow(false, width, height);
    return true;
}
