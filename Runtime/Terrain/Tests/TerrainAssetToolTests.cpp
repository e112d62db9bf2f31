// A terrain written by the asset tool from a heightmap, two splats, an alphamap PNG and two details with a
// density PNG, loaded through the persistent manager: the splat database holds the splats and the
// alphamap's bytes, the detail database the prototypes and their counts, the heightmap the samples.

#include "Runtime/Graphics/ImageEncoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <vector>

#ifdef TERRAIN_TEST_ASSET_TOOL
namespace
{
const int kAlphamapSide = 16;

// RGBA bytes of the alphamap, bottom row first: splat 0 on the left half, splat 1 on the right with a
// band of both, blue and alpha set to show that only the two splats' channels are kept.
std::vector<UInt8> AlphamapPixels()
{
    std::vector<UInt8> pixels;
    for (int y = 0; y < kAlphamapSide; ++y)
        for (int x = 0; x < kAlphamapSide; ++x)
        {
            const UInt8 second = x < 8 ? 0 : UInt8(100 + 10 * y);
            pixels.insert(pixels.end(), {UInt8(255 - second), second, 77, 99});
        }
    return pixels;
}

bool WritePng(std::vector<UInt8> pixels, int side, const std::string& path)
{
    ImageReference image(side, side, side * 4, kTexFormatRGBA32, pixels.data());
    return SaveImageToPNGFile(image, path.c_str());
}

template <class T> T* Load(PersistentManager& persistent, const std::string& path, int pathID)
{
    PPtr<T> object;
    object.SetInstanceID(persistent.GetInstanceIDFromPathAndFileID(path, pathID));
    return object.Get();
}

TEST_F(TerrainTest, AssetToolTerrainLoadsWithItsSplatsAlphamapDetailsAndTrees)
{
    ScratchFolder folder;
    std::vector<UInt8> raw(33 * 33 * 2, 0);
    raw[2 * (33 + 2)] = 0xff, raw[2 * (33 + 2) + 1] = 0xff; // sample (2, 1) at full height
    std::ofstream(folder.File("height.raw"), std::ios::binary)
        .write(reinterpret_cast<char*>(raw.data()), raw.size());
    ASSERT_TRUE(WritePng(AlphamapPixels(), kAlphamapSide, folder.File("alpha.png")));
    ASSERT_TRUE(WritePng(std::vector<UInt8>(4 * 4 * 4, 200), 4, folder.File("grass.png")));
    std::ofstream(folder.File("terrain.txt"))
        << "object TerrainData 1 { name = \"Ground\" raw = \"height.raw\" size = { x = 32 y = 8 z = 32 }\n"
           " splats = [ { texture = @2 } { texture = @2 tileSize = { x = 4 y = 5 } } ]\n"
           " alphamap = \"alpha.png\" alphamapTexture = @3\n"
           " details = [ { prototypeTexture = @2 renderMode = 0 } { prototypeTexture = @2 minHeight = 0.5 } ]\n"
           " detailResolution = 16 detailLayers = \"alpha.png\"\n"
           " treePrototypes = [ { prefab = @4 bendFactor = 0.5 } ]\n"
           " trees = [ { position = { x = 0.25 y = 0 z = 0.75 } heightScale = 2 index = 0 } ] }\n"
           "object Texture2D 2 { png = \"grass.png\" }\n"
           "object GameObject 4 { m_Name = \"Oak\" }\n";
    const std::string path = folder.File("terrain.assets");
    const std::string command = std::string("'") + TERRAIN_TEST_ASSET_TOOL + "' build '" +
                                folder.File("terrain.txt") + "' '" + path + "'";
    ASSERT_EQ(0, std::system(command.c_str()));

    LogCatcher log;
    TestPersistentManager persistent;
    TerrainData* terrain = Load<TerrainData>(persistent, path, 1);
    ASSERT_NE(terrain, nullptr) << (log.All().empty() ? "" : log.All().front());
    Texture2D* grass = Load<Texture2D>(persistent, path, 2);
    Texture2D* alpha = Load<Texture2D>(persistent, path, 3);
    ASSERT_NE(grass, nullptr);
    ASSERT_NE(alpha, nullptr);

    SplatDatabase& splats = terrain->GetSplatDatabase();
    ASSERT_EQ(2u, splats.GetSplatPrototypes().size());
    EXPECT_EQ(grass, splats.GetSplatPrototypes()[0].texture.Get());
    EXPECT_EQ(Vector2f(15, 15), splats.GetSplatPrototypes()[0].tileSize);
    EXPECT_EQ(Vector2f(4, 5), splats.GetSplatPrototypes()[1].tileSize);
    EXPECT_EQ(alpha, splats.GetAlphaTexture(0));
    EXPECT_STREQ("SplatAlpha 0", alpha->GetName());
    ASSERT_EQ(kAlphamapSide, splats.GetAlphamapResolution());

    const std::vector<UInt8> pixels = AlphamapPixels();
    std::vector<UInt8> expected;
    for (size_t cell = 0; cell < pixels.size() / 4; ++cell)
        expected.insert(expected.end(), {pixels[4 * cell], pixels[4 * cell + 1]});
    std::vector<UInt8> bytes(expected.size());
    splats.GetAlphamapBytes(bytes.data());
    EXPECT_EQ(expected, bytes);

    // The density PNG's red and green channels are the two details' counts; its blue and alpha name none.
    DetailDatabase& details = terrain->GetDetailDatabase();
    ASSERT_EQ(2u, details.GetDetailPrototypes().size());
    EXPECT_EQ(grass, details.GetDetailPrototypes()[1].prototypeTexture.Get());
    EXPECT_EQ(0, details.GetDetailPrototypes()[0].renderMode);
    EXPECT_EQ(2, details.GetDetailPrototypes()[1].renderMode);
    EXPECT_EQ(0.5f, details.GetDetailPrototypes()[1].minHeight);
    EXPECT_EQ(2.0f, details.GetDetailPrototypes()[1].maxWidth);
    EXPECT_EQ(2, details.GetPatchCount());
    for (int prototype = 0; prototype < 2; ++prototype)
    {
        std::vector<int> counts(kAlphamapSide * kAlphamapSide, 0); // patches without the detail stay 0
        details.GetLayer(0, 0, kAlphamapSide, kAlphamapSide, prototype, counts.data());
        for (size_t cell = 0; cell < counts.size(); ++cell)
            ASSERT_EQ(pixels[4 * cell + size_t(prototype)], counts[cell]) << prototype << ", " << cell;
    }

    // The prototype's prefab has no mesh: it loads, warns and cannot be drawn.
    const TreeDatabase& trees = terrain->GetTreeDatabase();
    ASSERT_EQ(1u, trees.GetTreePrototypes().size());
    EXPECT_EQ(persistent.GetInstanceIDFromPathAndFileID(path, 4), trees.GetTreePrototypes()[0].prefab.GetInstanceID());
    EXPECT_FLOAT_EQ(0.5f, trees.GetTreePrototypes()[0].bendFactor);
    ASSERT_EQ(1u, trees.GetInstances().size());
    EXPECT_EQ(Vector3f(0.25f, 0, 0.75f), trees.GetInstances()[0].position);
    EXPECT_FLOAT_EQ(2.0f, trees.GetInstances()[0].heightScale);

    const Heightmap& heightmap = terrain->GetHeightmap();
    EXPECT_EQ(33, heightmap.GetWidth());
    EXPECT_FLOAT_EQ(8.0f, heightmap.GetHeight(2, 1));
    EXPECT_FLOAT_EQ(0.0f, heightmap.GetHeight(1, 2));

    DeleteObjectInternal(terrain);
    DeleteObjectInternal(alpha);
    DeleteObjectInternal(grass);
}
} // namespace
#endif
