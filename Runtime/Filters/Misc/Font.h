#pragma once
// Font: the asset all text is drawn from. A bitmap font stores its character records and texture; a
// dynamic font (m_ConvertCase kDynamicFont) stores its font file and makes records on demand. The text
// layout asks it, character by character, where a glyph lies in the texture, how large its quad is and
// how far the pen advances.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Misc/CharacterInfo.h"
#include "Runtime/Filters/Misc/FontFaceCache.h"
#include "Runtime/Filters/Misc/GlyphPacker.h"
#include "Runtime/Filters/Misc/TextFormat.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class Material;
class Texture;

// Style bits of every request.
enum FontStyle
{
    kStyleNormal = 0,
    kStyleBold = 1,
    kStyleItalic = 2,
    kStyleBoldAndItalic = 3
};

// One rasterised glyph: 8-bit coverage rows (null when the glyph has no pixels), the quad relative to the
// pen and the advance in whole pixels. The pixels belong to FreeType and last until the next glyph.
struct RasterizedGlyph
{
    const UInt8* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    Rectf vert{0.0f, 0.0f, 0.0f, 0.0f};
    float advance = 0.0f;
};

// The 26.6 advance rounded half up to whole pixels.
float RoundGlyphAdvance(long advance);

// Called once after the outermost rebuild of a dynamic font's texture (the script host installs the
// managed "InvokeFontTextureRebuildCallback_Internal"); null calls nothing.
typedef void (*FontTextureRebuiltCallback)(class Font& font);
void SetFontTextureRebuiltCallback(FontTextureRebuiltCallback callback);

// The built-in default font, the resource "Arial.ttf", looked up once; null without built-in resources.
class Font* GetBuiltinDefaultFont();

// The font frame: the player loop adds 1 each frame; records remember when they were last used.
extern SInt32 gFontFrameCounter;

class Font : public NamedObject
{
    REGISTER_DERIVED_CLASS(Font, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    // m_ConvertCase values; any other value converts nothing.
    enum
    {
        kDynamicFont = -2,
        kNoCaseConversion = 0,
        kUpperCase = 1,
        kLowerCase = 2
    };

    typedef std::vector<CharacterInfo, stl_allocator<CharacterInfo, kMemFontId>> CharacterInfos;
    typedef std::pair<UInt16, UInt16> KerningPair;
    typedef std::map<KerningPair, float, std::less<KerningPair>,
                     stl_allocator<std::pair<const KerningPair, float>, kMemFontId>>
        KerningValues;
    typedef std::vector<std::string, stl_allocator<std::string, kMemFontId>> FontNames;
    typedef std::vector<char, stl_allocator<char, kMemFontId>> FontData;
    typedef std::vector<PPtr<Font>, stl_allocator<PPtr<Font>, kMemFontId>> FallbackFonts;

    Font(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;
    // Turns an old grid font's unit cells into pixels of its texture.
    void CheckConsistency() override;
    void Reset() override;

    // ---- lookups (characters are 16-bit code units; size 0 is the font's own size) ------------------
    // True when a record exists; refreshes the found copy's last-used frame.
    bool GetCharacterInfo(UInt16 ch, int size, unsigned style);
    // The record's rectangles and flip; zeros and false when absent.
    void GetCharacterRenderInfo(UInt16 ch, int size, unsigned style, Rectf& vert, Rectf& uv, bool& flipped) const;
    // The record's width times m_Kerning; 0 when absent.
    float GetCharacterWidth(UInt16 ch, int size = 0, unsigned style = kStyleNormal) const;
    bool HasCharacter(UInt16 ch);
    float GetLineSpacing(int size = 0) const;

    // Rebuilds both lookup structures from m_CharacterRects; answers the number of records.
    int RebuildCharacterLookup();
    void AddCharacterRecord(const Rectf& uv, const Rectf& vert, float width, UInt16 ch, bool flipped, int size,
                            unsigned style);
    void SetFontNames(const FontNames& names);

    // ---- faces and glyphs ----------------------------------------------------------------------------
    // Opens the faces of m_FontData into the face cache (its family name goes first in m_FontNames).
    void LoadMemoryFaces();
    // The glyph from the first face that has the character, at size pixels (0: the font's size), with
    // bold and italic synthesised where the face lacks them; an empty glyph when none has it.
    RasterizedGlyph RasterizeGlyph(UInt16 ch, int size, unsigned style);
    FontFaceCache& GetFaceCache() { return m_FaceCache; }

    // ---- the dynamic texture -------------------------------------------------------------------------
    // Makes sure every character (at the size and style the format changes give it) has a glyph in the
    // texture, rebuilding and growing it when full; false when they cannot all be placed. Bitmap
    // fonts answer true at once.
    bool RequestCharactersInTexture(const UInt16* chars, int count, int size, unsigned style,
                                    TextFormatChanges formatChanges = TextFormatChanges());
    bool PackGlyphIntoTexture(UInt16 ch, int size, unsigned style);
    // Drops every record, sizes and blanks the texture and resets the packing; false when the texture
    // is missing, not a 2D texture or too large (more than 4096 a side, or than the device's largest
    // texture: 1024 x 1024 on the null device). After a failure the next request resets again first.
    bool ResetDynamicTexture();
    void GrowDynamicTexture(int largestSize);
    const GlyphPacker& GetGlyphPacker() const { return m_Packer; }

    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }
    int GetConvertCase() const { return m_ConvertCase; }
    void SetConvertCase(int convertCase) { m_ConvertCase = convertCase; }
    int GetAsciiStartOffset() const { return m_AsciiStartOffset; }
    void SetAsciiStartOffset(int offset) { m_AsciiStartOffset = offset; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    float GetKerning() const { return m_Kerning; }
    void SetKerning(float kerning) { m_Kerning = kerning; }
    float GetLineSpacingValue() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    float GetPixelScale() const { return m_PixelScale; }
    float GetAscent() const { return m_Ascent; }
    void SetAscent(float ascent) { m_Ascent = ascent; }
    unsigned GetDefaultStyle() const { return m_DefaultStyle; }
    void SetDefaultStyle(unsigned style) { m_DefaultStyle = style; }
    int GetFontRenderingMode() const { return m_FontRenderingMode; }
    void SetFontRenderingMode(int mode) { m_FontRenderingMode = mode; }
    int GetCharacterSpacing() const { return m_CharacterSpacing; }
    void SetCharacterSpacing(int spacing) { m_CharacterSpacing = spacing; }
    int GetCharacterPadding() const { return m_CharacterPadding; }
    void SetCharacterPadding(int padding) { m_CharacterPadding = padding; }

    PPtr<Material> GetMaterial() const { return m_DefaultMaterial; }
    void SetMaterial(PPtr<Material> material) { m_DefaultMaterial = material; }
    PPtr<Texture> GetTexture() const { return m_Texture; }
    void SetTexture(PPtr<Texture> texture) { m_Texture = texture; }

    const CharacterInfos& GetCharacterRects() const { return m_CharacterRects; }
    CharacterInfos& GetWritableCharacterRects() { return m_CharacterRects; }
    const KerningValues& GetKerningValues() const { return m_KerningValues; }
    KerningValues& GetWritableKerningValues() { return m_KerningValues; }
    const FontData& GetFontData() const { return m_FontData; }
    // Faces opened from the old data are closed first.
    void SetFontData(const FontData& data);
    const FontNames& GetFontNames() const { return m_FontNames; }
    const FallbackFonts& GetFallbackFonts() const { return m_FallbackFonts; }
    FallbackFonts& GetWritableFallbackFonts() { return m_FallbackFonts; }

protected:
    ~Font() override = default;

private:
    // The (index, size, style) key of a lookup, after case conversion and the size and style rules.
    struct LookupKey
    {
        SInt32 index;
        SInt32 size;
        UInt32 style;
    };
    // In the header: every laid-out character makes three lookups, and the key returned from an
    // out-of-line call was stored and reloaded in a way that stalled each of them.
    LookupKey MakeLookupKey(UInt16 ch, int size, unsigned style) const
    {
        SInt32 code = ch;
        if (m_ConvertCase == kUpperCase && code >= 'a' && code <= 'z')
            code += 'A' - 'a';
        else if (m_ConvertCase == kLowerCase && code >= 'A' && code <= 'Z')
            code += 'a' - 'A';
        if (size == m_FontSize)
            size = 0;
        if (!IsDynamic() && (size != 0 || style != 0))
        {
            ReportOverridesIgnored();
            size = 0;
            style = 0;
        }
        return LookupKey{SInt32(UInt32(code) - UInt32(m_AsciiStartOffset)), size, style};
    }
    void ReportOverridesIgnored() const;
    // The copy that answers for the key, or null.
    const CharacterInfo* FindCharacter(const LookupKey& key) const;
    void PlaceInLookup(const CharacterInfo& record);
    template <class TransferFunction> void TransferGridFont(TransferFunction& transfer);
    // The request's characters followed by those of the records added this frame, with their sizes
    // and styles (-1: from the format stack).
    void MergeCharactersUsedThisFrame(std::vector<UInt16>& chars, std::vector<int>& sizes,
                                      std::vector<int>& styles) const;
    // A record exists, or the glyph was packed without pixels (its width 0 makes lookups miss it).
    bool IsCharacterPacked(UInt16 ch, int size, unsigned style);

    KerningValues m_KerningValues;
    float m_Kerning;
    float m_LineSpacing;
    SInt32 m_CharacterSpacing;
    SInt32 m_CharacterPadding;
    SInt32 m_AsciiStartOffset;
    SInt32 m_FontSize;
    SInt32 m_ConvertCase;
    PPtr<Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    float m_PixelScale;
    CharacterInfos m_CharacterRects;
    CharacterInfos m_SortedCharacters; // index 256 or above, or a size or style: by (index, size, style)
    CharacterInfos m_DirectCharacters; // exactly 256: index below 256 at size 0 and style 0
    FontData m_FontData;
    FontNames m_FontNames;
    FallbackFonts m_FallbackFonts;
    UInt32 m_DefaultStyle;
    float m_Ascent;
    SInt32 m_FontRenderingMode;
    FontFaceCache m_FaceCache; // faces opened from m_FontData close before it changes
    GlyphPacker m_Packer;
    // A reset failed: the records are gone and the packing no longer describes the texture's pixels.
    bool m_DynamicTextureStale = false;
};
