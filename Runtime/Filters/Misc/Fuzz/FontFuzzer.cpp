// libFuzzer target for the fonts: whatever the bytes, reading, waking and using a font, rasterising
// glyphs from font data and laying out marked-up text end in a result or a logged error, never in a
// crash, a hang or a huge allocation.
//
// Input: one mode byte, then the bytes. Mode % 3: 0 reads the bytes as a stored Font (native stream),
// wakes it and requests a few glyphs; 1 makes them a dynamic font's data and requests glyphs in every
// rendering mode; 2 takes them as UTF-16 rich text, parsed and laid out in a dynamic font.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> the target first writes a stored dynamic font, the start of a
// TrueType file and a few marked-up texts there.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/Filters/Misc/TextMarkup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Testing/FuzzerStartup.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
const char* const kSeedFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const UInt16 kGlyphs[] = {'A', 'g', ' ', 0xE9, 0x3042, '\t'};

Font* gLayoutFont = nullptr;

Font::FontData ReadFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return Font::FontData(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Font* MakeDynamicFont(const Font::FontData& data)
{
    Font* font = Object::Produce<Font>();
    font->Reset();
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    font->SetTexture(PPtr<Texture>(texture));
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(16);
    font->SetFontData(data);
    font->AwakeFromLoad(kDidLoadFromDisk);
    return font;
}

void DestroyFont(Font* font)
{
    Object* texture = font->GetTexture().Get();
    DestroyObjectHighLevel(font, true);
    if (texture != nullptr)
        DestroyObjectHighLevel(texture, true);
}

void WriteSeeds(const std::string& folder)
{
    InitializeObjectModelForTests();
    Font* font = Object::Produce<Font>();
    font->Reset();
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(16);
    font->SetFontNames({"Arial"});
    font->SetFontData(Font::FontData(64, 'x'));
    font->GetWritableKerningValues()[{'A', 'V'}] = -1.0f;
    dynamic_array<UInt8> stored(kMemDynamicArray);
    WriteObjectToVector(*font, &stored);
    WriteFuzzerSeed(folder, "stored-dynamic", 0, stored.data(), stored.size());
    font->SetConvertCase(Font::kNoCaseConversion);
    font->GetWritableCharacterRects().resize(3);
    WriteObjectToVector(*font, &stored);
    WriteFuzzerSeed(folder, "stored-bitmap", 0, stored.data(), stored.size());
    DestroyObjectHighLevel(font, true);

    const Font::FontData ttf = ReadFile(kSeedFont);
    WriteFuzzerSeed(folder, "ttf-start", 1, ttf.data(), std::min<size_t>(ttf.size(), 4096));
    const std::u16string texts[] = {u"<b>bold</b> <color=#ff000080>red</color>", u"<size=40>big\tand\nnew</size>",
                                    u"<quad material=1 size=20 x=0.5 y=0 width=0.5 height=1> <i>x",
                                    u"<material=9>many</material>"};
    int index = 0;
    for (const std::u16string& text : texts)
        WriteFuzzerSeed(folder, ("markup-" + std::to_string(index++)).c_str(), 2, text.data(), text.size() * 2);
    // Shorter than one UTF-16 unit: an empty text.
    const unsigned char halfUnit = '<';
    WriteFuzzerSeed(folder, "markup-half-unit", 2, &halfUnit, 1);
}

void ReadStoredFont(const uint8_t* data, size_t size)
{
    Font* font = Object::Produce<Font>();
    font->Reset();
    dynamic_array<UInt8> stored(kMemDynamicArray);
    stored.assign(data, data + size);
    ReadObjectFromVector(font, stored);
    font->CheckConsistency();
    // A stored texture reference means nothing here: the font gets one of its own.
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    font->SetTexture(PPtr<Texture>(texture));
    font->SetMaterial(PPtr<Material>());
    font->GetWritableFallbackFonts().clear();
    font->AwakeFromLoad(kDidLoadFromDisk);
    font->RequestCharactersInTexture(kGlyphs, int(std::size(kGlyphs)), 0, 0);
    for (UInt16 ch : kGlyphs)
        font->GetCharacterWidth(ch, 0, 0);
    DestroyFont(font);
}

void RasterizeFromData(const uint8_t* data, size_t size)
{
    Font* font = MakeDynamicFont(Font::FontData(data, data + size));
    for (int mode = 0; mode < 4; ++mode)
    {
        font->SetFontRenderingMode(mode);
        font->RequestCharactersInTexture(kGlyphs, int(std::size(kGlyphs)), 8 + 8 * mode, unsigned(mode));
    }
    DestroyFont(font);
}

void LayOutText(const uint8_t* data, size_t size)
{
    std::vector<UInt16> units(size / 2);
    if (!units.empty()) // an empty vector's buffer may be null, which memcpy must not be given
        std::memcpy(units.data(), data, units.size() * 2);
    ParseTextFormatChanges(units.data(), int(units.size()));
    GetTextLayout(UTF16String(units.data(), int(units.size())), gLayoutFont, 4, 3, 100.0f, 4.0f, 1.0f, true, true,
                  0, 0);
    ClearTextMeshCache();
}

int InitializeTarget(int*, char***)
{
    // No installed fonts: faces come from the inputs alone, and no run spends its time opening files.
    setenv("ZELTA_SYSTEM_FONT_DIRS", "/nonexistent", 1);
    StartFuzzerProcess(WriteSeeds);
    InitializeObjectModelForTests();
    static RecordingGfxDevice device;
    SetGfxDevice(&device);
    GetGraphicsCaps().maxTextureSize = 1024;
    gLayoutFont = MakeDynamicFont(ReadFile(kSeedFont));
    return 0;
}

int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % 3)
    {
    case 0: ReadStoredFont(data + 1, size - 1); break;
    case 1: RasterizeFromData(data + 1, size - 1); break;
    default: LayOutText(data + 1, size - 1); break;
    }
    return 0;
}

const FuzzTargetRegistration s_Registration("FontFuzzer", InitializeTarget, TestOneInput);
} // namespace
