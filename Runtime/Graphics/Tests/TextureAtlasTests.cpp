// Texture atlas packing: atlas sizes and rectangles, shared and null entries, the atlas format chosen
// from the inputs, shrinking at the maximum size and the empty list.
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureAtlas.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/Rect.h"

#include <memory>
#include <vector>

namespace
{
// Packs small single-colour textures and inspects the atlas size, its format, the returned
// rectangles and a few pixels. Rectangles are fractions of the atlas, so the tests multiply them
// by its size to find a texture's pixels. Add creates and owns the inputs, while the atlas is one
// texture that each PackTextureAtlas call may set up anew. Caps are fixed in SetUp, so that size
// limits and DXT support do not depend on the base fixture.
class TextureAtlasTests : public TextureTestBase
{
protected:
    void SetUp() override
    {
        TextureTestBase::SetUp();
        GetGraphicsCaps().maxTextureSize = 2048;
        GetGraphicsCaps().hasDXTCompression = true;
        m_AtlasScope = std::make_unique<ScopedTexture<Texture2D>>();
        // The first dereference goes through the unique_ptr, the second through ScopedTexture to
        // the texture. The pointer is valid until TearDown resets the scope.
        m_Atlas = &**m_AtlasScope;
    }
    void TearDown() override
    {
        // The textures go before the base TearDown, while what the base fixture set up is still
        // there for their destructors.
        m_Textures.clear();
        m_AtlasScope.reset();
        TextureTestBase::TearDown();
    }

    // A texture of one colour; compressed to DXT1 or DXT5 (by its format's alpha) when asked.
    Texture2D* Add(int width, int height, int format, const ColorRGBAf& color, bool mipMaps = false,
                   bool compress = false)
    {
        // The scopes sit on the heap, so pointers returned earlier stay valid when the vector
        // grows. They end when m_Textures is cleared.
        m_Textures.push_back(std::make_unique<ScopedTexture<Texture2D>>());
        Texture2D& texture = **m_Textures.back();
        EXPECT_TRUE(texture.InitTexture(width, height, format, mipMaps ? kTextureInitMipMapFlag : 0, 1));
        const std::vector<ColorRGBAf> pixels(size_t(width * height), color);
        texture.SetPixels(0, 0, width, height, pixels.data(), width * height, 0, 0);
        // The mipmaps have to be built before compression, because RebuildMipMap does not support
        // compressed textures.
        if (mipMaps)
            texture.RebuildMipMap();
        if (compress)
            texture.Compress(false);
        return &texture;
    }

    std::vector<std::unique_ptr<ScopedTexture<Texture2D>>> m_Textures;
    std::unique_ptr<ScopedTexture<Texture2D>> m_AtlasScope;
    Texture2D* m_Atlas = nullptr;
};

TEST_F(TextureAtlasTests, FourSquaresFillTheQuartersAndTheAtlasIsUploaded)
{
    const ColorRGBAf colors[4] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1),
                                  ColorRGBAf(1, 1, 0, 1)};
    std::vector<Texture2D*> textures;
    for (const ColorRGBAf& color : colors)
        textures.push_back(Add(64, 64, kTexFormatARGB32, color));
    std::vector<Rectf> rects(4);
    ASSERT_TRUE(PackTextureAtlas(m_Atlas, 2048, 4, textures.data(), rects.data(), 0, true, false));
    EXPECT_EQ(m_Atlas->GetDataWidth(), 128);
    EXPECT_EQ(m_Atlas->GetDataHeight(), 128);
    EXPECT_EQ(m_Atlas->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_GE(m_Device.CountCalls("UploadTexture2D"), 1);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(rects[size_t(i)].width, 0.5f) << i;
        EXPECT_EQ(rects[size_t(i)].height, 0.5f) << i;
        // Offset 63 is the last column and row of a 64 x 64 texture. A rectangle that is off by
        // one pixel, or a copy that stops short, shows a different colour here.
        const ColorRGBAf pixel =
            m_Atlas->GetPixel(0, int(rects[size_t(i)].x * 128) + 63, int(rects[size_t(i)].y * 128) + 63);
        EXPECT_EQ(pixel.r, colors[i].r) << i;
        EXPECT_EQ(pixel.g, colors[i].g) << i;
        EXPECT_EQ(pixel.b, colors[i].b) << i;
    }
}

TEST_F(TextureAtlasTests, AtlasSizeGrowsAlternatelyAndStopsAtAMaximumOfAnySize)
{
    struct Case
    {
        int maxSize;
        int count;
        int width, height;
        int atlasWidth, atlasHeight;
    };
    // 300x10: A = 3000 starts at 64x64 and doubles height first. Two 300x300 at a maximum of 300 need the
    // sides held at 300 (no power of two) and three shrink rounds to 126x126.
    for (const Case& test : {Case{2048, 1, 300, 10, 512, 512}, Case{300, 1, 300, 10, 300, 300},
                             Case{300, 2, 300, 300, 300, 300}})
    {
        std::vector<Texture2D*> textures;
        for (int i = 0; i < test.count; ++i)
            textures.push_back(Add(test.width, test.height, kTexFormatRGB24, ColorRGBAf(1, 1, 1, 1)));
        std::vector<Rectf> rects(size_t(test.count));
        ASSERT_TRUE(PackTextureAtlas(m_Atlas, test.maxSize, test.count, textures.data(), rects.data(), 0,
                                     true, false))
            << test.maxSize;
        EXPECT_EQ(m_Atlas->GetDataWidth(), test.atlasWidth) << test.maxSize << " " << test.count;
        EXPECT_EQ(m_Atlas->GetDataHeight(), test.atlasHeight) << test.maxSize << " " << test.count;
    }
}

TEST_F(TextureAtlasTests, RepeatsShareARectangleAndNullsGetNone)
{
    Texture2D* texture = Add(16, 16, kTexFormatRGB24, ColorRGBAf(0, 1, 0, 1));
    Texture2D* other = Add(16, 8, kTexFormatRGB24, ColorRGBAf(0, 0, 1, 1));
    // The same pointer appears at 0 and 3 with a null between, so results must be matched to the
    // caller's order and not to the list of textures packed.
    Texture2D* textures[] = {texture, nullptr, other, texture};
    Rectf rects[4];
    ASSERT_TRUE(PackTextureAtlas(m_Atlas, 2048, 4, textures, rects, 0, true, true));
    EXPECT_EQ(rects[0].x, rects[3].x);
    EXPECT_EQ(rects[0].y, rects[3].y);
    EXPECT_EQ(rects[0].width, rects[3].width);
    // Rules out that entries 0 and 3 agree merely because both rectangles are empty.
    EXPECT_GT(rects[0].width, 0.0f);
    EXPECT_EQ(rects[1].x, 0.0f);
    EXPECT_EQ(rects[1].width, 0.0f);
    EXPECT_EQ(rects[1].height, 0.0f);
    // The last argument was true here, so the atlas has given up its pixel data after packing.
    EXPECT_FALSE(m_Atlas->IsReadable());
}

TEST_F(TextureAtlasTests, AtlasFormatFollowsTheInputs)
{
    struct Case
    {
        bool addDXT5;
        bool addRGB24;
        int atlasFormat;
    };
    // DXT1 inputs alone keep DXT1, one DXT5 among them raises the atlas to DXT5, and a single
    // uncompressed input turns it into ARGB32.
    for (const Case& test : {Case{false, false, kTexFormatDXT1}, Case{true, false, kTexFormatDXT5},
                             Case{false, true, kTexFormatARGB32}})
    {
        // Frees the inputs of the previous case; the pointers are built again right below.
        m_Textures.clear();
        std::vector<Texture2D*> textures = {Add(16, 16, kTexFormatRGB24, ColorRGBAf(1, 0, 0, 1), true, true),
                                            Add(8, 8, kTexFormatRGB24, ColorRGBAf(0, 0, 1, 1), true, true)};
        ASSERT_EQ(textures[0]->GetTextureFormat(), kTexFormatDXT1);
        // The ARGB32 source has alpha, so Add compresses it to DXT5, while the RGB24 sources
        // become DXT1.
        if (test.addDXT5)
            textures.push_back(Add(8, 8, kTexFormatARGB32, ColorRGBAf(0, 1, 0, 0.0f), true, true));
        if (test.addRGB24)
            textures.push_back(Add(8, 8, kTexFormatRGB24, ColorRGBAf(0, 1, 0, 1), true));
        std::vector<Rectf> rects(textures.size());
        ASSERT_TRUE(PackTextureAtlas(m_Atlas, 2048, int(textures.size()), textures.data(), rects.data(), 0,
                                     false, false));
        EXPECT_EQ(m_Atlas->GetTextureFormat(), test.atlasFormat) << test.atlasFormat;
        EXPECT_TRUE(m_Atlas->HasMipMap());
        // The red DXT1 texture reads back red and opaque whatever the atlas became.
        const int x = int(rects[0].x * float(m_Atlas->GetDataWidth()));
        const int y = int(rects[0].y * float(m_Atlas->GetDataHeight()));
        // Offset 5 lies in the second 4 x 4 block both ways, so more than the first block must
        // have been copied.
        const ColorRGBAf pixel = m_Atlas->GetPixel(0, x + 5, y + 5);
        // The colours have a tolerance because DXT stores them with fewer bits; the alpha is
        // compared exactly.
        EXPECT_NEAR(pixel.r, 1.0f, 0.01f) << test.atlasFormat;
        EXPECT_NEAR(pixel.b, 0.0f, 0.01f) << test.atlasFormat;
        EXPECT_EQ(pixel.a, 1.0f) << test.atlasFormat;
        // Level 1 carries the copied blocks too.
        std::vector<ColorRGBA32> level1(size_t(m_Atlas->GetDataWidth() / 2 * m_Atlas->GetDataHeight() / 2));
        ASSERT_TRUE(m_Atlas->GetPixels32(1, level1.data()));
        // Level 1 has half the width and height, so the texture's corner is at x / 2 and y / 2
        // there. The limit of 240 leaves room for compression.
        EXPECT_GT(level1[size_t(y / 2 * m_Atlas->GetDataWidth() / 2 + x / 2)].r, 240) << test.atlasFormat;
    }
}

TEST_F(TextureAtlasTests, PartialBlocksTakeWholeBlocksOfTheirOwn)
{
    Texture2D* large = Add(16, 16, kTexFormatRGB24, ColorRGBAf(0, 0, 1, 1), true, true);
    Texture2D* small = Add(6, 6, kTexFormatRGB24, ColorRGBAf(1, 0, 0, 1), true, true);
    Texture2D* textures[] = {small, large};
    Rectf rects[2];
    ASSERT_TRUE(PackTextureAtlas(m_Atlas, 2048, 2, textures, rects, 0, true, false));
    ASSERT_EQ(m_Atlas->GetTextureFormat(), kTexFormatDXT1);
    // The 6 x 6 texture takes 2 x 2 blocks, 8 x 8 pixels. Beside the 16 x 16 one that needs 24
    // columns, which gives a width of 32 and a height of 16.
    EXPECT_EQ(m_Atlas->GetDataWidth(), 32);
    EXPECT_EQ(m_Atlas->GetDataHeight(), 16);
    // The 6x6 texture sits on block boundaries; past its 2x2 blocks the atlas stays cleared.
    const int x = int(rects[0].x * 32), y = int(rects[0].y * 16);
    EXPECT_EQ(x % 4, 0);
    EXPECT_EQ(y % 4, 0);
    // Offset 5 is the last pixel of the 6 x 6 image and lies in its second, partly filled block.
    EXPECT_NEAR(m_Atlas->GetPixel(0, x + 5, y + 5).r, 1.0f, 0.01f);
    EXPECT_NEAR(m_Atlas->GetPixel(0, int(rects[1].x * 32) + 15, int(rects[1].y * 16)).b, 1.0f, 0.01f);
    // Offset 8 is the first pixel past the 8 x 8 area of whole blocks.
    const ColorRGBAf empty = m_Atlas->GetPixel(0, x + 8, y + 8);
    EXPECT_EQ(empty.r + empty.g + empty.b, 0.0f);
}

TEST_F(TextureAtlasTests, OversizedTexturesAreHalvedIntoAnUncompressedAtlas)
{
    Texture2D* texture = Add(64, 16, kTexFormatRGB24, ColorRGBAf(1, 0, 0, 1), false, true);
    ASSERT_EQ(texture->GetTextureFormat(), kTexFormatDXT1);
    Rectf rect;
    ASSERT_TRUE(PackTextureAtlas(m_Atlas, 32, 1, &texture, &rect, 0, true, false));
    // Compressed blocks can't be resized as they are, so the halved pixels go into an uncompressed
    // atlas although the input was DXT1.
    EXPECT_EQ(m_Atlas->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(m_Atlas->GetDataWidth(), 32);
    EXPECT_EQ(rect.width, 1.0f);
    // 64 x 16 halves to 32 x 8, so (31, 7) is the last pixel of the shrunk texture, and its
    // rectangle spans the full width.
    EXPECT_NEAR(m_Atlas->GetPixel(0, 31, 7).r, 1.0f, 0.01f);
}

TEST_F(TextureAtlasTests, NoTextureLeavesTheAtlasAlone)
{
    ASSERT_TRUE(m_Atlas->InitTexture(4, 4, kTexFormatRGB24, 0, 1));
    m_Atlas->SetPixel(0, 1, 1, ColorRGBAf(0, 1, 0, 1));
    Texture2D* textures[] = {nullptr, nullptr};
    // Filled with ones so that a rectangle reset to zero can be told from one left untouched.
    Rectf rects[2] = {Rectf(1, 1, 1, 1), Rectf(1, 1, 1, 1)};
    EXPECT_TRUE(PackTextureAtlas(m_Atlas, 2048, 2, textures, rects, 2, true, true));
    EXPECT_EQ(rects[1].width, 0.0f);
    EXPECT_EQ(m_Atlas->GetDataWidth(), 4);
    EXPECT_EQ(m_Atlas->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_EQ(m_Atlas->GetPixel(0, 1, 1).g, 1.0f);
    // The last argument asks for the data to be dropped, but with nothing to pack the call
    // succeeds and leaves the atlas readable.
    EXPECT_TRUE(m_Atlas->IsReadable());
    // A count of 0 succeeds with null arrays, so an empty list needs no check by the caller.
    EXPECT_TRUE(PackTexturesIntoAtlas(*m_Atlas, 2048, 0, nullptr, nullptr, 0, 0));
}
} // namespace
