// Tree culling for a camera moving over a terrain of 1,025 x 1,025 heights (1,024 units a side) with
// 10,000 trees: the spatial tree's cull (nodes out of view or range skipped whole, leaves beyond the mesh
// range kept as billboard batches whose meshes are built when a leaf comes into the batch range and
// re-sorted only when the camera changes region around it, the rest sorted into mesh and billboard
// trees) against a plain loop that tests every tree's box against the same six planes and sorts it by
// the same distances. One run each over the same camera path; the counters give what the last frame
// drew (mesh trees, single billboards, batches and the trees in them).

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Terrain/TreeNodes.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
const int kForestTrees = 10000;
const float kForestSide = 1024.0f;
const float kBillboardDistance = 80.0f;
const float kTreeDistance = 600.0f;
const float kCrossFade = 10.0f;

struct ForestScene
{
    ScopedGameObjects objects;
    std::vector<TreeDatabase::Prototype> prototypes;
    std::vector<TreeInstance> trees;
    std::unique_ptr<TreeNode> root;
    Camera* camera = nullptr;
    TreeCullDistances distances{};

    ForestScene()
    {
        InitializeObjectModelForTests();
        SetManagerPtrInContext(ManagerContext::kRenderManager, Object::Produce(ClassID(RenderManager)));
        // Two prototypes: a slim tree 10 high and a wide one 6 high, feet at their origin.
        prototypes.resize(2);
        const float heights[2] = {10.0f, 6.0f}, widths[2] = {4.0f, 7.0f};
        for (int i = 0; i < 2; ++i)
        {
            TreeDatabase::Prototype& p = prototypes[size_t(i)];
            p.bounds = AABB(Vector3f(0, heights[i] * 0.5f, 0), Vector3f(widths[i] * 0.5f, heights[i] * 0.5f, widths[i] * 0.5f));
            p.treeHeight = heights[i];
            p.treeVisibleHeight = heights[i];
            p.treeWidth = widths[i] * 0.95f;
            p.treeAspectRatio = p.treeWidth / p.treeHeight;
        }
        std::mt19937 random(2026);
        std::uniform_real_distribution<float> across(0.0f, 1.0f), scale(0.8f, 1.2f);
        for (int i = 0; i < kForestTrees; ++i)
        {
            TreeInstance tree;
            tree.position = Vector3f(across(random), across(random) * 0.2f, across(random));
            tree.widthScale = scale(random);
            tree.heightScale = scale(random);
            tree.index = i % 2;
            trees.push_back(tree);
        }
        root = BuildTreeNodes(trees, Placement(), kTreeLeafLimit);

        Transform& eye = objects.Make("Camera");
        camera = static_cast<Camera*>(AddComponent(eye.GetGameObject(), ClassID(Camera)));
        camera->SetNear(0.5f);
        camera->SetFar(kTreeDistance);
        const TreeRenderDistances frame =
            ComputeTreeRenderDistances(kBillboardDistance, kTreeDistance, kCrossFade, true);
        distances = TreeCullDistances{frame.sqrMeshEnd, frame.sqrTreeDistance, 0.0f};
    }

    TreePlacement Placement() const
    {
        return TreePlacement{prototypes, Vector3f(0, 0, 0), Vector3f(kForestSide, 100.0f, kForestSide)};
    }

    // Frame f of the path: a circle of 300 units round the middle, 30 units up, looking ahead along it.
    Vector3f MoveCamera(int frame, Plane planes[kPlaneFrustumNum])
    {
        const float angle = float(frame) * 0.01f;
        const float middle = kForestSide * 0.5f;
        Transform& eye = camera->GetGameObject().GetComponent<Transform>();
        const Vector3f position(middle + 300.0f * std::cos(angle), 30.0f, middle + 300.0f * std::sin(angle));
        eye.SetPosition(position);
        eye.SetLocalEulerAngles(Vector3f(10.0f, -angle * 180.0f / 3.14159265f, 0.0f));
        ExtractProjectionPlanes(camera->GetWorldToClipMatrix(), planes);
        return position;
    }
};

ForestScene& GetForestScene()
{
    static ForestScene* s_Scene = new ForestScene();
    return *s_Scene;
}

void ReportFrame(benchmark::State& state, size_t meshTrees, size_t billboards, size_t batches, size_t batched)
{
    state.counters["meshTrees"] = double(meshTrees);
    state.counters["billboards"] = double(billboards);
    state.counters["batches"] = double(batches);
    state.counters["batchedTrees"] = double(batched);
    state.SetItemsProcessed(state.iterations() * kForestTrees);
}

// The renderer's per-frame work: cull, keep the batches of leaves listed again and free the others, cap
// the mesh trees.
void BM_TreeCull(benchmark::State& state)
{
    ForestScene& scene = GetForestScene();
    const TreePlacement placement = scene.Placement();
    const std::vector<Rectf> cells(2, Rectf(0, 0, 0.5f, 1));
    std::vector<TreeNode*> batches;
    TreeCullResults results;
    std::vector<TreeInstance> meshTrees, billboards;
    int frame = 0;
    for (auto _ : state)
    {
        Plane planes[kPlaneFrustumNum];
        const Vector3f eye = scene.MoveCamera(frame++, planes);
        for (TreeNode* node : batches)
            node->batchFlag = -1;
        results = TreeCullResults();
        CullTrees(*scene.root, planes, eye, scene.distances, placement, cells, results);
        for (TreeNode* node : batches)
            if (node->batchFlag == -1)
            {
                DestroyObjectHighLevel(node->batchMesh);
                node->batchMesh = nullptr;
                node->batchFlag = 0;
            }
        batches = results.batches;
        meshTrees.clear();
        billboards.clear();
        for (const TreeInstance* tree : results.meshTrees)
            meshTrees.push_back(*tree);
        for (const TreeInstance* tree : results.billboardTrees)
            billboards.push_back(*tree);
        LimitMeshTrees(meshTrees, billboards, 50);
        benchmark::DoNotOptimize(billboards.data());
    }
    size_t batched = 0;
    for (const TreeNode* node : batches)
        batched += node->trees.size();
    ReportFrame(state, meshTrees.size(), billboards.size(), batches.size(), batched);
}
BENCHMARK(BM_TreeCull)->Unit(benchmark::kMicrosecond)->Iterations(300);

// Every tree's box against the planes, then its squared distance against the same ranges.
void BM_PlainTreeLoop(benchmark::State& state)
{
    ForestScene& scene = GetForestScene();
    const TreePlacement placement = scene.Placement();
    std::vector<TreeInstance> meshTrees, billboards;
    int frame = 0;
    for (auto _ : state)
    {
        Plane planes[kPlaneFrustumNum];
        const Vector3f eye = scene.MoveCamera(frame++, planes);
        meshTrees.clear();
        billboards.clear();
        for (TreeInstance tree : scene.trees)
        {
            if (!IntersectAABBFrustumFull(placement.TreeBox(tree), planes))
                continue;
            const Vector3f foot = placement.WorldPosition(tree);
            tree.temporaryDistance = (foot.x - eye.x) * (foot.x - eye.x) + (foot.z - eye.z) * (foot.z - eye.z);
            if (tree.temporaryDistance < scene.distances.sqrMeshEnd)
                meshTrees.push_back(tree);
            else if (tree.temporaryDistance < scene.distances.sqrTreeDistance)
                billboards.push_back(tree);
        }
        LimitMeshTrees(meshTrees, billboards, 50);
        benchmark::DoNotOptimize(billboards.data());
    }
    ReportFrame(state, meshTrees.size(), billboards.size(), 0, 0);
}
BENCHMARK(BM_PlainTreeLoop)->Unit(benchmark::kMicrosecond)->Iterations(300);
} // namespace
