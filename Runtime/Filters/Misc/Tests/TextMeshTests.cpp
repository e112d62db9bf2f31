// The TextMesh component: its stored form, its mesh placed by anchor and offset, rebuilding only on
// change, a MeshRenderer added later, and texture coordinates that follow a rebuilt font texture.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Misc/Tests/FontTestSupport.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <algorithm>

namespace
{
class TextMeshTests : public FontTestBase
{
protected:
    void SetUp() override
    {
        FontTestBase::SetUp();
        m_Time.reset(new ScopedObject(Object::Produce(ClassID(TimeManager))));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time->get());
        MakeDynamicFont(FontTest::kDejaVuSans, {"DejaVu Sans"}, 16, true);
        FontAsset().SetAscent(15.0f); // DejaVu Sans's ascent at 16 pixels, as the asset tool stores it
    }
    void TearDown() override
    {
        m_Objects.reset();
        ClearTextMeshCache();
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        m_Time.reset();
        FontTestBase::TearDown();
    }

    TextMesh& MakeTextMesh(const char* text, std::vector<const char*> components = {"TextMesh", "MeshRenderer"})
    {
        GameObject& gameObject = m_Objects->Make("text").GetGameObject();
        AddComponents(gameObject, components);
        TextMesh& textMesh = *gameObject.QueryComponent<TextMesh>();
        textMesh.Reset();
        textMesh.SetFont(PPtr<Font>(&FontAsset()));
        textMesh.SetText(text);
        return textMesh;
    }

    // The texture coordinates of the first glyph quad's corner that lies at its record's uv (x + width, y).
    static Vector2f FirstQuadCornerUv(TextMesh& textMesh)
    {
        std::vector<Vector2f> uv(textMesh.GetMesh()->GetVertexCount());
        textMesh.GetMesh()->CopyUv(0, uv.data());
        return uv[2];
    }

    static MinMaxAABB VertexBox(Mesh& mesh)
    {
        std::vector<Vector3f> vertices(mesh.GetVertexCount());
        mesh.CopyVertices(vertices.data());
        MinMaxAABB box(vertices[0], vertices[0]);
        for (const Vector3f& v : vertices)
            box.Encapsulate(v);
        return box;
    }

    std::unique_ptr<ScopedObject> m_Time;
    std::unique_ptr<ScopedGameObjects> m_Objects = std::make_unique<ScopedGameObjects>();
};

Rows TextMeshRows()
{
    Rows rows{Row(0, "Base", "TextMesh", -1, 0x8000, 3)};
    AppendComponentFields(rows);
    AppendString(rows, 1, "m_Text", 0);
    rows.push_back(Row(1, "m_OffsetZ", "float", 4, 0));
    rows.push_back(Row(1, "m_CharacterSize", "float", 4, 0));
    rows.push_back(Row(1, "m_LineSpacing", "float", 4, 0));
    rows.push_back(Row(1, "m_Anchor", "SInt16", 2, 0));
    rows.push_back(Row(1, "m_Alignment", "SInt16", 2, 0));
    rows.push_back(Row(1, "m_TabSize", "float", 4, 0));
    rows.push_back(Row(1, "m_FontSize", "int", 4, 0));
    rows.push_back(Row(1, "m_FontStyle", "int", 4, 0));
    rows.push_back(Row(1, "m_RichText", "bool", 1, 0x4000));
    AppendPPtr(rows, 1, "m_Font", "PPtr<Font>", 0);
    return rows;
}
} // namespace

TEST_F(TextMeshTests, StoredFormMatchesAndRoundTripsInBothByteOrders)
{
    const TreeCase cases[] = {{"TextMesh", ClassID(TextMesh), &TextMeshRows}};
    ExpectGeneratedTrees(cases);
    TextMesh& textMesh = MakeTextMesh("Zelta\nText");
    textMesh.SetAnchor(4);
    textMesh.SetOffsetZ(2.5f);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(textMesh, &data);
    ScopedObject copy(Object::Produce(ClassID(TextMesh)));
    ReadSwappedObject(*copy, WriteSwappedObject(textMesh));
    TextMesh& read = static_cast<TextMesh&>(*copy);
    EXPECT_EQ(read.GetText(), "Zelta\nText");
    EXPECT_EQ(read.GetAnchor(), 4);
    EXPECT_EQ(read.GetOffsetZ(), 2.5f);
    EXPECT_EQ(read.GetFont(), &FontAsset());
    dynamic_array<UInt8> again(kMemDynamicArray);
    WriteObjectToVector(read, &again);
    EXPECT_EQ(StreamBytes(again), StreamBytes(data));
}

TEST_F(TextMeshTests, AnchorsPlaceTheTextBoxAndTheOffsetItsPlane)
{
    TextMesh& textMesh = MakeTextMesh("Zelta");
    MinMaxAABB box = VertexBox(*textMesh.GetMesh());
    // Anchor 0: the upper-left corner at the origin, the text along +x and -y, in font pixels times
    // the character size and the font's pixel scale (0.1 for a font made in code).
    const float k = FontAsset().GetPixelScale();
    EXPECT_GE(box.GetMin().x, -1.0f * k);
    EXPECT_GT(box.GetMax().x, 20.0f * k);
    EXPECT_LT(box.GetMin().y, -8.0f * k);
    EXPECT_LE(box.GetMax().y, 1.0f * k);

    textMesh.SetAnchor(4);
    box = VertexBox(*textMesh.GetMesh());
    EXPECT_NEAR(box.GetMin().x + box.GetMax().x, 0.0f, 2.0f * k) << "centred on the origin";
    EXPECT_LT(box.GetMin().y, 0.0f);
    EXPECT_GT(box.GetMax().y, 0.0f);

    textMesh.SetCharacterSize(3.0f);
    textMesh.SetOffsetZ(2.0f);
    box = VertexBox(*textMesh.GetMesh());
    EXPECT_EQ(box.GetMin().z, 2.0f);
    EXPECT_EQ(box.GetMax().z, 2.0f);
}

TEST_F(TextMeshTests, OnlyChangesRebuildAndALaterRendererGetsTheMesh)
{
    TextMesh& textMesh = MakeTextMesh("same", {"TextMesh"});
    ClearTextMeshCache();
    textMesh.SetText("same");
    textMesh.SetAnchor(0);
    EXPECT_EQ(GetTextMeshCacheSize(), 0u) << "no layout asked for";
    textMesh.SetText("other");
    EXPECT_EQ(GetTextMeshCacheSize(), 1u);

    AddComponents(textMesh.GetGameObject(), {"MeshRenderer"});
    MeshRenderer* renderer = textMesh.GetGameObject().QueryComponentExactType<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetSharedMeshHandle().GetInstanceID(), textMesh.GetMesh()->GetInstanceID());

    textMesh.SetText("<material=1>a</material><material=2>b</material>");
    EXPECT_EQ(textMesh.GetMesh()->GetSubMeshCount(), 3u);
}

TEST_F(TextMeshTests, ARebuiltFontTextureGivesEveryTextMeshNewCoordinates)
{
    TextMesh& textMesh = MakeTextMesh("Z");
    auto firstUv = [&] { return FirstQuadCornerUv(textMesh); };
    Rectf vert, uv;
    bool flipped = false;
    FontAsset().GetCharacterRenderInfo('Z', 16, 0, vert, uv, flipped);
    EXPECT_EQ(firstUv().x, uv.x + uv.width);

    // Overflow the texture with large glyphs: it is rebuilt with this frame's glyphs, and grown.
    const std::u16string many = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    ASSERT_TRUE(FontAsset().RequestCharactersInTexture(reinterpret_cast<const UInt16*>(many.data()),
                                                       int(many.size()), 56, 0));
    ASSERT_TRUE(FontAsset().GetCharacterInfo('Z', 16, 0)) << "the text mesh asked for its glyph again";
    FontAsset().GetCharacterRenderInfo('Z', 16, 0, vert, uv, flipped);
    EXPECT_EQ(firstUv().x, uv.x + uv.width);
    EXPECT_EQ(firstUv().y, uv.y);
}

TEST_F(TextMeshTests, NestedRebuildsTellTheScriptOnce)
{
    static int s_Callbacks = 0;
    s_Callbacks = 0;
    SetFontTextureRebuiltCallback([](Font&) { ++s_Callbacks; });
    // A text mesh whose glyphs fill most of the texture: when another request overflows it, the text
    // mesh's own request during the rebuild overflows it again, and rebuilds inside the rebuild.
    TextMesh& textMesh = MakeTextMesh("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    textMesh.SetFontSize(40);
    const int resetsBefore = m_TexelDevice.GetWholeUploadCount();
    s_Callbacks = 0;
    gFontFrameCounter += 1; // a new frame: the text mesh's glyphs are not this frame's
    const std::u16string digits = u"0123456789!?#%&*+=@$^~[]{}<>";
    ASSERT_TRUE(FontAsset().RequestCharactersInTexture(reinterpret_cast<const UInt16*>(digits.data()),
                                                       int(digits.size()), 56, 0));
    EXPECT_GE(m_TexelDevice.GetWholeUploadCount() - resetsBefore, 3) << "a rebuild inside the rebuild";
    EXPECT_EQ(s_Callbacks, 1);
    EXPECT_TRUE(FontAsset().GetCharacterInfo('Z', 40, 0)) << "the text mesh's glyphs are back";
    SetFontTextureRebuiltCallback(nullptr);
}

// A request for more than the largest texture fails and drops every record (the texture stays at the
// limit). The next request packs anew into a blank texture, and the text meshes laid out before the
// failure are laid out again, so their glyphs show from the next frame on.
TEST_F(TextMeshTests, AfterAnOversizedRequestFailedTheNextOnePacksTheGlyphAgainForItsTextMesh)
{
    GetGraphicsCaps().maxTextureSize = 1024; // the null device's
    TextMesh& textMesh = MakeTextMesh("Q");
    const std::u16string huge = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", q = u"Q";
    {
        LogListenerCapture log;
        EXPECT_FALSE(FontAsset().RequestCharactersInTexture(reinterpret_cast<const UInt16*>(huge.data()),
                                                            int(huge.size()), 400, 0))
            << "26 glyphs of 400 pixels do not fit in 1024 x 1024";
        EXPECT_TRUE(log.Contains("Failed to generate dynamic font texture"));
    }
    EXPECT_FALSE(FontAsset().GetCharacterInfo('Q', 16, 0)) << "the failed reset dropped the records";

    ASSERT_TRUE(FontAsset().RequestCharactersInTexture(reinterpret_cast<const UInt16*>(q.data()), 1, 16, 0));
    ASSERT_TRUE(FontAsset().GetCharacterInfo('Q', 16, 0));
    const CharacterInfo* record = nullptr;
    for (const CharacterInfo& packed : FontAsset().GetCharacterRects())
        if (packed.index == 'Q')
            record = &packed;
    ASSERT_NE(record, nullptr);
    ASSERT_GE(record->uv.y + record->uv.height, 0.0f) << "packed outside the texture";
    ASSERT_LE(record->uv.y, 1.0f) << "packed outside the texture";
    const RasterizedGlyph glyph = FontAsset().RasterizeGlyph('Q', 16, 0);
    EXPECT_EQ(TexelsOf(*record), FontTest::GlyphRows(glyph.pixels, glyph.width, glyph.height, glyph.pitch));
    EXPECT_EQ(FirstQuadCornerUv(textMesh).x, record->uv.x + record->uv.width)
        << "the text mesh was not laid out again";
    EXPECT_EQ(FirstQuadCornerUv(textMesh).y, record->uv.y);
}
