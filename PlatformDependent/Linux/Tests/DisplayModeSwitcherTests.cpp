// The display-mode switcher over injected mode lists: the list it builds, the closest-mode penalties,
// the refresh choice, the downward fallback and its messages.
#include "PlatformDependent/Linux/DisplayModeSwitcher.h"

#include "PlatformDependent/Linux/ProcessEntry.h"
#include "PlatformDependent/Linux/Tests/FakeDisplayBackend.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// The defaults of 60 Hz and 32 bits are those of FakeDisplay's desktop, so a test spells out only
// what differs.
PlatformDisplayMode Mode(int width, int height, int refresh = 60, int bits = 32)
{
    return PlatformDisplayMode{width, height, refresh, bits};
}

// Each test fills m_Display first, calls Make, and then reads back from m_Display what the
// switcher asked of the backend.
class DisplayModeSwitcherTest : public testing::Test
{
protected:
    // The modes are read here, so they must be set before the call. The backend refers to
    // m_Display, so other fields changed later still take effect. A second call destroys the
    // earlier switcher, and references to it with it.
    DisplayModeSwitcher& Make()
    {
        m_Switcher.reset(
            new DisplayModeSwitcher(std::unique_ptr<DisplayBackend>(new FakeDisplayBackend(m_Display))));
        m_Switcher->BuildModeList();
        return *m_Switcher;
    }
    static int Count(const std::string& text, const std::string& part)
    {
        int count = 0;
        // The search resumes one character after each hit, so overlapping hits count too.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    // Declared before the switcher and so destroyed after it, because the switcher's backend holds
    // a reference to this.
    FakeDisplay m_Display;
    std::unique_ptr<DisplayModeSwitcher> m_Switcher;
};
} // namespace

TEST_F(DisplayModeSwitcherTest, ModeListKeepsLandscapeFirstAndNothingTooSmall)
{
    // The 511 x 384 mode is dropped as too small and 1280 x 720 for its 8 bits. The 16-bit 1024 x
    // 768 adds no second entry for its size. 768 x 1024 goes last, although it is narrower than
    // 1024 x 768, because portrait sizes follow the landscape ones.
    m_Display.modes = {Mode(1024, 768), Mode(640, 480),        Mode(800, 600, 75),
                       Mode(768, 1024), Mode(800, 600, 60),    Mode(1024, 768, 60, 16),
                       Mode(511, 384),  Mode(1280, 720, 60, 8)};
    DisplayModeSwitcher& switcher = Make();
    const std::vector<std::pair<int, int>> expected = {{640, 480}, {800, 600}, {1024, 768}, {768, 1024}};
    EXPECT_EQ(expected, switcher.GetResolutions());
    // Entry 1 is 800 x 600, offered at 75 and at 60 Hz: one size with two rates.
    EXPECT_EQ(2u, switcher.GetModes()[1].refreshes.size());
}

TEST_F(DisplayModeSwitcherTest, NoAcceptableModeLeavesJustTheDesktop)
{
    // Both modes are refused, so the list falls back to the fake desktop's 1024 x 768 and is not
    // left empty.
    m_Display.modes = {Mode(320, 240), Mode(500, 400)};
    DisplayModeSwitcher& switcher = Make();
    const std::vector<std::pair<int, int>> expected = {{1024, 768}};
    EXPECT_EQ(expected, switcher.GetResolutions());
}

TEST_F(DisplayModeSwitcherTest, ClosestModeWeighsWindowedFullScreenAndPortrait)
{
    m_Display.modes = {Mode(640, 480), Mode(800, 600), Mode(1024, 768), Mode(1920, 1080), Mode(1080, 1920)};
    DisplayModeSwitcher& switcher = Make();
    // Windowed at the desktop's own size: the nearest strictly smaller mode.
    EXPECT_EQ(1, switcher.FindClosestMode(1024, 768, false));
    // Full screen may take the exact size, entry 2, which the windowed search above passes over.
    EXPECT_EQ(2, switcher.FindClosestMode(1024, 768, true));
    // A 1920 x 1080 desktop offering both orientations: landscape wins.
    m_Display.desktop = Mode(1920, 1080);
    // Portrait is given first on purpose: the list still puts 1920 x 1080 at 0 and 1080 x 1920 at
    // 1.
    m_Display.modes = {Mode(1080, 1920), Mode(1920, 1080)};
    DisplayModeSwitcher& wide = Make();
    EXPECT_EQ(0, wide.FindClosestMode(1920, 1080, true));
    // Portrait only when nothing else is near: 140 away (x 16) loses to 1540 away.
    EXPECT_EQ(0, wide.FindClosestMode(1200, 1900, true));
    // An exact portrait match has distance 0, which stays 0 after the factor of 16 and beats
    // landscape at 840 + 840 = 1680.
    EXPECT_EQ(1, wide.FindClosestMode(1080, 1920, true));
}

TEST_F(DisplayModeSwitcherTest, RefreshRateIsTheNearestOfferedAtEveryDepthLowerOnTies)
{
    // The 32-bit modes offer 60, 70 and 85 Hz and the 16-bit ones 60 and 70, so the rates shared
    // by both depths are 60 and 70.
    m_Display.modes = {Mode(800, 600, 60), Mode(800, 600, 70), Mode(800, 600, 85), Mode(800, 600, 60, 16),
                       Mode(800, 600, 70, 16)};
    DisplayModeSwitcher& switcher = Make();
    EXPECT_EQ(60, switcher.GetBestRefreshRate(0, 65)); // 60 and 70 equally far
    EXPECT_EQ(70, switcher.GetBestRefreshRate(0, 85)); // 85 only at 32 bits
    EXPECT_EQ(60, switcher.GetBestRefreshRate(0, 0));  // the desktop's 60
    // The list has a single entry, so index 5 is out of range and gives 0.
    EXPECT_EQ(0, switcher.GetBestRefreshRate(5, 60));
}

TEST_F(DisplayModeSwitcherTest, FullScreenFallsBackDownwards)
{
    m_Display.modes = {Mode(640, 480), Mode(800, 600), Mode(1024, 768)};
    m_Display.failingSizes = {{1024, 768}};
    DisplayModeSwitcher& switcher = Make();
    // The error text accumulates, so its length is noted and only what this switch adds is
    // examined.
    const size_t before = GetErrorMessages().size();
    ASSERT_TRUE(switcher.SetResolutionOpenGL(1024, 768, true, 0));
    const std::string messages = GetErrorMessages().substr(before).c_str();
    EXPECT_EQ(1, Count(messages, "Switching to resolution 1024x768 failed, trying lower one"));
    // The fake records only changes that succeeded, so the refused 1024 x 768 is absent. The
    // client width below follows the mode reached, not the one requested.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{800, 600}}), m_Display.changes);
    EXPECT_TRUE(switcher.IsFullScreen());
    EXPECT_EQ(800, switcher.GetClientWidth());
    // Going windowed restores the desktop.
    ASSERT_TRUE(switcher.SetResolutionOpenGL(640, 480, false, 0));
    EXPECT_EQ(1, m_Display.restores);
    EXPECT_FALSE(switcher.IsFullScreen());
    EXPECT_FALSE(switcher.IsDesktopChanged());
}

TEST_F(DisplayModeSwitcherTest, EveryFullScreenModeFailingPlaysWindowedOnTheUnchangedDesktop)
{
    m_Display.modes = {Mode(640, 480), Mode(800, 600), Mode(1024, 768)};
    // All three sizes refuse, yet only two messages are expected: the search starts at 800 x 600
    // and goes downwards, so 1024 x 768 is not tried.
    m_Display.failingSizes = {{640, 480}, {800, 600}, {1024, 768}};
    DisplayModeSwitcher& switcher = Make();
    const size_t before = GetErrorMessages().size();
    // Ending up in a window still counts as success, and the window gets the requested 800 x 600,
    // not the size of the last mode tried.
    ASSERT_TRUE(switcher.SetResolutionOpenGL(800, 600, true, 0));
    const std::string messages = GetErrorMessages().substr(before).c_str();
    EXPECT_EQ(2, Count(messages, "trying lower one")); // 800 x 600, then 640 x 480, once each
    EXPECT_TRUE(m_Display.changes.empty());
    EXPECT_FALSE(m_Display.windowFullScreen);
    EXPECT_FALSE(switcher.IsFullScreen());
    EXPECT_FALSE(switcher.IsDesktopChanged());
    EXPECT_EQ(800, m_Display.arrangedWidth);
    EXPECT_EQ(600, m_Display.arrangedHeight);
}

TEST_F(DisplayModeSwitcherTest, WindowThatCannotBeArrangedFailsTheSwitch)
{
    m_Display.modes = {Mode(800, 600)};
    m_Display.arrangeFails = true;
    DisplayModeSwitcher& switcher = Make();
    const size_t before = GetErrorMessages().size();
    // A windowed request depends on arranging the window, so when that is refused the call returns
    // false and reports the failure once.
    EXPECT_FALSE(switcher.SetResolutionOpenGL(640, 480, false, 0));
    EXPECT_EQ(1, Count(GetErrorMessages().substr(before).c_str(), "All resolution switches have failed"));
}

TEST_F(DisplayModeSwitcherTest, WindowedSizesAreLimitedToTheVirtualScreen)
{
    m_Display.modes = {Mode(800, 600)};
    DisplayModeSwitcher& switcher = Make();
    // The fake's virtual screen is 1280 x 1024, and both sides exceed it.
    ASSERT_TRUE(switcher.SetResolutionOpenGL(4000, 3000, false, 0));
    EXPECT_EQ(1280, m_Display.arrangedWidth);
    EXPECT_EQ(1024, m_Display.arrangedHeight);
    // Each side is limited by itself: 2000 becomes 1280 while 500 stays, so the proportions are
    // not kept.
    EXPECT_TRUE(switcher.SetWindowSizeGLES(2000, 500));
    EXPECT_EQ(1280, switcher.GetClientWidth());
    EXPECT_EQ(500, switcher.GetClientHeight());
}

TEST_F(DisplayModeSwitcherTest, WindowSizedForESIsCentredOnTheDisplayLearnedAfterConstruction)
{
    // The switcher is made before the window layer knows the display; the ES devices only size the window.
    m_Display.known = false;
    // Made directly instead of through Make, so no mode list is built and the backend has no
    // desktop to report during construction.
    DisplayModeSwitcher switcher(std::unique_ptr<DisplayBackend>(new FakeDisplayBackend(m_Display)));
    m_Display.known = true;
    ASSERT_TRUE(switcher.SetWindowSizeGLES(640, 480));
    // Centred on the 1024 x 768 desktop: (1024 - 640) / 2 = 192 and (768 - 480) / 2 = 144. The
    // 1280 x 1024 virtual screen would give 320 and 272.
    EXPECT_EQ(192, m_Display.arrangedX);
    EXPECT_EQ(144, m_Display.arrangedY);
    EXPECT_EQ(640, switcher.GetClientWidth());
}
