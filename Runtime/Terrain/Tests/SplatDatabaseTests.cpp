// The splat database: alpha textures made and dropped with the splat list, alphamaps written and read as
// 8-bit weights (blocks clipped to the alphamap), resolution rules, and the base map blended from the
// splat textures, on the main thread or prepared on the loading thread.

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace
{
class SplatDatabaseTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        m_Data = NewTerrainData();
        Splats().SetAlphamapResolution(16);
        Splats().SetBaseMapResolution(16);
    }
    void TearDown() override
    {
        Splats().SetSplatPrototypes({}); // destroys the alpha textures
        DeleteObjectInternal(m_Data);
        for (Object* texture : m_Textures)
            DeleteObjectInternal(texture);
        TerrainTest::TearDown();
    }

    SplatDatabase& Splats() { return m_Data->GetSplatDatabase(); }

    // A one-pixel splat texture of the colour.
    Texture2D& Pixel(ColorRGBA32 color)
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->InitTexture(1, 1, kTexFormatRGBA32, 0);
        texture->SetPixels32(0, &color, 1);
        m_Textures.push_back(texture);
        return *texture;
    }

    std::vector<SplatPrototype> SplatsOf(std::initializer_list<Texture2D*> textures)
    {
        std::vector<SplatPrototype> splats;
        for (Texture2D* texture : textures)
        {
            splats.emplace_back();
            splats.back().texture = texture;
        }
        return splats;
    }

    // The base map's colour at a pixel of mip 0.
    ColorRGBA32 BasemapAt(int x, int y)
    {
        std::vector<ColorRGBA32> pixels(16 * 16);
        EXPECT_TRUE(Splats().GetBasemap()->GetPixels32(0, pixels.data()));
        return pixels[size_t(y * 16 + x)];
    }

    TerrainData* m_Data = nullptr;
    std::vector<Object*> m_Textures;
};

TEST_F(SplatDatabaseTest, AlphaTexturesFollowTheSplatList)
{
    Texture2D& white = Pixel(ColorRGBA32(255, 255, 255, 255));
    Splats().SetSplatPrototypes(SplatsOf({&white, &white, &white, &white, &white}));
    ASSERT_EQ(2u, Splats().GetAlphaTextures().size());
    EXPECT_STREQ("SplatAlpha 0", Splats().GetAlphaTexture(0)->GetName());
    EXPECT_STREQ("SplatAlpha 1", Splats().GetAlphaTexture(1)->GetName());
    EXPECT_EQ(nullptr, Splats().GetAlphaTexture(2));
    EXPECT_EQ(nullptr, Splats().GetAlphaTexture(-1));
    // The first splat covers everything at first.
    std::vector<float> weights(5);
    Splats().GetAlphamaps(7, 3, 1, 1, weights.data());
    EXPECT_EQ((std::vector<float>{1, 0, 0, 0, 0}), weights);

    const int second = Splats().GetAlphaTextures()[1].GetInstanceID();
    Splats().SetSplatPrototypes(SplatsOf({&white}));
    EXPECT_EQ(1u, Splats().GetAlphaTextures().size());
    EXPECT_EQ(nullptr, Object::IDToPointer(second));
}

TEST_F(SplatDatabaseTest, AlphamapsRoundTripToEightBitsAndBlocksAreClipped)
{
    Texture2D& white = Pixel(ColorRGBA32(255, 255, 255, 255));
    Splats().SetSplatPrototypes(SplatsOf({&white, &white, &white, &white, &white}));
    // A 2 x 1 block: [row][column][splat].
    const float written[10] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
    Splats().SetAlphamaps(4, 9, 2, 1, written);
    EXPECT_TRUE(Splats().IsBasemapDirty());
    float read[10];
    Splats().GetAlphamaps(4, 9, 2, 1, read);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(written[i], read[i], 0.51f / 255.0f) << i;
    // The second texture's other channels stay 0.
    ColorRGBAf second = Splats().GetAlphaTexture(1)->GetPixel(0, 4, 9);
    EXPECT_EQ(0.0f, second.g + second.b + second.a);

    // A block reaching past the alphamap: the inside is written and read, the outside reads 0.
    std::vector<float> block(3 * 2 * 5, 0.5f);
    ScopedLogCatcher log;
    Splats().SetAlphamaps(14, -1, 3, 2, block.data());
    std::vector<float> back(block.size(), -1.0f);
    Splats().GetAlphamaps(14, -1, 3, 2, back.data());
    EXPECT_EQ(0u, log.Count());
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const bool inside = row == 1 && column < 2;
            EXPECT_NEAR(inside ? 0.5f : 0.0f, back[size_t((row * 3 + column) * 5)], 0.51f / 255.0f) << row << column;
        }
}

TEST_F(SplatDatabaseTest, ResolutionsAreClampedAndAResizeClearsTheWeights)
{
    // Without alpha textures the largest alphamap costs nothing.
    Splats().SetAlphamapResolution(3000);
    EXPECT_EQ(2048, Splats().GetAlphamapResolution());
    Splats().SetAlphamapResolution(16);
    Splats().SetBaseMapResolution(5);
    EXPECT_EQ(16, Splats().GetBaseMapResolution());

    Texture2D& white = Pixel(ColorRGBA32(255, 255, 255, 255));
    Splats().SetSplatPrototypes(SplatsOf({&white, &white}));
    const float weights[2] = {0.0f, 1.0f};
    Splats().SetAlphamaps(1, 1, 1, 1, weights);
    Splats().SetAlphamapResolution(20);
    EXPECT_EQ(20, Splats().GetAlphamapResolution());
    float read[2];
    Splats().GetAlphamaps(1, 1, 1, 1, read);
    EXPECT_EQ(1.0f, read[0]);
    EXPECT_EQ(0.0f, read[1]);
    Splats().SetAlphamapResolution(3);
    EXPECT_EQ(16, Splats().GetAlphamapResolution());

    EXPECT_EQ(16, Splats().GetBasemap()->GetDataWidth());
}

TEST_F(SplatDatabaseTest, BasemapBlendsWeightedSplatsAndSaturates)
{
    // No splats: white and opaque.
    Splats().RecalculateBasemap(true);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255).AsUInt32(), BasemapAt(3, 3).AsUInt32());

    // One white splat at full weight: 255 * 255 / 256 truncated.
    Texture2D& white = Pixel(ColorRGBA32(255, 255, 255, 255));
    Splats().SetSplatPrototypes(SplatsOf({&white}));
    EXPECT_EQ(ColorRGBA32(254, 254, 254, 0).AsUInt32(), BasemapAt(5, 9).AsUInt32());
    EXPECT_FALSE(Splats().IsBasemapDirty());

    // Two white splats both at full weight saturate instead of carrying into the next channel.
    Texture2D& red = Pixel(ColorRGBA32(200, 0, 100, 255));
    Splats().SetSplatPrototypes(SplatsOf({&white, &red}));
    std::vector<float> both(16 * 16 * 2, 1.0f);
    Splats().SetAlphamaps(0, 0, 16, 16, both.data());
    EXPECT_TRUE(Splats().RecalculateBasemapIfDirty());
    EXPECT_EQ(ColorRGBA32(255, 254, 255, 0).AsUInt32(), BasemapAt(0, 15).AsUInt32());
    // Half of the red splat alone.
    std::vector<float> half(16 * 16 * 2);
    for (size_t i = 1; i < half.size(); i += 2)
        half[i] = 128.0f / 255.0f;
    Splats().SetAlphamaps(0, 0, 16, 16, half.data());
    Splats().RecalculateBasemapIfDirty();
    EXPECT_EQ(ColorRGBA32(100, 0, 50, 0).AsUInt32(), BasemapAt(8, 8).AsUInt32());
    EXPECT_FALSE(Splats().RecalculateBasemapIfDirty());
}

TEST_F(SplatDatabaseTest, AMissingSplatTextureBlendsWhiteAndOddTilesDoNotBreakTheWalk)
{
    std::vector<SplatPrototype> splats(1); // no texture
    splats[0].tileSize = Vector2f(0, -3);
    ScopedLogCatcher log;
    Splats().SetSplatPrototypes(splats);
    EXPECT_TRUE(log.Contains("Terrain splat 0 is null."));
    EXPECT_EQ(ColorRGBA32(254, 254, 254, 0).AsUInt32(), BasemapAt(15, 0).AsUInt32());

    Texture2D& white = Pixel(ColorRGBA32(255, 255, 255, 255));
    splats[0].texture = &white;
    splats[0].tileOffset = Vector2f(1e30f, -1e30f);
    Splats().SetSplatPrototypes(splats);
    EXPECT_EQ(ColorRGBA32(254, 254, 254, 0).AsUInt32(), BasemapAt(15, 15).AsUInt32());
    splats[0].tileSize = Vector2f(1e-30f, 1e-30f); // steps past the int range wrap inside the texture
    Splats().SetSplatPrototypes(splats);
    EXPECT_EQ(ColorRGBA32(254, 254, 254, 0).AsUInt32(), BasemapAt(7, 7).AsUInt32());
}

TEST_F(SplatDatabaseTest, TheLoadingThreadComputesTheBasemapAndTheMainThreadUploadsIt)
{
    Texture2D& white = Pixel(ColorRGBA32(255, 255, 255, 255));
    Splats().SetSplatPrototypes(SplatsOf({&white}));
    ScopedObject loaded(Object::Produce(ClassID(TerrainData)));
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    WriteObjectToVector(*m_Data, &bytes);
    ReadObjectFromVector(loaded.get(), bytes);
    TerrainData& data = static_cast<TerrainData&>(*loaded);
    data.AwakeFromLoadThreaded();
    Texture2D* basemap = data.GetSplatDatabase().GetBasemap();
    ASSERT_NE(nullptr, basemap);
    EXPECT_FALSE(basemap->IsUploaded());
    std::vector<ColorRGBA32> pixels(16 * 16);
    ASSERT_TRUE(basemap->GetPixels32(0, pixels.data()));
    EXPECT_EQ(ColorRGBA32(254, 254, 254, 0).AsUInt32(), pixels[17].AsUInt32());

    data.AwakeFromLoad(kDidLoadThreaded);
    EXPECT_EQ(basemap, data.GetSplatDatabase().GetBasemap());
    EXPECT_EQ(13, basemap->GetHideFlags());
    EXPECT_FALSE(data.GetSplatDatabase().IsBasemapDirty());
}
// A terrain saved without its alpha textures (written without an alphamap) and read on the loading
// thread: the main thread makes them, the first splat everywhere, and blends the base map again, which
// the loading thread could only blend without weights.
TEST_F(SplatDatabaseTest, ALoadingThreadTerrainWithoutAlphaTexturesGetsThemAndItsBasemap)
{
    Texture2D& white = Pixel(ColorRGBA32(255, 255, 255, 255));
    Splats().SetSplatPrototypes(SplatsOf({&white}));
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    WriteObjectToVector(*m_Data, &bytes);
    Splats().SetSplatPrototypes({}); // the saved alpha texture no longer resolves
    ScopedObject loaded(Object::Produce(ClassID(TerrainData)));
    ReadObjectFromVector(loaded.get(), bytes);
    TerrainData& data = static_cast<TerrainData&>(*loaded);
    {
        ScopedLogCatcher log;
        data.AwakeFromLoadThreaded();
        EXPECT_TRUE(log.Contains("splatdatabase alphamap 0 is null"));
    }
    data.AwakeFromLoad(kDidLoadThreaded);
    SplatDatabase& splats = data.GetSplatDatabase();
    ASSERT_NE(nullptr, splats.GetAlphaTexture(0));
    EXPECT_FALSE(splats.IsBasemapDirty());
    std::vector<ColorRGBA32> pixels(16 * 16);
    ASSERT_TRUE(splats.GetBasemap()->GetPixels32(0, pixels.data()));
    EXPECT_EQ(ColorRGBA32(254, 254, 254, 0).AsUInt32(), pixels[17].AsUInt32());
    splats.SetSplatPrototypes({}); // destroys the alpha texture made here
}
} // namespace
