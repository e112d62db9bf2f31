// Text through the player: the built-in font of the sample game's resources, the title's TextMesh, and
// the loop's glyph frame and text layout ageing.
#include "Player/Tests/SampleGameEngine.h"

#include "Player/PlayerLoop.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Input/TimeManager.h"

#include <gtest/gtest.h>

namespace
{
SAMPLE_GAME_TEST(SampleGameText, BuiltinFontDrawsTheTitleAndTheLoopAgesLayouts)
{
    // The built-in "Arial.ttf": a dynamic DejaVu Sans at 16 pixels with its own face.
    Font* font = GetBuiltinDefaultFont();
    ASSERT_NE(nullptr, font);
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(16, font->GetFontSize());
    ASSERT_FALSE(font->GetFontNames().empty());
    EXPECT_EQ("DejaVu Sans", font->GetFontNames().front());
    EXPECT_NE(nullptr, font->RasterizeGlyph('Z', 16, 0).pixels);

    GameObject* title = FindGameObject("Title");
    ASSERT_NE(nullptr, title);
    TextMesh* textMesh = title->QueryComponent<TextMesh>();
    ASSERT_NE(nullptr, textMesh);
    EXPECT_EQ("Zelta", textMesh->GetText());
    MeshRenderer* renderer = title->QueryComponentExactType<MeshRenderer>();
    ASSERT_NE(nullptr, renderer);
    EXPECT_EQ(textMesh->GetMesh()->GetInstanceID(), renderer->GetSharedMeshHandle().GetInstanceID());
    EXPECT_EQ(4u * 5 + 4, textMesh->GetMesh()->GetVertexCount());
    EXPECT_TRUE(font->GetCharacterInfo('Z', 0, 0)) << "the title's glyphs are in the font's texture";

    // A layout made now and never used again is dropped by the ageing pass of the sixth frame after. The
    // HUD and its caption lay their texts out every frame: they are switched off first.
    for (const char* laysOutText : {"Director", "HUD Caption"})
    {
        GameObject* gameObject = FindGameObject(laysOutText);
        ASSERT_NE(nullptr, gameObject) << laysOutText;
        gameObject->Deactivate();
    }
    ClearTextMeshCache();
    GetTextLayout(UTF16String("aged"), nullptr, 0, 0, 0, 4, 1, false, false, 0, 0);
    const SInt32 glyphFrame = gFontFrameCounter;
    for (int frame = 1; frame <= 6; ++frame)
    {
        ASSERT_TRUE(PlayerLoop(false));
        EXPECT_EQ(frame < 6 ? 1u : 0u, GetTextMeshCacheSize()) << frame;
    }
    EXPECT_EQ(glyphFrame + 6, gFontFrameCounter);
}
} // namespace
