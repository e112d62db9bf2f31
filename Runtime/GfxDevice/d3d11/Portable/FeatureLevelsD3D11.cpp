/*
 * Chooses the Direct3D 11 feature levels to request and turns a level into capability limits and
 * flags. The request list puts levels forced on the command line ahead of three fixed ones. A
 * level value is first mapped to a small index, and that index then selects entries in the
 * per-level tables and decides flags by comparison, which works because the indices rise with the
 * level.
 */
#include "Runtime/GfxDevice/d3d11/Portable/FeatureLevelsD3D11.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
const int kLevelCount = 6;

// Per feature-level index.
const int kMaxTextureSize[kLevelCount] = {2048, 2048, 4096, 8192, 8192, 16384};
const int kMaxCubeMapSize[kLevelCount] = {512, 512, 4096, 8192, 8192, 16384};
const int kMaxAnisoLevel[kLevelCount] = {2, 16, 16, 16, 16, 16};
const int kRenderTargets[kLevelCount] = {1, 1, 4, 8, 8, 8};
const int kShaderLevel[kLevelCount] = {20, 20, 30, 40, 41, 50};
// The engine draws into at most four targets at once.
const int kMaxRenderTargetsUsed = 4;

// The lowest feature-level index at which each render-texture format can be drawn into; kLevelCount
// never. Formats 7 and 9 are left as the record has them.
const int kNotWritten = -1;
// An entry is the smallest index that accepts the format: format 10 holds 4, so index 3 refuses it
// and index 4 accepts it. kLevelCount is 6, one more than the highest index, so the comparison
// fails at each level.
const int kRenderTextureLowestLevel[GraphicsCaps::kRenderTextureFormatCount] = {
    0, 3, 2, 3, kLevelCount, kLevelCount, kLevelCount, kNotWritten, 3, kNotWritten,
    4, 3, 3, 3, 3,           3,           3,           3,           3, 3};
} // namespace

std::vector<UInt32> BuildFeatureLevelList()
{
    static const struct
    {
        const char* option;
        UInt32 level;
    } kForcingOptions[] = {
        {"force-feature-level-9-1", kD3D11FeatureLevel9_1},
        {"force-feature-level-9-2", kD3D11FeatureLevel9_2},
        {"force-feature-level-9-3", kD3D11FeatureLevel9_3},
        {"force-feature-level-10-0", kD3D11FeatureLevel10_0},
        {"force-feature-level-10-1", kD3D11FeatureLevel10_1},
        {"force-feature-level-11-0", kD3D11FeatureLevel11_0},
    };
    std::vector<UInt32> levels;
    // Forcing 9-3 and 9-1 gives 9_1, 9_3, 11_0, 10_1, 10_0. Forced levels are not removed from the
    // fixed ones, so forcing 11-0 lists that level twice.
    for (const auto& forcing : kForcingOptions)
    {
        if (HasCommandLineArgument(forcing.option))
            levels.push_back(forcing.level);
    }
    levels.push_back(kD3D11FeatureLevel11_0);
    levels.push_back(kD3D11FeatureLevel10_1);
    levels.push_back(kD3D11FeatureLevel10_0);
    return levels;
}

int GetFeatureLevelIndex(UInt32 level)
{
    switch (level)
    {
    case kD3D11FeatureLevel9_2:
        return kD3D11LevelIndex9_2;
    case kD3D11FeatureLevel9_3:
        return kD3D11LevelIndex9_3;
    case kD3D11FeatureLevel10_0:
        return kD3D11LevelIndex10_0;
    case kD3D11FeatureLevel10_1:
        return kD3D11LevelIndex10_1;
    case kD3D11FeatureLevel11_0:
        return kD3D11LevelIndex11_0;
    // 9_1 has no case of its own and shares this branch with unknown values, so a new level needs
    // a case here as well as a column in the tables.
    default:
        return kD3D11LevelIndex9_1;
    }
}

void FillFeatureLevelCaps(GraphicsCaps& caps, int levelIndex)
{
    // Must come before the table reads, since the tables have kLevelCount entries.
    if (levelIndex < 0 || levelIndex >= kLevelCount)
        levelIndex = kD3D11LevelIndex9_1;
    caps.featureLevelIndex = levelIndex;

    caps.shaderLevel = kShaderLevel[levelIndex];
    caps.maxPresentInterval = 4;
    caps.maxLights = 8;
    caps.maxAnisoLevel = kMaxAnisoLevel[levelIndex];
    caps.maxTextureImageUnits = 16;
    caps.maxTextureCoords = 8;
    caps.maxTextureUnits = 16;
    caps.maxTextureSize = kMaxTextureSize[levelIndex];
    caps.maxCubeMapSize = kMaxCubeMapSize[levelIndex];
    // Reads the limit assigned two lines up, so the order matters.
    caps.maxRenderTextureSize = caps.maxTextureSize;
    // The smaller of the two limits: index 3 allows 8 targets and gets 4, index 0 stays at 1.
    caps.maxRenderTargets = kRenderTargets[levelIndex] < kMaxRenderTargetsUsed ? kRenderTargets[levelIndex]
                                                                               : kMaxRenderTargetsUsed;

    caps.hasAnisoFilter = true;
    caps.hasMipLevelBias = true;
    caps.hasPixelShaders11 = true;
    caps.hasVertexPrograms = true;
    caps.hasFragmentPrograms = true;
    caps.hasMultiSample = true;
    caps.hasBlendColorFactors = true;
    caps.hasSeparateAlphaBlend = levelIndex > kD3D11LevelIndex9_1;
    caps.hasBlendSub = true;
    caps.hasBlendMinMax = true;
    caps.hasClampTextureAddress = true;
    caps.hasDXTCompression = true;
    caps.hasProjectedTextures = true;
    caps.hasAutoMipGeneration = true;
    caps.hasMultitexture = true;

    // Three texture formats need 9_3 or above.
    const bool level9Low = levelIndex <= kD3D11LevelIndex9_2;
    for (int format = 0; format < GraphicsCaps::kTextureFormatCount; ++format)
        caps.supportsTextureFormat[format] = !(level9Low && (format == 6 || format == 7 || format == 9));
    for (int format = 0; format < GraphicsCaps::kRenderTextureFormatCount; ++format)
    {
        // Skipped formats keep whatever value caps came in with, so the caller has to initialise
        // those two entries.
        if (kRenderTextureLowestLevel[format] != kNotWritten)
            caps.supportsRenderTextureFormat[format] = levelIndex >= kRenderTextureLowestLevel[format];
    }

    caps.hasCubeMaps = true;
    caps.has3DTextures = true;
    caps.npotSupport = 2;
    caps.npotRenderTextures = 2;
    caps.hasSRGBReadWrite = true;
    caps.hasComputeShaders = levelIndex == kD3D11LevelIndex11_0;
    // True from index 2, which is 9_3, upwards.
    caps.supportsInstancing = levelIndex > kD3D11LevelIndex9_2;
    caps.hasRenderToTexture = true;
    caps.hasRenderToCubemap = true;
    caps.hasRenderTo3DTexture = levelIndex == kD3D11LevelIndex11_0;
    caps.hasPackedDepthStencil = true;
    caps.hasNativeDepthTexture = true;
    caps.hasReadableDepthBuffer = true;
    caps.hasNativeShadowMap = true;
    caps.hasTwoSidedStencil = true;
    caps.vertexColorsSwizzled = false;
}
