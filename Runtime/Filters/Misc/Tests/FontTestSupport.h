#pragma once
// Test support of the font tests: the object model (which starts FreeType and reads the installed
// fonts), the Debian fonts the tests read, dynamic fonts made from their files, a system font table
// built over a folder of the test's own, and FreeType's own rendering as the oracle of glyphs.

#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FreeTypeLibrary.h"
#include "Runtime/Filters/Misc/SystemFonts.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace FontTest
{
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kDejaVuSansBoldOblique = "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf";
const char* const kDejaVuSansExtraLight = "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf";
const char* const kLiberationSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
const char* const kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* const kZenHeiCollection = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
const char* const kTerminusBitmap = "/usr/share/fonts/opentype/terminus/terminus-normal.otb";

inline Font::FontData ReadFontFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return Font::FontData(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The rows of a glyph as width bytes each (pitch dropped).
inline std::vector<UInt8> GlyphRows(const UInt8* pixels, int width, int height, int pitch)
{
    std::vector<UInt8> rows;
    for (int y = 0; y < height && pixels != nullptr; ++y)
        rows.insert(rows.end(), pixels + y * pitch, pixels + y * pitch + width);
    return rows;
}
} // namespace FontTest

// A fresh font per test; the system font table is rebuilt over the given folders while the test runs.
class FontTestBase : public TextureTestBase
{
protected:
    void SetUp() override
    {
        TextureTestBase::SetUp();
        m_Object.reset(new ScopedObject(Object::Produce(ClassID(Font))));
        FontAsset().Reset();
    }
    void TearDown() override
    {
        m_Object.reset();
        if (m_RebuiltTable)
        {
            unsetenv("ZELTA_SYSTEM_FONT_DIRS");
            BuildSystemFontTable();
        }
        TextureTestBase::TearDown();
    }
    Font& FontAsset() { return static_cast<Font&>(**m_Object); }

    // A dynamic font of the file's data, named as given, woken.
    void MakeDynamicFont(const char* path, const Font::FontNames& names, int fontSize = 16)
    {
        Font& font = FontAsset();
        font.SetConvertCase(Font::kDynamicFont);
        font.SetFontSize(fontSize);
        if (path != nullptr)
            font.SetFontData(FontTest::ReadFontFile(path));
        font.SetFontNames(names);
        font.AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    void UseSystemFontFolder(const std::string& folder)
    {
        setenv("ZELTA_SYSTEM_FONT_DIRS", folder.c_str(), 1);
        BuildSystemFontTable();
        m_RebuiltTable = true;
    }

    std::unique_ptr<ScopedObject> m_Object;
    bool m_RebuiltTable = false;
};
