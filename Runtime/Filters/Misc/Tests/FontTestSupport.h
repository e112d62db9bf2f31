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
#include "Runtime/Graphics/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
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

// Keeps a copy of every 8-bit texture as whole and partial uploads leave it, as a device would.
class TexelKeepingDevice : public TextureUploadDevice
{
public:
    struct Image
    {
        int width = 0, height = 0;
        std::vector<UInt8> texels;
    };
    void UploadTexture2D(TextureID texture, int dimension, const UInt8* srcData, int srcSize, int width,
                         int height, int format, int mipCount, UInt32 uploadFlags, int skipMipLevels,
                         int usageMode, int colorSpace) override
    {
        Image& image = m_Images[texture];
        image.width = width;
        image.height = height;
        image.texels.assign(size_t(width) * size_t(height), 0);
        if (srcData != nullptr)
            std::copy(srcData, srcData + std::min<size_t>(size_t(srcSize), image.texels.size()), image.texels.begin());
        TextureUploadDevice::UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format, mipCount,
                                             uploadFlags, skipMipLevels, usageMode, colorSpace);
    }
    void UploadTextureSubData2D(TextureID texture, const UInt8* srcData, int srcSize, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override
    {
        Image& image = m_Images[texture];
        EXPECT_LE(x + width, image.width);
        EXPECT_LE(y + height, image.height);
        EXPECT_EQ(srcSize, width * height);
        for (int row = 0; row < height && y + row < image.height; ++row)
            for (int column = 0; column < width && x + column < image.width; ++column)
                image.texels[size_t(y + row) * size_t(image.width) + size_t(x + column)] =
                    srcData[row * width + column];
        ++m_SubUploads;
        if (x == 0 && y == 0 && width == image.width && height == image.height)
            ++m_WholeUploads; // a blanked texture
        TextureUploadDevice::UploadTextureSubData2D(texture, srcData, srcSize, mipLevel, x, y, width, height,
                                                    format, colorSpace);
    }
    const Image& GetImage(TextureID texture) { return m_Images[texture]; }
    int GetSubUploadCount() const { return m_SubUploads; }
    int GetWholeUploadCount() const { return m_WholeUploads; }

private:
    std::map<TextureID, Image> m_Images;
    int m_SubUploads = 0;
    int m_WholeUploads = 0;
};

// A fresh font per test; the system font table is rebuilt over the given folders while the test runs.
class FontTestBase : public TextureTestBase
{
protected:
    void SetUp() override
    {
        TextureTestBase::SetUp();
        SetGfxDevice(&m_TexelDevice);
        GetGraphicsCaps().maxTextureSize = 4096;
        m_Object.reset(new ScopedObject(Object::Produce(ClassID(Font))));
        FontAsset().Reset();
    }
    void TearDown() override
    {
        m_Object.reset();
        m_Texture.reset();
        if (m_RebuiltTable)
        {
            unsetenv("ZELTA_SYSTEM_FONT_DIRS");
            BuildSystemFontTable();
        }
        TextureTestBase::TearDown();
    }
    Font& FontAsset() { return static_cast<Font&>(**m_Object); }

    // A dynamic font of the file's data, named as given, woken (with a texture when asked).
    void MakeDynamicFont(const char* path, const Font::FontNames& names, int fontSize = 16, bool withTexture = false)
    {
        Font& font = FontAsset();
        if (withTexture)
        {
            m_Texture.reset(new ScopedTexture<Texture2D>);
            font.SetTexture(PPtr<Texture>(&**m_Texture));
        }
        font.SetConvertCase(Font::kDynamicFont);
        font.SetFontSize(fontSize);
        if (path != nullptr)
            font.SetFontData(FontTest::ReadFontFile(path));
        font.SetFontNames(names);
        font.AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    void UseSystemFontFolder(const std::string& folder)
    {
        UseSystemFontFolderFromNextLookup(folder);
        BuildSystemFontTable();
    }
    // Sets the folder without filling the table: for a table that its first lookup fills.
    void UseSystemFontFolderFromNextLookup(const std::string& folder)
    {
        setenv("ZELTA_SYSTEM_FONT_DIRS", folder.c_str(), 1);
        m_RebuiltTable = true;
    }

    // The texels of the font's texture as the device holds them.
    const TexelKeepingDevice::Image& Texels() { return m_TexelDevice.GetImage((*m_Texture)->GetTextureID()); }

    // The record's texels (padding excluded, turned back when flipped) as the device holds them.
    std::vector<UInt8> TexelsOf(const CharacterInfo& record)
    {
        const TexelKeepingDevice::Image& image = Texels();
        const int padding = FontAsset().GetCharacterPadding();
        const int left = int(std::lround(record.uv.x * float(image.width))) + padding;
        const int bottom = int(std::lround(record.uv.y * float(image.height)));
        const int storedWidth = int(std::lround(record.uv.width * float(image.width))) - 2 * padding;
        const int storedHeight = int(std::lround(-record.uv.height * float(image.height))) - 2 * padding;
        const int top = bottom - padding - storedHeight;
        std::vector<UInt8> texels;
        if (!record.flipped)
        {
            for (int y = 0; y < storedHeight; ++y)
                for (int x = 0; x < storedWidth; ++x)
                    texels.push_back(image.texels[size_t(top + y) * size_t(image.width) + size_t(left + x)]);
            return texels;
        }
        // Stored turned: the glyph's column x, row y lies at stored row w - 1 - x, column h - 1 - y.
        const int glyphWidth = storedHeight, glyphHeight = storedWidth;
        for (int y = 0; y < glyphHeight; ++y)
            for (int x = 0; x < glyphWidth; ++x)
                texels.push_back(image.texels[size_t(top + glyphWidth - 1 - x) * size_t(image.width) +
                                              size_t(left + glyphHeight - 1 - y)]);
        return texels;
    }

    TexelKeepingDevice m_TexelDevice;
    std::unique_ptr<ScopedObject> m_Object;
    std::unique_ptr<ScopedTexture<Texture2D>> m_Texture;
    bool m_RebuiltTable = false;
};
