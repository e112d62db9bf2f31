// A dynamic font's texture: glyphs rasterised on request, packed into cells and uploaded; a full
// texture is rebuilt with the characters of this frame, then grown, up to the device's limit.
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/ColorSpace.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <vector>

namespace
{
// The texture grows up to 4096 pixels a side, or to the device's largest texture when that is smaller:
// 1024 x 1024 on the null device (batch mode), 4096 a side on a windowed OpenGL device.
const UInt32 kLargestDynamicTexture = 4096;
FontTextureRebuiltCallback s_RebuiltCallback = nullptr;
int s_RebuildNesting = 0;

UInt32 DynamicTextureLimit()
{
    return std::min<UInt32>(kLargestDynamicTexture, UInt32(std::max(GetGraphicsCaps().maxTextureSize, 1)));
}

// The smallest power of two not below the value: 160 gives 256, 0 gives 1. Counting in 64 bits
// lets the loop end for values above 2^31, and the cap fits UInt32.
UInt32 NextPowerOfTwo(UInt64 value)
{
    UInt64 power = 1;
    while (power < value)
        power <<= 1;
    return UInt32(std::min<UInt64>(power, 0x80000000u));
}

int UploadColorSpace(const Texture2D& texture)
{
    return GetActiveColorSpace() == kLinearColorSpace ? texture.GetStoredColorSpace() : 0;
}
} // namespace

void SetFontTextureRebuiltCallback(FontTextureRebuiltCallback callback)
{
    RecordHookTableInstalled("FontTextureRebuiltCallback", callback != nullptr);
    s_RebuiltCallback = callback;
}

bool Font::IsCharacterPacked(UInt16 ch, int size, unsigned style)
{
    if (GetCharacterInfo(ch, size, style))
        return true;
    // The plain lookup misses glyphs without pixels, so the record's packed flag is asked as well;
    // otherwise such a character would be packed again on every request.
    const CharacterInfo* found = FindCharacter(MakeLookupKey(ch, size, style));
    return found != nullptr && found->packed;
}

void Font::MergeCharactersUsedThisFrame(std::vector<UInt16>& chars, std::vector<int>& sizes,
                                        std::vector<int>& styles) const
{
    sizes.assign(chars.size(), -1);
    styles.assign(chars.size(), -1);
    for (const CharacterInfo& record : m_CharacterRects)
    {
        if (record.lastUsedFrame != gFontFrameCounter)
            continue;
        chars.push_back(UInt16(record.index));
        sizes.push_back(record.size);
        styles.push_back(record.style);
    }
}

// Walks the text in passes. A glyph that finds no room ends the pass: the first time, the texture
// is rebuilt at its present size; each later time it is grown first. The loop ends with a pass
// that places everything or with a reset that fails, as it does once a side has doubled past the
// limit.
bool Font::RequestCharactersInTexture(const UInt16* requested, int count, int size, unsigned style,
                                      TextFormatChanges formatChanges)
{
    if (!IsDynamic())
        return true;
    // After a failed reset every glyph must be packed anew into a blank texture, and the text drawn
    // before the failure laid out again.
    const bool staleTexture = m_DynamicTextureStale;
    if ((m_Texture.Get() == nullptr || staleTexture) && !ResetDynamicTexture())
        return false;

    // The request's own characters, until a first failure merges in those used this frame.
    const UInt16* chars = requested;
    int total = std::max(count, 0);
    std::vector<UInt16> mergedChars;
    std::vector<int> mergedSizes, mergedStyles;
    bool merged = false;
    int largestSize = 0;
    const int sizeLimit = int(DynamicTextureLimit());
    for (bool attemptDone = false; !attemptDone;)
    {
        attemptDone = true;
        TextFormatStack stack(1);
        stack[0].style = int(style);
        stack[0].size = size;
        size_t nextChange = 0;
        for (int i = 0; i < total; ++i)
        {
            // A change's span is skipped as markup. The loop handles spans that touch: with
            // changes at 0 and 3, each 3 long, i goes from 0 to 3 to 6 before a character is read.
            while (nextChange < formatChanges.size() && formatChanges[nextChange].start <= i)
            {
                i += formatChanges[nextChange].length;
                ApplyFormatChange(stack, formatChanges[nextChange]);
                ++nextChange;
            }
            if (i >= total)
                break;
            int glyphSize = stack.back().size;
            unsigned glyphStyle = unsigned(stack.back().style);
            if (merged && mergedSizes[size_t(i)] != -1)
            {
                glyphSize = mergedSizes[size_t(i)];
                glyphStyle = unsigned(mergedStyles[size_t(i)]);
            }
            if (glyphSize == 0)
                glyphSize = m_FontSize;
            // Markup and stored sizes may be anything: none below 0 or above what a texture can hold.
            glyphSize = std::clamp(glyphSize, 0, sizeLimit);
            largestSize = std::max(largestSize, glyphSize);
            const UInt16 ch = chars[i];
            // The order matters: codes below 32 need no glyph, and packing runs only when no
            // record answers, so a repeated character is not rasterised again.
            if (ch < 32 || IsCharacterPacked(ch, glyphSize, glyphStyle) ||
                PackGlyphIntoTexture(ch, glyphSize, glyphStyle))
                continue;

            if (!merged)
            {
                // The records must be read before the reset below clears them.
                mergedChars.assign(chars, chars + total);
                MergeCharactersUsedThisFrame(mergedChars, mergedSizes, mergedStyles);
                chars = mergedChars.data();
                total = int(mergedChars.size());
                merged = true;
            }
            else
                GrowDynamicTexture(largestSize);
            if (!ResetDynamicTexture())
                return false;
            attemptDone = false;
            break;
        }
    }

    if (merged || staleTexture)
    {
        // Every layout's texture coordinates are stale. Text meshes that rebuild may request again
        // and rebuild once more: the script hears once, after the outermost rebuild.
        ++s_RebuildNesting;
        ClearTextMeshCache();
        RebuildAllTextMeshes();
        --s_RebuildNesting;
        if (s_RebuildNesting == 0 && s_RebuiltCallback != nullptr)
            s_RebuiltCallback(*this);
    }
    return true;
}

// Returns false only when the packer has no room, and by then nothing has been uploaded or
// recorded, so the caller can reset and try again.
bool Font::PackGlyphIntoTexture(UInt16 ch, int size, unsigned style)
{
    // The default style shapes the pixels only; the record is stored under the style asked for, so
    // the same request finds it again.
    const RasterizedGlyph glyph = RasterizeGlyph(ch, size, style | m_DefaultStyle);
    int storedWidth = glyph.width, storedHeight = glyph.height;
    bool flipped = false;
    std::vector<UInt8> buffer;
    if (glyph.pixels != nullptr)
    {
        if (glyph.width > glyph.height)
        {
            // Wide glyphs are stored turned, so rows stay short and cells fill evenly.
            flipped = true;
            storedWidth = glyph.height;
            storedHeight = glyph.width;
            buffer.resize(size_t(storedWidth) * size_t(storedHeight));
            // Pixel (x, y) moves to row width - 1 - x, column height - 1 - y. For a glyph 3 wide
            // and 2 high, stored 2 wide and 3 high, (0, 0) lands in byte 2 * 2 + 1 = 5 and (2, 1)
            // in byte 0.
            for (int y = 0; y < glyph.height; ++y)
                for (int x = 0; x < glyph.width; ++x)
                    buffer[size_t(glyph.width - 1 - x) * size_t(glyph.height) + size_t(glyph.height - 1 - y)] =
                        glyph.pixels[y * glyph.pitch + x];
        }
        else
        {
            buffer.resize(size_t(glyph.width) * size_t(glyph.height));
            for (int y = 0; y < glyph.height; ++y)
                std::copy(glyph.pixels + y * glyph.pitch, glyph.pixels + y * glyph.pitch + glyph.width,
                          buffer.begin() + long(y) * glyph.width);
        }
    }

    // Stored values no texture could hold are damaged data: they count as nothing or the texture's size.
    const int padding = std::clamp(m_CharacterPadding, 0, int(kLargestDynamicTexture));
    const int spacing = std::clamp(m_CharacterSpacing, 0, int(kLargestDynamicTexture));
    Rectf vert = glyph.vert;
    // The quad grows by the padding on all four sides, its height running down from y: with
    // padding 1, y 10 and height -8 become 11 and -10, so the lower edge moves from 2 to 1.
    vert.x -= float(padding);
    vert.y += float(padding);
    vert.width += float(2 * padding);
    vert.height -= float(2 * padding);
    // Padding counts on both sides, spacing once. A stored width of 10 with padding 1 and spacing
    // 2 reserves 14: pixels start at 1, the texture rectangle covers 12 and 2 stay empty.
    const int reservedWidth = storedWidth + spacing + 2 * padding;
    const int reservedHeight = storedHeight + spacing + 2 * padding;
    int textureX = 0, textureY = 0;
    if (!m_Packer.Place(reservedWidth, reservedHeight, textureX, textureY))
        return false;

    Texture2D* texture = dynamic_pptr_cast<Texture2D>(m_Texture.Get());
    if (!buffer.empty() && texture != nullptr)
        GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), buffer.data(), int(buffer.size()), 0,
                                              textureX + padding, textureY + padding, storedWidth, storedHeight,
                                              kTexFormatAlpha8, UploadColorSpace(*texture));

    const float width = float(m_Packer.textureWidth), height = float(m_Packer.textureHeight);
    // The rectangle starts at the far edge and has a negative height. With textureY 32, padding 1,
    // stored height 20 and a texture 256 high, y is 54/256 and the height -22/256, which leads
    // back to 32/256.
    const Rectf uv(float(textureX) / width, float(textureY + 2 * padding + storedHeight) / height,
                   float(2 * padding + storedWidth) / width, -float(2 * padding + storedHeight) / height);
    AddCharacterRecord(uv, vert, glyph.advance, ch, flipped, size, style);
    return true;
}

bool Font::ResetDynamicTexture()
{
    m_CharacterRects.clear();
    RebuildCharacterLookup();
    const UInt32 limit = DynamicTextureLimit();
    if (m_Packer.textureWidth > limit || m_Packer.textureHeight > limit)
    {
        ErrorStringObject("Failed to generate dynamic font texture, because all the needed characters do not fit "
                          "onto a single texture. Try using less text or a smaller font size.",
                          GetInstanceID());
        // Going back to the limit lets the next reset pass this check: with a limit of 1024, a
        // failed 1024 x 2048 becomes 1024 x 1024.
        m_Packer.textureWidth = limit;
        m_Packer.textureHeight = limit;
        m_DynamicTextureStale = true;
        return false;
    }
    Texture2D* texture = dynamic_pptr_cast<Texture2D>(m_Texture.Get());
    if (texture == nullptr)
        return false;
    // Its pixels come from this font: there is no image to reload them from.
    texture->SetIsUnreloadable(true);
    const int width = int(m_Packer.textureWidth), height = int(m_Packer.textureHeight);
    if (texture->GetDataWidth() != width || texture->GetDataHeight() != height)
    {
        if (!texture->InitTexture(width, height, kTexFormatAlpha8, 0, 1))
        {
            m_DynamicTextureStale = true;
            return false;
        }
        texture->UpdateImageData();
    }
    // Glyph uploads cover only the glyph's own pixels, so old coverage left in the padding would
    // show around new glyphs.
    const std::vector<UInt8> blank(size_t(width) * size_t(height), 0);
    GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), blank.data(), int(blank.size()), 0, 0, 0, width,
                                          height, kTexFormatAlpha8, UploadColorSpace(*texture));
    m_Packer.ResetPacking();
    m_Packer.currentCell = 0;
    // Cells start at eight times the font size or more, rounded up: size 20 gives 160, then 256.
    // They shrink here only to fit the texture's width.
    if (m_FontSize > 0)
        m_Packer.cellSize = std::max(m_Packer.cellSize, NextPowerOfTwo(UInt64(m_FontSize) * 8));
    m_Packer.cellSize = std::min(m_Packer.cellSize, m_Packer.textureWidth);
    m_DynamicTextureStale = false;
    return true;
}

// Changes only the packer's numbers; the reset that follows checks the limit and resizes the
// texture. The shorter side doubles, or the height when they are equal: 256 x 256, 256 x 512, 512
// x 512.
void Font::GrowDynamicTexture(int largestSize)
{
    if (m_Packer.textureWidth < m_Packer.textureHeight)
        m_Packer.textureWidth *= 2;
    else
        m_Packer.textureHeight *= 2;
    m_Packer.cellSize =
        std::min(std::max(m_Packer.cellSize, NextPowerOfTwo(UInt64(std::max(largestSize, 0)) * 4)),
                 m_Packer.textureWidth);
}
