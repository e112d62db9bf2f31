// The base map: every pixel the splat textures' colours weighted by the alphamap, computed on the CPU in
// integers. Each splat texture is point-sampled with wrap-around at the mip level that brings its texels
// per base-map pixel to about one, stepping in 16.16 fixed point.
#include "Runtime/Terrain/SplatDatabase.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>

namespace
{
const int kBasemapHideFlags = 13;

// One splat texture's walk over the base map (positions and steps in 16.16 fixed point).
// Unsigned, so that the stepping of hostile tilings wraps instead of overflowing; the masks keep every
// position inside the texture.
struct SplatSampler
{
    UInt32 maskX = 0, maskY = 0, stepX = 0, stepY = 0, currentX = 0, currentY = 0, startX = 0, rowOffset = 0;
    UInt32 rowLength = 1;
    std::vector<UInt32> pixels = {0xFFFFFFFFu}; // red, green, blue, alpha bytes; white for a missing texture
};

// A float toward zero as an int, clamped to the int range (not a number: 0): hostile tile sizes and
// offsets must not overflow the conversion.
SInt32 Truncate(double value)
{
    if (!(value == value))
        return 0;
    return SInt32(std::clamp(value, -2147483648.0, 2147483647.0));
}

// How many times a tile repeats across an extent; a tile size of 0 or less counts as one repeat.
float Repeats(float extent, float tileSize)
{
    return tileSize > 0.0f ? extent / tileSize : 1.0f;
}

// Sets the sampler up for a texture tiled `tiles` times across the base map's `resolution` pixels,
// shifted by `offset` tiles; answers whether the texture stores sRGB colours.
bool SetUpSampler(SplatSampler& sampler, const Texture2D& texture, Vector2f tiles, Vector2f offset, int resolution,
                  int contextID)
{
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    const int pixelsPerTileX = std::max(1, Truncate(float(resolution) / tiles.x));
    const int pixelsPerTileZ = std::max(1, Truncate(float(resolution) / tiles.y));
    const SInt64 ratio = SInt64(width) * height / (SInt64(pixelsPerTileX) * pixelsPerTileZ);
    const int mip = ratio == 0 ? 0
                               : std::clamp(int(std::log(double(ratio)) / std::log(2.0) * 0.5), 0,
                                            std::max(texture.CountMipmaps() - 1, 0));
    const int minimum = GetMinimumDecodeSize(texture.GetTextureFormat());
    const int mipWidth = std::max(width >> mip, minimum), mipHeight = std::max(height >> mip, minimum);
    std::vector<ColorRGBA32> colors(size_t(mipWidth) * size_t(mipHeight), ColorRGBA32(0, 0, 0, 0));
    if (!texture.GetPixels32(mip, colors.data()))
    {
        std::fill(colors.begin(), colors.end(), ColorRGBA32(0, 0, 0, 0));
        ErrorStringObject("Failed to get pixels of splat texture", contextID);
    }
    sampler.pixels.resize(colors.size());
    for (size_t i = 0; i < colors.size(); ++i)
        sampler.pixels[i] = colors[i].AsUInt32();
    sampler.maskX = UInt32(mipWidth) * 65536u - 1u;
    sampler.maskY = UInt32(mipHeight) * 65536u - 1u;
    const SInt32 stepX = Truncate(float(mipWidth) * tiles.x / float(resolution) * 65536.0f);
    const SInt32 stepY = Truncate(float(mipHeight) * tiles.y / float(resolution) * 65536.0f);
    sampler.stepX = UInt32(stepX);
    sampler.stepY = UInt32(stepY);
    sampler.startX = UInt32(Truncate(float(mipWidth) * offset.x * 65536.0f));
    sampler.currentY = (UInt32(stepY / 2) + UInt32(Truncate(float(mipHeight) * offset.y * 65536.0f))) & sampler.maskY;
    sampler.rowLength = UInt32(mipWidth);
    return texture.GetStoredColorSpace() != 0;
}

// The red, green and blue of texels weighted by 0 .. 255 and divided by 256, summed per channel. The sum
// of each channel saturates at 255: weights that add up past 255 must not carry into the next channel.
struct WeightedSum
{
    UInt32 red = 0, green = 0, blue = 0;

    void Add(UInt32 texel, UInt32 w)
    {
        red += ((texel & 0xFFu) * w) >> 8;
        green += (((texel >> 8) & 0xFFu) * w) >> 8;
        blue += (((texel >> 16) & 0xFFu) * w) >> 8;
    }
    // Red, green, blue bytes and an alpha of 0.
    UInt32 Pixel() const { return std::min(red, 255u) | std::min(green, 255u) << 8 | std::min(blue, 255u) << 16; }
};
} // namespace

void SplatDatabase::PrepareBasemapTexture()
{
    const int resolution = m_BaseMapResolution;
    if (m_BaseMap == nullptr)
    {
        m_BaseMap = Object::Produce<Texture2D>();
        m_BaseMap->Reset();
        m_BaseMap->InitTexture(resolution, resolution, kTexFormatRGBA32, kTextureInitMipMapFlag, 1);
    }
    else if (m_BaseMap->GetDataWidth() != resolution || m_BaseMap->GetDataHeight() != resolution ||
             m_BaseMap->GetTextureFormat() != kTexFormatRGBA32 || !m_BaseMap->HasMipMap())
        m_BaseMap->ResizeWithFormat(resolution, resolution, kTexFormatRGBA32, true);
}

void SplatDatabase::RecalculateBasemap(bool wake)
{
    PrepareBasemapTexture();
    const int resolution = m_BaseMapResolution;
    const int alphamapResolution = m_AlphamapResolution;
    const int splatCount = int(m_Splats.size());
    const Vector3f size = m_Owner.GetHeightmap().GetSize();

    std::vector<SplatSampler> samplers(static_cast<size_t>(splatCount));
    bool anySRGB = false;
    for (int i = 0; i < splatCount; ++i)
    {
        const SplatPrototype& splat = m_Splats[size_t(i)];
        const Texture2D* texture = dynamic_pptr_cast<Texture2D>(InstanceIDToObjectThreadSafe(splat.texture.GetInstanceID()));
        if (texture == nullptr)
        {
            ErrorStringObject(Format("Terrain splat %d is null.", i), m_Owner.GetInstanceID());
            continue;
        }
        // How many times the texture repeats across the terrain, and its shift in repeats.
        const Vector2f tiles(Repeats(size.x, splat.tileSize.x), Repeats(size.z, splat.tileSize.y));
        const Vector2f offset(tiles.x * (splat.tileOffset.x / size.x), tiles.y * (splat.tileOffset.y / size.z));
        anySRGB |= SetUpSampler(samplers[size_t(i)], *texture, tiles, offset, resolution, m_Owner.GetInstanceID());
    }
    m_BaseMap->SetStoredColorSpaceNoApply(anySRGB ? 1 : 0);

    ImageReference image;
    if (m_BaseMap->GetWriteImageReference(&image, 0, 0))
    {
        if (splatCount == 0)
            for (int y = 0; y < resolution; ++y)
                std::fill(image.GetRowPtr(y), image.GetRowPtr(y) + 4 * resolution, UInt8(255));
        else
        {
            std::vector<UInt8> weights(size_t(alphamapResolution) * size_t(alphamapResolution) * size_t(splatCount));
            GetAlphamapBytes(weights.data());
            const SInt32 alphaStep = SInt32(SInt64(alphamapResolution) * 65536 / resolution);
            SInt32 ay = 0;
            for (int y = 0; y < resolution; ++y)
            {
                const size_t rowBase = size_t(ay >> 16) * size_t(alphamapResolution) * size_t(splatCount);
                for (SplatSampler& sampler : samplers)
                {
                    sampler.rowOffset = (sampler.currentY >> 16) * sampler.rowLength;
                    sampler.currentX = (UInt32(SInt32(sampler.stepX) / 2) + sampler.startX) & sampler.maskX;
                }
                UInt32* row = reinterpret_cast<UInt32*>(image.GetRowPtr(y));
                SInt32 ax = 0;
                for (int x = 0; x < resolution; ++x)
                {
                    const size_t cellBase = rowBase + size_t(ax >> 16) * size_t(splatCount);
                    WeightedSum sum;
                    for (int i = 0; i < splatCount; ++i)
                    {
                        SplatSampler& sampler = samplers[size_t(i)];
                        sum.Add(sampler.pixels[size_t((sampler.currentX >> 16) + sampler.rowOffset)],
                                weights[cellBase + size_t(i)]);
                        sampler.currentX = (sampler.currentX + sampler.stepX) & sampler.maskX;
                    }
                    row[x] = sum.Pixel();
                    ax += alphaStep;
                }
                for (SplatSampler& sampler : samplers)
                    sampler.currentY = (sampler.currentY + sampler.stepY) & sampler.maskY;
                ay += alphaStep;
            }
        }
    }
    m_BaseMap->RebuildMipMap();
    if (wake)
        UploadBasemap();
    m_BaseMapDirty = false;
}

void SplatDatabase::UploadBasemap()
{
    if (m_BaseMap == nullptr)
        return;
    m_BaseMap->SetHideFlags(kBasemapHideFlags);
    m_BaseMap->SetWrapMode(kWrapClamp);
    m_BaseMap->AwakeFromLoad(kDefaultAwakeFromLoad);
}
