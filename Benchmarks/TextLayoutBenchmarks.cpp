// Laying out a 2,000-character paragraph in a dynamic font whose glyphs are already in its texture,
// missing the layout cache each time (mesh, cursors, wrapping), beside the floor it is measured
// against: FreeType's own advance sum over the same text.

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <iterator>
#include <string>

namespace
{
const char* const kParagraphFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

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
    GetTextLayout(text, warm.font, 0, 0, 600.0f, 4.0f, 1.0f, false, false, 0, 0); // glyphs into the texture
    float wrap = 600.0f;
    for (auto _ : state)
    {
        // Another wrap width each time: a cache miss that lays the whole paragraph out again.
        wrap += 0.001f;
        TextLayout* layout = GetTextLayout(text, warm.font, 0, 0, wrap, 4.0f, 1.0f, false, false, 0, 0);
        benchmark::DoNotOptimize(layout->GetBounds());
        ClearTextMeshCache();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(paragraph.size()));
}
BENCHMARK(BM_TextLayoutParagraph)->Unit(benchmark::kMicrosecond);

void BM_FreeTypeAdvanceSum(benchmark::State& state)
{
    const std::string paragraph = Paragraph();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Init_FreeType(&library);
    FT_New_Face(library, kParagraphFont, 0, &face);
    FT_Set_Char_Size(face, 0, 16 * 64, 72, 72);
    for (auto _ : state)
    {
        long sum = 0;
        for (char c : paragraph)
            if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_NO_HINTING) == 0)
                sum += face->glyph->metrics.horiAdvance;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(paragraph.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeAdvanceSum)->Unit(benchmark::kMicrosecond);
} // namespace
