// The cursor in the player: a software cursor is drawn over every rendered frame, its hotspot on the
// mouse, and not at all while the cursor is hidden.
#include "Player/PlayerCursor.h"
#include "Player/PlayerLoop.h"
#include "Player/Tests/SampleGameEngine.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/Cursor.h"
#include "Runtime/Misc/ScreenManager.h"

#include <algorithm>

namespace
{
bool Logged(const RecordingGfxDevice& device, const std::string& line)
{
    const std::vector<std::string>& log = device.GetLog();
    return std::find(log.begin(), log.end(), line) != log.end();
}
} // namespace

SAMPLE_GAME_TEST(PlayerCursor, SoftwareCursorIsDrawnOverEveryFrameAtTheMouse)
{
    GfxDevice* previous = &GetGfxDevice();
    RecordingGfxDevice device(kGfxRendererOpenGL);
    SetGfxDevice(&device);
    GetScreenManager().SetCurrentSize(640, 480);
    GetInputManager().SetMousePosition(Vector2f(100.0f, 50.0f));
    InstallPlayerCursorServices();
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    ASSERT_TRUE(texture->InitTexture(16, 8, kTexFormatRGBA32, 0));
    SetCursor(texture->GetInstanceID(), Vector2f(2.0f, 3.0f), kCursorModeForceSoftware);

    // Its top-left corner at the mouse less the hotspot (y counts up from the bottom, and the mouse's
    // row 50 has its top edge at 51).
    PlayerRenderFrame(true);
    EXPECT_TRUE(Logged(device, "ImmediateVertex(98, 46, 0.1)"));
    EXPECT_TRUE(Logged(device, "ImmediateVertex(114, 54, 0.1)"));

    device.ClearLog();
    GetScreenManager().SetShowCursor(false);
    PlayerRenderFrame(true);
    EXPECT_FALSE(Logged(device, "ImmediateVertex(98, 46, 0.1)"));

    SetCursor(0, Vector2f(0.0f, 0.0f), kCursorModeAuto);
    SetGfxDevice(previous);
}
