#include "Runtime/Terrain/TreeNodes.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
void EncapsulateTreeBounds(AABB& bounds, const AABB& box)
{
    bounds.Encapsulate(box.GetMin());
    bounds.Encapsulate(box.GetMax());
}

void ComputeTreeNodeBounds(TreeNode& node, const TreePlacement& placement)
{
    node.bounds = AABB(placement.WorldPosition(node.trees.front()), Vector3f(0.0f, 0.0f, 0.0f));
    for (const TreeInstance& tree : node.trees)
        EncapsulateTreeBounds(node.bounds, placement.TreeBox(tree));
}

AABB ComputeTreePositionBounds(const std::vector<TreeInstance>& trees, const TreePlacement& placement)
{
    AABB bounds(placement.WorldPosition(trees.front()), Vector3f(0.0f, 0.0f, 0.0f));
    for (const TreeInstance& tree : trees)
        bounds.Encapsulate(placement.WorldPosition(tree));
    return bounds;
}
} // namespace

TreeNode::~TreeNode()
{
    if (batchMesh != nullptr)
        DestroyObjectHighLevel(batchMesh);
}

Vector3f TreePlacement::WorldPosition(const TreeInstance& tree) const
{
    return Scale(terrainSize, tree.position) + terrainPosition;
}

AABB TreePlacement::TreeBox(const TreeInstance& tree) const
{
    const Vector3f position = WorldPosition(tree);
    if (tree.index < 0 || tree.index >= int(prototypes.size()))
        return AABB(position, Vector3f(0.0f, 0.0f, 0.0f));
    const AABB& local = prototypes[static_cast<size_t>(tree.index)].bounds;
    const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
    return AABB(position + Scale(local.GetCenter(), scale), Scale(local.GetExtent(), scale));
}

std::unique_ptr<TreeNode> BuildTreeNodes(const std::vector<TreeInstance>& trees, const TreePlacement& placement,
                                         int leafLimit)
{
    auto root = std::make_unique<TreeNode>();
    if (!trees.empty())
    {
        root->trees = trees;
        SplitTreeNode(*root, placement, leafLimit);
    }
    return root;
}

void SplitTreeNode(TreeNode& node, const TreePlacement& placement, int leafLimit)
{
    ComputeTreeNodeBounds(node, placement);
    if (int(node.trees.size()) <= leafLimit)
        return;
    // Trees standing on one spot cannot be told apart by any plane.
    const AABB feet = ComputeTreePositionBounds(node.trees, placement);
    const Vector3f& spread = feet.GetExtent();
    if (std::fabs(spread.x) < 0.000001f && std::fabs(spread.z) < 0.000001f)
        return;
    node.splitNormal = spread.z < spread.x ? Vector3f(1.0f, 0.0f, 0.0f) : Vector3f(0.0f, 0.0f, 1.0f);
    node.splitOffset = -Dot(node.splitNormal, feet.GetCenter());
    auto front = std::make_unique<TreeNode>();
    auto back = std::make_unique<TreeNode>();
    for (const TreeInstance& tree : node.trees)
        (node.IsInFront(placement.WorldPosition(tree)) ? front : back)->trees.push_back(tree);
    if (front->trees.empty() || back->trees.empty())
        return;
    node.trees.clear();
    node.trees.shrink_to_fit();
    node.front = std::move(front);
    node.back = std::move(back);
    SplitTreeNode(*node.front, placement, leafLimit);
    SplitTreeNode(*node.back, placement, leafLimit);
}

bool InjectTreeIntoNode(TreeNode& root, const TreeInstance& tree, const TreePlacement& placement, int leafLimit)
{
    const Vector3f position = placement.WorldPosition(tree);
    const AABB box = placement.TreeBox(tree);
    TreeNode* node = &root;
    EncapsulateTreeBounds(node->bounds, box);
    while (!node->IsLeaf())
    {
        node = node->IsInFront(position) ? node->front.get() : node->back.get();
        EncapsulateTreeBounds(node->bounds, box);
    }
    // The leaf's batch no longer shows its trees.
    node->lastSortDirection = -1;
    if (node->batchMesh != nullptr)
        DestroyObjectHighLevel(node->batchMesh);
    node->batchMesh = nullptr;
    node->batchFlag = 0;
    if (node->trees.empty())
    {
        node->trees.push_back(tree);
        ComputeTreeNodeBounds(*node, placement);
        return true;
    }
    if (int(node->trees.size()) >= 2 * leafLimit)
        return false;
    node->trees.push_back(tree);
    return true;
}

int GetBillboardSortDirection(const AABB& box, const Vector3f& camera)
{
    const Vector3f low = box.GetMin();
    const Vector3f high = box.GetMax();
    const int xr = camera.x > high.x ? 2 : (camera.x > low.x ? 1 : 0);
    const int zr = camera.z > high.z ? 0 : (camera.z > low.z ? 1 : 2);
    return xr + 3 * zr;
}

std::vector<int> BillboardBatchOrder(const std::vector<TreeInstance>& trees, int direction)
{
    std::vector<int> order(trees.size());
    std::iota(order.begin(), order.end(), 0);
    if (direction == 4)
        return order;
    // From the box toward the camera: the smallest key is the farthest tree.
    const Vector3f toward(float(direction % 3 - 1), 0.0f, float(1 - direction / 3));
    std::vector<float> keys(trees.size());
    for (size_t i = 0; i < trees.size(); ++i)
        keys[i] = Dot(toward, trees[i].position);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    return order;
}
