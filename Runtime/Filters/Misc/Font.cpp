/*
 * Answers character queries for a font and moves the font to and from its stored form. Records
 * arrive in m_CharacterRects through Transfer or AddCharacterRecord and are copied into two
 * lookups: a direct table for low indices at the font's own size and normal style, and a sorted
 * vector for the rest. As the lookups hold copies, an edit to m_CharacterRects is seen by queries
 * only after RebuildCharacterLookup. AwakeFromLoad does that rebuild first, then prepares a
 * dynamic font's faces and texture.
 */
#include "Runtime/Filters/Misc/Font.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Filters/Misc/FreeTypeLibrary.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <limits>

IMPLEMENT_CLASS_WITH_CALLBACKS(Font, &InitializeDynamicFonts, nullptr, &CleanupDynamicFonts)

SInt32 gFontFrameCounter = 0;

Font* GetBuiltinDefaultFont()
{
    static PPtr<Font> s_DefaultFont;
    if (s_DefaultFont.IsNull())
        s_DefaultFont = GetBuiltinResourceManager().GetResource<Font>("Arial.ttf");
    return s_DefaultFont;
}

namespace
{
const int kDirectTableSize = 256;
// More grid cells than 16-bit characters can address is a damaged file, not a font.
const SInt64 kMaximumGridCells = 65536;

// Orders by index, then size, then style. Index compares as unsigned, so a character below the
// font's first code sorts last: index -2 counts as 4294967294. Changing this order means changing
// every search and insertion with it, as they share it through LowerBound.
bool KeyLess(const CharacterInfo& record, SInt32 index, SInt32 size, UInt32 style)
{
    if (UInt32(record.index) != UInt32(index))
        return UInt32(record.index) < UInt32(index);
    if (record.size != size)
        return record.size < size;
    return UInt32(record.style) < style;
}

bool SameKey(const CharacterInfo& record, SInt32 index, SInt32 size, UInt32 style)
{
    return record.index == index && record.size == size && UInt32(record.style) == style;
}

template <class Records> typename Records::const_iterator LowerBound(const Records& records, SInt32 index,
                                                                     SInt32 size, UInt32 style)
{
    // The 0 is a dummy that the comparison ignores; the real key is captured by the lambda.
    return std::lower_bound(records.begin(), records.end(), 0,
                            [&](const CharacterInfo& record, int) { return KeyLess(record, index, size, style); });
}

// The stored float size as the integer field: truncated, saturated, and 0 for a NaN.
SInt32 TruncateFontSize(float size)
{
    // A NaN fails both range checks below and would reach the integer cast, whose result is
    // undefined for it.
    if (std::isnan(size))
        return 0;
    // As a float the maximum rounds up to 2147483648, which no longer fits, so equality has to
    // saturate too.
    if (size >= float(std::numeric_limits<SInt32>::max()))
        return std::numeric_limits<SInt32>::max();
    if (size <= float(std::numeric_limits<SInt32>::min()))
        return std::numeric_limits<SInt32>::min();
    return SInt32(size);
}
} // namespace

// The direct table gets its full size here because FindCharacter indexes it without a bounds
// check, possibly before the first rebuild.
Font::Font(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Kerning(1.0f), m_LineSpacing(0.1f), m_CharacterSpacing(1), m_CharacterPadding(0),
      m_AsciiStartOffset(0), m_FontSize(0), m_ConvertCase(kNoCaseConversion), m_PixelScale(0.1f),
      m_DirectCharacters(kDirectTableSize), m_DefaultStyle(0), m_Ascent(0.0f), m_FontRenderingMode(0)
{
}

void Font::Reset()
{
    Super::Reset();
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = kNoCaseConversion;
}

// ---- lookups ----------------------------------------------------------------------------------------

void Font::ReportOverridesIgnored() const
{
    ErrorStringObject("Font size and style overrides are only supported for dynamic fonts.", GetInstanceID());
}

// A key covered by the direct table never gives null: a missing character comes back as a blank
// record of width 0. Only a miss in the sorted records gives null. The pointer goes into lookup
// storage, so adding a record or rebuilding can invalidate it.
const CharacterInfo* Font::FindCharacter(const LookupKey& key) const
{
    // The unsigned comparison also sends negative indices to the sorted records instead of in
    // front of the table.
    if (UInt32(key.index) < UInt32(kDirectTableSize) && key.size == 0 && key.style == 0)
        return &m_DirectCharacters[size_t(key.index)];
    const auto found = LowerBound(m_SortedCharacters, key.index, key.size, key.style);
    if (found == m_SortedCharacters.end() || !SameKey(*found, key.index, key.size, key.style))
        return nullptr;
    return &*found;
}

bool Font::GetCharacterInfo(UInt16 ch, int size, unsigned style)
{
    const CharacterInfo* found = FindCharacter(MakeLookupKey(ch, size, style));
    // Zero width stands for absence, which is how blank entries of the direct table are
    // recognised; a real record without an advance is reported missing as well.
    if (found == nullptr || found->width == 0.0f)
        return false;
    // The copy in the lookup is refreshed, not the record in m_CharacterRects.
    const_cast<CharacterInfo*>(found)->lastUsedFrame = gFontFrameCounter;
    return true;
}

void Font::GetCharacterRenderInfo(UInt16 ch, int size, unsigned style, Rectf& vert, Rectf& uv,
                                  bool& flipped) const
{
    const CharacterInfo* found = FindCharacter(MakeLookupKey(ch, size, style));
    if (found == nullptr)
    {
        vert.Reset();
        uv.Reset();
        flipped = false;
        return;
    }
    vert = found->vert;
    uv = found->uv;
    flipped = found->flipped;
}

float Font::GetCharacterWidth(UInt16 ch, int size, unsigned style) const
{
    const CharacterInfo* found = FindCharacter(MakeLookupKey(ch, size, style));
    // m_Kerning is a factor on the advance, not an addition: a width of 10 with 1.5 gives 15.
    return found != nullptr ? found->width * m_Kerning : 0.0f;
}

bool Font::HasCharacter(UInt16 ch)
{
    // A dynamic font claims every code from 32 up without consulting its faces. For other fonts
    // the query below also refreshes the character's last-used frame.
    if (IsDynamic())
        return ch >= 32;
    return GetCharacterInfo(ch, 0, kStyleNormal);
}

float Font::GetLineSpacing(int size) const
{
    // Size 0 means the font's own size, and a font size of 0 would divide by zero. Otherwise the
    // spacing scales in proportion: 20 at font size 16 becomes 40 for size 32.
    if (size == 0 || m_FontSize == 0)
        return m_LineSpacing;
    return float(m_LineSpacing * float(size) / float(m_FontSize));
}

// ---- lookup structures ------------------------------------------------------------------------------

void Font::PlaceInLookup(const CharacterInfo& record)
{
    // This condition must stay the same as in FindCharacter, or records land where no query looks.
    // In the direct table a later record replaces an earlier one with the same key, unlike in the
    // sorted records.
    if (UInt32(record.index) < UInt32(kDirectTableSize) && record.size == 0 && record.style == 0)
    {
        m_DirectCharacters[size_t(record.index)] = record;
        return;
    }
    // Inserting at the lower bound keeps the vector sorted, which the binary search depends on.
    const auto at = LowerBound(m_SortedCharacters, record.index, record.size, UInt32(record.style));
    if (at != m_SortedCharacters.end() && SameKey(*at, record.index, record.size, UInt32(record.style)))
        return; // the earlier record wins
    m_SortedCharacters.insert(at, record);
}

int Font::RebuildCharacterLookup()
{
    // Both lookups start out blank so that records no longer in m_CharacterRects disappear from
    // them.
    m_DirectCharacters.assign(kDirectTableSize, CharacterInfo());
    m_SortedCharacters.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& record = m_CharacterRects[i];
        // A record without an index takes its position, so the third one gets 2. The number is
        // written back to m_CharacterRects and not just to the copy.
        if (record.index == -1)
            record.index = SInt32(i);
        PlaceInLookup(record);
    }
    // Counts the records, duplicates included, not the distinct characters in the lookups.
    return int(m_CharacterRects.size());
}

void Font::AddCharacterRecord(const Rectf& uv, const Rectf& vert, float width, UInt16 ch, bool flipped, int size,
                              unsigned style)
{
    CharacterInfo record;
    // Unsigned subtraction wraps where a signed one could overflow on an extreme offset. Character
    // 65 with first code 32 gets index 33.
    record.index = SInt32(UInt32(ch) - UInt32(m_AsciiStartOffset));
    record.uv = uv;
    record.vert = vert;
    record.width = width;
    // The font's own size is stored as 0, so that asking for it by number or by default leads to
    // one record, and low characters qualify for the direct table.
    record.size = size == m_FontSize ? 0 : size;
    record.style = SInt32(style);
    record.lastUsedFrame = gFontFrameCounter;
    record.flipped = flipped;
    record.packed = true;
    // The record goes to the list and to the lookup, which spares a full rebuild for each added
    // character.
    m_CharacterRects.push_back(record);
    PlaceInLookup(record);
}

// ---- names, consistency and waking ------------------------------------------------------------------

void Font::SetFontData(const FontData& data)
{
    // Open faces read m_FontData in place, so they must be gone before the assignment replaces the
    // bytes.
    m_FaceCache.Clear();
    m_FontData = data;
}

void Font::SetFontNames(const FontNames& names)
{
    if (!IsDynamic())
    {
        ErrorStringObject("Font.names can only be set for dynamic fonts.", GetInstanceID());
        return;
    }
    // Setting the same names again returns early and keeps the characters already in the texture.
    if (names == m_FontNames)
        return;
    m_FontNames = names;
    ResetDynamicTexture();
}

void Font::CheckConsistency()
{
    Super::CheckConsistency();
    // A negative scale marks a grid font whose cells are still unit quads. The conversion leaves a
    // positive scale, so it does not run twice on the same records.
    if (m_PixelScale >= 0.0f)
        return;
    Texture* texture = m_Texture;
    if (texture == nullptr)
    {
        if (Material* material = m_DefaultMaterial)
        {
            static const FastPropertyName kMainTex = MakeFastPropertyName("_MainTex");
            texture = PPtr<Texture>::FromInstanceID(material->GetTexture(kMainTex).GetInstanceID());
        }
    }
    // TransferGridFont leaves minus the column count here. With 16 columns on a 256-wide texture,
    // -16 becomes 0.0625, and each unit below grows to 1 / 0.0625 = 16 pixels. Without a usable
    // texture the scale is 1 and the units stay as they are.
    const float scale = texture != nullptr && texture->GetDataWidth() > 0
                            ? -m_PixelScale / float(texture->GetDataWidth())
                            : 1.0f;
    m_PixelScale = scale;
    for (CharacterInfo& record : m_CharacterRects)
    {
        record.vert = Rectf(0.0f, 0.0f, 1.0f / scale, -1.0f / scale);
        // Dividing keeps per-character advances in proportion: at scale 0.0625 an advance of 0.5
        // becomes 8 pixels.
        record.width /= scale;
    }
    m_LineSpacing /= scale;
}

void Font::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // Needed at each wake, since Transfer and CheckConsistency change m_CharacterRects without
    // touching the lookups.
    RebuildCharacterLookup();
    if (IsDynamic() && m_FontNames.empty())
    {
        ErrorStringObject("Font does not contain font names!", GetInstanceID());
        m_FontNames.push_back("Arial");
    }
    if (IsDynamic())
    {
        LoadMemoryFaces();
        ResetDynamicTexture();
    }
    // Runs last, when the lookup and any dynamic texture are ready for the text meshes to query. A
    // load from disk skips it.
    if ((awakeMode & kDidLoadFromDisk) == 0)
        RebuildAllTextMeshes();
}

// ---- stored form ------------------------------------------------------------------------------------

// Version 3 and older could store a grid font: equal cells over the texture, each a unit quad that
// CheckConsistency scales to texture pixels.
template <class TransferFunction> void Font::TransferGridFont(TransferFunction& transfer)
{
    bool gridFont = false;
    transfer.Transfer(gridFont, "m_GridFont");
    if (!gridFont)
        return;
    SInt32 countX = 0, countY = 0;
    transfer.TransferWithTypeString(countX, "m_FontCountX", "int");
    transfer.TransferWithTypeString(countY, "m_FontCountY", "int");
    std::vector<std::pair<SInt32, float>, stl_allocator<std::pair<SInt32, float>, kMemFontTemp.label>> kerning;
    transfer.Transfer(kerning, "m_PerCharacterKerning");
    // The negated column count is the marker that CheckConsistency looks for; it replaces the
    // scale Transfer has just read.
    m_PixelScale = -float(countX);
    if (countX <= 0 || countY <= 0)
        return;
    // The product is taken in 64 bits because two large counts from a file could overflow 32 and
    // slip under the limit.
    const SInt64 cells = SInt64(countX) * SInt64(countY);
    if (cells > kMaximumGridCells)
    {
        ErrorStringObject(Format("Grid font with %lld cells cannot be read: at most %lld are allowed.",
                                 static_cast<long long>(cells), static_cast<long long>(kMaximumGridCells)),
                          GetInstanceID());
        return;
    }
    for (SInt32 cell = 0; cell < SInt32(cells); ++cell)
    {
        const SInt32 column = cell % countX;
        const SInt32 row = cell / countX;
        CharacterInfo record;
        record.index = cell;
        // Cells count from the top left while v starts at the bottom. In a 16 by 16 grid cell 35
        // is column 3, row 2, with u 0.1875 and v 1 - 0.125 - 0.0625 = 0.8125.
        record.uv = Rectf(float(column) / float(countX), 1.0f - float(row) / float(countY) - 1.0f / float(countY),
                          1.0f / float(countX), 1.0f / float(countY));
        record.vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
        record.width = 1.0f;
        // Entries are keyed by character code, so the first code is subtracted, in 64 bits against
        // overflow. If several entries match a cell, the last one wins.
        for (const auto& entry : kerning)
            if (SInt64(entry.first) - SInt64(m_AsciiStartOffset) == cell)
                record.width = entry.second;
        m_CharacterRects.push_back(record);
    }
}

// The order of the fields is part of the stored form, and some steps build on values read before
// them, so calls cannot be moved freely.
template <class TransferFunction> void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.TransferWithTypeString(m_AsciiStartOffset, "m_AsciiStartOffset", "int");
    TRANSFER(m_Kerning);
    TRANSFER(m_LineSpacing);
    transfer.TransferWithTypeString(m_CharacterSpacing, "m_CharacterSpacing", "int");
    transfer.TransferWithTypeString(m_CharacterPadding, "m_CharacterPadding", "int");
    transfer.TransferWithTypeString(m_ConvertCase, "m_ConvertCase", "int");
    TRANSFER(m_DefaultMaterial);
    if (IsDynamic())
    {
        // A dynamic font's records are made at run time: none is written, what is read is dropped.
        std::vector<CharacterInfo, stl_allocator<CharacterInfo, kMemFontTemp.label>> discarded;
        transfer.Transfer(discarded, "m_CharacterRects");
    }
    else
        TRANSFER(m_CharacterRects);
    transfer.Transfer(m_Texture, "m_Texture", kHideInEditorMask);
    transfer.Transfer(m_KerningValues, "m_KerningValues", kHideInEditorMask);
    // Version 1 kept the line spacing as an excess over one line: a stored 0.1 becomes 1.1.
    if (transfer.IsOldVersion(1))
        m_LineSpacing += 1.0f;
    transfer.Transfer(m_PixelScale, "m_PixelScale", kHideInEditorMask);
    transfer.Align();
    // Has to follow m_AsciiStartOffset, which it uses to match kerning entries, and m_PixelScale,
    // which it overwrites.
    if (transfer.IsVersionSmallerOrEqual(3))
        TransferGridFont(transfer);
    if (transfer.IsReading())
        m_FaceCache.Clear(); // faces read m_FontData in place
    transfer.Transfer(m_FontData, "m_FontData", kHideInEditorMask);
    transfer.Align();
    // The size is stored as a float but held as an integer, so it passes through a local: 13.7
    // read from a file becomes 13.
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", kHideInEditorMask);
    m_FontSize = TruncateFontSize(fontSize);
    transfer.Transfer(m_Ascent, "m_Ascent", kHideInEditorMask);
    transfer.TransferWithTypeString(m_DefaultStyle, "m_DefaultStyle", "unsigned int", kHideInEditorMask);
    transfer.Transfer(m_FontNames, "m_FontNames", kHideInEditorMask);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kHideInEditorMask);
    transfer.Align();
    transfer.TransferWithTypeString(m_FontRenderingMode, "m_FontRenderingMode", "int");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(Font)
