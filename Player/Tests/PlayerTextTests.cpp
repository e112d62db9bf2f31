// Text through the player: the built-in font of the sample game's resources, the title's TextMesh, and
// the loop's glyph frame and text layout ageing.
#include "Player/Tests/SampleGameEngine.h"

#include "Player/PlayerLoop.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/GUIText.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Input/TimeManager.h"

#include <gtest/gtest.h>

#include <vector>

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
// The copies of the default font's material that hold a bitmap font's glyphs, by the texture they draw.
std::vector<Material*> GlyphMaterialCopiesOf(const Texture2D& glyphs)
{
    static const FastPropertyName kMainTex = MakeFastPropertyName("_MainTex");
    std::vector<Object*> materials;
    Object::FindObjectsOfType(ClassID(Material), &materials);
    std::vector<Material*> copies;
    for (Object* object : materials)
    {
        Material* material = static_cast<Material*>(object);
        if (material->GetHideFlags() == Object::kHideAndDontSave &&
            material->GetTexture(kMainTex).GetInstanceID() == glyphs.GetInstanceID())
            copies.push_back(material);
    }
    return copies;
}

// A GUIText whose bitmap font has no material draws with a copy of the default font's material holding
// the font's texture: the copy follows a new texture of the font and goes with the font.
SAMPLE_GAME_TEST(SampleGameText, AGUITextsGlyphMaterialFollowsItsFontsTextureAndGoesWithTheFont)
{
    GameObject* caption = FindGameObject("HUD Caption");
    ASSERT_NE(nullptr, caption);
    GUIText* text = caption->QueryComponent<GUIText>();
    ASSERT_NE(nullptr, text);
    Texture2D* first = Object::Produce<Texture2D>();
    Texture2D* second = Object::Produce<Texture2D>();
    first->InitTexture(4, 4, kTexFormatRGBA32, 0);
    second->InitTexture(4, 4, kTexFormatRGBA32, 0);
    Font* font = Object::Produce<Font>();
    font->SetTexture(PPtr<Texture>(first));
    text->m_Font = font;

    ASSERT_TRUE(PlayerLoop(false));
    ASSERT_EQ(1u, GlyphMaterialCopiesOf(*first).size());
    const int copyID = GlyphMaterialCopiesOf(*first).front()->GetInstanceID();

    font->SetTexture(PPtr<Texture>(second));
    ASSERT_TRUE(PlayerLoop(false));
    EXPECT_TRUE(GlyphMaterialCopiesOf(*first).empty());
    ASSERT_EQ(1u, GlyphMaterialCopiesOf(*second).size());
    EXPECT_EQ(copyID, GlyphMaterialCopiesOf(*second).front()->GetInstanceID());

    DestroyObjectHighLevel(font);
    ASSERT_TRUE(PlayerLoop(false)); // the caption falls back to the default font
    ASSERT_TRUE(PlayerLoop(false));
    EXPECT_EQ(nullptr, Object::IDToPointer(copyID));
    DestroyObjectHighLevel(first);
    DestroyObjectHighLevel(second);
}
} // namespace
