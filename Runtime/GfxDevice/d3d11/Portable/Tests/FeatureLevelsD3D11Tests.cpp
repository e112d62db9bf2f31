// The feature levels the Direct3D 11 device asks for and what each level puts into the capability
// record.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d11/Portable/FeatureLevelsD3D11.h"
#include "Runtime/Utilities/Argv.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// BuildFeatureLevelList takes no parameters, so a test can reach it only through the arguments
// stored by SetupArgv. The first entry stands for the program name, which puts the options at
// index 1 and up.
void SetArguments(const std::vector<const char*>& options)
{
    std::vector<const char*> argv = {"player"};
    argv.insert(argv.end(), options.begin(), options.end());
    SetupArgv(int(argv.size()), argv.data());
}

// Forced levels are put in front of the default list of 11_0, 10_1, 10_0 without removing
// duplicates, so forcing 11_0 makes it appear twice. Their order is from low to high whatever the
// order on the command line: 10_0 followed by 9_1 gives 9_1, 10_0. A level that does not exist, or
// an option without its leading dash, adds nothing.
TEST(D3D11FeatureLevels, ForcingOptionsGoFirstInTheirFixedOrder)
{
    const UInt32 l91 = kD3D11FeatureLevel9_1, l92 = kD3D11FeatureLevel9_2, l93 = kD3D11FeatureLevel9_3,
                 l100 = kD3D11FeatureLevel10_0, l101 = kD3D11FeatureLevel10_1, l110 = kD3D11FeatureLevel11_0;
    const struct
    {
        std::vector<const char*> options;
        std::vector<UInt32> levels;
    } cases[] = {
        {{}, {l110, l101, l100}},
        {{"-force-feature-level-9-3"}, {l93, l110, l101, l100}},
        {{"-force-feature-level-10-0", "-force-feature-level-9-1"}, {l91, l100, l110, l101, l100}},
        {{"-force-feature-level-11-0", "-force-feature-level-9-2"}, {l92, l110, l110, l101, l100}},
        {{"-force-feature-level-10-1"}, {l101, l110, l101, l100}},
        {{"-force-feature-level-9-4", "force-feature-level-9-1"}, {l110, l101, l100}},
    };
    for (const auto& c : cases)
    {
        SetArguments(c.options);
        EXPECT_EQ(c.levels, BuildFeatureLevelList()) << c.options.size();
    }
    // The stored arguments outlive this test, so they are reset for whatever runs next in the
    // process.
    SetArguments({});
}

TEST(D3D11FeatureLevels, LevelIndexAndPerLevelRows)
{
    EXPECT_EQ(0, GetFeatureLevelIndex(kD3D11FeatureLevel9_1));
    EXPECT_EQ(2, GetFeatureLevelIndex(kD3D11FeatureLevel9_3));
    EXPECT_EQ(5, GetFeatureLevelIndex(kD3D11FeatureLevel11_0));
    EXPECT_EQ(0, GetFeatureLevelIndex(0xB100)); // a later level counts as the lowest
    EXPECT_EQ(0, GetFeatureLevelIndex(0));

    const struct
    {
        // The index is both the input to FillFeatureLevelCaps and the label printed on failure;
        // textureSize is expected for plain and render textures alike.
        int index, textureSize, cubeSize, aniso, targets, shaderLevel;
        bool separateAlpha, instancing, compute, volumeTargets, formats6;
    } rows[] = {
        {0, 2048, 512, 2, 1, 20, false, false, false, false, false},
        {1, 2048, 512, 16, 1, 20, true, false, false, false, false},
        {2, 4096, 4096, 16, 4, 30, true, true, false, false, true},
        {3, 8192, 8192, 16, 4, 40, true, true, false, false, true}, // eight targets, four used
        {4, 8192, 8192, 16, 4, 41, true, true, false, false, true},
        {5, 16384, 16384, 16, 4, 50, true, true, true, true, true},
    };
    for (const auto& row : rows)
    {
        // A new record for each row keeps values set for one level from satisfying the checks of
        // the next. It also gives render-texture format 9 its initial value, which is expected to
        // survive the fill.
        GraphicsCaps caps;
        FillFeatureLevelCaps(caps, row.index);
        EXPECT_EQ(row.index, caps.featureLevelIndex);
        EXPECT_EQ(row.textureSize, caps.maxTextureSize) << row.index;
        EXPECT_EQ(row.textureSize, caps.maxRenderTextureSize) << row.index;
        EXPECT_EQ(row.cubeSize, caps.maxCubeMapSize) << row.index;
        EXPECT_EQ(row.aniso, caps.maxAnisoLevel) << row.index;
        EXPECT_EQ(row.targets, caps.maxRenderTargets) << row.index;
        EXPECT_EQ(row.shaderLevel, caps.shaderLevel) << row.index;
        EXPECT_EQ(row.separateAlpha, caps.hasSeparateAlphaBlend) << row.index;
        EXPECT_EQ(row.instancing, caps.supportsInstancing) << row.index;
        EXPECT_EQ(row.compute, caps.hasComputeShaders) << row.index;
        EXPECT_EQ(row.volumeTargets, caps.hasRenderTo3DTexture) << row.index;
        // These three formats switch together, from index 2 on, so one column of the table covers
        // them; format 5 is expected on every level.
        for (int format : {6, 7, 9})
            EXPECT_EQ(row.formats6, caps.supportsTextureFormat[format]) << row.index << " " << format;
        EXPECT_TRUE(caps.supportsTextureFormat[5]);
        // Render-texture formats: 0 always, 2 from 9_3, 1 and 3 from 10_0, 10 from 10_1, 4-6 never; 9
        // keeps the record's value.
        EXPECT_TRUE(caps.supportsRenderTextureFormat[0]);
        EXPECT_EQ(row.index >= 2, caps.supportsRenderTextureFormat[2]) << row.index;
        EXPECT_EQ(row.index >= 3, caps.supportsRenderTextureFormat[1]) << row.index;
        // Format 19 has the same threshold as format 1: false for row 2, true for row 3.
        EXPECT_EQ(row.index >= 3, caps.supportsRenderTextureFormat[19]) << row.index;
        EXPECT_EQ(row.index >= 4, caps.supportsRenderTextureFormat[10]) << row.index;
        EXPECT_FALSE(caps.supportsRenderTextureFormat[4]);
        EXPECT_TRUE(caps.supportsRenderTextureFormat[9]);
        // From here on the values do not depend on the level, so the table has no column for them.
        EXPECT_EQ(4, caps.maxPresentInterval);
        EXPECT_EQ(2, caps.npotSupport);
        EXPECT_FALSE(caps.hasHalfVertexFormats);
    }
}

// An unlisted id is printed in hexadecimal: 0x1234 must read 1234, not its decimal value 4660. Id
// 0 has a name of its own and does not take that path.
TEST(D3D11FeatureLevels, VendorNames)
{
    EXPECT_EQ("NVIDIA", GetPCIVendorString(0x10DE));
    EXPECT_EQ("VMWare", GetPCIVendorString(0x15AD));
    EXPECT_EQ("REFERENCE", GetPCIVendorString(0));
    EXPECT_EQ("Unknown (ID=1234)", GetPCIVendorString(0x1234));
}
} // namespace
