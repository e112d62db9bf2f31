// The deferred lighting path's rules: the stencil classes the base pass writes and each light pass
// compares, the passes a light draws by its lightmapping, and the shape it is drawn as.
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include "Runtime/Camera/Lighting/Light.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
TEST(PrePassStencilTest, TheFirstFourExcludedLayersGetStencilBitsAndTheFifthNone)
{
    // Layers 1, 2, 5, 8 and 9 are left out by one light or the other; a light with mask 0 counts not.
    const UInt32 masks[3] = {~((1u << 1) | (1u << 5) | (1u << 9)), ~((1u << 2) | (1u << 8)), 0u};
    LayerStencilTable table;
    BuildLayerStencilTable(masks, 3, table);
    EXPECT_EQ(table.excludedLayers, (1u << 1) | (1u << 2) | (1u << 5) | (1u << 8) | (1u << 9));
    const int expected[10] = {-1, 3, 4, -1, -1, 5, -1, -1, 6, -1};
    for (int layer = 0; layer < 10; ++layer)
        EXPECT_EQ(table.stencilBit[layer], expected[layer]) << "layer " << layer;

    LayerStencilTable none;
    BuildLayerStencilTable(nullptr, 0, none);
    EXPECT_EQ(none.excludedLayers, 0u);
    EXPECT_EQ(none.stencilBit[0], -1);
}

TEST(PrePassStencilTest, BaseReferenceCarriesLightmapDistanceAndLayerClasses)
{
    const UInt32 masks[1] = {~(1u << 4)};
    LayerStencilTable table;
    BuildLayerStencilTable(masks, 1, table);
    struct Case
    {
        bool lightmapped;
        bool beyond;
        int layer;
        int ref;
    } cases[] = {
        {false, false, 0, 0x03}, // drawn, real-time lit
        {true, false, 0, 0x01},  // lightmapped: bit 1 clear
        {false, true, 0, 0x07},  // wholly beyond the shadow distance
        {true, true, 4, 0x0D},   // and on the excluded layer with bit 3
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateBaseStencilRef(c.lightmapped, c.beyond, c.layer, table), c.ref)
            << c.lightmapped << c.beyond << c.layer;
}

TEST(PrePassStencilTest, LightPassesCompareTheClassesTheirLightmappingNeeds)
{
    const UInt32 masks[2] = {~(1u << 4), ~(1u << 6)};
    LayerStencilTable table;
    BuildLayerStencilTable(masks, 2, table);
    // Real-time only: every drawn pixel, but not layer 4, which this light does not light.
    EXPECT_EQ(CalculateLightStencilReadMask(kLightmappingRealtimeOnly, false, ~(1u << 4), table), 0x09);
    EXPECT_EQ(CalculateLightStencilReadMask(kLightmappingAuto, false, 0xFFFFFFFFu, table), 0x03);
    EXPECT_EQ(CalculateLightStencilReadMask(kLightmappingBakedOnly, true, ~(1u << 6), table), 0x17);

    int refs[2];
    ASSERT_EQ(GetLightPassReferences(kLightmappingRealtimeOnly, true, refs), 1);
    EXPECT_EQ(refs[0], 1);
    ASSERT_EQ(GetLightPassReferences(kLightmappingAuto, false, refs), 1);
    EXPECT_EQ(refs[0], 3);
    // A baked-only light, and an auto one under dual lightmaps, draw twice.
    for (const auto& [mode, dual] : {std::pair{kLightmappingBakedOnly, false}, std::pair{kLightmappingAuto, true}})
    {
        ASSERT_EQ(GetLightPassReferences(mode, dual, refs), 2);
        EXPECT_EQ(refs[0], 3);
        EXPECT_EQ(refs[1], 1);
    }
}

TEST(PrePassStencilTest, FarLightsAreVolumesAndNearOnesScreenQuads)
{
    // Range 5 and near 0.3 reach 8.96 from the light.
    EXPECT_EQ(ChooseLightVolume(kLightPoint, 10.0f, 5.0f, 0.3f), kLightVolumeSphere);
    EXPECT_EQ(ChooseLightVolume(kLightPoint, 8.0f, 5.0f, 0.3f), kLightVolumeQuad);
    EXPECT_EQ(ChooseLightVolume(kLightSpot, 10.0f, 5.0f, 0.3f), kLightVolumeCube);
    EXPECT_EQ(ChooseLightVolume(kLightDirectional, 1000.0f, 5.0f, 0.3f), kLightVolumeQuad);
}
} // namespace
