// Cursors made from textures: the cache's reuse rule, rebuilding on a mode switch, the hotspot scaled
// to the cursor size; the software cursor's drawing; the clipboard through the window layer.
#include "Runtime/Misc/Cursor.h"

#include "Platform/Window/Window.h"
#include "Platform/Window/WindowCursor.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>

namespace
{
struct CursorLog
{
    int created = 0;
    int destroyed = 0;
    int applied = 0;
    int lastHotspotX = -1, lastHotspotY = -1;
    int drawn = 0;
    std::map<int, int> textureSizes; // texture ID -> width = height
} s_Log;

// Handles are distinct addresses the test never dereferences.
char s_Handles[64];

bool ReadTestTexture(int textureID, std::vector<UInt8>& rgba, int& width, int& height)
{
    auto found = s_Log.textureSizes.find(textureID);
    if (found == s_Log.textureSizes.end())
        return false;
    width = height = found->second;
    rgba.assign(size_t(width) * height * 4, 0xFF);
    return true;
}
bool IsTestTextureAlive(int textureID)
{
    return s_Log.textureSizes.count(textureID) != 0;
}
void DrawTestTexture(int, float, float)
{
    ++s_Log.drawn;
}
PlatformCursor* CreateTestCursor(const UInt8*, int width, int height, int hotspotX, int hotspotY)
{
    EXPECT_EQ(32, width);
    EXPECT_EQ(32, height);
    s_Log.lastHotspotX = hotspotX;
    s_Log.lastHotspotY = hotspotY;
    return reinterpret_cast<PlatformCursor*>(&s_Handles[s_Log.created++ % 64]);
}
void DestroyTestCursor(PlatformCursor*)
{
    ++s_Log.destroyed;
}
void ApplyTestCursor(PlatformCursor*)
{
    ++s_Log.applied;
}

class CursorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Log = CursorLog();
        s_Log.textureSizes[7] = 64;
        SetCursorServices(CursorServices{ReadTestTexture, IsTestTextureAlive, DrawTestTexture,
                                         CreateTestCursor, DestroyTestCursor, ApplyTestCursor});
        CreateScreenManager(new ScreenManager());
    }
    void TearDown() override
    {
        CleanupCursors();
        DestroyScreenManager();
        SetCursorServices(CursorServices{nullptr, nullptr, nullptr, CreatePlatformCursorFromPixels,
                                         DestroyPlatformCursor, ApplyPlatformCursor});
    }
};
} // namespace

TEST_F(CursorTest, CachedCursorIsReusedOnlyForTheSameHotspot)
{
    SetCursor(7, Vector2f(32.0f, 32.0f), kCursorModeAuto);
    EXPECT_EQ(1, s_Log.created);
    // 64 x 64 onto 32 x 32: the hotspot halves.
    EXPECT_EQ(16, s_Log.lastHotspotX);
    EXPECT_EQ(16, s_Log.lastHotspotY);
    EXPECT_EQ(Vector2f(16.0f, 16.0f), GetCursorHotspot());
    EXPECT_EQ(0, GetCursorTexture());

    // The cache holds the scaled hotspot, so a request compares against that.
    SetCursor(7, Vector2f(16.0000005f, 16.0f), kCursorModeAuto);
    EXPECT_EQ(1, s_Log.created);
    EXPECT_EQ(0, s_Log.destroyed);
    SetCursor(7, Vector2f(16.001f, 16.0f), kCursorModeAuto);
    EXPECT_EQ(2, s_Log.created);
    EXPECT_EQ(1, s_Log.destroyed);
    EXPECT_EQ(3, s_Log.applied);
}

TEST_F(CursorTest, ModeSwitchRebuildsTheCursor)
{
    SetCursor(7, Vector2f(4.0f, 4.0f), kCursorModeAuto);
    ASSERT_EQ(1, s_Log.created);
    SetCursor(7, Vector2f(2.0f, 2.0f), kCursorModeForceSoftware);
    EXPECT_EQ(1, s_Log.destroyed);
    EXPECT_EQ(7, GetCursorTexture());
    EXPECT_EQ(Vector2f(2.0f, 2.0f), GetCursorHotspot()); // software cursors keep the hotspot
    SetCursor(7, Vector2f(2.0f, 2.0f), kCursorModeForceSoftware);
    EXPECT_EQ(1, s_Log.created);
    SetCursor(7, Vector2f(2.0f, 2.0f), kCursorModeAuto);
    EXPECT_EQ(2, s_Log.created);
    EXPECT_EQ(0, GetCursorTexture());
    // No texture: back to the default.
    SetCursor(0, Vector2f(0.0f, 0.0f), kCursorModeAuto);
    EXPECT_EQ(0, GetCursorTexture());
}

TEST_F(CursorTest, UnreadableTextureGivesACursorFromAnEmptyImage)
{
    SetCursor(9, Vector2f(8.0f, 8.0f), kCursorModeAuto);
    EXPECT_EQ(1, s_Log.created);
    EXPECT_EQ(8, s_Log.lastHotspotX);
}

// A hot spot outside the image, huge or no number reaches the platform as a pixel of the image.
TEST_F(CursorTest, AHotspotOutsideTheImageIsKeptInsideIt)
{
    const struct
    {
        float x, y;
        int pixelX, pixelY;
    } cases[] = {{NAN, -5.0f, 0, 0}, {1e30f, INFINITY, 31, 31}, {64.0f, 63.9f, 31, 31}};
    for (const auto& c : cases)
    {
        SetCursor(7, Vector2f(c.x, c.y), kCursorModeAuto);
        EXPECT_EQ(c.pixelX, s_Log.lastHotspotX) << c.x;
        EXPECT_EQ(c.pixelY, s_Log.lastHotspotY) << c.y;
    }
}

TEST_F(CursorTest, SoftwareCursorIsDrawnOnlyWhenCurrentAndShown)
{
    InitializeObjectModelForTests();
    Object* input = Object::Produce(ClassID(InputManager));
    SetManagerPtrInContext(ManagerContext::kInputManager, input);
    // A hardware cursor, or none at all: nothing is drawn.
    DrawSoftwareCursor();
    SetCursor(7, Vector2f(1.0f, 1.0f), kCursorModeAuto);
    DrawSoftwareCursor();
    EXPECT_EQ(0, s_Log.drawn);
    SetCursor(7, Vector2f(1.0f, 1.0f), kCursorModeForceSoftware);
    DrawSoftwareCursor();
    EXPECT_EQ(1, s_Log.drawn);
    SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
    DeleteObjectInternal(input);
}

TEST_F(CursorTest, PausedScreenHoldsCursorChanges)
{
    GetScreenManager().SetCursorUpdates(false);
    SetCursor(7, Vector2f(1.0f, 1.0f), kCursorModeAuto);
    EXPECT_EQ(0, s_Log.applied);
}

TEST(ClipboardTest, NonAsciiTextRoundTrips)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ASSERT_TRUE(InitializeWindowLayer());
    const std::string text = "caf\xC3\xA9 \xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80";
    SetClipboardText(text);
    EXPECT_EQ(text, GetClipboardText());
    ShutdownWindowLayer();
    // Without a window layer there is no clipboard: nothing, and no crash.
    SetClipboardText("x");
    EXPECT_EQ("", GetClipboardText());
}
