// GUILayout drawn by the OpenGL device (Mesa on EGL, headless) in the built-in game skin the sample
// game's build writes: a button's background fills the rectangle the layout pass gave it, nothing of a
// scroll view's contents shows past the view's edge, and an area places its controls by the skin's
// margins and measures. The built-in resources are registered for the whole
// process and the GUI keeps its materials and font for good, so the drawing runs in a process of its own.

#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestSupport.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/Tests/GUIPictureTestSupport.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"

#include <gtest/gtest-spi.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace
{
using gltest::kSize;

// A rectangle "what x,y,width,height" as the fixture logs it.
struct LoggedRect
{
    float x = 0, y = 0, width = 0, height = 0;
};

LoggedRect Logged(const std::string& line)
{
    LoggedRect rect;
    std::istringstream values(line.substr(line.find(' ') + 1));
    char comma;
    values >> rect.x >> comma >> rect.y >> comma >> rect.width >> comma >> rect.height;
    return rect;
}

// The pixels a logged rectangle covers once drawn: its edges snapped to whole pixels, right and bottom
// the last column and row.
struct DrawnRect
{
    int x, y, right, bottom;
};

DrawnRect Drawn(const std::string& line)
{
    const LoggedRect rect = Logged(line);
    auto snap = [](float edge) { return int(std::floor(edge + 0.5f)); };
    return {snap(rect.x), snap(rect.y), snap(rect.x + rect.width) - 1, snap(rect.y + rect.height) - 1};
}

class GUILayoutGLTest : public BindingTest
{
protected:
    // What the player's graphics start-up gives the GUI, one repaint of the fixture's behaviour over a
    // black picture, and the checks on what it drew.
    void DrawAndCheck()
    {
        gltest::HeadlessGLDevice headless;
        ASSERT_NO_FATAL_FAILURE(headless.Create());
        {
            ShaderTestEnvironment shaders;
            TestPersistentManager persistent;
            persistent.SetPathRemap(kResourcePath,
                                    SAMPLE_GAME_DATA_FOLDER "/Resources/zelta default resources");
            GetBuiltinResourceManager().RegisterBuiltinResources();
            CreateBuiltinTextures();
            CreateScreenManager(new ScreenManager());
            GetScreenManager().SetCurrentSize(kSize, kSize);
            InitializeGUI();
            GameObject& gameObject = NewGameObject("Pixels");
            AddScript(gameObject, "GUILayoutPixels");
            const float black[4] = {0, 0, 0, 1};
            headless.Get()->Clear(kGfxClearAll, black, 1.0f, 0);
            GetGUIManager().Repaint();
            EXPECT_TRUE(headless.Get()->ReadbackImage(m_Picture.GetImage(), 0, 0, kSize, kSize, 0, 0));
            CheckPicture(CallStrings("GUILayoutFixture", "BoardLog"));
            DestroyObjectHighLevel(&gameObject);
            CheckAreaInTheGameSkin();
            CleanupGUI();
            DestroyScreenManager();
        }
        headless.Destroy();
    }

    void CheckPicture(const std::vector<std::string>& placed)
    {
        ASSERT_EQ(placed.size(), 2u);
        // The button's frame is a dark line one texel wide around a lighter fill: the fill reaches the
        // frame on every side, the frame sits on the rectangle's edge and nothing is drawn outside it.
        const DrawnRect button = Drawn(placed[0]);
        EXPECT_EQ(placed[0].rfind("button 6,6,12,", 0), 0u) << placed[0];
        const int middleX = (button.x + button.right) / 2, middleY = (button.y + button.bottom) / 2;
        EXPECT_TRUE(Lit(button.x + 1, middleY) && Lit(button.right - 1, middleY)) << placed[0];
        EXPECT_TRUE(Lit(middleX, button.y + 1) && Lit(middleX, button.bottom - 1)) << placed[0];
        EXPECT_FALSE(Lit(button.x, middleY) || Lit(button.right, middleY)) << placed[0];
        EXPECT_FALSE(Lit(middleX, button.y) || Lit(middleX, button.bottom)) << placed[0];
        EXPECT_FALSE(AnyLit(0, button.x, 0, kSize) ||
                     AnyLit(button.x, button.right + 1, button.bottom + 1, kSize))
            << placed[0];

        // The view's contents are 82 high: below its bottom edge nothing of them shows.
        EXPECT_EQ(placed[1], "view 26,2,38,24");
        EXPECT_TRUE(AnyLit(26, kSize, 2, 26));
        EXPECT_FALSE(AnyLit(26, kSize, 26, kSize));
    }

    // The label of an area (10, 10, 200, 300) sits inside the skin's margins of 4, as high as the label
    // style makes its text at that width; the button 4 below it, and the last button ends 4 above the
    // area's bottom.
    void CheckAreaInTheGameSkin()
    {
        GameObject& gameObject = NewGameObject("Area");
        AddScript(gameObject, "GUILayoutAreaInDefaultSkin");
        GetGUIManager().Repaint();
        const std::vector<std::string> placed = CallStrings("GUILayoutFixture", "BoardLog");
        DestroyObjectHighLevel(&gameObject);
        ASSERT_EQ(placed.size(), 4u);
        const float height = std::stof(placed[1].substr(placed[1].rfind(' ') + 1));
        const LoggedRect label = Logged(placed[0]), button = Logged(placed[2]), last = Logged(placed[3]);
        EXPECT_TRUE(label.x == 14 && label.y == 14 && label.width == 192 && label.height == height)
            << placed[0];
        EXPECT_GT(height, 6) << "more than the label's padding";
        EXPECT_TRUE(button.x == 14 && button.y == 14 + height + 4 && button.width == 192) << placed[2];
        EXPECT_EQ(last.y + last.height, 306) << placed[3];
    }

    bool Lit(int x, int y) const { return m_Picture.Lit(x, y); }
    bool AnyLit(int x0, int x1, int y0, int y1) const { return m_Picture.AnyLit(x0, x1, y0, y1); }

    // In the child: the checks, each failure written to standard error; the exit code says whether any
    // failed.
    int DrawInThisProcess()
    {
        testing::TestPartResultArray failures;
        {
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
            DrawAndCheck();
        }
        for (int i = 0; i < failures.size(); ++i)
            std::fprintf(stderr, "%s\n", failures.GetTestPartResult(i).message());
        std::fflush(nullptr);
        return failures.size() == 0 ? 0 : 1;
    }

    GUIPicture m_Picture{kSize};
};

TEST_F(GUILayoutGLTest, InTheGameSkinAButtonFillsItsLaidOutRectAScrollViewClipsAndAnAreaPlacesItsControls)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(DrawInThisProcess()), testing::ExitedWithCode(0), "");
}
} // namespace
