#include "Runtime/Terrain/Heightmap.h"

#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>

Heightmap::Heightmap(TerrainData& owner) : m_Owner(owner) {}

// The sides are counted in floats: a refused grid keeps the sample counts it was loaded with, any int.
Vector3f Heightmap::GetSize() const
{
    return Vector3f((float(m_Width) - 1.0f) * m_Scale.x, m_Scale.y, (float(m_Height) - 1.0f) * m_Scale.z);
}

void Heightmap::SetSize(const Vector3f& size)
{
    // Such a size would reach every height, bound and collider of the terrain.
    const bool valid = std::isfinite(size.x) && std::isfinite(size.y) && std::isfinite(size.z) &&
                       size.x >= 0.0f && size.y >= 0.0f && size.z >= 0.0f;
    if (!valid)
    {
        ErrorString(
            Format("Terrain size must be a finite, non-negative number on each axis; (%g, %g, %g) refused.",
                   size.x, size.y, size.z));
        return;
    }
    m_Scale = Vector3f(size.x / (float(m_Width) - 1.0f), size.y, size.z / (float(m_Height) - 1.0f));
    PrecomputeError(0, 0, m_Width, m_Height, false);
    ReloadHeightField();
    RecreateColliders();
    m_Owner.UpdateUsers(kHeightsChanged);
}

float Heightmap::GetHeight(int x, int y) const
{
    if (!HasGrid())
        return 0.0f;
    x = std::clamp(x, 0, m_Width - 1);
    y = std::clamp(y, 0, m_Height - 1);
    return GetHeightStep() * float(m_Heights[size_t(x) * size_t(m_Height) + size_t(y)]);
}

namespace
{
// The cell under normalised coordinates and the position inside it.
struct CellPosition
{
    int ix, iz;
    float dx, dz;
};
} // namespace

// A grid coordinate toward zero; one far outside the grid (or not a number) only needs to clamp alike,
// and must not overflow the conversion.
static int CellIndex(float f, int side)
{
    if (!(f == f))
        return 0;
    return int(std::clamp(f, -1.0f, float(side)));
}

static CellPosition LocateCell(int width, int height, float x, float y)
{
    const float fx = float(width - 1) * x;
    const float fz = float(height - 1) * y;
    const int ix = CellIndex(fx, width);
    const int iz = CellIndex(fz, height);
    return {ix, iz, fx - float(ix), fz - float(iz)};
}

float Heightmap::GetInterpolatedHeight(float x, float y) const
{
    // Without a grid the size words may be anything; the ground is flat at 0.
    if (!HasGrid())
        return 0.0f;
    const auto [ix, iz, dx, dz] = LocateCell(m_Width, m_Height, x, y);
    const float h00 = GetHeight(ix, iz);
    const float h11 = GetHeight(ix + 1, iz + 1);
    if (dz < dx)
    {
        const float h10 = GetHeight(ix + 1, iz);
        return h00 + dx * (h10 - h00) + dz * (h11 - h10);
    }
    const float h01 = GetHeight(ix, iz + 1);
    return h00 + dz * (h01 - h00) + dx * (h11 - h01);
}

void Heightmap::GetHeights(int xBase, int yBase, int width, int height, float* out) const
{
    const float normalize = float(1.0 / double(kHeightNormalization));
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            out[j * width + i] = float(m_Heights[size_t(xBase + i) * size_t(m_Height) + size_t(yBase + j)]) * normalize;
}

// A normalised height as a sample value: rounded half up, clamped to 0 .. 32766, not a number as 0.
static SInt16 NormalizedToSample(float value)
{
    const float t = value * Heightmap::kHeightNormalization;
    const float u = t + 0.5f;
    if (!(u >= 0.0f))
        return 0;
    if (u >= Heightmap::kHeightNormalization)
        return SInt16(Heightmap::kHeightNormalization);
    return SInt16(u);
}

void Heightmap::SetHeights(int xBase, int yBase, int width, int height, const float* values, bool delayLod)
{
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            m_Heights[size_t(xBase + i) * size_t(m_Height) + size_t(yBase + j)] =
                NormalizedToSample(values[j * width + i]);
    UpdateHeightFieldRegion(xBase, yBase, width, height);
    PrecomputeError(xBase, yBase, width, height, delayLod);
    m_Owner.UpdateUsers(delayLod ? kHeightsChangedLodPending : kHeightsChanged);
}

Vector3f Heightmap::CalculateNormalSobel(int x, int y) const
{
    return CalculateNormalSobelRespectingNeighbors(x, y, nullptr);
}

Vector3f Heightmap::GetInterpolatedNormal(float x, float y) const
{
    if (!HasGrid())
        return Vector3f(0.0f, 1.0f, 0.0f);
    const auto [ix, iz, dx, dz] = LocateCell(m_Width, m_Height, x, y);
    const Vector3f a = (1.0f - dx) * CalculateNormalSobel(ix, iz) + dx * CalculateNormalSobel(ix + 1, iz);
    const Vector3f b = (1.0f - dx) * CalculateNormalSobel(ix, iz + 1) + dx * CalculateNormalSobel(ix + 1, iz + 1);
    return NormalizeZeroSafe((1.0f - dz) * a + dz * b);
}

float Heightmap::GetSteepness(float x, float y) const
{
    const Vector3f normal = GetInterpolatedNormal(x, y);
    const float angle = std::acos(std::clamp(normal.y, -1.0f, 1.0f));
    return angle * 0.5f / 3.1415927f * 360.0f;
}

// Levels of the resolution rule: q = size / 17 rounded up to a power of two p, levels = log2 p, at least 1.
static int AdjustedLevels(int size)
{
    UInt32 v = UInt32(std::max(size, 0) / 17) - 1;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    const UInt32 p = v + 1;
    int levels = -1;
    for (UInt32 bits = p; bits != 0; bits >>= 1)
        ++levels;
    // Past 26 levels the side no longer fits an int; no grid of that size can be allocated anyway.
    return std::clamp(levels, 1, Heightmap::kMaximumLevels);
}

int Heightmap::GetAdjustedSize(int size)
{
    return 16 * (1 << AdjustedLevels(size)) + 1;
}

void Heightmap::SetResolution(int resolution)
{
    if (resolution > kMaximumResolution)
    {
        ErrorString("Heightmap resolution " + std::to_string(resolution) + " is larger than the largest, " +
                    std::to_string(kMaximumResolution) + ", which is used instead");
        resolution = kMaximumResolution;
    }
    m_GridRefused = false;
    m_Levels = AdjustedLevels(resolution);
    m_Width = m_Height = 16 * (1 << m_Levels) + 1;
    m_Heights.assign(size_t(m_Width) * size_t(m_Height), 0);
    ResetPatchArrays();
    ReloadHeightField();
    RecreateColliders();
    m_Owner.UpdateUsers(kHeightsChanged);
}

void Heightmap::ResetPatchArrays()
{
    const size_t count = size_t(GetPatchCount());
    m_PrecomputedError.assign(count, 0.0f);
    m_MinMaxPatchHeights.assign(2 * count, 0.0f);
}

void Heightmap::AwakeFromLoad()
{
    CheckLoadedArrays();
    CreateHeightField();
    RecreateColliders();
}

void Heightmap::CheckLoadedArrays()
{
    const bool soundLevels = m_Levels >= 0 && m_Levels <= kMaximumLevels;
    const int side = soundLevels ? 16 * (1 << m_Levels) + 1 : 0;
    m_GridRefused = !soundLevels || m_Width != side || m_Height != side ||
                    m_Heights.size() != size_t(side) * size_t(side);
    if (m_GridRefused)
    {
        ErrorStringObject(Format("Terrain data '%s' has a heightmap whose size does not match its samples "
                                 "(%d x %d samples, %d levels, %zu stored); it stays empty.",
                                 m_Owner.GetName(), m_Width, m_Height, m_Levels, m_Heights.size()),
                          m_Owner.GetInstanceID());
        return;
    }
    const size_t count = size_t(GetPatchCount());
    if (m_PrecomputedError.size() == count && m_MinMaxPatchHeights.size() == 2 * count)
        return;
    ResetPatchArrays();
    PrecomputeError(0, 0, m_Width, m_Height, false);
}
