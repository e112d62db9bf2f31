// Text layout over a bitmap font of known widths: lines, alignment, wrapping, tabs, cursors, offsets,
// kerning, materials; the cache's hits, misses and ageing; the character limit; and a dynamic font's
// cursors against FreeType's own advances.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/Filters/Misc/Tests/FontTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

namespace
{
// Lays out short texts over a font whose widths are set by hand, so that the expected cursors,
// bounds and vertices are sums a reader can check. SetUp fills the font's records, lookup and
// kerning and installs a TimeManager, whose frames the layout cache ages by. Tests get a layout
// through Layout, or through GetTextLayout for arguments that Layout fixes, and read cursors,
// bounds and mesh from the returned pointer. The cache outlives a test, so TearDown empties it
// before the time manager and the font go away.
class TextLayoutTests : public FontTestBase
{
protected:
    void SetUp() override
    {
        FontTestBase::SetUp();
        m_Time.reset(new ScopedObject(Object::Produce(ClassID(TimeManager))));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time->get());
        // Widths: a 20, b 10, c 3.9, d 4, e 5, A and V 12, W 150, space 5; every quad 8 high.
        Font& font = FontAsset();
        const std::pair<char, float> widths[] = {{'a', 20}, {'b', 10}, {'c', 3.9f}, {'d', 4}, {'e', 5},
                                                 {'A', 12}, {'V', 12}, {'W', 150}, {' ', 5}};
        for (const auto& entry : widths)
        {
            CharacterInfo record;
            record.index = entry.first;
            record.uv = Rectf(0.25f, 0.5f, 0.125f, 0.25f);
            // The quad leaves 1 free at both ends of the advance: b, 10 wide, spans 1 to 9. The
            // signs turn over in the layout, where y grows downwards, so -2 and -8 become 2 to 10
            // within the line.
            record.vert = Rectf(1.0f, -2.0f, entry.second - 2.0f, -8.0f);
            record.width = entry.second;
            font.GetWritableCharacterRects().push_back(record);
        }
        // Records were pushed straight into the list, so the lookup is rebuilt after the last of
        // them.
        font.RebuildCharacterLookup();
        font.SetLineSpacing(20.0f);
        // Applies when V follows A and moves the pen back by 2.
        font.GetWritableKerningValues()[{'A', 'V'}] = -2.0f;
    }
    void TearDown() override
    {
        ClearTextMeshCache();
        // The context lets go of the pointer before the object behind it is destroyed.
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        m_Time.reset();
        FontTestBase::TearDown();
    }

    // The pointer belongs to the cache: an equal request returns the same one, and it must not be
    // used once the cache is cleared or the layout has aged out. The fixed 4.0f puts the tab stops
    // at 4, 8 and so on, and with 1.0f a line keeps the font's height of 20.
    TextLayout* Layout(const char* text, int alignment = 0, float wrap = 0.0f, bool richText = false, int anchor = 0)
    {
        return GetTextLayout(UTF16String(text), &FontAsset(), anchor, alignment, wrap, 4.0f, 1.0f, richText, false, 0,
                             0);
    }
    // One Update is one frame for the ageing of the cache.
    void NextFrame() { static_cast<TimeManager&>(**m_Time).Update(); }

    std::unique_ptr<ScopedObject> m_Time;
};
} // namespace

TEST_F(TextLayoutTests, CharactersLineUpWrapAndAlign)
{
    struct Case
    {
        const char* label;
        const char* text;
        int alignment;
        float wrap;
        // A cursor stands before its character, so an index equal to the text's length means the
        // end of the text.
        int cursor;         // the character whose cursor is checked
        Vector2f position;  // its cursor position
        Rectf bounds;
    };
    // Right aligned "ab" is 20 + 10 = 30 wide, so it starts at -30 and the cursor after a is at
    // -10. In "aaaa aaaa" the second word would end at 80 + 5 + 80 = 165, past 100, so index 5
    // opens the line at y 20. Five a's make exactly 100 and still fit; the sixth breaks. In "A V"
    // the pen ends at 12 + 5 - 2 + 12 = 27, while the bounds add up the widths to 29.
    const Case cases[] = {
        {"empty text: one line", "", 0, 0, 0, {0, 0}, {0, 0, 0, 20}},
        {"line feed", "a\nb", 0, 0, 2, {0, 20}, {0, 0, 20, 40}},
        {"centred", "b", 1, 0, 0, {-5, 0}, {-5, 0, 10, 20}},
        {"right", "ab", 2, 0, 1, {-10, 0}, {-30, 0, 30, 20}},
        {"trailing spaces do not widen", "ab  ", 0, 0, 4, {40, 0}, {0, 0, 30, 20}},
        {"leading spaces do", "  ab", 0, 0, 2, {10, 0}, {0, 0, 40, 20}},
        {"a crossing word wraps", "aaaa aaaa", 0, 100, 5, {0, 20}, {0, 0, 80, 40}},
        {"a wrapped line aligns without its spaces", "aaaa aaaa", 2, 100, 0, {-80, 0}, {-80, 0, 80, 40}},
        {"a long word breaks at the crossing", "aaaaaaa", 0, 100, 5, {0, 20}, {0, 0, 100, 40}},
        {"a glyph wider than the wrap moves down", "W", 0, 100, 1, {150, 20}, {0, 0, 150, 40}},
        {"tab from 0", "\t", 0, 0, 1, {4, 0}, {0, 0, 4, 20}},
        {"tab from 3.9", "c\t", 0, 0, 2, {4, 0}, {0, 0, 4, 20}},
        {"tab from 4", "d\t", 0, 0, 2, {8, 0}, {0, 0, 8, 20}},
        {"tab from 5", "e\t", 0, 0, 2, {8, 0}, {0, 0, 8, 20}},
        {"kerning spans a space (the pen, not the line width)", "A V", 0, 0, 3, {27, 0}, {0, 0, 29, 20}},
        {"markup is skipped", "<b>a</b>b", 0, 0, 8, {20, 0}, {0, 0, 30, 20}},
        {"a tag's cursors stay at zero", "a<b>b</b>", 0, 0, 2, {0, 0}, {0, 0, 30, 20}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Rich text is on for the whole table, since some cases hold tags.
        TextLayout* layout = Layout(c.text, c.alignment, c.wrap, true);
        const std::vector<Vector2f>& cursors = layout->GetCursorPositions();
        // The texts are ASCII, so strlen equals their length in UTF-16 units; the extra cursor is
        // the one at the end.
        ASSERT_EQ(cursors.size(), std::strlen(c.text) + 1);
        EXPECT_FLOAT_EQ(cursors[size_t(c.cursor)].x, c.position.x);
        EXPECT_FLOAT_EQ(cursors[size_t(c.cursor)].y, c.position.y);
        EXPECT_FLOAT_EQ(layout->GetBounds().x, c.bounds.x);
        EXPECT_FLOAT_EQ(layout->GetBounds().y, c.bounds.y);
        EXPECT_FLOAT_EQ(layout->GetBounds().width, c.bounds.width);
        EXPECT_FLOAT_EQ(layout->GetBounds().height, c.bounds.height);
        // Tags, spaces and line feeds keep their four vertices, so character i starts at vertex 4
        // * i. Four more are added at the end.
        EXPECT_EQ(layout->GetMesh()->GetVertexCount(), 4 * std::strlen(c.text) + 4);
    }
}

TEST_F(TextLayoutTests, QuadsIndicesAndMaterials)
{
    // "A V": the V's quad starts at the pen moved back by the kerning pair (A, V).
    TextLayout* kerned = Layout("A V");
    std::vector<Vector3f> vertices(kerned->GetMesh()->GetVertexCount());
    kerned->GetMesh()->CopyVertices(vertices.data());
    // V is character 2, so its quad starts at vertex 8. The pen is at 12 + 5 = 17, kerning takes 2
    // and the quad's own left gap adds 1, which gives 16.
    EXPECT_FLOAT_EQ(vertices[8].x, 17.0f - 2.0f + 1.0f);
    EXPECT_FLOAT_EQ(vertices[8].y, 2.0f);
    EXPECT_FLOAT_EQ(vertices[10].y, 10.0f);
    EXPECT_EQ(vertices[4].x, vertices[7].x) << "the space's quad is degenerate";
    std::vector<UInt32> indices;
    kerned->GetMesh()->GetIndices(indices, 0);
    // The space owns vertices 4 to 7, and none of them appears in a triangle.
    EXPECT_EQ(indices, std::vector<UInt32>({1, 2, 0, 2, 3, 0, 9, 10, 8, 10, 11, 8}));

    TextLayout* empty = Layout("");
    // The four extra vertices keep the mesh of an empty text from having none.
    EXPECT_EQ(empty->GetMesh()->GetVertexCount(), 4u);
    EXPECT_EQ(empty->GetMesh()->GetPrimitiveCount(), 0);

    // Material 3 makes four sub-meshes, 1 and 2 without triangles; an index above 7 is material 0.
    TextLayout* materials = Layout("a<material=3>b</material>", 0, 0.0f, true);
    ASSERT_EQ(materials->GetMesh()->GetSubMeshCount(), 4u);
    // A sub-mesh's index is the material's number, so the unused numbers below 3 still need their
    // empty places.
    for (UInt32 subMesh : {1u, 2u})
    {
        materials->GetMesh()->GetIndices(indices, subMesh);
        EXPECT_TRUE(indices.empty());
    }
    materials->GetMesh()->GetIndices(indices, 3);
    // The opening tag takes 12 characters after the a, so b is character 13 and its quad starts at
    // vertex 4 * 13 = 52.
    EXPECT_EQ(indices, std::vector<UInt32>({53, 54, 52, 54, 55, 52}));
    LogListenerCapture log;
    TextLayout* outOfRange = Layout("<material=9>a</material>", 0, 0.0f, true);
    EXPECT_TRUE(log.Contains("Only 8 materials are allowed per TextMesh."));
    EXPECT_EQ(outOfRange->GetMesh()->GetSubMeshCount(), 1u);
}

TEST_F(TextLayoutTests, CacheFindsEqualRequestsAndAgesUnusedLayouts)
{
    TextLayout* first = Layout("hello", 0, 100.0f);
    EXPECT_EQ(Layout("hello", 0, 100.0f), first);
    // The wrap width is compared without a tolerance: 100.0001f is a different float from 100.0f,
    // so it gets a layout of its own.
    EXPECT_NE(Layout("hello", 0, 100.0001f), first);
    EXPECT_NE(Layout("hello", 1, 100.0f), first);
    EXPECT_EQ(Layout("hello", 2, 100.0f, false, 9), first) << "anchor 9 takes any anchor and alignment";
    EXPECT_NE(Layout("hellO", 0, 100.0f), first);
    // Four misses made four entries: the first, the other wrap, the other alignment and the other
    // text. The hits added nothing.
    EXPECT_EQ(GetTextMeshCacheSize(), 4u);

    // Used in frame F (0); kept through F + 5, dropped at F + 6 unless found again.
    ClearTextMeshCache();
    Layout("kept");
    Layout("dropped");
    for (int frame = 1; frame <= 5; ++frame)
    {
        NextFrame();
        // Found before ageing, so this layout carries the current frame while the other stays at
        // frame 0.
        Layout("kept");
        AgeTextMeshCache();
        EXPECT_EQ(GetTextMeshCacheSize(), 2u) << frame;
    }
    NextFrame();
    AgeTextMeshCache();
    // At frame 6 the unused layout is 6 frames old and goes; the other was found one frame ago.
    EXPECT_EQ(GetTextMeshCacheSize(), 1u);
    EXPECT_EQ(Layout("kept")->GetText(), UTF16String("kept"));
    // Had the wrong layout been dropped, the request above would have made a new one and the size
    // would be 2.
    EXPECT_EQ(GetTextMeshCacheSize(), 1u);
}

TEST_F(TextLayoutTests, OffsetsAndCursorQueries)
{
    TextLayout* layout = GetTextLayout(UTF16String("ab\nb"), &FontAsset(), 4, 3, 0, 4, 1, false, false, 0, 0);
    // Anchor 4 in (0, 0, 200, 100) with a text height of 40.
    EXPECT_EQ(layout->GetTextOffset(Rectf(0, 0, 200, 100)).x, 100.0f);
    EXPECT_EQ(layout->GetTextOffset(Rectf(0, 0, 200, 100)).y, 30.0f);
    EXPECT_EQ(layout->GetAlignment(), 1) << "alignment 3 takes the anchor's column";
    const Rectf rect(0, 0, 0, 40);
    // Indices are clamped to the cursors there are: -5 reads as 0, and 99 as 4, the end of the
    // four characters.
    EXPECT_EQ(layout->GetCursorPosition(rect, -5).x, layout->GetCursorPosition(rect, 0).x);
    EXPECT_EQ(layout->GetCursorPosition(rect, 99).y, layout->GetCursorPosition(rect, 4).y);

    TextLayout* left = Layout("ab\nb");
    const Rectf origin(0, 0, 0, 0);
    EXPECT_EQ(left->GetCursorIndexAtPosition(origin, Vector2f(5, -50)), 0) << "above the first line";
    // b spans 20 to 30, and 24 lies left of its middle, so the answer is the cursor before it.
    EXPECT_EQ(left->GetCursorIndexAtPosition(origin, Vector2f(24, 5)), 1);
    // Index 2 is the line feed, the last cursor on this line; index 3 already belongs to the next
    // one.
    EXPECT_EQ(left->GetCursorIndexAtPosition(origin, Vector2f(500, 5)), 2) << "right of the line's end";
    // The second line covers y 20 to 40 and begins with character 3.
    EXPECT_EQ(left->GetCursorIndexAtPosition(origin, Vector2f(1, 25)), 3);
}

TEST_F(TextLayoutTests, LongTextsStopAtTheIndexLimit)
{
    const std::string text(20000, 'b');
    TextLayout* layout = Layout(text.c_str());
    // 16382 characters are kept, plus the end cursor. They take 16382 * 4 + 4 = 65532 vertices;
    // one more character would make 65536, a count beyond 16 bits.
    EXPECT_EQ(layout->GetCursorPositions().size(), 16383u);
    EXPECT_EQ(layout->GetMesh()->GetVertexCount(), 16382u * 4 + 4);
    std::vector<UInt32> indices;
    layout->GetMesh()->GetIndices(indices, 0);
    // The highest index is the last corner of the last kept character; the four extra vertices are
    // not referenced.
    EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), 16381u * 4 + 3);
    // An index into the cut part gives the last cursor, 16382 * 10 = 163820.
    EXPECT_EQ(layout->GetCursorPosition(Rectf(0, 0, 0, 0), 19999).x, 163820.0f);
}

TEST_F(TextLayoutTests, DynamicFontCursorsFollowFreeTypesAdvances)
{
    MakeDynamicFont(FontTest::kDejaVuSans, {"DejaVu Sans"}, 16, true);
    TextLayout* layout =
        GetTextLayout(UTF16String("Hello"), &FontAsset(), 0, 0, 0, 4, 1, false, false, 0, 0);

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, FontTest::kDejaVuSans, 0, &face), 0);
    // The size is in 1/64 points, and at 72 dpi a point is a pixel, so this is the 16 pixels of
    // the font above. Width 0 takes the height's value.
    FT_Set_Char_Size(face, 0, 16 * 64, 72, 72);
    float pen = 0.0f;
    const char* text = "Hello";
    for (int i = 0; i < 5; ++i)
    {
        // Checked before the advance is added, since cursor i stands before character i. Rounded
        // advances are whole numbers, so the floats can be compared exactly.
        EXPECT_EQ(layout->GetCursorPositions()[size_t(i)].x, pen) << i;
        ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(text[i])), FT_LOAD_NO_HINTING), 0);
        // Unhinted advances come in 1/64 pixels and are rounded half up: 616 would be 9.625 and
        // move the pen by 10.
        pen += std::floor(float(face->glyph->metrics.horiAdvance) / 64.0f + 0.5f);
    }
    EXPECT_EQ(layout->GetCursorPositions()[5].x, pen);
    // The face goes first, because closing the library also destroys the faces still open in it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST_F(TextLayoutTests, OverridesOfABitmapFontAreDroppedWithAWarningOnANewLayout)
{
    LogListenerCapture log;
    TextLayout* first = GetTextLayout(UTF16String("ab"), &FontAsset(), 0, 0, 0, 4, 1, false, false, 20, 1);
    EXPECT_TRUE(log.Contains("Font size and style overrides are only supported for dynamic fonts."));
    // Size 20 and style 1 do not become part of the cached request, so a request without them
    // finds this layout.
    EXPECT_EQ(first, Layout("ab")) << "the same layout as without overrides";
    // A second capture is needed because the first already holds the warning.
    LogListenerCapture again;
    EXPECT_EQ(GetTextLayout(UTF16String("ab"), &FontAsset(), 0, 0, 0, 4, 1, false, false, 20, 1), first);
    EXPECT_FALSE(again.Contains("Font size and style overrides")) << "a cache hit says nothing";
}
