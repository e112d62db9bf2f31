// Patch meshes of detail objects: every instance of every prototype of one render mode in one patch,
// placed at random but reproducibly (the generator is seeded per cell), sized and tinted by noise.

#include "Runtime/Terrain/DetailDatabase.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TerrainData.h"

#include <algorithm>
#include <cmath>

namespace
{
// Set on the meshes made here through SetHideFlags, as BuildMesh creates them from code.
const int kDetailMeshHideFlags = 13;
// Spaces the seeds of different patches apart. With 4 patches a side and 8 samples, patch (1, 2),
// slot 1, cell cx 3, cy 0 gets (1 * 4 + 2) * 1013 + 64 + 3 = 6145. Changing the factor moves every
// plant on existing terrains.
const UInt32 kSeedPerPatch = 1013;

// Ordered dither: the fraction of a cell's wanted count that rounds up differs from cell to cell.
const int kDither[64] = {1,  49, 13, 61, 4,  52, 16, 64, 33, 17, 45, 29, 36, 20, 48, 32, 9,  57, 5,  53, 12, 60,
                         8,  56, 41, 25, 37, 21, 44, 28, 40, 24, 3,  51, 15, 63, 2,  50, 14, 62, 35, 19, 47, 31,
                         34, 18, 46, 30, 11, 59, 7,  55, 10, 58, 6,  54, 43, 27, 39, 23, 42, 26, 38, 22};

// Scales a painted count by density and truncates after adding an offset between 1/128 and 127/128
// taken from the table. With density 0.5 and 3 wanted, cell (0, 0) gives int(0.008 + 1.5) = 1 and
// cell (1, 0) gives int(0.508 + 1.5) = 2, so neighbours share out the half plant. At density 1 the
// offset never reaches a whole plant and the painted count comes back exactly.
int DitheredCount(int cx, int cy, float density, int wanted)
{
    return int((float(kDither[(cx & 7) * 8 + (cy & 7)]) - 0.5f) / 64.0f + density * float(wanted));
}

UInt8 ColorByte(float c)
{
    return UInt8(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Between the dry and the healthy colour by the noise value t, in the device's byte order.
ColorRGBA32 InstanceColor(const DetailPrototype& prototype, float t)
{
    const ColorRGBAf c = prototype.healthyColor * t + prototype.dryColor * (1.0f - t);
    // The swap happens here, once per instance, so the later multiplication can work byte by byte
    // without knowing the order.
    if (GetGraphicsCaps().usesBGRAVertexColors)
        return ColorRGBA32(ColorByte(c.b), ColorByte(c.g), ColorByte(c.r), ColorByte(c.a));
    return ColorRGBA32(ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a));
}

// Multiplies matching bytes without a division. Adding 1 to the instance's byte makes 255 a true
// identity: 256 * 160 >> 8 is 160, while an instance byte of 128 gives 129 * 160 >> 8 = 80. A
// prototype byte of 255 likewise hands the instance's byte through unchanged.
ColorRGBA32 MultiplyVertexColors(const ColorRGBA32& prototype, const ColorRGBA32& instance)
{
    const auto times = [](UInt8 a, UInt8 b) { return UInt8(((int(a) + 1) * int(b)) >> 8); };
    return ColorRGBA32(times(instance.r, prototype.r), times(instance.g, prototype.g), times(instance.b, prototype.b),
                       times(instance.a, prototype.a));
}

// Billboards need tangents because their corner offsets travel in that channel. The result must
// agree with the arrays GenerateMesh copies, since it decides which channels the mesh has room
// for.
UInt32 ChannelsOfMode(int renderMode)
{
    const UInt32 common = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                          (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);
    return renderMode == kDetailBillboardWaving ? common | (1u << kShaderChannelTangent) : common;
}

// The per-vertex arrays of a mesh being generated, sized by the counting pass.
struct DetailMeshArrays
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uvs;
    std::vector<Vector2f> uv2s;
    // Filled for billboards alone and left empty in the other modes.
    std::vector<Vector4f> tangents;
    std::vector<UInt16> indices;
};
} // namespace

// Resolves a slot to its prototype, or null if it has no part in this mode. Both the counting and
// the generating pass go through here, so they agree on the slots. A non-null result also promises
// at least one vertex, which lets both passes divide by the vertex count, and a full block of cell
// counts for the slot.
const DetailPrototype* DetailDatabase::PrototypeOfSlot(const DetailPatch& patch, size_t slot, int renderMode) const
{
    const size_t cells = size_t(m_PatchSamples) * size_t(m_PatchSamples);
    // A loaded patch short of counts for the slot takes no part.
    if (patch.layerIndices[slot] >= m_DetailPrototypes.size() || patch.numberOfObjects.size() < (slot + 1) * cells)
        return nullptr;
    const DetailPrototype& prototype = m_DetailPrototypes[patch.layerIndices[slot]];
    if (prototype.renderMode != renderMode || prototype.vertices.empty())
        return nullptr;
    return &prototype;
}

// Works out how much the generating pass may write. Despite the name, the last output counts
// indices, three to a triangle, not triangles.
void DetailDatabase::ComputeVertexAndTriangleCount(const DetailPatch& patch, int renderMode, float density,
                                                   int& vertexCount, int& indexCount) const
{
    vertexCount = 0;
    indexCount = 0;
    const int samples = m_PatchSamples;
    for (size_t slot = 0; slot < patch.layerIndices.size(); ++slot)
    {
        const DetailPrototype* prototype = PrototypeOfSlot(patch, slot, renderMode);
        if (prototype == nullptr)
            continue;
        // Counts lie slot after slot, each a block of samples * samples bytes, row by row within
        // the block.
        const UInt8* counts = patch.numberOfObjects.data() + slot * size_t(samples * samples);
        int count = 0;
        for (int cy = 0; cy < samples; ++cy)
            for (int cx = 0; cx < samples; ++cx)
                if (const int wanted = counts[cy * samples + cx]; wanted > 0)
                    count += DitheredCount(cx, cy, density, wanted);
        const int vertices = int(prototype->vertices.size());
        // Keeps whole instances within the vertex limit: with 10 vertices left, a 4-vertex quad
        // fits twice and 2 stay unused. Later slots get what the earlier ones leave over.
        count = std::min(count, (kMaximumVertices - vertexCount) / vertices);
        vertexCount += count * vertices;
        indexCount += count * int(prototype->triangles.size());
    }
}

// Makes the mesh of one patch in one mode, or returns null if the coordinates are off the grid or
// nothing would be drawn. The caller has to destroy the mesh. Prototypes must have been refreshed
// first, because their vertices, colours and atlas coordinates are copied into it.
Mesh* DetailDatabase::BuildMesh(int patchX, int patchY, const Vector3f& terrainSize, int renderMode, float density)
{
    // The grid check comes first because the index into m_Patches below relies on it.
    if (!HasValidGrid() || patchX < 0 || patchY < 0 || patchX >= m_PatchCount || patchY >= m_PatchCount)
        return nullptr;
    const DetailPatch& patch = m_Patches[size_t(patchX + patchY * m_PatchCount)];
    int vertexCount = 0;
    int indexCount = 0;
    ComputeVertexAndTriangleCount(patch, renderMode, density, vertexCount, indexCount);
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;
    Mesh* mesh = Object::Produce<Mesh>();
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    mesh->SetHideFlags(kDetailMeshHideFlags);
    GenerateMesh(*mesh, patchX, patchY, terrainSize, renderMode, density, vertexCount, indexCount);
    return mesh;
}

// Fills temporary arrays instance by instance, then copies them into the mesh. Reseeding at each
// cell keeps a cell's plants independent of its neighbours, and a lower count drops the last
// plants of the sequence while the earlier ones stay put. The number and order of random draws per
// instance must therefore not change: u, v, then an angle for non-billboards.
void DetailDatabase::GenerateMesh(Mesh& mesh, int patchX, int patchY, const Vector3f& terrainSize, int renderMode,
                                  float density, int vertexCount, int indexCount)
{
    const DetailPatch& patch = m_Patches[size_t(patchX + patchY * m_PatchCount)];
    const Heightmap& heightmap = m_Owner.GetHeightmap();
    const int samples = m_PatchSamples;
    const int patches = m_PatchCount;
    const float cellSize = 1.0f / float(patches * samples);
    const bool billboard = renderMode == kDetailBillboardWaving;

    DetailMeshArrays out;
    out.positions.resize(size_t(vertexCount));
    out.normals.resize(size_t(vertexCount));
    out.colors.resize(size_t(vertexCount));
    out.uvs.resize(size_t(vertexCount));
    out.uv2s.resize(size_t(vertexCount));
    out.indices.resize(size_t(indexCount));
    if (billboard)
        out.tangents.assign(size_t(vertexCount), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    // Running totals of what was really written. They may end below the counted sizes, so the copy
    // at the end goes by them and not by the array lengths.
    int vertexTotal = 0;
    int indexTotal = 0;
    float maxHalfWidth = 0.0f;
    float maxHeight = 0.0f;

    for (size_t slot = 0; slot < patch.layerIndices.size(); ++slot)
    {
        const DetailPrototype* prototype = PrototypeOfSlot(patch, slot, renderMode);
        if (prototype == nullptr)
            continue;
        const DetailPrototype& p = *prototype;
        const int vertices = int(p.vertices.size());
        const int indices = int(p.triangles.size());
        const UInt8* counts = patch.numberOfObjects.data() + slot * size_t(samples * samples);
        for (int cy = 0; cy < samples; ++cy)
            for (int cx = 0; cx < samples; ++cx)
            {
                const int wanted = counts[cy * samples + cx];
                if (wanted == 0)
                    continue;
                // The patch part uses patchX * N + patchY, not the patch's array index.
                m_Random.SetSeed(UInt32(patchX * patches + patchY) * kSeedPerPatch +
                                 UInt32(slot * size_t(samples * samples) + size_t(cy * samples + cx)));
                // The cell's corner as a fraction of the whole terrain. With 4 patches of 8
                // samples, cx 3 in patch 1 gives 3/32 + 1/4 = 0.34375, and the cell spans 1/32
                // from there.
                const float cellU = float(cx) / float(patches * samples) + float(patchX) / float(patches);
                const float cellV = float(cy) / float(patches * samples) + float(patchY) / float(patches);
                // The room left is applied to the wanted count before dithering, whereas the
                // counting pass limits the dithered sum of a whole slot, which is why the two can
                // disagree.
                const int count =
                    DitheredCount(cx, cy, density, std::min(wanted, (kMaximumVertices - vertexTotal) / vertices));
                for (int instance = 0; instance < count; ++instance)
                {
                    // The counting pass caps differently near the limit: never outgrow what it counted.
                    if (vertexTotal + vertices > vertexCount || indexTotal + indices > indexCount)
                        break;
                    const float u = cellU + m_Random.GetFloat() * cellSize;
                    const float v = cellV + m_Random.GetFloat() * cellSize;
                    // Relative to the terrain's corner, not to the world; DetailRenderer adds the
                    // terrain's position when it draws.
                    const Vector3f root(terrainSize.x * u, heightmap.GetInterpolatedHeight(u, v), terrainSize.z * v);
                    // Maps noise of -0.69 to 0 and of 0.793 to 1. The same t drives colour, width
                    // and height, so the healthier plants are also the ones nearer the maximum
                    // size. Noise is sampled at the root's place on the terrain, which makes
                    // patches blend into each other.
                    const float t = (PerlinNoise(root.x * p.noiseSpread, root.z * p.noiseSpread) + 0.69f) / 1.483f;
                    const ColorRGBA32 tint = InstanceColor(p, t);
                    const size_t first = size_t(vertexTotal);
                    for (int j = 0; j < vertices; ++j)
                    {
                        // The second UV set holds the root's place on the terrain, the same for
                        // every vertex of the instance.
                        out.uv2s[first + size_t(j)] = Vector2f(u, v);
                        out.uvs[first + size_t(j)] = p.uvs[size_t(j)];
                        out.colors[first + size_t(j)] = MultiplyVertexColors(p.colors[size_t(j)], tint);
                    }
                    if (billboard)
                    {
                        // Half of the interpolated width: from 1 to 2 at t = 0.5 this is 0.5 +
                        // 0.25 = 0.75, so the quad is 1.5 wide.
                        const float halfWidth = 0.5f * p.minWidth + t * 0.5f * (p.maxWidth - p.minWidth);
                        const float h = p.minHeight + t * (p.maxHeight - p.minHeight);
                        maxHalfWidth = std::max(maxHalfWidth, halfWidth);
                        maxHeight = std::max(maxHeight, h);
                        const Vector3f normal = heightmap.GetInterpolatedNormal(u, v);
                        for (int j = 0; j < vertices; ++j)
                        {
                            // Every vertex sits on the root, so the quad has no area until the
                            // tangent offsets are applied.
                            out.positions[first + size_t(j)] = root;
                            out.normals[first + size_t(j)] = normal;
                        }
                        // Corner offsets of the quad, which the shader spreads along the camera's axes.
                        const Vector4f corners[4] = {{-halfWidth, 0.0f, 0.0f, 0.0f},
                                                     {-halfWidth, h, 0.0f, 0.0f},
                                                     {halfWidth, h, 0.0f, 0.0f},
                                                     {halfWidth, 0.0f, 0.0f, 0.0f}};
                        // The corners follow the vertex order of SetupPrototypeQuad. A prefab mesh
                        // may have another vertex count; vertices past the fourth keep the zero
                        // offset they were assigned.
                        for (int j = 0; j < std::min(vertices, 4); ++j)
                            out.tangents[first + size_t(j)] = corners[j];
                    }
                    else
                    {
                        // A random turn about the vertical axis alone, so plants stay upright on
                        // slopes. A quaternion takes half the angle: a half turn gives (0, 1, 0,
                        // 0).
                        const float angle = m_Random.GetFloat() * 6.283185f;
                        const Quaternionf rotation(0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f));
                        const float width = t * p.maxWidth + (1.0f - t) * p.minWidth;
                        const float h = t * p.maxHeight + (1.0f - t) * p.minHeight;
                        Matrix4x4f placement;
                        placement.SetTRS(root, rotation, Vector3f(width, h, width));
                        const Vector3f terrainNormal = heightmap.GetInterpolatedNormal(u, v);
                        for (int j = 0; j < vertices; ++j)
                        {
                            out.positions[first + size_t(j)] = placement.MultiplyPoint3(p.vertices[size_t(j)]);
                            // A texture quad keeps whatever normals it had: none may be there.
                            const Vector3f own =
                                size_t(j) < p.normals.size() ? p.normals[size_t(j)] : Vector3f(0.0f, 1.0f, 0.0f);
                            // Vertex-lit meshes keep their own shading, turned with the instance.
                            // Waving grass takes the ground's normal and so is lit like the
                            // terrain beneath it.
                            out.normals[first + size_t(j)] =
                                renderMode == kDetailVertexLit ? RotateVectorByQuaternion(rotation, own) : terrainNormal;
                        }
                    }
                    // Prototype indices count from 0 and are shifted to this instance's first
                    // vertex: 2, 3, 0 becomes 10, 11, 8 when 8 vertices precede it. They are
                    // stored in 16 bits, so kMaximumVertices must not exceed 65536.
                    for (int j = 0; j < indices; ++j)
                        out.indices[size_t(indexTotal + j)] = UInt16(p.triangles[size_t(j)] + vertexTotal);
                    vertexTotal += vertices;
                    indexTotal += indices;
                }
            }
    }

    const UInt32 channels = ChannelsOfMode(renderMode);
    mesh.Clear(true);
    // Must precede the iterators below, which point into the storage laid out here.
    mesh.ResizeVertices(UInt32(vertexTotal), channels, mesh.GetStreamsLayout(), mesh.GetChannelsLayout());
    const StrideIterator<Vector3f> positions = mesh.GetVertexBegin();
    const StrideIterator<Vector3f> normals = mesh.GetNormalBegin();
    const StrideIterator<ColorRGBA32> colors = mesh.GetColorBegin();
    const StrideIterator<Vector2f> uvs = mesh.GetUvBegin(0);
    const StrideIterator<Vector2f> uv2s = mesh.GetUvBegin(1);
    for (size_t i = 0; i < size_t(vertexTotal); ++i)
    {
        positions[i] = out.positions[i];
        normals[i] = out.normals[i];
        colors[i] = out.colors[i];
        uvs[i] = out.uvs[i];
        uv2s[i] = out.uv2s[i];
    }
    if (billboard)
    {
        const StrideIterator<Vector4f> tangents = mesh.GetTangentBegin();
        for (size_t i = 0; i < size_t(vertexTotal); ++i)
            tangents[i] = out.tangents[i];
    }
    mesh.SetIndices(out.indices.data(), UInt32(indexTotal), 0, kPrimitiveTriangles, kMeshIndicesUInt16);
    mesh.SetChannelsDirty(channels, true);
    // For billboards this encloses just the roots, since their vertices have not been spread yet.
    mesh.RecalculateBounds();
    if (billboard)
    {
        // The quads unfold around their roots in the shader: room for the widest and tallest.
        const float reach = std::max(maxHalfWidth, maxHeight);
        const AABB& tight = mesh.GetBounds();
        const Vector3f extent = tight.GetExtent();
        // With a widest half width of 0.5 and a tallest of 2, reach is 2: the box grows by 2
        // sideways, and rises by 1 with 1 more extent, so its bottom stays at the lowest root and
        // its top lies 2 above the highest. Without this, patches would be culled while their
        // grass is still in view.
        mesh.SetBounds(AABB(tight.GetCenter() + Vector3f(0.0f, maxHeight * 0.5f, 0.0f),
                            Vector3f(extent.x + reach, extent.y + maxHeight * 0.5f, extent.z + reach)));
    }
}
