// Mesh decoding and normal recalculation at the size of a large mesh (60,000 vertices), each beside the
// floor it is measured against: copying the decoded bytes, and a plain normal loop over packed arrays.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
const UInt32 kGridSide = 245; // 60,025 vertices

// A wavy grid with normals, uv and tangents, two triangles a cell.
struct GridMesh
{
    // Owned by this struct and destroyed with it, so a grid must not be copied: both copies would
    // destroy the same mesh.
    Mesh* mesh;
    // The positions and indices stay here after the mesh has received them, so that the plain loop
    // can work on the same geometry without asking the mesh.
    std::vector<Vector3f> positions;
    std::vector<UInt32> indices;

    GridMesh()
    {
        // Has to come before the first object is produced.
        InitializeObjectModelForTests();
        mesh = Object::Produce<Mesh>();
        const UInt32 count = kGridSide * kGridSide;
        positions.resize(count);
        std::vector<Vector3f> normals(count, Vector3f(0, 1, 0));
        std::vector<Vector2f> uv(count);
        std::vector<Vector4f> tangents(count, Vector4f(1, 0, 0, 1));
        for (UInt32 z = 0; z < kGridSide; ++z)
            for (UInt32 x = 0; x < kGridSide; ++x)
            {
                const UInt32 v = z * kGridSide + x;
                // The height varies along both axes, so neighbouring triangles face different ways
                // and the summed normals are not all alike.
                positions[v] = Vector3f(float(x), std::sin(float(x) * 0.1f) * std::cos(float(z) * 0.1f), float(z));
                uv[v] = Vector2f(float(x) / kGridSide, float(z) / kGridSide);
            }
        // Both loops stop one short of the side because a cell also uses the next row and column:
        // 244 × 244 cells, 119,072 triangles.
        for (UInt32 z = 0; z + 1 < kGridSide; ++z)
            for (UInt32 x = 0; x + 1 < kGridSide; ++x)
            {
                const UInt32 v = z * kGridSide + x;
                // For the first cell this gives 0, 245, 1 and 1, 245, 246. In this order the cross
                // product of a triangle's edges points towards +y.
                indices.insert(indices.end(), {v, v + kGridSide, v + 1, v + 1, v + kGridSide, v + kGridSide + 1});
            }
        mesh->SetVertices(positions.data(), count);
        mesh->SetNormals(normals.data(), count);
        mesh->SetUv(0, uv.data(), count);
        mesh->SetTangents(tangents.data(), count);
        mesh->SetIndices(indices.data(), UInt32(indices.size()), 0, kPrimitiveTriangles);
    }
    ~GridMesh() { DestroyObjectHighLevel(mesh, true); }
};

void BM_CompressedMeshDecompress(benchmark::State& state)
{
    GridMesh grid;
    CompressedMesh compressed;
    // Compressed once, outside the loop, so only decoding is timed; each iteration decodes into
    // the same target mesh.
    compressed.Compress(*grid.mesh, 2);
    Mesh* target = Object::Produce<Mesh>();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(compressed.Decompress(*target));
        benchmark::ClobberMemory();
    }
    // Items are vertices in all four benchmarks, so their rates can be compared directly.
    state.SetItemsProcessed(state.iterations() * grid.positions.size());
    DestroyObjectHighLevel(target, true);
}
BENCHMARK(BM_CompressedMeshDecompress)->Unit(benchmark::kMicrosecond);

// The floor: the decoded vertex and index bytes copied once.
void BM_CompressedMeshDecodedBytesMemcpy(benchmark::State& state)
{
    GridMesh grid;
    const VertexData& data = grid.mesh->GetVertexData();
    std::vector<UInt8> source(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize());
    // The index bytes follow the vertex bytes in one block, so a single memcpy covers both.
    source.insert(source.end(), grid.mesh->GetIndexBuffer().begin(), grid.mesh->GetIndexBuffer().end());
    std::vector<UInt8> dest(source.size());
    for (auto _ : state)
    {
        std::memcpy(dest.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * grid.positions.size());
}
BENCHMARK(BM_CompressedMeshDecodedBytesMemcpy)->Unit(benchmark::kMicrosecond);

void BM_MeshRecalculateNormals(benchmark::State& state)
{
    GridMesh grid;
    for (auto _ : state)
    {
        grid.mesh->RecalculateNormals();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * grid.positions.size());
}
BENCHMARK(BM_MeshRecalculateNormals)->Unit(benchmark::kMicrosecond);

// The floor: the same sums over packed arrays with the triangle list at hand.
void BM_PlainNormalLoop(benchmark::State& state)
{
    GridMesh grid;
    std::vector<Vector3f> normals(grid.positions.size());
    for (auto _ : state)
    {
        // The loop below adds to these sums, so they must start from zero each iteration or the
        // previous result would leak in.
        std::fill(normals.begin(), normals.end(), Vector3f::zero);
        for (size_t t = 0; t < grid.indices.size(); t += 3)
        {
            const UInt32 a = grid.indices[t], b = grid.indices[t + 1], c = grid.indices[t + 2];
            // Left unnormalised: its length is twice the triangle's area, so larger triangles
            // weigh more in a shared vertex's normal.
            const Vector3f n = Cross(grid.positions[b] - grid.positions[a], grid.positions[c] - grid.positions[a]);
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
        // Normalising has to wait until every triangle has been added, since a vertex inside the
        // grid is shared by six of them.
        for (Vector3f& n : normals)
            n = NormalizeZeroSafe(n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * grid.positions.size());
}
BENCHMARK(BM_PlainNormalLoop)->Unit(benchmark::kMicrosecond);
} // namespace
