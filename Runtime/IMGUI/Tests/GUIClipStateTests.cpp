// The clip stack: pushes cut by their parent, mouse rewriting, conversions, balance and matrix errors.

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
const Vector2f kNoOffset(0, 0);

// Holds one event that the clip calls rewrite in place, so the tests read the converted mouse
// position back from it.
struct ClipFixture : ::testing::Test
{
    // Repaints set the device's projection.
    void SetUp() override { SetGfxDevice(&device); }
    // Uninstalls the device before the fixture's members, the device among them, are destroyed.
    void TearDown() override { SetGfxDevice(nullptr); }

    RecordingGfxDevice device;
    GUIClipState clip;
    InputEvent event;

    // Starts a pass with mouse and delta in screen coordinates, overwriting whatever an earlier
    // pass left in the event.
    void Begin(int type, Vector2f mouse, Vector2f delta = Vector2f(0, 0))
    {
        event.type = type;
        event.mousePosition = mouse;
        event.delta = delta;
        clip.BeginOnGUI(event);
    }
};

// With nothing pushed on the root there is no offset, so Clip and Unclip return their input. The
// root's rect reaches from -10000 to 30000 on both axes.
TEST_F(ClipFixture, TheRootGivesScreenCoordinates)
{
    Begin(kMouseDown, Vector2f(30, 40));
    EXPECT_EQ(event.mousePosition, Vector2f(30, 40));
    EXPECT_TRUE(clip.GetEnabled());
    EXPECT_EQ(clip.GetTopmostRect(), Rectf(-10000, -10000, 40000, 40000));
    EXPECT_EQ(clip.Clip(Vector2f(5, 6)), Vector2f(5, 6));
    EXPECT_EQ(clip.Unclip(Rectf(1, 2, 3, 4)), Rectf(1, 2, 3, 4));
}

// The child spans x from -50 to 150 and its parent cuts it at 0, leaving 150 of its 200 units
// visible. Its own origin stays at -50, so the visible part begins at 50 and a mouse at 30 reads
// 30 + 50 = 80.
TEST_F(ClipFixture, APushCutAtTheParentsLeftKeepsItsContentInPlace)
{
    Begin(kMouseDown, Vector2f(30, 40));
    clip.Push(event, Rectf(0, 0, 800, 600), kNoOffset, kNoOffset, false);
    clip.Push(event, Rectf(-50, 0, 200, 100), kNoOffset, kNoOffset, false);
    EXPECT_EQ(clip.GetTopmostRect(), Rectf(0, 0, 150, 100));
    EXPECT_EQ(clip.GetTopRect(), Rectf(-50, 0, 200, 100));
    EXPECT_EQ(clip.GetVisibleRect(), Rectf(50, 0, 150, 100));
    // The point (30, 40) on screen is (80, 40) in the cut clip's own coordinates.
    EXPECT_EQ(event.mousePosition, Vector2f(80, 40));
    EXPECT_EQ(clip.Unclip(Vector2f(80, 40)), Vector2f(30, 40));
    EXPECT_EQ(clip.Clip(Rectf(30, 40, 5, 5)), Rectf(80, 40, 5, 5));
    clip.Pop(event);
    clip.Pop(event);
    EXPECT_EQ(event.mousePosition, Vector2f(30, 40));
}

// The local position is the screen position less the clip's origin and scroll offset: 130 - 100 +
// 10 = 40 and 145 - 100 + 20 = 65. The delta is a difference of positions, which a shift does not
// change.
TEST_F(ClipFixture, MousePositionInsideAClipInEveryEventType)
{
    for (int type : {kMouseDown, kMouseUp, kMouseDrag, kKeyDown, kRepaint, kLayout})
    {
        Begin(type, Vector2f(130, 145), Vector2f(3, 4));
        clip.Push(event, Rectf(100, 100, 200, 200), Vector2f(-10, -20), kNoOffset, false);
        EXPECT_EQ(event.mousePosition, Vector2f(40, 65)) << type;
        EXPECT_EQ(event.delta, Vector2f(3, 4)) << type;
        clip.Pop(event);
        clip.EndOnGUI(event);
        EXPECT_EQ(event.mousePosition, Vector2f(130, 145)) << type;
        EXPECT_EQ(event.delta, Vector2f(3, 4)) << type;
        // EndOnGUI takes the root off as well, so a balanced pass leaves the stack empty for the
        // next round.
        EXPECT_EQ(clip.GetDepth(), 0u);
    }
}

// A wheel's delta is an amount to scroll, not a place, so neither the clip's origin nor its scroll
// offset may be applied to it.
TEST_F(ClipFixture, AWheelKeepsItsDeltaThroughPushesAndPops)
{
    Begin(kScrollWheel, Vector2f(10, 10), Vector2f(0, 3));
    clip.Push(event, Rectf(5, 5, 50, 50), Vector2f(7, 7), kNoOffset, false);
    EXPECT_EQ(event.delta, Vector2f(0, 3));
    clip.Pop(event);
    EXPECT_EQ(event.delta, Vector2f(0, 3));
}

// The child starts at 300, past the parent's right edge at 100. Its size must come out as 0 rather
// than negative, and the disabling must end with the clip that caused it.
TEST_F(ClipFixture, APushOutsideItsParentIsEmptyAndDisabled)
{
    Begin(kMouseDown, Vector2f(10, 10));
    clip.Push(event, Rectf(0, 0, 100, 100), kNoOffset, kNoOffset, false);
    clip.Push(event, Rectf(300, 300, 50, 50), kNoOffset, kNoOffset, false);
    EXPECT_EQ(clip.GetTopmostRect().width, 0.0f);
    EXPECT_EQ(clip.GetTopmostRect().height, 0.0f);
    EXPECT_FALSE(clip.GetEnabled());
    clip.Pop(event);
    EXPECT_TRUE(clip.GetEnabled());
}

// The inner origin is 10 + 5 + 1 = 16 and 20 + 5 + 2 = 27. Clipping a rect at 0 then takes off the
// scroll offset once more: 0 - 16 - 1 = -17 and 0 - 27 - 2 = -29.
TEST_F(ClipFixture, NestedScrollOffsetsAddUpForRects)
{
    Begin(kRepaint, Vector2f(0, 0));
    clip.Push(event, Rectf(10, 20, 100, 100), Vector2f(1, 2), kNoOffset, true);
    clip.Push(event, Rectf(5, 5, 50, 50), Vector2f(0, 0), kNoOffset, false);
    // The inner clip sits at (16, 27) on screen; both scroll offsets, (1, 2) in all, move rects.
    EXPECT_EQ(clip.GetTopmostRect(), Rectf(16, 27, 50, 50));
    EXPECT_EQ(clip.Clip(Rectf(0, 0, 1, 1)), Rectf(-17, -29, 1, 1));
}

TEST_F(ClipFixture, BalanceErrorsAndInvalidPops)
{
    LogListenerCapture log;
    Begin(kRepaint, Vector2f(0, 0));
    clip.Pop(event);
    EXPECT_TRUE(log.Contains("Invalid GUIClip stack popping"));
    clip.Push(event, Rectf(0, 0, 10, 10), kNoOffset, kNoOffset, false);
    clip.EndOnGUI(event);
    EXPECT_TRUE(log.Contains(
        "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)"));
    // The root and one push make two clips, of which EndOnGUI has removed one.
    EXPECT_EQ(clip.GetDepth(), 1u);
    // Clearing removes the root too, so the next EndOnGUI has nothing to take off and reports the
    // opposite imbalance.
    clip.Clear();
    clip.EndOnGUI(event);
    EXPECT_TRUE(log.Contains(
        "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)"));
    // With no root there is no parent to cut by: the push is refused, and the getters answer with
    // zeros whatever they are asked.
    clip.Push(event, Rectf(0, 0, 10, 10), kNoOffset, kNoOffset, false);
    EXPECT_TRUE(log.Contains("GUIClip pushing empty stack not allowed."));
    EXPECT_EQ(clip.GetTopmostRect(), Rectf(0, 0, 0, 0));
    EXPECT_EQ(clip.Clip(Vector2f(4, 4)), Vector2f(0, 0));
}

// The unmatched push that a repaint reports must stay silent when the event is kUsed.
TEST_F(ClipFixture, UnbalancedClipsAreNotReportedForIgnoredOrUsedEvents)
{
    LogListenerCapture log;
    Begin(kUsed, Vector2f(0, 0));
    clip.Push(event, Rectf(0, 0, 10, 10), kNoOffset, kNoOffset, false);
    clip.EndOnGUI(event);
    EXPECT_TRUE(log.GetEntries().empty());
}

TEST_F(ClipFixture, AMatrixWithoutInverseIsIgnored)
{
    LogListenerCapture log;
    Begin(kMouseDown, Vector2f(40, 60));
    Matrix4x4f doubled;
    doubled.SetScale(Vector3f(2, 2, 1));
    clip.SetMatrix(event, doubled);
    // Halved, because the mouse goes through the inverse of the matrix; this is why a matrix
    // without one cannot be accepted.
    EXPECT_EQ(event.mousePosition, Vector2f(20, 30));
    Matrix4x4f flat;
    flat.SetScale(Vector3f(2, 2, 0));
    clip.SetMatrix(event, flat);
    // The message is compared as logged, so its spelling has to stay in step with the code that
    // logs it.
    EXPECT_TRUE(log.Contains("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be "
                             "invertible. Did you scale by 0 on Z-axis?"));
    // The two matrices differ only in this element, 1 against 0, so it tells which one was kept.
    EXPECT_EQ(clip.GetMatrix().Get(2, 2), 1.0f);
    EXPECT_EQ(clip.Unclip(Vector2f(20, 30)), Vector2f(40, 60));
}

// Non-finite entries anywhere (scale, translation, perspective row) are refused like a flat matrix: a
// NaN would otherwise reach every mouse position and the device's projection.
TEST_F(ClipFixture, AMatrixWithNaNOrInfiniteEntriesIsIgnored)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each case spoils one element: the first three on the diagonal, the next two in the
    // translation column, the last two in the bottom row.
    const struct
    {
        int row, column;
        float value;
    } cases[] = {{0, 0, nan}, {1, 1, inf}, {2, 2, -inf}, {0, 3, nan}, {1, 3, inf}, {3, 0, -inf}, {3, 3, nan}};
    Matrix4x4f doubled;
    doubled.SetScale(Vector3f(2, 2, 1));
    for (const auto& c : cases)
    {
        // A new capture for each case, so that a message logged for an earlier one cannot satisfy
        // the check.
        LogListenerCapture log;
        Begin(kMouseDown, Vector2f(40, 60));
        // Sets a valid matrix other than the identity first, so the checks below can tell keeping
        // the previous matrix from falling back to a default.
        clip.SetMatrix(event, doubled);
        Matrix4x4f broken = doubled;
        broken.Get(c.row, c.column) = c.value;
        clip.SetMatrix(event, broken);
        EXPECT_TRUE(log.Contains("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be "
                                 "invertible. Did you scale by 0 on Z-axis?"))
            << c.row << "," << c.column << " = " << c.value;
        EXPECT_EQ(clip.GetMatrix().Get(0, 0), 2.0f) << c.row << "," << c.column;
        EXPECT_EQ(event.mousePosition, Vector2f(20, 30)) << c.row << "," << c.column;
        EXPECT_EQ(clip.Unclip(Vector2f(20, 30)), Vector2f(40, 60)) << c.row << "," << c.column;
        clip.EndOnGUI(event);
    }
}
} // namespace
