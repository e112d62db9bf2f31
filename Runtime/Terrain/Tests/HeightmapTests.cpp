// The heightmap: the resolution rule, writing and reading normalised heights, the size and scale, the
// clamped and interpolated queries, normals and steepness, and a loaded grid that disagrees with itself.

#include "Runtime/BaseClasses/ManagerInterfaces.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cmath>
#include <limits>

namespace
{
class HeightmapTest : public TerrainTest
{
};

TEST_F(HeightmapTest, ResolutionRule)
{
    const int cases[][2] = {{0, 33}, {1, 33}, {17, 33}, {33, 33}, {65, 65}, {100, 129},
                            {257, 257}, {272, 257}, {289, 513}, {513, 513}, {4097, 4097}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], Heightmap::GetAdjustedSize(c[0])) << c[0];
}

// A script may ask for any resolution: past the largest grid it gets the largest, with an error, where
// 100000 once asked for 131073 x 131073 samples and brought the player down.
TEST_F(HeightmapTest, AResolutionPastTheLargestGridGetsTheLargest)
{
    LogListenerCapture log;
    ScopedObject object(NewTerrainData());
    Heightmap& heightmap = static_cast<TerrainData&>(*object).GetHeightmap();
    heightmap.SetResolution(100000);
    EXPECT_EQ(4097, heightmap.GetWidth());
    EXPECT_EQ(4097, heightmap.GetHeight());
    EXPECT_TRUE(log.Contains("Heightmap resolution 100000 is larger than the largest, 4097, which is used instead"));
}

TEST_F(HeightmapTest, SetResolutionClearsTheGridAndKeepsTheScale)
{
    ScopedObject object(NewTerrainData());
    Heightmap& heightmap = static_cast<TerrainData&>(*object).GetHeightmap();
    heightmap.SetSize(Vector3f(64, 10, 32));
    const float one = 1.0f;
    heightmap.SetHeights(3, 3, 1, 1, &one, false);
    heightmap.SetResolution(513);
    EXPECT_EQ(513, heightmap.GetWidth());
    EXPECT_EQ(513, heightmap.GetHeight());
    EXPECT_EQ(5, heightmap.GetLevels());
    EXPECT_EQ(1365, heightmap.GetPatchCount());
    EXPECT_EQ(0.0f, heightmap.GetHeight(3, 3));
    EXPECT_EQ(Vector3f(2, 10, 1), heightmap.GetScale());
    EXPECT_EQ(Vector3f(1024, 10, 512), heightmap.GetSize());
    // The patch arrays follow the grid: 1365 errors and 2730 bounds heights are stored.
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    WriteObjectToVector(*object, &bytes);
    const size_t errorsCount = bytes.size() - (12 + 12 + 8 + 4 + 2730 * 4) - (4 + 1365 * 4);
    EXPECT_EQ(1365, ReadWord<SInt32>(bytes, errorsCount));
    EXPECT_EQ(2730, ReadWord<SInt32>(bytes, errorsCount + 4 + 1365 * 4));

    heightmap.SetSize(Vector3f(1000, 600, 2000));
    EXPECT_EQ(Vector3f(1.953125f, 600, 3.90625f), heightmap.GetScale());
}

TEST_F(HeightmapTest, WrittenHeightsAreRoundedAndClamped)
{
    ScopedObject object(NewTerrainData());
    Heightmap& heightmap = static_cast<TerrainData&>(*object).GetHeightmap();
    const struct
    {
        float written;
        SInt16 stored;
    } cases[] = {{1.0f, 32766}, {0.5f, 16383}, {1.5f, 32766}, {-0.2f, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0}, {1.0f / 32766.0f, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.written);
        heightmap.SetHeights(2, 5, 1, 1, &c.written, false);
        EXPECT_EQ(c.stored, heightmap.GetHeights()[2 * 33 + 5]);
    }
    // Rows run along Z: value j * width + i is sample (xBase + i, yBase + j).
    const float rectangle[6] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.125f};
    heightmap.SetHeights(30, 31, 3, 2, rectangle, false);
    EXPECT_EQ(SInt16(24575), heightmap.GetHeights()[30 * 33 + 32]);
    float read[6];
    heightmap.GetHeights(30, 31, 3, 2, read);
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(rectangle[k], read[k], 0.5f / 32766.0f) << k;
    EXPECT_EQ(1.0f, read[4]);
}

TEST_F(HeightmapTest, QueriesClampAndInterpolateOnTheCellsTriangles)
{
    ScopedObject object(NewTerrainData());
    Heightmap& heightmap = static_cast<TerrainData&>(*object).GetHeightmap();
    heightmap.SetSize(Vector3f(32, 600, 32));
    const float top = 1.0f;
    heightmap.SetHeights(32, 32, 1, 1, &top, false);
    heightmap.SetHeights(0, 32, 1, 1, &top, false);
    EXPECT_EQ(600.0f, heightmap.GetHeight(32, 32));
    EXPECT_EQ(600.0f, heightmap.GetHeight(-5, 1000000));
    EXPECT_EQ(600.0f, heightmap.GetInterpolatedHeight(1.0f, 1.0f));
    // Far outside, the border samples; not a number takes the second triangle of the first cell.
    EXPECT_EQ(600.0f, heightmap.GetInterpolatedHeight(1e30f, 1e30f));
    EXPECT_EQ(600.0f, heightmap.GetInterpolatedHeight(-1e30f, 1e30f));
    EXPECT_TRUE(std::isnan(heightmap.GetInterpolatedHeight(std::nanf(""), 0.5f)));

    // Cell (0, 0) with only its (1, 0) corner raised: below the diagonal (dz < dx) the raised corner
    // counts, above it it does not.
    heightmap.SetResolution(0);
    heightmap.SetSize(Vector3f(32, 600, 32));
    heightmap.SetHeights(1, 0, 1, 1, &top, false);
    const float cell = 1.0f / 32.0f;
    EXPECT_FLOAT_EQ(600.0f * 0.5f, heightmap.GetInterpolatedHeight(0.75f * cell, 0.25f * cell));
    EXPECT_FLOAT_EQ(0.0f, heightmap.GetInterpolatedHeight(0.25f * cell, 0.75f * cell));
}

TEST_F(HeightmapTest, FlatGroundIsUprightEverywhereAndASlopeIsItsAngle)
{
    ScopedObject object(NewTerrainData());
    Heightmap& heightmap = static_cast<TerrainData&>(*object).GetHeightmap();
    for (float x : {0.0f, 0.5f, 1.0f})
        for (float y : {0.0f, 0.3f, 1.0f})
        {
            EXPECT_EQ(Vector3f(0, 1, 0), heightmap.GetInterpolatedNormal(x, y));
            EXPECT_EQ(0.0f, heightmap.GetSteepness(x, y));
        }
    // A ramp rising one unit per sample along X: the Sobel gradient is 8, the vertical 5.
    std::vector<float> ramp(33 * 33);
    for (int j = 0; j < 33; ++j)
        for (int i = 0; i < 33; ++i)
            ramp[size_t(j * 33 + i)] = float(i) / 32.0f;
    heightmap.SetHeights(0, 0, 33, 33, ramp.data(), false);
    heightmap.SetSize(Vector3f(32, 32, 32));
    const Vector3f normal = heightmap.CalculateNormalSobel(16, 16);
    EXPECT_NEAR(-8.0f / std::sqrt(89.0f), normal.x, 1e-4f);
    EXPECT_NEAR(5.0f / std::sqrt(89.0f), normal.y, 1e-4f);
    EXPECT_NEAR(std::atan(8.0f / 5.0f) * 180.0f / 3.1415927f, heightmap.GetSteepness(0.5f, 0.5f), 1e-2f);
}

TEST_F(HeightmapTest, ALoadedGridThatDisagreesWithItsSamplesIsRefusedAndKeepsItsBytes)
{
    // A width that merely disagrees, and one no arithmetic on it may overflow with.
    for (const SInt32 wrongWidth : {SInt32(65), std::numeric_limits<SInt32>::min()})
    {
        ScopedObject written(NewTerrainData());
        written->SetName("Broken");
        const float raised = 0.5f;
        static_cast<TerrainData&>(*written).GetHeightmap().SetHeights(10, 10, 1, 1, &raised, false);
        dynamic_array<UInt8> bytes(kMemDynamicArray);
        WriteObjectToVector(*written, &bytes);
        // The stored width (the third int from the end before the scale) says 33.
        const size_t widthAt = bytes.size() - 12 - 12;
        ASSERT_EQ(33, ReadWord<SInt32>(bytes, widthAt));
        std::memcpy(bytes.data() + widthAt, &wrongWidth, 4);

        ScopedObject read(Object::Produce(ClassID(TerrainData)));
        ReadObjectFromVector(read.get(), bytes);
        ScopedLogCatcher log;
        read->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(log.Contains("Terrain data 'Broken' has a heightmap whose size does not match its samples"));
        const Heightmap& heightmap = static_cast<TerrainData&>(*read).GetHeightmap();
        EXPECT_FALSE(heightmap.HasGrid());
        EXPECT_EQ(0, heightmap.GetPatchCount());
        EXPECT_EQ(0.0f, heightmap.GetHeight(10, 10));
        EXPECT_EQ(0.0f, heightmap.GetInterpolatedHeight(0.3f, 0.3f));
        EXPECT_TRUE(std::isfinite(heightmap.GetSize().x));
        // Far outside, where the cell arithmetic of a grid would overflow: flat ground all the same.
        EXPECT_EQ(0.0f, heightmap.GetInterpolatedHeight(1e38f, 0.5f));
        EXPECT_EQ(Vector3f(0, 1, 0), heightmap.GetInterpolatedNormal(-1e38f, 0.5f));
        dynamic_array<UInt8> again(kMemDynamicArray);
        WriteObjectToVector(*read, &again);
        EXPECT_EQ(StreamBytes(bytes), StreamBytes(again));
    }
}

TEST_F(HeightmapTest, LoadedPatchArraysOfTheWrongLengthAreRecomputed)
{
    ScopedObject written(NewTerrainData());
    const float raised = 1.0f;
    static_cast<TerrainData&>(*written).GetHeightmap().SetHeights(9, 9, 1, 1, &raised, false);
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    WriteObjectToVector(*written, &bytes);
    // Drop the last bounds height: its list claims 9 of 10.
    const size_t boundsCountAt = bytes.size() - 12 - 12 - 8 - (4 + 10 * 4);
    ASSERT_EQ(10, ReadWord<SInt32>(bytes, boundsCountAt));
    const SInt32 shorter = 9;
    std::memcpy(bytes.data() + boundsCountAt, &shorter, 4);
    bytes.erase(bytes.begin() + long(boundsCountAt + 4 + 9 * 4), bytes.begin() + long(boundsCountAt + 4 + 10 * 4));

    ScopedObject read(Object::Produce(ClassID(TerrainData)));
    ReadObjectFromVector(read.get(), bytes);
    read->AwakeFromLoad(kDidLoadFromDisk);
    const Heightmap& heightmap = static_cast<TerrainData&>(*read).GetHeightmap();
    const Heightmap& original = static_cast<TerrainData&>(*written).GetHeightmap();
    ASSERT_TRUE(heightmap.HasGrid());
    for (int level = 0; level <= 1; ++level)
        for (int x = 0; x < (2 >> level); ++x)
        {
            EXPECT_EQ(original.GetPrecomputedError(x, 0, level), heightmap.GetPrecomputedError(x, 0, level));
            EXPECT_EQ(original.GetPatchBounds(x, 0, level).m_Extent, heightmap.GetPatchBounds(x, 0, level).m_Extent);
        }
}
} // namespace

namespace
{
TEST_F(HeightmapTest, TheTerrainManagerSamplesHeightsInsideTheTerrainsRectangle)
{
    const ITerrainManager* manager = GetITerrainManager();
    ASSERT_NE(nullptr, manager);
    ScopedObject object(NewTerrainData());
    Heightmap& heightmap = static_cast<TerrainData&>(*object).GetHeightmap();
    heightmap.SetSize(Vector3f(64, 10, 32));
    const float top = 1.0f;
    heightmap.SetHeights(32, 32, 1, 1, &top, false);
    const Vector3f at(100, -5, 200);
    float height = 42.0f;
    EXPECT_TRUE(manager->SampleHeight(object.get(), at, Vector3f(164, 0, 232), height));
    EXPECT_EQ(5.0f, height); // the far corner, raised to 10
    EXPECT_TRUE(manager->SampleHeight(object.get(), at, Vector3f(100, 7, 200), height));
    EXPECT_EQ(-5.0f, height);
    height = 42.0f;
    EXPECT_FALSE(manager->SampleHeight(object.get(), at, Vector3f(164.5f, 0, 210), height));
    EXPECT_FALSE(manager->SampleHeight(object.get(), at, Vector3f(120, 0, 199.9f), height));
    ScopedObject notTerrain(Object::Produce(ClassID(Mesh)));
    EXPECT_FALSE(manager->SampleHeight(notTerrain.get(), at, Vector3f(120, 0, 210), height));
    EXPECT_FALSE(manager->SampleHeight(nullptr, at, Vector3f(120, 0, 210), height));
    EXPECT_EQ(42.0f, height);
}
} // namespace
