// Laying out a 2,000-character paragraph in a dynamic font whose glyphs are already in its texture,
// missing the layout cache each time (mesh, cursors, wrapping), beside the floors it is measured
// against: FreeType's own advance sum over the same text (a glyph load a character), and the plain
// layout loop (FreeType's advances and kerning, summed and broken into lines at the same width).

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>

#include <fstream>
#include <iterator>
#include <string>

namespace
{
const char* const kParagraphFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const float kParagraphWrapWidth = 600.0f;

std::string Paragraph()
{
    const std::string words = "The quick brown fox jumps over the lazy dog while seven wizards quietly hex "
                              "a jovial bank clerk. ";
    std::string text;
    while (text.size() < 2000)
        text += words;
    text.resize(2000);
    return text;
}

struct WarmDynamicFont
{
    RecordingGfxDevice device;
    Font* font;

    WarmDynamicFont()
    {
        InitializeObjectModelForTests();
        SetGfxDevice(&device);
        GetGraphicsCaps().maxTextureSize = 4096;
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        font = Object::Produce<Font>();
        font->Reset();
        font->SetTexture(PPtr<Texture>(texture));
        font->SetConvertCase(Font::kDynamicFont);
        font->SetFontSize(16);
        std::ifstream file(kParagraphFont, std::ios::binary);
        font->SetFontData(Font::FontData(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
        font->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
};

void BM_TextLayoutParagraph(benchmark::State& state)
{
    static WarmDynamicFont warm;
    const std::string paragraph = Paragraph();
    const UTF16String text(paragraph.c_str());
    GetTextLayout(text, warm.font, 0, 0, kParagraphWrapWidth, 4.0f, 1.0f, false, false, 0,
                  0); // glyphs into the texture
    float wrap = kParagraphWrapWidth;
    float height = 0.0f;
    for (auto _ : state)
    {
        // Another wrap width each time: a cache miss that lays the whole paragraph out again.
        wrap += 0.001f;
        TextLayout* layout = GetTextLayout(text, warm.font, 0, 0, wrap, 4.0f, 1.0f, false, false, 0, 0);
        benchmark::DoNotOptimize(layout->GetBounds());
        height = layout->GetBounds().height;
        ClearTextMeshCache();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(paragraph.size()));
    state.counters["height"] = height;
}
BENCHMARK(BM_TextLayoutParagraph)->Unit(benchmark::kMicrosecond);

// A face at the paragraph's size; unhinted, as the dynamic font rasterises by default.
struct ParagraphFace
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    ParagraphFace()
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, kParagraphFont, 0, &face);
        FT_Set_Char_Size(face, 0, 16 * 64, 72, 72);
    }
    ~ParagraphFace()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
};

void BM_FreeTypeAdvanceSum(benchmark::State& state)
{
    const std::string paragraph = Paragraph();
    ParagraphFace face;
    for (auto _ : state)
    {
        long sum = 0;
        for (char c : paragraph)
            if (FT_Load_Char(face.face, FT_ULong(c), FT_LOAD_NO_HINTING) == 0)
                sum += face.face->glyph->metrics.horiAdvance;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(paragraph.size()));
}
BENCHMARK(BM_FreeTypeAdvanceSum)->Unit(benchmark::kMicrosecond);

// Whole-pixel advances and kerning from FreeType, wrapped at spaces like the engine's layout: a word that
// passes the width moves to a new line, a word longer than a line breaks where it passes. Answers the
// line count.
int LayOutParagraphLines(FT_Face face, const std::string& text, float wrapWidth)
{
    const bool kerning = FT_HAS_KERNING(face);
    int lines = 1;
    float pen = 0.0f, wordStart = 0.0f;
    FT_UInt previous = 0;
    for (char c : text)
    {
        if (c == '\n')
        {
            ++lines;
            pen = wordStart = 0.0f;
            previous = 0;
            continue;
        }
        const FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(static_cast<unsigned char>(c)));
        FT_Fixed advance = 0;
        FT_Get_Advance(face, glyph, FT_LOAD_NO_HINTING, &advance);
        const float width = std::floor(float(advance) / 65536.0f + 0.5f);
        if (kerning && previous != 0)
        {
            FT_Vector delta;
            if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &delta) == 0)
                pen += std::floor(float(delta.x) / 64.0f + 0.5f);
        }
        previous = glyph;
        if (c == ' ')
        {
            pen += width;
            wordStart = pen;
            continue;
        }
        if (pen + width > wrapWidth)
        {
            ++lines;
            pen = wordStart > 0.0f ? pen - wordStart : 0.0f;
            wordStart = 0.0f;
        }
        pen += width;
    }
    return lines;
}

void BM_FreeTypeLineLayout(benchmark::State& state)
{
    const std::string paragraph = Paragraph();
    ParagraphFace face;
    int lines = 0;
    for (auto _ : state)
    {
        lines = LayOutParagraphLines(face.face, paragraph, kParagraphWrapWidth);
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(paragraph.size()));
    state.counters["lines"] = lines;
}
BENCHMARK(BM_FreeTypeLineLayout)->Unit(benchmark::kMicrosecond);
} // namespace
