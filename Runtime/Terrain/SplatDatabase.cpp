/*
 * Stores how strongly each splat texture covers each terrain cell, and keeps the blended base map
 * in step with that. The weights are packed four layers to an alpha texture, layer 4 * i + k in
 * channel k of texture i, and the float and byte accessors all reach them through
 * ForEachAlphaTexture and GetChannelCount. Changing the prototypes or a resolution blends the base
 * map at once, while SetAlphamaps and AwakeFromLoad only mark it dirty for
 * RecalculateBasemapIfDirty.
 */
#include "Runtime/Terrain/SplatDatabase.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

namespace
{
const int kMinimumResolution = 16;
const int kMaximumResolution = 2048;
// Full weight for the first layer of a texture. Only texture 0 is filled with it, so fresh terrain
// shows layer 0 everywhere and the other layers start at zero.
const ColorRGBAf kFirstSplat(1, 0, 0, 0);
const ColorRGBAf kNoSplat(0, 0, 0, 0);

// The part of a block inside a square of the given side.
struct ClippedBlock
{
    // The ends x1 and y1 are exclusive. A block wholly outside the square can have them below the
    // starts, so Width and Height are only meaningful once IsEmpty has been ruled out.
    int x0, y0, x1, y1;
    bool IsEmpty() const { return x1 <= x0 || y1 <= y0; }
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
    size_t CellCount() const { return IsEmpty() ? 0 : size_t(Width()) * size_t(Height()); }
    // Cell (row r, column q) of the alphamap within the block.
    size_t Cell(int r, int q) const { return size_t(r - y0) * size_t(Width()) + size_t(q - x0); }
};

ClippedBlock Clip(int x, int y, int width, int height, int side)
{
    // A block at (-2, 3) of size 5 x 4 in a square of side 16 becomes x 0 to 3 and y 3 to 7, so 3
    // x 4 cells. Negative sizes count as 0 and give an empty block.
    return {std::max(x, 0), std::max(y, 0), std::min(x + std::max(width, 0), side),
            std::min(y + std::max(height, 0), side)};
}
} // namespace

SplatDatabase::~SplatDatabase()
{
    // Only the base map is destroyed here; the alpha textures are left as they are.
    DeleteObjectInternal(m_BaseMap);
}

Texture2D* SplatDatabase::GetAlphaTexture(int index) const
{
    if (index < 0 || index >= int(m_AlphaTextures.size()))
        return nullptr;
    return m_AlphaTextures[size_t(index)];
}

int SplatDatabase::GetChannelCount(int index) const
{
    // With six splats, texture 0 answers 4, texture 1 answers 2 and texture 2 answers 0. This
    // keeps 4 * index + k below the number of layers, which the accessors rely on when they index
    // their buffers.
    return std::clamp(int(m_Splats.size()) - 4 * index, 0, 4);
}

template <class Visit> void SplatDatabase::ForEachAlphaTexture(Visit visit) const
{
    for (int i = 0; i < int(m_AlphaTextures.size()); ++i)
    {
        // The base map reads these on the loading thread too, where an ordinary dereference would wake
        // (and so upload) the texture there, outside the graphics device's thread: the thread-safe lookup
        // leaves the wake to the main thread's integration.
        Texture2D* texture =
            dynamic_pptr_cast<Texture2D>(InstanceIDToObjectThreadSafe(m_AlphaTextures[size_t(i)].GetInstanceID()));
        // A missing texture is reported and skipped, so callers that fill a buffer must clear it
        // first.
        if (texture != nullptr)
            visit(*texture, i);
        else
            ErrorStringObject(Format("splatdatabase alphamap %d is null", i), m_Owner.GetInstanceID());
    }
}

void SplatDatabase::FillAlphaTexture(const ColorRGBAf& color, Texture2D& texture)
{
    ImageReference image;
    if (!texture.GetWriteImageReference(&image, 0, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return;
    }
    // ARGB32 keeps alpha, red, green, blue in that byte order.
    const ColorRGBA32 bytes(color);
    const UInt8 pixel[4] = {bytes.a, bytes.r, bytes.g, bytes.b};
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        UInt8* row = image.GetRowPtr(y);
        for (int x = 0; x < image.GetWidth(); ++x)
            std::copy(pixel, pixel + 4, row + 4 * x);
    }
    texture.UpdateImageData();
}

PPtr<Texture2D> SplatDatabase::CreateAlphaTexture(const ColorRGBAf& color)
{
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    texture->ResizeWithFormat(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, true);
    texture->SetWrapMode(kWrapClamp);
    FillAlphaTexture(color, *texture);
    texture->SetName(Format("SplatAlpha %u", unsigned(m_AlphaTextures.size())).c_str());
    return texture;
}

void SplatDatabase::GetAlphamaps(int x, int y, int width, int height, float* out) const
{
    const int layers = int(m_Splats.size());
    // The caller's buffer holds width * height * layers floats for the rectangle as asked for, not
    // as clipped. Zeroing all of it first gives cells outside the map, and layers whose texture is
    // missing or unreadable, a weight of 0.
    std::fill(out, out + size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * size_t(layers), 0.0f);
    const ClippedBlock block = Clip(x, y, width, height, m_AlphamapResolution);
    std::vector<ColorRGBAf> colors(block.CellCount(), kNoSplat);
    ForEachAlphaTexture([&](Texture2D& texture, int i) {
        if (block.IsEmpty() || !texture.GetPixels(block.x0, block.y0, block.Width(), block.Height(), 0, colors.data(), 0))
            return;
        for (int r = block.y0; r < block.y1; ++r)
            for (int q = block.x0; q < block.x1; ++q)
            {
                const ColorRGBAf& color = colors[block.Cell(r, q)];
                const float channels[4] = {color.r, color.g, color.b, color.a};
                // The output is indexed from the requested corner, while colors is indexed from
                // the clipped one. With width 2 and six layers, layer 5 of the cell one row down
                // and one column across is at (1 * 2 + 1) * 6 + 5 = 23, read from the green
                // channel of texture 1.
                for (int k = 0; k < GetChannelCount(i); ++k)
                    out[(size_t(r - y) * size_t(width) + size_t(q - x)) * size_t(layers) + size_t(4 * i + k)] =
                        channels[k];
            }
    });
}

void SplatDatabase::SetAlphamaps(int x, int y, int width, int height, const float* in)
{
    const int layers = int(m_Splats.size());
    const ClippedBlock block = Clip(x, y, width, height, m_AlphamapResolution);
    std::vector<ColorRGBAf> colors(block.CellCount());
    ForEachAlphaTexture([&](Texture2D& texture, int i) {
        if (block.IsEmpty())
            return;
        for (int r = block.y0; r < block.y1; ++r)
            for (int q = block.x0; q < block.x1; ++q)
            {
                // The whole pixel is replaced, so channels beyond the last layer are written as 0.
                // The weights are stored as given, without being made to add up to 1.
                float channels[4] = {0, 0, 0, 0};
                for (int k = 0; k < GetChannelCount(i); ++k)
                    channels[k] = in[(size_t(r - y) * size_t(width) + size_t(q - x)) * size_t(layers) + size_t(4 * i + k)];
                colors[block.Cell(r, q)] = ColorRGBAf(channels[0], channels[1], channels[2], channels[3]);
            }
        texture.SetPixels(block.x0, block.y0, block.Width(), block.Height(), colors.data(), int(colors.size()), 0, 0);
        texture.UpdateImageData();
    });
    // Only marked, so that a run of edits costs a single blend when RecalculateBasemapIfDirty is
    // next called.
    m_BaseMapDirty = true;
}

void SplatDatabase::GetAlphamapBytes(UInt8* out) const
{
    const size_t layers = m_Splats.size();
    const size_t cells = size_t(m_AlphamapResolution) * size_t(m_AlphamapResolution);
    // The buffer must hold the whole map, resolution * resolution * layers bytes. The layers of
    // one cell lie side by side, the order in which RecalculateBasemap sums them for each pixel.
    std::fill(out, out + cells * layers, UInt8(0));
    std::vector<ColorRGBA32> colors;
    ForEachAlphaTexture([&](Texture2D& texture, int i) {
        // A stored texture of another size is read as zeros rather than past the cells.
        colors.assign(cells, ColorRGBA32(0, 0, 0, 0));
        if (texture.GetDataWidth() == m_AlphamapResolution && texture.GetDataHeight() == m_AlphamapResolution)
            texture.GetPixels32(0, colors.data());
        for (size_t p = 0; p < cells; ++p)
        {
            const UInt8 channels[4] = {colors[p].r, colors[p].g, colors[p].b, colors[p].a};
            for (int k = 0; k < GetChannelCount(i); ++k)
                out[p * layers + size_t(4 * i + k)] = channels[k];
        }
    });
}

void SplatDatabase::ClampResolutions()
{
    // Changes the two numbers only; no texture is resized and nothing is blended.
    m_AlphamapResolution = std::clamp(m_AlphamapResolution, kMinimumResolution, kMaximumResolution);
    m_BaseMapResolution = std::clamp(m_BaseMapResolution, kMinimumResolution, kMaximumResolution);
}

void SplatDatabase::SetAlphamapResolution(int resolution)
{
    // Painted weights do not survive a change of resolution: every texture is refilled, with layer
    // 0 covering everything. The textures must have their new size before the blend below, since
    // GetAlphamapBytes reads one of another size as zeros, which would turn the base map black.
    m_AlphamapResolution = std::clamp(resolution, kMinimumResolution, kMaximumResolution);
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
        if (Texture2D* texture = m_AlphaTextures[i])
        {
            texture->ResizeWithFormat(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, true);
            FillAlphaTexture(i == 0 ? kFirstSplat : kNoSplat, *texture);
        }
    RecalculateBasemap(true);
}

void SplatDatabase::SetBaseMapResolution(int resolution)
{
    // The alpha textures are not touched; the blend resizes the base map itself and steps through
    // the weights at the new rate.
    m_BaseMapResolution = std::clamp(resolution, kMinimumResolution, kMaximumResolution);
    RecalculateBasemap(true);
}

void SplatDatabase::SetSplatPrototypes(const std::vector<SplatPrototype>& splats)
{
    // Rounds up to whole textures: four splats need one, five need two, none need none. Textures
    // that remain keep their pixels, so weights belong to a layer's position in the list and not
    // to the splat texture shown there.
    const size_t needed = (splats.size() + 3) / 4;
    while (m_AlphaTextures.size() < needed)
        m_AlphaTextures.push_back(CreateAlphaTexture(m_AlphaTextures.empty() ? kFirstSplat : kNoSplat));
    // The surplus textures are destroyed while the list still refers to them; the resize below
    // then drops the entries.
    for (size_t i = needed; i < m_AlphaTextures.size(); ++i)
        DeleteObjectInternal(m_AlphaTextures[i].Get());
    m_AlphaTextures.resize(needed);
    // The new list must be in place before the blend, which takes both the splat textures and the
    // channel counts from it.
    m_Splats = splats;
    RecalculateBasemap(true);
}

void SplatDatabase::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Bit 2: the loading thread already blended the base map. Alpha textures the data was saved without
    // (a terrain written without an alphamap) are still made here, on the main thread, and the base map,
    // which the loading thread blended without any weights (black), is then blended again.
    const bool threaded = (mode & 2) != 0;
    // The list is only ever lengthened here. Surplus textures from the loaded data stay in it, and
    // GetChannelCount answers 0 for them, so they add no weights.
    const size_t needed = (m_Splats.size() + 3) / 4;
    if (m_AlphaTextures.size() < needed)
        m_AlphaTextures.resize(needed);
    bool made = false;
    for (size_t i = 0; i < needed; ++i)
        if (m_AlphaTextures[i].Get() == nullptr)
        {
            m_AlphaTextures[i] = CreateAlphaTexture(i == 0 ? kFirstSplat : kNoSplat);
            made = true;
        }
    if (!threaded || made)
        m_BaseMapDirty = true;
}

bool SplatDatabase::RecalculateBasemapIfDirty()
{
    // The flag is cleared by RecalculateBasemap itself, so a second call without an edit in
    // between does nothing and answers false.
    if (!m_BaseMapDirty)
        return false;
    RecalculateBasemap(true);
    return true;
}
