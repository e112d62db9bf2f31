// The GUI drawn by the OpenGL device (Mesa on EGL, headless) from the built-in resources the build
// writes for the sample game: the GUI shaders, the default font and the game skin's backgrounds. A
// label's glyphs sit where its layout puts them and take their rich-text colours, a button's background
// is nine-sliced, a clipped text field keeps its text inside its padding and shows its cursor, a
// selection over three lines is highlighted line by line, nothing is drawn past a clip's edge, and a
// window draws its frame and keeps its contents inside it.
//
// The built-in resources are registered for the whole process and the GUI keeps its materials and font
// for good, so the drawing runs in a process of its own.

#include "Runtime/GfxDevice/opengl/Tests/GLTestSupport.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIGeometry.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/ObjectGUIState.h"
#include "Runtime/IMGUI/Tests/GUIPictureTestSupport.h"
#include "Runtime/IMGUI/Tests/GUIWindowTestSupport.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Shaders/Materials/ZeltaPropertySheet.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
using gltest::kSize;

const ColorRGBAf kWhite(1, 1, 1, 1);

// Everything the drawing needs, made in the child process and taken down before it ends.
class GUIDrawing
{
public:
    void SetUp()
    {
        ASSERT_NO_FATAL_FAILURE(m_Headless.Create());
        m_Shaders = std::make_unique<ShaderTestEnvironment>();
        m_Persistent = std::make_unique<TestPersistentManager>();
        m_Persistent->SetPathRemap(kResourcePath, SAMPLE_GAME_DATA_FOLDER "/Resources/zelta default resources");
        GetBuiltinResourceManager().RegisterBuiltinResources();
        // What the engine's graphics start-up installs: textures named by ID reach the materials, and
        // the white texture the cursor is drawn with.
        SetTextureRefResolver(ResolveTextureInstanceID);
        CreateBuiltinTextures();
        CreateScreenManager(new ScreenManager());
        GetScreenManager().SetCurrentSize(kSize, kSize);
        SetGUIWindowScriptCalls(StandInCalls());
        InitializeGUI();
    }
    void TearDown()
    {
        CleanupGUI();
        DestroyScreenManager();
        m_Persistent.reset();
        m_Shaders.reset();
        m_Headless.Destroy();
    }

    GfxDeviceGL& Device() { return *m_Headless.Get(); }

    // Over a black picture the body draws, then the picture is read back.
    template <typename Draw> void DrawAndRead(Draw draw)
    {
        const float black[4] = {0, 0, 0, 1};
        Device().Clear(kGfxClearAll, black, 1.0f, 0);
        draw();
        EXPECT_TRUE(Device().ReadbackImage(m_Picture.GetImage(), 0, 0, kSize, kSize, 0, 0));
    }
    // One repaint of this fixture's own GUI state, drawn by the body.
    template <typename Draw> void Repaint(Draw draw)
    {
        DrawAndRead([&] { RepaintOwnState(draw); });
    }
    template <typename Draw> void RepaintOwnState(Draw draw)
    {
        InputEvent& event = m_State.GetEvent();
        event.type = kRepaint;
        m_State.m_ClipState.BeginOnGUI(event);
        m_State.BeginOnGUI(&m_Object);
        draw(m_State);
        m_State.EndOnGUI();
        m_State.m_ClipState.EndOnGUI(event);
    }

    const UInt8* Pixel(int x, int y) const { return m_Picture.Pixel(x, y); }
    bool Lit(int x, int y) const { return m_Picture.Lit(x, y); }
    bool AnyLit(int x0, int x1, int y0, int y1) const { return m_Picture.AnyLit(x0, x1, y0, y1); }

    static GUIStyle SkinStyle(const char* background, int border, int padding, int clipping)
    {
        GUIStyle style;
        style.m_Normal.m_Background = GetBuiltinResourceManager().GetResource<Texture2D>(background);
        style.m_Normal.m_TextColor = kWhite;
        style.m_Border = {border, border, border, border};
        style.m_Padding = {padding, padding, padding, padding};
        style.m_Clipping = clipping;
        return style;
    }

    GUIState m_State;

private:
    gltest::HeadlessGLDevice m_Headless;
    std::unique_ptr<ShaderTestEnvironment> m_Shaders;
    std::unique_ptr<TestPersistentManager> m_Persistent;
    ObjectGUIState m_Object;
    GUIPicture m_Picture{kSize};
};

GUIContent Text(const char* text)
{
    GUIContent content;
    content.text = UTF16String(text);
    return content;
}

void ExpectGlyphsWhereTheLayoutPutsThem(GUIDrawing& gui)
{
    GUIStyle label;
    label.m_Normal.m_TextColor = kWhite;
    const Rectf rect(4, 8, 56, 24);
    const GUIContent content = Text("Zelta");
    gui.Repaint([&](GUIState& state) { DoLabel(state, rect, content, label); });
    // Each character's cell, between the cursor positions before and after it, holds lit pixels, and
    // none are left or right of the text or above or below its line.
    for (int i = 0; i < 5; ++i)
    {
        const int x0 = int(label.GetCursorPixelPosition(rect, content, i).x);
        const int x1 = int(label.GetCursorPixelPosition(rect, content, i + 1).x);
        EXPECT_LT(x0, x1) << i;
        EXPECT_TRUE(gui.AnyLit(x0, x1, 0, kSize)) << "character " << i;
    }
    const int left = int(label.GetCursorPixelPosition(rect, content, 0).x);
    const int right = int(label.GetCursorPixelPosition(rect, content, 5).x);
    const int top = int(rect.y), bottom = int(rect.y + label.GetLineHeight()) + 1;
    // Glyphs, not boxes: part of the text's box is lit and part is not.
    int lit = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            lit += gui.Lit(x, y);
    const int area = (right - left) * (bottom - top);
    EXPECT_GT(lit, area / 10);
    EXPECT_LT(lit, area / 2);
    EXPECT_FALSE(gui.AnyLit(0, left - 1, 0, kSize));
    EXPECT_FALSE(gui.AnyLit(right + 1, kSize, 0, kSize));
    EXPECT_FALSE(gui.AnyLit(0, kSize, 0, top));
    EXPECT_FALSE(gui.AnyLit(0, kSize, bottom, kSize));
}

// Rich-text colour markup tints the style's text colour, alpha included: the glyphs' solid interiors read
// back as the product over the black picture.
void ExpectRichTextInItsMarkupColourTimesTheStyles(GUIDrawing& gui)
{
    const struct
    {
        ColorRGBAf styleColor;
        const char* text;
        int red, green, blue;
    } cases[] = {
        {kWhite, "<color=#ff00ff>M</color>", 255, 0, 255},
        {ColorRGBAf(0, 1, 1, 1), "<color=#ff00ff>M</color>", 0, 0, 255},
        {kWhite, "<color=#ff00ff80>M</color>", 128, 0, 128},
    };
    for (const auto& c : cases)
    {
        GUIStyle label;
        label.m_Normal.m_TextColor = c.styleColor;
        label.m_FontSize = 32;
        const GUIContent content = Text(c.text);
        gui.Repaint([&](GUIState& state) { DoLabel(state, Rectf(2, 2, 60, 60), content, label); });
        // The brightest pixel lies inside a stroke, where the font's alpha is whole.
        const auto brightness = [](const UInt8* pixel) { return pixel[0] + pixel[1] + pixel[2]; };
        const UInt8* brightest = gui.Pixel(0, 0);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (brightness(gui.Pixel(x, y)) > brightness(brightest))
                    brightest = gui.Pixel(x, y);
        EXPECT_NEAR(brightest[0], c.red, 6) << c.text;
        EXPECT_NEAR(brightest[1], c.green, 6) << c.text;
        EXPECT_NEAR(brightest[2], c.blue, 6) << c.text;
    }
}

void ExpectANineSlicedButton(GUIDrawing& gui)
{
    // The game skin's button: a one-texel dark frame round a grey fill, 12 texels square, border 6.
    GUIStyle button = GUIDrawing::SkinStyle("GameSkin/button.png", 6, 4, 0);
    ASSERT_FALSE(button.m_Normal.m_Background.IsNull());
    const Rectf rect(8, 16, 48, 24);
    const GUIContent none;
    gui.Repaint([&](GUIState& state) { button.Draw(state, rect, none, false, false, false, false); });
    const UInt8* fill = gui.Pixel(32, 28);
    const UInt8* edge = gui.Pixel(8, 28);
    EXPECT_GT(fill[0], 60);
    EXPECT_LT(edge[0], fill[0] / 2) << "the left edge keeps the frame's dark texel";
    // Sliced, the frame stays one pixel wide at any size; stretched, it would be four.
    for (int x : {9, 10, 20, 45, 54})
        EXPECT_NEAR(gui.Pixel(x, 28)[0], fill[0], 2) << x;
    EXPECT_NEAR(gui.Pixel(55, 28)[0], edge[0], 2);
    EXPECT_NEAR(gui.Pixel(32, 16)[0], edge[0], 2);
    EXPECT_NEAR(gui.Pixel(32, 39)[0], edge[0], 2);
    EXPECT_NEAR(gui.Pixel(32, 17)[0], fill[0], 2);
    // The corners are left clear, and nothing lies outside the rect.
    EXPECT_FALSE(gui.Lit(8, 16));
    EXPECT_FALSE(gui.AnyLit(0, 8, 0, kSize));
    EXPECT_FALSE(gui.AnyLit(56, kSize, 0, kSize));
    EXPECT_FALSE(gui.AnyLit(0, kSize, 0, 16));
    EXPECT_FALSE(gui.AnyLit(0, kSize, 40, kSize));
}

void ExpectAClippedTextFieldWithItsCursor(GUIDrawing& gui)
{
    // Text wider than the field: clipped to the padding, the field's frame is the last thing drawn.
    GUIStyle field = GUIDrawing::SkinStyle("GameSkin/textfield.png", 3, 3, 1);
    const Rectf rect(4, 20, 30, 22);
    const GUIContent wide = Text("WWWWWWWWWW");
    gui.Repaint([&](GUIState& state) { field.Draw(state, rect, wide, false, false, false, false); });
    EXPECT_TRUE(gui.AnyLit(7, 31, 23, 39)) << "the text shows inside the padding";
    EXPECT_TRUE(gui.Lit(33, 30)) << "the frame's right edge";
    EXPECT_FALSE(gui.AnyLit(34, kSize, 0, kSize)) << "no glyph past the field";

    // A short text and its cursor after the last character, in red.
    const GUIContent shortText = Text("ab");
    const ColorRGBAf red(1, 0, 0, 1);
    gui.Repaint(
        [&](GUIState& state)
        {
            field.Draw(state, rect, shortText, false, false, false, true);
            field.DrawCursor(state, rect, shortText, 2, red);
        });
    const Vector2f cursor = field.GetCursorPixelPosition(rect, shortText, 2);
    int redRows = 0;
    for (int y = 0; y < kSize; ++y)
    {
        const UInt8* pixel = gui.Pixel(int(cursor.x), y);
        redRows += pixel[0] > 200 && pixel[1] < 60 && pixel[2] < 60;
    }
    EXPECT_GE(redRows, int(field.GetLineHeight()) - 2) << "a bar a line high at x " << cursor.x;
}

void ExpectAThreeLineSelection(GUIDrawing& gui)
{
    // "b", "cd" and "e" selected: the end of the first line, the whole middle line, the start of the last.
    GUIStyle field = GUIDrawing::SkinStyle("GameSkin/textfield.png", 3, 3, 1);
    const Rectf rect(2, 4, 60, 56);
    const GUIContent text = Text("ab\ncd\nef");
    const ColorRGBAf green(0, 1, 0, 1);
    gui.Repaint(
        [&](GUIState& state)
        {
            field.DrawWithTextSelection(state, rect, text, false, false, false, true, false, 7, 1, kWhite,
                                        green);
        });
    auto greenAt = [&](float x, float y)
    {
        const UInt8* pixel = gui.Pixel(int(x), int(y));
        return pixel[1] > 200 && pixel[0] < 60 && pixel[2] < 60;
    };
    const float lineHeight = field.GetLineHeight();
    const Vector2f p0 = field.GetCursorPixelPosition(rect, text, 1);
    const Vector2f p1 = field.GetCursorPixelPosition(rect, text, 7);
    const Rectf padded = field.m_Padding.Remove(rect);
    ASSERT_GT(p1.y, p0.y + 1.5f * lineHeight) << "three lines";
    // Two pixels into each line, above the lower-case glyphs drawn over the band.
    const float top = p0.y + 2, middle = p0.y + lineHeight + 2, bottom = p1.y + 2;
    EXPECT_FALSE(greenAt(padded.x + 1, top)) << "the first line before the selection";
    EXPECT_TRUE(greenAt(padded.GetXMax() - 2, top)) << "the first line to its end";
    EXPECT_TRUE(greenAt(padded.x + 1, middle)) << "the middle line from its start";
    EXPECT_TRUE(greenAt(padded.GetXMax() - 2, middle)) << "the middle line to its end";
    EXPECT_TRUE(greenAt(padded.x + 1, bottom)) << "the last line from its start";
    EXPECT_FALSE(greenAt(p1.x + 3, bottom)) << "the last line after the selection";
    EXPECT_FALSE(greenAt(padded.GetXMax() + 1, middle)) << "nothing past the padding";

    // Without keyboard focus neither selection nor cursor shows.
    gui.Repaint(
        [&](GUIState& state)
        {
            field.DrawWithTextSelection(state, rect, text, false, false, false, false, false, 7, 1, kWhite,
                                        green);
        });
    EXPECT_FALSE(greenAt(padded.x + 1, middle));

    // Text being composed: a white line under "ace" at the foot of the line, none beyond it.
    GUIStyle plain;
    plain.m_Normal.m_TextColor = kWhite;
    const GUIContent composed = Text("ace");
    gui.Repaint(
        [&](GUIState& state)
        {
            plain.DrawWithTextSelection(state, rect, composed, false, false, false, true, true, 0, 3, green,
                                        green);
        });
    const Vector2f start = plain.GetCursorPixelPosition(rect, composed, 0);
    const Vector2f end = plain.GetCursorPixelPosition(rect, composed, 3);
    // A one-pixel line from 0.95 of the line height less its thickness, on the row whose centre it covers.
    const int underline = int(RoundToPixel(start.y + plain.GetLineHeight() * 0.95f - 1));
    EXPECT_TRUE(gui.Lit(int(start.x) + 1, underline) && gui.Lit(int(end.x) - 1, underline));
    EXPECT_FALSE(gui.AnyLit(int(end.x) + 3, kSize, underline, underline + 1)) << "past the text";
    EXPECT_TRUE(greenAt(end.x, start.y + 2)) << "the cursor after the composed text";

    // The cursor after a text exactly as wide as the rect is drawn a pixel further left, inside it.
    const GUIContent filling = Text("a ");
    const float textEnd = plain.GetCursorPixelPosition(rect, filling, 2).x;
    const Rectf filled(rect.x, rect.y, textEnd - rect.x, rect.height);
    gui.Repaint(
        [&](GUIState& state)
        {
            plain.DrawWithTextSelection(state, filled, filling, false, false, false, true, false, 2, 2, green,
                                        green);
        });
    EXPECT_TRUE(greenAt(textEnd - 1, start.y + 2));
    EXPECT_FALSE(greenAt(textEnd, start.y + 2));
}

void ExpectNothingPastTheClipEdge(GUIDrawing& gui)
{
    GUIStyle box = GUIDrawing::SkinStyle("GameSkin/box.png", 6, 4, 0);
    const GUIContent none;
    gui.Repaint(
        [&](GUIState& state)
        {
            InputEvent& event = state.GetEvent();
            state.m_ClipState.Push(event, Rectf(0, 0, 32, kSize), Vector2f(0, 0), Vector2f(0, 0), false);
            box.Draw(state, Rectf(16, 20, 40, 24), none, false, false, false, false);
            state.m_ClipState.Pop(event);
        });
    EXPECT_TRUE(gui.AnyLit(16, 32, 20, 44));
    EXPECT_FALSE(gui.AnyLit(32, kSize, 0, kSize));
}

// A behaviour declaring one window in the game skin's look, its function a label too wide for it.
class SkinnedWindow : public GUIBehaviour
{
public:
    bool UsesGUILayout() const override { return true; }
    ObjectGUIState& GetObjectGUIState() override { return m_Object; }
    bool DoGUI(int, int) override
    {
        GUIState& state = GetGUIState();
        state.BeginOnGUI(&m_Object);
        m_Rect = DoWindow(state, 1, m_Rect, &m_Function, m_Title, &m_Style, nullptr, false, false);
        state.EndOnGUI();
        return false;
    }

    Rectf m_Rect{8, 8, 44, 40};
    GUIStyle m_Style = GUIDrawing::SkinStyle("GameSkin/window.png", 8, 8, 0);
    GUIContent m_Title;
    GUIStyle m_Label;
    WindowFunction m_Function;
    ObjectGUIState m_Object;
};

void ExpectAWindowAndItsContentsInsideIt(GUIDrawing& gui)
{
    // The window's frame has a title band 18 texels high above its body.
    SkinnedWindow window;
    window.m_Style.m_Border.m_Top = 18;
    window.m_Label.m_Normal.m_TextColor = kWhite;
    window.m_Function.body = [&](GUIState& state, const GUIWindow&)
    {
        const GUIContent wide = Text("WWWWWWWW");
        DoLabel(state, Rectf(4, 20, 200, 20), wide, window.m_Label);
    };
    GetGUIManager().AddGUIBehaviour(window);
    gui.DrawAndRead([] { GetGUIManager().Repaint(); });
    window.m_GUINode.RemoveFromList();
    EXPECT_TRUE(Handles().empty()) << "the pass gave its handles back";

    const UInt8* band = gui.Pixel(30, 12);
    const UInt8* body = gui.Pixel(10, 44);
    EXPECT_GT(band[0], body[0] + 10) << "the title band is lighter than the body";
    EXPECT_TRUE(gui.AnyLit(12, 51, 28, 46)) << "the label inside the window";
    EXPECT_FALSE(gui.AnyLit(52, kSize, 0, kSize)) << "nothing of it past the window's right edge";
    EXPECT_FALSE(gui.AnyLit(0, kSize, 48, kSize)) << "nor below it";
}

// The cases in the child, each failure written to standard error; the exit code says whether any failed.
int DrawInThisProcess()
{
    testing::TestPartResultArray failures;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
        GUIDrawing gui;
        gui.SetUp();
        if (failures.size() == 0)
        {
            ExpectGlyphsWhereTheLayoutPutsThem(gui);
            ExpectRichTextInItsMarkupColourTimesTheStyles(gui);
            ExpectANineSlicedButton(gui);
            ExpectAClippedTextFieldWithItsCursor(gui);
            ExpectAThreeLineSelection(gui);
            ExpectNothingPastTheClipEdge(gui);
            ExpectAWindowAndItsContentsInsideIt(gui);
        }
        gui.TearDown();
    }
    for (int i = 0; i < failures.size(); ++i)
    {
        const testing::TestPartResult& failure = failures.GetTestPartResult(i);
        std::fprintf(stderr, "%s:%d: Failure\n%s\n", failure.file_name() != nullptr ? failure.file_name() : "?",
                     failure.line_number(), failure.message());
    }
    std::fflush(nullptr);
    return failures.size() == 0 ? 0 : 1;
}

TEST(GUIDrawingGLTest, LabelButtonTextFieldClipAndWindowOnMesa)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(DrawInThisProcess()), testing::ExitedWithCode(0), "");
}
} // namespace
