// The font asset: its stored form in both byte orders and its old versions (grid fonts, line spacing),
// the character lookups through the direct table and the sorted list, and the names of dynamic fonts.
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/BaseClasses/Tests/TestClassRegistry.h"
#include "Runtime/Filters/Misc/Tests/FontTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Builds fonts in memory, writes them to byte vectors and reads them back, or edits the bytes and
// the type tree in between, to pin down what the font's reader accepts and how it upgrades old
// data. The row lists state the expected type tree by hand, and a small class with the old layout
// produces the old streams. The lookup tests fill the character records directly, and
// RebuildCharacterLookup must run after such an edit before a lookup is asked. A test that sets
// the global gFontFrameCounter puts it back to 0 at its end.
class FontAssetTests : public FontTestBase
{
protected:
    // Puts the index into uv.x as well, so a rectangle handed back by a lookup shows which record
    // it came from: index 7 gives uv.x 7. Size 0 stands for the font's own size, and flipped is
    // left for the test to set.
    static CharacterInfo Record(SInt32 index, float width, SInt32 size = 0, SInt32 style = 0)
    {
        CharacterInfo record;
        record.index = index;
        record.uv = Rectf(float(index), 0.0f, 0.5f, 0.5f);
        record.vert = Rectf(0.0f, 0.0f, width, -8.0f);
        record.width = width;
        record.size = size;
        record.style = style;
        return record;
    }
};

Rows CharacterInfoRows(int depth, int flags)
{
    // The size of 41 is the plain sum of the members, 4 + 16 + 16 + 4 + 1, without padding after
    // the bool. The 0x4000 on "flipped" goes with the 0x8000 here and in the rows of FontRows that
    // enclose it.
    Rows rows{Row(depth, "data", "CharacterInfo", 41, flags | 0x8000, 2)};
    rows.push_back(Row(depth + 1, "index", "unsigned int", 4, flags));
    AppendFloats(rows, depth + 1, "uv", "Rectf", {"x", "y", "width", "height"}, flags, 2);
    AppendFloats(rows, depth + 1, "vert", "Rectf", {"x", "y", "width", "height"}, flags, 2);
    rows.push_back(Row(depth + 1, "width", "float", 4, flags));
    rows.push_back(Row(depth + 1, "flipped", "bool", 1, flags | 0x4000));
    return rows;
}

// The expected tree in stored order. Order matters beyond the tree comparison:
// DynamicFontWritesNoRecordsAndTruncatesItsSize patches bytes by position and relies on five words
// between the name and m_ConvertCase, and on m_FontSize lying directly before m_Ascent.
Rows FontRows()
{
    Rows rows{Row(0, "Base", "Font", -1, 0x8000, 4)};
    AppendString(rows, 1, "m_Name", 0x1);
    rows.push_back(Row(1, "m_AsciiStartOffset", "int", 4, 0));
    rows.push_back(Row(1, "m_Kerning", "float", 4, 0));
    rows.push_back(Row(1, "m_LineSpacing", "float", 4, 0));
    rows.push_back(Row(1, "m_CharacterSpacing", "int", 4, 0));
    rows.push_back(Row(1, "m_CharacterPadding", "int", 4, 0));
    rows.push_back(Row(1, "m_ConvertCase", "int", 4, 0));
    AppendPPtr(rows, 1, "m_DefaultMaterial", "PPtr<Material>", 0);
    rows.push_back(Row(1, "m_CharacterRects", "vector", -1, 0x8000));
    rows.push_back(Row(2, "Array", "Array", -1, 0x8000, 1, true));
    rows.push_back(Row(3, "size", "SInt32", 4, 0));
    // The depth is 3 because the record is the element of the array, a sibling of its "size" row.
    for (const std::string& row : CharacterInfoRows(3, 0))
        rows.push_back(row);
    AppendPPtr(rows, 1, "m_Texture", "PPtr<Texture>", 0x1);
    rows.push_back(Row(1, "m_KerningValues", "map", -1, 0x1));
    rows.push_back(Row(2, "Array", "Array", -1, 0x1, 1, true));
    rows.push_back(Row(3, "size", "SInt32", 4, 0x1));
    // 8 bytes are the two UInt16 characters of the key and the float, so an entry needs no
    // padding.
    rows.push_back(Row(3, "data", "pair", 8, 0x1));
    rows.push_back(Row(4, "first", "pair", 4, 0x1));
    rows.push_back(Row(5, "first", "UInt16", 2, 0x1));
    rows.push_back(Row(5, "second", "UInt16", 2, 0x1));
    rows.push_back(Row(4, "second", "float", 4, 0x1));
    rows.push_back(Row(1, "m_PixelScale", "float", 4, 0x4001));
    rows.push_back(Row(1, "m_FontData", "vector", -1, 0x4001));
    rows.push_back(Row(2, "Array", "Array", -1, 0x1, 1, true));
    rows.push_back(Row(3, "size", "SInt32", 4, 0x1));
    rows.push_back(Row(3, "data", "char", 1, 0x1));
    // Stored as a float although the font hands out its size as an integer, so the reader has to
    // convert, and must cope with fractions, NaN and values out of range.
    rows.push_back(Row(1, "m_FontSize", "float", 4, 0x1));
    rows.push_back(Row(1, "m_Ascent", "float", 4, 0x1));
    rows.push_back(Row(1, "m_DefaultStyle", "unsigned int", 4, 0x1));
    rows.push_back(Row(1, "m_FontNames", "vector", -1, 0x8001));
    rows.push_back(Row(2, "Array", "Array", -1, 0x8001, 1, true));
    rows.push_back(Row(3, "size", "SInt32", 4, 0x1));
    // Each name is aligned after its characters by its own "Array".
    rows.push_back(Row(3, "data", "string", -1, 0x8001));
    rows.push_back(Row(4, "Array", "Array", -1, 0x4001, 1, true));
    rows.push_back(Row(5, "size", "SInt32", 4, 0x1));
    rows.push_back(Row(5, "data", "char", 1, 0x1));
    rows.push_back(Row(1, "m_FallbackFonts", "vector", -1, 0x4001));
    rows.push_back(Row(2, "Array", "Array", -1, 0x1, 1, true));
    rows.push_back(Row(3, "size", "SInt32", 4, 0x1));
    AppendPPtr(rows, 3, "data", "PPtr<Font>", 0x1);
    rows.push_back(Row(1, "m_FontRenderingMode", "int", 4, 0));
    return rows;
}

// ---- the stored form of version 3 and older: a grid font ------------------------------------------------
enum
{
    CLASS_OldGridFontLayout = 14 // an ID the player leaves free
};

// Writes a stream and a type tree in the old layout, which SafeReadObject then feeds to a real
// Font. It holds cell counts and kerning pairs where the current layout holds character records.
// The defaults describe a grid of 16 by 16 cells.
class OldGridFontLayout : public NamedObject
{
    REGISTER_DERIVED_CLASS(OldGridFontLayout, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    OldGridFontLayout(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    SInt32 m_AsciiStartOffset = 0, m_ConvertCase = 0, m_CountX = 16, m_CountY = 16;
    float m_Kerning = 1.0f, m_LineSpacing = 1.0f, m_PixelScale = 0.1f;
    bool m_GridFont = true;
    // A vector of pairs rather than a map, so that one character can be stored twice; the grid
    // test needs that to see which pair wins.
    std::vector<std::pair<SInt32, float>> m_PerCharacterKerning;
};
} // namespace
IMPLEMENT_CLASS(OldGridFontLayout)

template <class TransferFunction> void OldGridFontLayout::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The version ends up in the generated tree, and that is what tells the font's reader to
    // upgrade.
    transfer.SetVersion(3);
    // Gives the row the type name "int", as FontRows expects for the same field in the current
    // layout.
    transfer.TransferWithTypeString(m_AsciiStartOffset, "m_AsciiStartOffset", "int");
    TRANSFER(m_Kerning);
    TRANSFER(m_LineSpacing);
    transfer.TransferWithTypeString(m_ConvertCase, "m_ConvertCase", "int");
    TRANSFER(m_PixelScale);
    TRANSFER(m_GridFont);
    // The bool before takes one byte; aligning here puts the counts back on a four-byte boundary.
    transfer.Align();
    // The stored name differs from the member's, and it is the stored name that has to stay as it
    // is.
    transfer.TransferWithTypeString(m_CountX, "m_FontCountX", "int");
    transfer.TransferWithTypeString(m_CountY, "m_FontCountY", "int");
    TRANSFER(m_PerCharacterKerning);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(OldGridFontLayout)

namespace
{
// Object::Produce is called with CLASS_OldGridFontLayout in the grid tests, so the class has to be
// registered like the engine's own.
void RecordFontTestClasses()
{
    RegisterClass_OldGridFontLayout();
}
} // namespace
RECORD_TEST_CLASSES(RecordFontTestClasses);

TEST_F(FontAssetTests, StoredFormMatchesAndRoundTripsInBothByteOrders)
{
    const TreeCase cases[] = {{"Font", ClassID(Font), &FontRows}};
    ExpectGeneratedTrees(cases);

    Font& font = FontAsset();
    // Names are accepted only while the font is dynamic, but a dynamic font writes no character
    // records. So the font is dynamic just for the next call and is then switched back, which
    // leaves both names and records in the stream.
    font.SetConvertCase(Font::kDynamicFont);
    font.SetFontNames({"Zelta Sans", "Arial"});
    font.SetConvertCase(Font::kNoCaseConversion);
    font.SetAsciiStartOffset(32);
    font.SetLineSpacing(17.5f);
    font.SetFontSize(16);
    font.SetAscent(12.25f);
    font.SetDefaultStyle(kStyleItalic);
    font.SetFontRenderingMode(2);
    font.GetWritableCharacterRects() = {Record(33, 7.0f), Record(40, 9.0f)};
    font.GetWritableCharacterRects()[1].flipped = true;
    font.GetWritableKerningValues()[{'A', 'V'}] = -1.5f;
    // Both halves have the top bit set and differ from each other, so a signed read or a mix-up of
    // the two characters would miss this key.
    font.GetWritableKerningValues()[{0xFFFF, 0x8000}] = 0.25f;
    // Three bytes, not a multiple of four, so the fields after the data read correctly only if
    // writer and reader both pad.
    font.SetFontData({'t', 't', 'f'});
    // The font refers to itself, which gives the fallback list an entry without a second asset.
    font.GetWritableFallbackFonts().push_back(PPtr<Font>(&font));
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(font, &data);

    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap);
        ScopedObject copy(Object::Produce(ClassID(Font)));
        Font& read = static_cast<Font&>(*copy);
        if (swap)
            ReadSwappedObject(read, WriteSwappedObject(font));
        else
            ReadObjectFromVector(&read, data);
        ASSERT_EQ(read.GetCharacterRects().size(), 2u);
        EXPECT_TRUE(read.GetCharacterRects()[1].flipped);
        EXPECT_EQ(read.GetKerningValues().at({0xFFFF, 0x8000}), 0.25f);
        EXPECT_EQ(read.GetFontNames(), Font::FontNames({"Zelta Sans", "Arial"}));
        EXPECT_EQ(read.GetFallbackFonts(), font.GetFallbackFonts());
        // Writing the copy again in native order compares the fields that have no check of their
        // own, such as spacing, ascent and style, also after the swapped read.
        dynamic_array<UInt8> again(kMemDynamicArray);
        WriteObjectToVector(read, &again);
        EXPECT_EQ(StreamBytes(again), StreamBytes(data));
    }
}

TEST_F(FontAssetTests, DynamicFontWritesNoRecordsAndTruncatesItsSize)
{
    Font& font = FontAsset();
    font.SetConvertCase(Font::kDynamicFont);
    dynamic_array<UInt8> empty(kMemDynamicArray);
    WriteObjectToVector(font, &empty);
    font.GetWritableCharacterRects() = {Record(65, 10.0f)};
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(font, &data);
    EXPECT_EQ(StreamBytes(data), StreamBytes(empty)) << "a dynamic font writes its records as count 0";

    // Records stored with a dynamic font are read and dropped; the fields after them still read.
    font.SetConvertCase(Font::kNoCaseConversion);
    font.SetAscent(123.0f); // the size is the float just before the ascent
    // Written as a non-dynamic font so that the record is in the stream. Patching the convert case
    // below then makes a dynamic font with stored records, which the writer itself does not
    // produce.
    WriteObjectToVector(font, &data);
    const SInt32 dynamic = Font::kDynamicFont;
    const size_t kConvertCaseOffset = 24; // after the empty name and five words
    // Guards the hand-counted offset: 4 bytes for the length of the empty name plus 5 * 4 for the
    // fields before. A changed layout stops the test here instead of overwriting some other field.
    ASSERT_EQ(ReadWord<SInt32>(data, kConvertCaseOffset), 0);
    std::memcpy(data.data() + kConvertCaseOffset, &dynamic, 4);
    ScopedObject copy(Object::Produce(ClassID(Font)));
    Font& read = static_cast<Font&>(*copy);
    ReadObjectFromVector(&read, data);
    EXPECT_TRUE(read.IsDynamic());
    EXPECT_TRUE(read.GetCharacterRects().empty());
    EXPECT_EQ(read.GetAscent(), 123.0f);

    // A stored size of 11.7 reads as 11; sizes no integer holds saturate, a NaN reads as 0.
    size_t ascentOffset = 0;
    // Stepping by four is enough because the fields before the ascent are padded to four bytes.
    // The scan starts at 4, so 0 can mean that nothing was found.
    for (size_t offset = 4; offset + 4 <= data.size(); offset += 4)
        if (ReadWord<float>(data, offset) == 123.0f)
            ascentOffset = offset;
    // With 0 the subtraction below would wrap and the copy would land outside the buffer.
    ASSERT_NE(ascentOffset, 0u);
    // A float to integer cast of NaN or of 1e20 is undefined in C++, so the reader has to handle
    // these cases before it casts.
    const std::pair<float, SInt32> sizes[] = {{11.7f, 11},
                                              {NAN, 0},
                                              {1e20f, std::numeric_limits<SInt32>::max()},
                                              {-1e20f, std::numeric_limits<SInt32>::min()}};
    for (const auto& size : sizes)
    {
        // The same object is read again each time, so every pass also has to replace the size left
        // by the one before.
        std::memcpy(data.data() + ascentOffset - 4, &size.first, 4);
        ReadObjectFromVector(&read, data);
        EXPECT_EQ(read.GetFontSize(), size.second) << size.first;
    }
}

TEST_F(FontAssetTests, VersionOneAddsOneToTheLineSpacing)
{
    Font& font = FontAsset();
    font.SetLineSpacing(0.2f);
    TypeTree tree;
    GenerateTypeTree(font, tree);
    // Only the version number is lowered; the bytes stay in the current layout. The reader finds
    // its fields as usual and applies the old version's correction, 0.2 + 1 = 1.2.
    tree.m_Version = 1;
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(font, &data);
    ScopedObject copy(Object::Produce(ClassID(Font)));
    Font& read = static_cast<Font&>(*copy);
    SafeReadObject(read, tree, data, 0);
    EXPECT_FLOAT_EQ(read.GetLineSpacingValue(), 1.2f);
}

TEST_F(FontAssetTests, VersionThreeGridFontBecomesPixelRecords)
{
    ScopedObject oldObject(Object::Produce(CLASS_OldGridFontLayout));
    OldGridFontLayout& old = static_cast<OldGridFontLayout&>(*oldObject);
    old.m_AsciiStartOffset = 32;
    old.m_LineSpacing = 1.5f;
    // The key is a character code, which includes the start offset: 37 - 32 = cell 5. The two
    // values would give widths of 8 and 12, so the result shows which one was taken.
    old.m_PerCharacterKerning = {{32 + 5, 0.5f}, {32 + 5, 0.75f}};
    TypeTree tree;
    GenerateTypeTree(old, tree);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(old, &data);

    Font& font = FontAsset();
    SafeReadObject(font, tree, data, 0);
    ASSERT_EQ(font.GetCharacterRects().size(), 256u);
    // Without a texture the size of a cell in pixels is unknown. The records therefore hold cells
    // of 1 by -1 and the scale is negative, until CheckConsistency finds a texture and converts
    // them.
    EXPECT_EQ(font.GetPixelScale(), -16.0f);
    const CharacterInfo& cell17 = font.GetCharacterRects()[17]; // column 1, row 1
    EXPECT_EQ(cell17.index, 17);
    EXPECT_FLOAT_EQ(cell17.uv.x, 1.0f / 16.0f);
    // Rows count from the top of the texture while v runs upwards: row 1 starts at 1 - 1/16 and
    // its lower edge is another 1/16 down, at 0.875.
    EXPECT_FLOAT_EQ(cell17.uv.y, 1.0f - 1.0f / 16.0f - 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(cell17.uv.width, 1.0f / 16.0f);
    EXPECT_EQ(cell17.vert.width, 1.0f);
    EXPECT_EQ(cell17.vert.height, -1.0f);

    ScopedTexture<Texture2D> texture;
    // 256 pixels over 16 columns and 16 rows make a cell 16 by 16 pixels; the expected values
    // below follow from that.
    ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1));
    font.SetTexture(PPtr<Texture>(&*texture));
    font.CheckConsistency();
    EXPECT_EQ(font.GetPixelScale(), 1.0f / 16.0f);
    // Looked up anew instead of using cell17, because that reference would dangle if the
    // conversion replaced the records.
    const CharacterInfo& cell = font.GetCharacterRects()[17];
    EXPECT_EQ(cell.vert.x, 0.0f);
    EXPECT_EQ(cell.vert.width, 16.0f);
    EXPECT_EQ(cell.vert.height, -16.0f);
    EXPECT_EQ(cell.width, 16.0f);
    EXPECT_EQ(font.GetCharacterRects()[5].width, 12.0f) << "the last kerning pair of the cell wins";
    // The old spacing counts in cells: 1.5 * 16 pixels = 24. Nothing is added to it, unlike in
    // version 1.
    EXPECT_FLOAT_EQ(font.GetLineSpacingValue(), 24.0f);
}

TEST_F(FontAssetTests, OversizedGridIsRefusedWithAnError)
{
    ScopedObject oldObject(Object::Produce(CLASS_OldGridFontLayout));
    OldGridFontLayout& old = static_cast<OldGridFontLayout&>(*oldObject);
    old.m_CountX = 65536;
    // Chosen so that a 32-bit product would wrap to exactly 65536, the largest count allowed, and
    // slip past the limit. The message must show the full 64-bit value.
    old.m_CountY = 65537; // the product passes 32 bits
    TypeTree tree;
    GenerateTypeTree(old, tree);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(old, &data);
    LogListenerCapture log;
    SafeReadObject(FontAsset(), tree, data, 0);
    EXPECT_TRUE(FontAsset().GetCharacterRects().empty());
    EXPECT_TRUE(log.Contains("Grid font with 4295032832 cells cannot be read: at most 65536 are allowed."));
}

// Each case asks one question of the same ten records. The expected width is the record's width
// times the kerning of 2, so it also names the record that answered: 6 for 'B' means the second
// one, with width 3.
TEST_F(FontAssetTests, LookupsFollowTheDirectTableAndTheSortedList)
{
    const char* const kOverride = "Font size and style overrides are only supported for dynamic fonts.";
    struct Case
    {
        const char* label;
        int convertCase;
        int startOffset;
        UInt16 ch;
        int size;
        unsigned style;
        bool found;
        float width; // GetCharacterWidth, kerning 2
        bool overrideError;
    };
    const Case cases[] = {
        {"direct entry", 0, 0, 'A', 0, 0, true, 20.0f, false},
        {"own size is size 0", 0, 0, 'A', 16, 0, true, 20.0f, false},
        {"bitmap override answers size 0", 0, 0, 'A', 20, 1, true, 20.0f, true},
        {"later direct record wins", 0, 0, 'B', 0, 0, true, 6.0f, false},
        {"earlier sorted record wins", 0, 0, 300, 0, 0, true, 2.0f, false},
        {"zero width is absent in the table", 0, 0, 'Z', 0, 0, false, 0.0f, false},
        {"upper case finds 'A' for 'a'", 1, 0, 'a', 0, 0, true, 20.0f, false},
        {"case conversion leaves 0xE9", 1, 0, 0xE9, 0, 0, true, 8.0f, false},
        {"lower case finds 'b' for 'B'", 2, 0, 'B', 0, 0, false, 0.0f, false},
        {"below the offset is absent", 0, 32, 31, 0, 0, false, 0.0f, false},
        {"offset 32: 287 is entry 255", 0, 32, 287, 0, 0, true, 14.0f, false},
        {"dynamic size in the sorted list", -2, 0, 'A', 24, 0, true, 30.0f, false},
        {"dynamic style in the sorted list", -2, 0, 'A', 0, 3, true, 22.0f, false},
        {"dynamic missing size", -2, 0, 'A', 25, 0, false, 0.0f, false},
        {"unknown high character", 0, 0, 0xFFFF, 0, 0, false, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The same font serves all cases, so each setting a case depends on is made again here.
        Font& font = FontAsset();
        font.SetFontSize(16);
        font.SetKerning(2.0f);
        font.SetConvertCase(c.convertCase);
        font.SetAsciiStartOffset(c.startOffset);
        // Indices are relative to the start offset, so 'A' is shifted to stay reachable: with
        // offset 32 it is stored as 33. The others are not shifted, which is how character 287
        // finds the record at 255. 'B' and 300 are there twice to show which duplicate wins, and
        // 'b' is missing so that the lower-case conversion has something to miss.
        font.GetWritableCharacterRects() = {
            Record('A' - c.startOffset, 10.0f), Record('B', 1.0f),     Record('B', 3.0f),     Record(300, 1.0f),
            Record(300, 5.0f),                  Record('Z', 0.0f),     Record(0xE9, 4.0f),    Record(255, 7.0f),
            Record('A', 15.0f, 24),             Record('A', 11.0f, 0, 3)};
        // The result counts the records, including duplicates and the one of zero width, not the
        // distinct characters.
        EXPECT_EQ(font.RebuildCharacterLookup(), 10);
        LogListenerCapture log;
        gFontFrameCounter = 77;
        EXPECT_EQ(font.GetCharacterInfo(c.ch, c.size, c.style), c.found);
        EXPECT_EQ(font.GetCharacterWidth(c.ch, c.size, c.style), c.width);
        // Compared with the flag in each case, so an error that should not appear fails the test
        // too.
        EXPECT_EQ(log.Contains(kOverride), c.overrideError);
        gFontFrameCounter = 0;
    }
}

TEST_F(FontAssetTests, RenderInfoAndIndexPlacement)
{
    Font& font = FontAsset();
    CharacterInfo unplaced = Record(-1, 5.0f);
    // The unplaced record stands at position 7 and so collides with the zero-width record whose
    // index is 7. In the direct table the later one wins, which makes the character present.
    font.GetWritableCharacterRects() = {Record(1, 1.0f), Record(2, 1.0f), Record(3, 1.0f), Record(4, 1.0f),
                                        Record(5, 1.0f), Record(6, 1.0f), Record(7, 0.0f), unplaced};
    font.GetWritableCharacterRects()[6].flipped = true;
    font.RebuildCharacterLookup();
    EXPECT_EQ(font.GetCharacterRects()[7].index, 7) << "a record read without an index takes its position";
    EXPECT_TRUE(font.GetCharacterInfo(7, 0, 0)) << "position 7 replaced the zero-width entry";

    // A zero-width entry is absent to GetCharacterInfo but still gives its rectangles.
    font.GetWritableCharacterRects().pop_back();
    // With the unplaced record gone, rebuilding lets the zero-width record take entry 7 again.
    font.RebuildCharacterLookup();
    Rectf vert, uv;
    bool flipped = false;
    EXPECT_FALSE(font.GetCharacterInfo(7, 0, 0));
    font.GetCharacterRenderInfo(7, 0, 0, vert, uv, flipped);
    EXPECT_EQ(vert.height, -8.0f);
    EXPECT_EQ(uv.x, 7.0f);
    EXPECT_TRUE(flipped);
    // The variables still hold the values of the call before, so this shows that a missing
    // character clears all three outputs rather than leaving them alone.
    font.GetCharacterRenderInfo(1000, 0, 0, vert, uv, flipped);
    EXPECT_EQ(vert.height, 0.0f);
    EXPECT_EQ(uv.x, 0.0f);
    EXPECT_FALSE(flipped);

    // Records added at run time go into the lookups with the current frame.
    gFontFrameCounter = 9;
    // Has to come before the records are added: a record of size 16 is then the font's own size
    // and is stored as size 0, while 30 stays as it is.
    font.SetFontSize(16);
    font.SetConvertCase(Font::kDynamicFont);
    font.AddCharacterRecord(Rectf(0, 0, 1, 1), Rectf(0, 0, 4, -4), 4.0f, 'q', false, 16, 0);
    font.AddCharacterRecord(Rectf(0, 0, 1, 1), Rectf(0, 0, 4, -4), 6.0f, 'q', false, 30, 1);
    EXPECT_EQ(font.GetCharacterRects().back().lastUsedFrame, 9);
    EXPECT_EQ(font.GetCharacterRects()[font.GetCharacterRects().size() - 2].size, 0);
    // Found without another rebuild, since adding a record updates the lookups itself.
    EXPECT_EQ(font.GetCharacterWidth('q'), 4.0f);
    EXPECT_EQ(font.GetCharacterWidth('q', 30, 1), 6.0f);
    gFontFrameCounter = 0;
}

TEST_F(FontAssetTests, DynamicFontsHaveEveryPrintableCharacterAndNamesOnlyForThem)
{
    Font& font = FontAsset();
    LogListenerCapture log;
    font.SetFontNames({"Arial"});
    EXPECT_TRUE(log.Contains("Font.names can only be set for dynamic fonts."));
    EXPECT_TRUE(font.GetFontNames().empty());
    EXPECT_FALSE(font.HasCharacter('A'));

    font.SetConvertCase(Font::kDynamicFont);
    // The font still has no records, so a dynamic font answers this by the kind of character and
    // not by what it has drawn so far.
    EXPECT_TRUE(font.HasCharacter('A'));
    EXPECT_FALSE(font.HasCharacter('\t'));
    font.SetFontNames({"Liberation Sans", "Arial"});
    EXPECT_EQ(font.GetFontNames(), Font::FontNames({"Liberation Sans", "Arial"}));

    // Woken without names, a dynamic font says so and searches "Arial".
    ScopedObject other(Object::Produce(ClassID(Font)));
    Font& unnamed = static_cast<Font&>(*other);
    unnamed.SetConvertCase(Font::kDynamicFont);
    unnamed.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(log.Contains("Font does not contain font names!"));
    // The default name is written into the list itself, so later readers of the names see it too.
    EXPECT_EQ(unnamed.GetFontNames(), Font::FontNames({"Arial"}));
}

TEST_F(FontAssetTests, LineSpacingScalesWithTheRequestedSize)
{
    Font& font = FontAsset();
    font.SetLineSpacing(18.0f);
    // Must be checked before a font size is set; with a size of 0 there is nothing to scale by.
    EXPECT_EQ(font.GetLineSpacing(32), 18.0f) << "no font size: the stored spacing";
    font.SetFontSize(16);
    EXPECT_EQ(font.GetLineSpacing(0), 18.0f);
    // The stored spacing belongs to the font's own size: 18 * 32 / 16 = 36, and 18 * 8 / 16 = 9
    // below. A requested size of 0 means the font's own.
    EXPECT_EQ(font.GetLineSpacing(32), 36.0f);
    EXPECT_EQ(font.GetLineSpacing(8), 9.0f);
}
