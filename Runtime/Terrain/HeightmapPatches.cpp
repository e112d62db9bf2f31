// The heightmap's patch quadtree: level L has 2^(m_Levels - L) patches a side, each drawn from 17 x 17
// samples taken every 2^L samples; level 0 is the finest and the root (level m_Levels) is one patch.
#include "Runtime/Terrain/Heightmap.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Terrain/PatchIndexStrips.h"
#include "Runtime/Terrain/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int kPatchGridSize = Heightmap::kPatchSamples * Heightmap::kPatchSamples;
constexpr float kPostponedError = std::numeric_limits<float>::infinity();

// Each level up halves the side: with m_Levels = 3, level 0 has 8 patches a side, level 1 has 4
// and level 3 has 1. The level must lie in 0 .. levels, since a negative shift is undefined.
int PatchesPerSide(int levels, int level)
{
    return 1 << (levels - level);
}
} // namespace

// Patches are numbered finest level first, then by y, then by x. With m_Levels = 2, level 0 takes
// indices 0 to 15, level 1 takes 16 to 19 and the root is 20, so GetPatchCount gets 21 from the
// root's index. The per-patch arrays, the loaded ones included, rely on this order.
int Heightmap::GetPatchIndex(int x, int y, int level) const
{
    int index = 0;
    for (int k = 0; k < level; ++k)
        index += PatchesPerSide(m_Levels, k) * PatchesPerSide(m_Levels, k);
    return index + y * PatchesPerSide(m_Levels, level) + x;
}

// Rows r run along X and columns c along Z, as in m_Heights. Patches start 16 samples apart but
// read 17, so neighbours share their border samples. The caller makes sure that there is a grid
// and that the patch is inside it.
void Heightmap::GetPatchHeights(int x, int y, int level, float* out289) const
{
    const size_t step = size_t(1) << level;
    const float heightStep = GetHeightStep();
    for (int r = 0; r < kPatchSamples; ++r)
        for (int c = 0; c < kPatchSamples; ++c)
        {
            // The step is factored out of both coordinates: sample (step * (16x + r), step * (16y
            // + c)). The last patch of any level ends exactly at m_Width - 1, so nothing needs
            // clamping here.
            const size_t sample = step * (size_t(16 * x + r) * size_t(m_Height) + size_t(16 * y + c));
            out289[r * kPatchSamples + c] = float(m_Heights[sample]) * heightStep;
        }
}

// The factor is 17 although a grid spans 16 intervals: callers pass u = i / (17 s), so that u * 17 is the
// sample position i / s inside the grid.
float Heightmap::InterpolatePatchHeight(const float* grid289, float u, float v)
{
    // At level 1 (s = 2), i = 3 gives u = 3/34 and a = 1.5, halfway between rows 1 and 2.
    const float a = u * 17.0f;
    const float b = v * 17.0f;
    const int r0 = int(a);
    const int c0 = int(b);
    // At the far border a is 16, so r0 + 1 would be row 17, outside the grid; the clamp blends row
    // 16 with itself instead.
    const int r1 = std::min(r0 + 1, 16);
    const int c1 = std::min(c0 + 1, 16);
    const float da = a - float(r0);
    const float db = b - float(c0);
    const float rowA = (1.0f - da) * grid289[r0 * kPatchSamples + c0] + da * grid289[r1 * kPatchSamples + c0];
    const float rowB = (1.0f - da) * grid289[r0 * kPatchSamples + c1] + da * grid289[r1 * kPatchSamples + c1];
    return (1.0f - db) * rowA + db * rowB;
}

// The largest vertical distance, in terrain-local units, between the full-resolution samples under
// the patch and the bilinear surface through its 17 x 17 samples. Level 0 uses every sample, so
// its error is 0. The loop visits (16 * step + 1) squared samples, the whole grid for the root,
// which is what makes postponing worthwhile.
float Heightmap::ComputeMaximumHeightError(int x, int y, int level) const
{
    if (level == 0)
        return 0.0f;
    float grid[kPatchGridSize];
    GetPatchHeights(x, y, level, grid);
    const int step = 1 << level;
    const float k = float(1.0 / (17.0 * step));
    const float heightStep = GetHeightStep();
    float error = 0.0f;
    for (int i = 0; i <= 16 * step; ++i)
        for (int j = 0; j <= 16 * step; ++j)
        {
            const float drawn = InterpolatePatchHeight(grid, float(i) * k, float(j) * k);
            const int sx = std::min(16 * step * x + i, m_Width - 1);
            const int sz = std::min(16 * step * y + j, m_Height - 1);
            const float full = heightStep * float(m_Heights[size_t(sx) * size_t(m_Height) + size_t(sz)]);
            error = std::max(error, std::fabs(full - drawn));
        }
    return error;
}

// Takes the range from the same 289 samples the patch's mesh uses, so the bounds fit the mesh at
// this level and not the samples it skips.
void Heightmap::RecomputeMinMaxHeight(int x, int y, int level)
{
    float grid[kPatchGridSize];
    GetPatchHeights(x, y, level, grid);
    float lowest = std::numeric_limits<float>::infinity();
    float highest = -std::numeric_limits<float>::infinity();
    for (float height : grid)
    {
        lowest = std::min(lowest, height);
        highest = std::max(highest, height);
    }
    const size_t index = size_t(GetPatchIndex(x, y, level));
    m_MinMaxPatchHeights[2 * index] = lowest / m_Scale.y;
    m_MinMaxPatchHeights[2 * index + 1] = highest / m_Scale.y;
}

// Reads +infinity while the error is postponed, until ComputeDelayedLod replaces it. The index is
// not checked, so callers need HasGrid and a patch inside the level.
float Heightmap::GetPrecomputedError(int x, int y, int level) const
{
    return m_PrecomputedError[size_t(GetPatchIndex(x, y, level))];
}

// Terrain-local box from the stored height fractions. At level 1, patch x = 1 spans samples 32 to
// 64 along X, each m_Scale.x apart.
AABB Heightmap::GetPatchBounds(int x, int y, int level) const
{
    const int step = 1 << level;
    const size_t index = size_t(GetPatchIndex(x, y, level));
    const Vector3f low(float(16 * step * x) * m_Scale.x, m_Scale.y * m_MinMaxPatchHeights[2 * index],
                       float(16 * step * y) * m_Scale.z);
    const Vector3f high(float(16 * step * (x + 1)) * m_Scale.x, m_Scale.y * m_MinMaxPatchHeights[2 * index + 1],
                        float(16 * step * (y + 1)) * m_Scale.z);
    return AABB((low + high) * 0.5f, (high - low) * 0.5f);
}

void Heightmap::PrecomputeError(int x0, int y0, int width, int height, bool delay)
{
    if (!HasGrid())
        return;
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int step = 1 << level;
        const int count = PatchesPerSide(m_Levels, level);
        for (int y = 0; y < count; ++y)
            for (int x = 0; x < count; ++x)
            {
                // One step past the patch's last sample, so that the rectangle's neighbours refresh too.
                const bool touched = 16 * step * x + 17 * step >= x0 && 16 * step * x <= x0 + width &&
                                     16 * step * y + 17 * step >= y0 && 16 * step * y <= y0 + height;
                // At level 0, patch x = 1 holds samples 16 to 32: a rectangle starting at x0 = 33
                // still touches it (16 + 17 = 33), one starting at 34 does not.
                if (!touched)
                    continue;
                m_PrecomputedError[size_t(GetPatchIndex(x, y, level))] =
                    delay ? kPostponedError : ComputeMaximumHeightError(x, y, level);
                // The bounds are refreshed even when the error is postponed, as they cost only 289
                // samples and must follow the new heights at once.
                RecomputeMinMaxHeight(x, y, level);
            }
    }
}

// The loops run in GetPatchIndex order, which keeps the list ascending without sorting. Storing
// the computed error also clears the marker, so a patch is not listed again until it is postponed
// anew.
void Heightmap::ComputeDelayedLod(std::vector<int>& outPatches)
{
    outPatches.clear();
    if (!HasGrid())
        return;
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int count = PatchesPerSide(m_Levels, level);
        for (int y = 0; y < count; ++y)
            for (int x = 0; x < count; ++x)
            {
                const int index = GetPatchIndex(x, y, level);
                if (m_PrecomputedError[size_t(index)] != kPostponedError)
                    continue;
                m_PrecomputedError[size_t(index)] = ComputeMaximumHeightError(x, y, level);
                RecomputeMinMaxHeight(x, y, level);
                outPatches.push_back(index);
            }
    }
}

// Fills 289 vertices in terrain-local space, vertex i * 17 + j with i along X. A null neighborhood
// is allowed; border normals then use this terrain's clamped samples alone.
void Heightmap::UpdatePatchMesh(Mesh& mesh, int x, int y, int level, const TerrainNeighborhood* neighborhood) const
{
    // Channels the mesh already has are kept; only the three written here are added.
    const UInt32 channels = mesh.GetAvailableChannels() | (1 << kShaderChannelVertex) |
                            (1 << kShaderChannelNormal) | (1 << kShaderChannelTexCoord0);
    mesh.ResizeVertices(kPatchGridSize, channels, mesh.GetStreamsLayout(), mesh.GetChannelsLayout());
    const StrideIterator<Vector3f> positions = mesh.GetVertexBegin();
    const StrideIterator<Vector3f> normals = mesh.GetNormalBegin();
    const StrideIterator<Vector2f> uvs = mesh.GetUvBegin(0);
    const int step = 1 << level;
    const float heightStep = GetHeightStep();
    // Texture coordinates span the whole terrain, not the patch. On a 33-sample side at level 0,
    // patch x = 1 starts at 16/32 = 0.5 and ends at 0.5 + 16/32 = 1.
    const float uStep = float(step) / float(m_Width - 1);
    const float vStep = float(step) / float(m_Height - 1);
    const float uStart = float(16 * step * x) / float(m_Width - 1);
    const float vStart = float(16 * step * y) / float(m_Height - 1);
    for (int i = 0; i < kPatchSamples; ++i)
        for (int j = 0; j < kPatchSamples; ++j)
        {
            const size_t vertex = size_t(i * kPatchSamples + j);
            const int sx = 16 * x + i;
            const int sz = 16 * y + j;
            const size_t sample = size_t(step) * (size_t(sx) * size_t(m_Height) + size_t(sz));
            positions[vertex] = Vector3f(float(sx) * m_Scale.x * float(step), heightStep * float(m_Heights[sample]),
                                         float(sz) * m_Scale.z * float(step));
            uvs[vertex] = Vector2f(uStart + float(i) * uStep, vStart + float(j) * vStep);
            // The normal is taken at full-resolution coordinates whatever the level, so a vertex
            // shared by patches of different levels gets the same normal in both.
            normals[vertex] = CalculateNormalSobelRespectingNeighbors(step * sx, step * sz, neighborhood);
        }
    // These bounds come from the stored minima and maxima, so PrecomputeError must have run since
    // the heights last changed.
    mesh.SetBounds(GetPatchBounds(x, y, level));
    mesh.SetChannelsDirty(mesh.GetAvailableChannels(), false);
}

// Touches only the indices, so a patch can change its edge mask without its vertices being
// rebuilt. The 289 vertices fit 16-bit indices.
void Heightmap::UpdatePatchIndices(Mesh& mesh, int edgeMask)
{
    const PatchIndices& patch = GetPatchIndexStrip(edgeMask);
    mesh.SetIndices(patch.indices.data(), UInt32(patch.indices.size()), 0, patch.topology,
                    kMeshIndicesUInt16 | kMeshIndicesWholeMesh);
}

// Walks to the neighbour along X first and then, from there, along Z, so a corner sample is found
// through the side neighbour's own neighbour. Where a step fails, the coordinate stays outside and
// GetHeight clamps it to the edge of the map reached so far.
float Heightmap::GetHeightRespectingNeighbors(int x, int y, const TerrainNeighborhood* neighborhood) const
{
    const Heightmap* map = this;
    // A neighbour counts only when its terrain data resolves.
    auto step = [&](TerrainNeighborhood::Side side) -> bool {
        const TerrainNeighborhood* next = neighborhood != nullptr ? neighborhood->GetNeighbor(side) : nullptr;
        TerrainData* data = next != nullptr ? next->GetTerrainData() : nullptr;
        if (data == nullptr)
            return false;
        // Both move together, so that the Z step asks the terrain reached by the X step.
        neighborhood = next;
        map = &data->GetHeightmap();
        return true;
    };
    // Neighbouring terrains share their border samples, hence the steps of one less than the side.
    if (x < 0 && step(TerrainNeighborhood::kLeft))
        x += map->m_Width - 1;
    // Taken before the step, which switches map: going right subtracts the width of the terrain
    // being left, going left adds that of the one entered. With 33 samples a side, x = 33 becomes
    // 1 and x = -1 becomes 31, skipping the shared border sample.
    const int widthBefore = map->m_Width;
    if (x >= map->m_Width && step(TerrainNeighborhood::kRight))
        x += 1 - widthBefore;
    if (y < 0 && step(TerrainNeighborhood::kBottom))
        y += map->m_Height - 1;
    const int heightBefore = map->m_Height;
    if (y >= map->m_Height && step(TerrainNeighborhood::kTop))
        y += 1 - heightBefore;
    // The height uses the scale of the map reached, and a neighbour without a grid answers 0.
    return map->GetHeight(x, y);
}

Vector3f Heightmap::CalculateNormalSobelRespectingNeighbors(int x, int y, const TerrainNeighborhood* neighborhood) const
{
    auto h = [&](int dx, int dy) { return GetHeightRespectingNeighbors(x + dx, y + dy, neighborhood); };
    // The weights make gx eight times the slope: heights rising by m_Scale.x per sample give 8.
    // Flat ground gives 0 on both axes and the normal (0, 1, 0).
    const float gx = (h(1, -1) + 2.0f * h(1, 0) + h(1, 1) - h(-1, -1) - 2.0f * h(-1, 0) - h(-1, 1)) / m_Scale.x;
    const float gz = (h(-1, 1) + 2.0f * h(0, 1) + h(1, 1) - h(-1, -1) - 2.0f * h(0, -1) - h(1, -1)) / m_Scale.z;
    // The vertical component is 5, not the 8 the kernel's weights add up to: the normals stay as drawn.
    return NormalizeZeroSafe(Vector3f(-gx, 5.0f, -gz));
}
