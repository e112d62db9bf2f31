// libFuzzer target for the terrain data: arbitrary bytes read as a TerrainData by the streamed reader
// (either byte order) or against its type tree by the safe reader, its heightmap checked as a load
// checks it, then every patch's bounds, error, mesh and index strip built and heights sampled, every
// detail patch's mesh built in each render mode (each prototype a quad, as a texture gives), and the
// trees as read (unchecked, as a renderer may get them) sorted into the spatial tree with a billboard
// batch mesh per leaf and one more tree injected. It must
// end in a refused or empty terrain at worst, never in a crash, a hang or a huge allocation.
//
// Input: one mode byte (bit 0x01 reads the bytes as big-endian, bit 0x02 takes the safe reader), then
// the terrain data's bytes.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment the target first writes, for every terrain
// data in the files the asset tool's tests wrote, its bytes in all four modes into that folder; it
// fails when there are none.

#include "Runtime/Animation/Tests/StreamByteSwapper.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Serialize/Fuzz/ObjectTransferFuzzing.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeNodes.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
const char* const kToolFiles[] = {"terrain-yes.assets", "terrain-no.assets"};

TypeTree& Tree()
{
    static TypeTree s_Tree;
    return s_Tree;
}

// The stored bytes of every terrain data of one serialized file.
std::vector<dynamic_array<UInt8>> TerrainsOfFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<UInt8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<dynamic_array<UInt8>> terrains;
    // The reader takes the file as memory blocks of its fixed block size.
    std::vector<UInt8*> blocks;
    for (size_t start = 0; start < bytes.size(); start += MemoryCacherRead::kDefaultBlockSize)
        blocks.push_back(bytes.data() + start);
    SerializedFile file;
    if (blocks.empty() ||
        !file.InitializeMemory(path, blocks.data(), UInt32(bytes.size()), 0, kTransferNoVersionCheck))
        return terrains;
    for (const SerializedObjectInfo& object : file.GetObjects())
        if (object.classID == ClassID(TerrainData))
        {
            dynamic_array<UInt8> data;
            data.assign(bytes.data() + object.byteStart, bytes.data() + object.byteStart + object.byteSize);
            terrains.push_back(data);
        }
    return terrains;
}

void WriteSeeds(const std::string& folder)
{
    int written = 0;
    for (const char* name : kToolFiles)
        for (const dynamic_array<UInt8>& native :
             TerrainsOfFile(std::string(TERRAIN_FUZZ_TOOL_CORPUS) + "/" + name))
        {
            const dynamic_array<UInt8> swapped = swaptest::SwappedByTree(Tree(), native);
            for (unsigned char mode = 0; mode < 4; ++mode)
            {
                const dynamic_array<UInt8>& bytes = (mode & 1) != 0 ? swapped : native;
                const std::string seed =
                    std::string(name) + "-" + std::to_string(written) + "-mode" + std::to_string(mode);
                WriteFuzzerSeed(folder, seed.c_str(), mode, bytes.data(), bytes.size());
            }
            ++written;
        }
    if (written == 0)
    {
        std::fprintf(stderr, "no terrain data in the asset tool's files in %s\n", TERRAIN_FUZZ_TOOL_CORPUS);
        std::exit(1);
    }
}

void BuildPatches(const Heightmap& heightmap, Mesh& mesh)
{
    for (int level = heightmap.GetLevels(); level >= 0 && heightmap.HasGrid(); --level)
    {
        const int side = 1 << (heightmap.GetLevels() - level);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                heightmap.GetPatchBounds(x, y, level);
                heightmap.GetPrecomputedError(x, y, level);
                heightmap.UpdatePatchMesh(mesh, x, y, level, nullptr);
                Heightmap::UpdatePatchIndices(mesh, heightmap.GetPatchIndex(x, y, level) & 15);
            }
    }
    for (float at : {-1.0f, 0.0f, 0.37f, 1.0f, 2.0f})
    {
        heightmap.GetInterpolatedHeight(at, 1.0f - at);
        heightmap.GetInterpolatedNormal(at, at);
    }
}
// Every prototype as a texture would make it, so that every slot's cells are generated.
void BuildDetails(TerrainData& terrain)
{
    DetailDatabase& details = terrain.GetDetailDatabase();
    for (DetailPrototype& prototype : details.GetDetailPrototypes())
    {
        prototype.vertices = {{-0.5f, 0, 0}, {-0.5f, 1, 0}, {0.5f, 1, 0}, {0.5f, 0, 0}};
        prototype.colors.assign(4, ColorRGBA32(255, 255, 255, 255));
        prototype.uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        prototype.triangles = {0, 1, 2, 2, 3, 0};
    }
    const int patches = details.HasValidGrid() ? details.GetPatchCount() : 0;
    for (int y = 0; y < patches; ++y)
        for (int x = 0; x < patches; ++x)
            for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
                if (Mesh* mesh = details.BuildMesh(x, y, terrain.GetHeightmap().GetSize(), mode, 0.75f))
                    DeleteObjectInternal(mesh);
}

void BuildBillboardBatches(const TreeNode& node, const TreePlacement& placement, Mesh& mesh)
{
    if (!node.IsLeaf())
    {
        BuildBillboardBatches(*node.front, placement, mesh);
        BuildBillboardBatches(*node.back, placement, mesh);
        return;
    }
    BuildBillboardMesh(mesh, node.trees, placement, {Rectf(0.0f, 0.0f, 0.5f, 1.0f)}, false);
    SetBillboardQuadOrder(
        mesh, BillboardBatchOrder(node.trees, GetBillboardSortDirection(node.bounds, Vector3f(0, 0, 0))));
}

// Prototypes as a prefab would give them, one per stored tree prototype, so that indices past them occur.
void BuildTrees(TerrainData& terrain, Mesh& mesh)
{
    const TreeDatabase& trees = terrain.GetTreeDatabase();
    std::vector<TreeDatabase::Prototype> prototypes(trees.GetTreePrototypes().size());
    for (TreeDatabase::Prototype& prototype : prototypes)
    {
        prototype.bounds = AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1));
        prototype.treeHeight = 4.0f;
        prototype.treeVisibleHeight = 4.0f;
        prototype.treeWidth = 1.9f;
    }
    const TreePlacement placement{prototypes, Vector3f(0, 0, 0), terrain.GetHeightmap().GetSize()};
    std::unique_ptr<TreeNode> root = BuildTreeNodes(trees.GetInstances(), placement, 8);
    BuildBillboardBatches(*root, placement, mesh);
    if (!trees.GetInstances().empty())
        InjectTreeIntoNode(*root, trees.GetInstances().front(), placement, 8);
}

int InitializeTarget(int*, char***)
{
    StartObjectModelForFuzzing();
    static NullGfxDevice s_Device;
    SetGfxDevice(&s_Device);
    TerrainData* terrain = Object::Produce<TerrainData>();
    GenerateTypeTree(*terrain, Tree());
    DeleteObjectInternal(terrain);
    WriteFuzzerSeedsWhenAsked(WriteSeeds);
    return 0;
}

int TestOneInput(const UInt8* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    // A fresh object each time: a field the safe reader does not find keeps the constructor's value.
    TerrainData* terrain = Object::Produce<TerrainData>();
    ReadObjectByModeForFuzzing(*terrain, Tree(), data, size);
    Heightmap& heightmap = terrain->GetHeightmap();
    heightmap.AwakeFromLoad();
    Mesh* mesh = Object::Produce<Mesh>();
    BuildPatches(heightmap, *mesh);
    BuildDetails(*terrain);
    BuildTrees(*terrain, *mesh);
    DeleteObjectInternal(mesh);
    DeleteObjectInternal(terrain);
    return 0;
}

const FuzzTargetRegistration s_Registration("TerrainDataFuzzer", InitializeTarget, TestOneInput);
} // namespace
