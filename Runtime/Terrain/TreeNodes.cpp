/*
 * Sorts a terrain's trees into a binary tree of vertical split planes and walks it to choose what
 * gets drawn. Building goes top-down: a node's bounds are taken from its trees, which then move
 * into two children until a leaf is small enough. Culling prunes subtrees by distance and frustum,
 * turns a far leaf into one billboard batch and sorts the trees of nearer leaves one by one. A
 * leaf keeps its batch mesh between culls, with batchFlag telling whether to rebuild the mesh and
 * lastSortDirection whether to rewrite its indices, so code that changes a leaf's trees must reset
 * both.
 */
#include "Runtime/Terrain/TreeNodes.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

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
    // Starts from a point at a real tree's foot, since a box started at the origin would stretch
    // to include it. The node must hold at least one tree.
    node.bounds = AABB(placement.WorldPosition(node.trees.front()), Vector3f(0.0f, 0.0f, 0.0f));
    for (const TreeInstance& tree : node.trees)
        EncapsulateTreeBounds(node.bounds, placement.TreeBox(tree));
}

// Bounds the feet alone, not the crowns, so that the split plane follows where trees stand and not
// how wide they are. The list must not be empty.
AABB ComputeTreePositionBounds(const std::vector<TreeInstance>& trees, const TreePlacement& placement)
{
    AABB bounds(placement.WorldPosition(trees.front()), Vector3f(0.0f, 0.0f, 0.0f));
    for (const TreeInstance& tree : trees)
        bounds.Encapsulate(placement.WorldPosition(tree));
    return bounds;
}
// The tree's colour lit by its lightmap colour, each component rounded to a byte.
ColorRGBA32 BillboardTint(const TreeInstance& tree)
{
    // Reads the four channels through a pointer to the first, which relies on them being
    // consecutive bytes. A colour byte of 200 under a light byte of 128 gives 100.39, stored as
    // 100.
    const UInt8* colour = &tree.color.r;
    const UInt8* light = &tree.lightmapColor.r;
    UInt8 tint[4];
    for (int i = 0; i < 4; ++i)
    {
        const float lit = std::clamp(float(colour[i]) / 255.0f * (float(light[i]) / 255.0f), 0.0f, 1.0f);
        tint[i] = UInt8(lit * 255.0f + 0.5f);
    }
    return ColorRGBA32(tint[0], tint[1], tint[2], tint[3]);
}
// Height is ignored, and a point above or below the box has distance 0. For a box from 0 to 10 on
// both axes, the point x 13, z -4 gives 3 * 3 + 4 * 4 = 25.
float SqrDistancePointAABBXZ(const Vector3f& point, const AABB& box)
{
    const Vector3f low = box.GetMin();
    const Vector3f high = box.GetMax();
    const float dx = point.x < low.x ? low.x - point.x : (point.x > high.x ? point.x - high.x : 0.0f);
    const float dz = point.z < low.z ? low.z - point.z : (point.z > high.z ? point.z - high.z : 0.0f);
    return dx * dx + dz * dz;
}

float SqrDistanceXZ(const Vector3f& a, const Vector3f& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z);
}

// Far side first, so that batches come back to front.
std::pair<TreeNode*, TreeNode*> ChildrenFarFirst(TreeNode& node, const Vector3f& camera)
{
    if (node.IsInFront(camera))
        return {node.back.get(), node.front.get()};
    return {node.front.get(), node.back.get()};
}

void AddBillboardBatch(TreeNode& node, const TreePlacement& placement,
                       const std::vector<Rectf>& imposterCells, std::vector<TreeNode*>& batches)
{
    // Flag 0 means that no usable mesh exists. A leaf listed last frame arrives with -1, skips the
    // build and only has its flag set back to 1 below.
    if (node.batchFlag == 0)
    {
        if (node.batchMesh != nullptr)
            DestroyObjectHighLevel(node.batchMesh);
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        mesh->Reset();
        mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        mesh->SetHideFlags(Object::kDontSave);
        mesh->SetName("tree billboard");
        BuildBillboardMesh(*mesh, node.trees, placement, imposterCells, false);
        node.batchMesh = mesh;
        // The mesh was built without indices, so the remembered direction is dropped to make
        // CullTrees write them before the batch is drawn.
        node.lastSortDirection = -1;
    }
    node.batchFlag = 1;
    batches.push_back(&node);
}
} // namespace

// The node owns its batch mesh; the children go with their unique_ptr members and free their own.
TreeNode::~TreeNode()
{
    if (batchMesh != nullptr)
        DestroyObjectHighLevel(batchMesh);
}

Vector3f TreePlacement::WorldPosition(const TreeInstance& tree) const
{
    // Stored positions are fractions of the terrain's size: 0.5 on a terrain 1000 wide lies 500
    // from the terrain's corner.
    return Scale(terrainSize, tree.position) + terrainPosition;
}

AABB TreePlacement::TreeBox(const TreeInstance& tree) const
{
    const Vector3f position = WorldPosition(tree);
    if (tree.index < 0 || tree.index >= int(prototypes.size()))
        return AABB(position, Vector3f(0.0f, 0.0f, 0.0f));
    const AABB& local = prototypes[static_cast<size_t>(tree.index)].bounds;
    const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
    // The centre is scaled along with the extent, so the box grows from the foot. With centre y 5,
    // extent y 5 and height scale 2, it reaches from 0 to 20 above the foot.
    return AABB(position + Scale(local.GetCenter(), scale), Scale(local.GetExtent(), scale));
}

// The nodes hold copies of the trees, so later changes to the list do not reach them without an
// injection or a rebuild. An empty list gives a single leaf with no trees and a zero box at the
// origin.
std::unique_ptr<TreeNode> BuildTreeNodes(const std::vector<TreeInstance>& trees,
                                         const TreePlacement& placement, int leafLimit)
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
    // Must come before the split, which empties this node's list.
    ComputeTreeNodeBounds(node, placement);
    if (int(node.trees.size()) <= leafLimit)
        return;
    // Trees standing on one spot cannot be told apart by any plane.
    const AABB feet = ComputeTreePositionBounds(node.trees, placement);
    const Vector3f& spread = feet.GetExtent();
    if (std::fabs(spread.x) < 0.000001f && std::fabs(spread.z) < 0.000001f)
        return;
    // The plane is set across the wider axis, through the middle of the feet. With feet from x 0
    // to 100 and z 0 to 40, the normal is +x and the offset -50: a tree at x 70 gives 20 and goes
    // to the front, one at exactly 50 gives 0 and goes to the back.
    node.splitNormal = spread.z < spread.x ? Vector3f(1.0f, 0.0f, 0.0f) : Vector3f(0.0f, 0.0f, 1.0f);
    node.splitOffset = -Dot(node.splitNormal, feet.GetCenter());
    auto front = std::make_unique<TreeNode>();
    auto back = std::make_unique<TreeNode>();
    for (const TreeInstance& tree : node.trees)
        (node.IsInFront(placement.WorldPosition(tree)) ? front : back)->trees.push_back(tree);
    // Rounding can put the trees all on one side. Returning before the list is cleared leaves the
    // node a leaf with its trees, and it also means that both children below are non-empty and
    // smaller than their parent, which ends the recursion.
    if (front->trees.empty() || back->trees.empty())
        return;
    node.trees.clear();
    node.trees.shrink_to_fit();
    node.front = std::move(front);
    node.back = std::move(back);
    SplitTreeNode(*node.front, placement, leafLimit);
    SplitTreeNode(*node.back, placement, leafLimit);
}

// Walks down by the same foot test that SplitTreeNode used, growing the bounds on the way so that
// culling does not prune the new tree. The bounds have grown and the batch is gone even when the
// result is false; the tree is then not stored, and the caller has to rebuild.
bool InjectTreeIntoNode(TreeNode& root, const TreeInstance& tree, const TreePlacement& placement,
                        int leafLimit)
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
    // The mesh lacks the new tree. Flag 0 makes the next AddBillboardBatch build another.
    if (node->batchMesh != nullptr)
        DestroyObjectHighLevel(node->batchMesh);
    node->batchMesh = nullptr;
    node->batchFlag = 0;
    // An empty leaf started with a zero box at the origin, which the growth above kept inside the
    // bounds. They are computed afresh, after the push because that needs a first tree.
    if (node->trees.empty())
    {
        node->trees.push_back(tree);
        ComputeTreeNodeBounds(*node, placement);
        return true;
    }
    // Leaves are not split here but may overfill. With a limit of 10, a leaf of 19 trees takes a
    // twentieth and a leaf of 20 refuses.
    if (int(node->trees.size()) >= 2 * leafLimit)
        return false;
    node->trees.push_back(tree);
    return true;
}

int GetBillboardSortDirection(const AABB& box, const Vector3f& camera)
{
    const Vector3f low = box.GetMin();
    const Vector3f high = box.GetMax();
    // A camera beyond both high sides gives 2 + 3 * 0 = 2, and one beyond both low sides 0 + 3 * 2
    // = 6.
    const int xr = camera.x > high.x ? 2 : (camera.x > low.x ? 1 : 0);
    const int zr = camera.z > high.z ? 0 : (camera.z > low.z ? 1 : 2);
    return xr + 3 * zr;
}

std::vector<int> BillboardBatchOrder(const std::vector<TreeInstance>& trees, int direction)
{
    std::vector<int> order(trees.size());
    std::iota(order.begin(), order.end(), 0);
    // In this region the direction below would be the zero vector and give equal keys, so there is
    // nothing to sort by.
    if (direction == 4)
        return order;
    // From the box toward the camera: the smallest key is the farthest tree.
    const Vector3f toward(float(direction % 3 - 1), 0.0f, float(1 - direction / 3));
    std::vector<float> keys(trees.size());
    for (size_t i = 0; i < trees.size(); ++i)
        keys[i] = Dot(toward, trees[i].position);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    return order;
}

void BuildBillboardMesh(Mesh& mesh, const std::vector<TreeInstance>& trees, const TreePlacement& placement,
                        const std::vector<Rectf>& imposterCells, bool withIndices)
{
    // 16-bit indices reach the first kMaxBillboardBatchTrees quads; a leaf of more trees on one spot
    // (which no plane splits) draws those.
    const size_t count = std::min(trees.size(), size_t(kMaxBillboardBatchTrees));
    const UInt32 channels = (1 << kShaderChannelVertex) | (1 << kShaderChannelColor) |
                            (1 << kShaderChannelTexCoord0) | (1 << kShaderChannelTexCoord1);
    // The vertex buffer is sized before the iterators are taken, because they point into it.
    mesh.ResizeVertices(UInt32(4 * count), channels, mesh.GetStreamsLayout(), mesh.GetChannelsLayout());
    const StrideIterator<Vector3f> positions = mesh.GetVertexBegin();
    const StrideIterator<ColorRGBA32> colours = mesh.GetColorBegin();
    const StrideIterator<Vector2f> cellUVs = mesh.GetUvBegin(0);
    const StrideIterator<Vector2f> corners = mesh.GetUvBegin(1);
    MinMaxAABB bounds;
    for (size_t i = 0; i < count; ++i)
    {
        const TreeInstance& tree = trees[i];
        // A tree of unknown prototype gets zero sizes and so a quad without area. Its vertices are
        // still written, which keeps quad i belonging to tree i.
        const bool known = tree.index >= 0 && tree.index < int(placement.prototypes.size());
        const TreeDatabase::Prototype* prototype =
            known ? &placement.prototypes[size_t(tree.index)] : nullptr;
        const float height = known ? prototype->treeHeight : 0.0f;
        const float visibleHeight = known ? prototype->treeVisibleHeight : 0.0f;
        const float width = known ? prototype->treeWidth : 0.0f;
        const float w = tree.widthScale;
        const float h = tree.heightScale;
        const float halfWidth = width * w * 0.5f;
        // The quad is square around the taller of width and height, so the imposter cell is not stretched.
        const float side = std::max(width, height);
        // Splits the padding evenly above and below. With width 12, height 10, visible height 9
        // and scales of 1, side is 12 and extra 1, so top is 10 and bottom 2, which together span
        // the side.
        const float extra = (side - height) * 0.5f;
        const float top = (visibleHeight + extra) * h;
        const float bottom = (height - visibleHeight + extra) * h;
        const float halfSize = side * w * 0.5f;
        const Rectf cell = tree.index >= 0 && size_t(tree.index) < imposterCells.size()
                               ? imposterCells[size_t(tree.index)]
                               : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        const ColorRGBA32 lit = BillboardTint(tree);
        ColorRGBA32 tint = lit;
        if (mesh.AreColorsSwizzled())
            SwapColorRedBlue(tint, lit);

        const Vector3f foot = placement.WorldPosition(tree);
        const size_t first = 4 * i;
        // The first component is a texture coordinate at the cell's left or right edge; the second
        // carries half the quad's scaled size, negative for the lower corners.
        const Vector2f cellUV[4] = {{cell.x, -halfSize},
                                    {cell.x + cell.width, -halfSize},
                                    {cell.x, halfSize},
                                    {cell.x + cell.width, halfSize}};
        const Vector2f corner[4] = {
            {-halfWidth, -bottom}, {halfWidth, -bottom}, {-halfWidth, top}, {halfWidth, top}};
        for (size_t v = 0; v < 4; ++v)
        {
            positions[first + v] = foot;
            colours[first + v] = tint;
            cellUVs[first + v] = cellUV[v];
            corners[first + v] = corner[v];
        }
        // The four vertices share the foot, so bounds taken from them would miss the crown. With
        // height 10 and visible height 9 the box reaches from 1 below the foot to 9 above it.
        const AABB box(Vector3f(foot.x, foot.y + (visibleHeight - height * 0.5f) * h, foot.z),
                       Vector3f(halfWidth, height * h * 0.5f, halfWidth));
        if (i == 0)
            bounds = MinMaxAABB(box.GetMin(), box.GetMax());
        else
        {
            bounds.Encapsulate(box.GetMin());
            bounds.Encapsulate(box.GetMax());
        }
    }
    mesh.SetBounds(count == 0 ? AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)) : AABB(bounds));
    mesh.SetChannelsDirty(mesh.GetAvailableChannels(), false);
    // Without indices the caller must call SetBillboardQuadOrder before drawing, as CullTrees
    // does.
    if (withIndices)
    {
        std::vector<int> order(count);
        std::iota(order.begin(), order.end(), 0);
        SetBillboardQuadOrder(mesh, order);
    }
}

void SetBillboardQuadOrder(Mesh& mesh, const std::vector<int>& order)
{
    std::vector<UInt16> indices;
    indices.reserve(6 * order.size());
    for (int tree : order)
    {
        // BillboardBatchOrder lists the whole leaf, while the mesh has vertices for the first
        // kMaxBillboardBatchTrees trees only.
        if (tree >= kMaxBillboardBatchTrees)
            continue;
        // Tree 3 starts at vertex 12 and gives 12, 13, 14 and 14, 13, 15. The last permitted tree,
        // 16383, ends at vertex 65535, the largest 16-bit index.
        const UInt16 first = UInt16(4 * tree);
        for (UInt16 corner : {0, 1, 2, 2, 1, 3})
            indices.push_back(UInt16(first + corner));
    }
    mesh.SetIndices(indices.data(), UInt32(indices.size()), 0, kPrimitiveTriangles, kMeshIndicesUInt16);
}

void CullTrees(TreeNode& node, const Plane viewPlanes[kPlaneFrustumNum], const Vector3f& camera,
               const TreeCullDistances& distances, const TreePlacement& placement,
               const std::vector<Rectf>& imposterCells, TreeCullResults& results)
{
    const float distanceXZ = SqrDistancePointAABBXZ(camera, node.bounds);
    if (distances.sqrTreeDistance < distanceXZ || !IntersectAABBFrustumFull(node.bounds, viewPlanes))
        return;
    if (!node.IsLeaf())
    {
        // The far child goes first so that batches are appended back to front, as blending
        // billboards over one another needs.
        const auto [far, near] = ChildrenFarFirst(node, camera);
        CullTrees(*far, viewPlanes, camera, distances, placement, imposterCells, results);
        CullTrees(*near, viewPlanes, camera, distances, placement, imposterCells, results);
        return;
    }
    if (distanceXZ > distances.sqrMeshEnd)
    {
        node.currentSortDirection = GetBillboardSortDirection(node.bounds, camera);
        // Must come before the direction test: it makes sure that there is a mesh, and a rebuild
        // resets lastSortDirection so that the indices get written.
        AddBillboardBatch(node, placement, imposterCells, results.batches);
        if (node.currentSortDirection != node.lastSortDirection)
        {
            node.lastSortDirection = node.currentSortDirection;
            SetBillboardQuadOrder(*node.batchMesh,
                                  BillboardBatchOrder(node.trees, node.currentSortDirection));
        }
        return;
    }
    // The leaf reaches inside the mesh end, so its trees are sorted singly. With a mesh end of 50
    // and a tree distance of 200, a squared distance of 900 gives a mesh, 10000 a billboard and
    // 62500 nothing. The results point into this vector and hold until it changes.
    for (TreeInstance& tree : node.trees)
    {
        if (!IntersectAABBFrustumFull(placement.TreeBox(tree), viewPlanes))
            continue;
        tree.temporaryDistance = SqrDistanceXZ(placement.WorldPosition(tree), camera);
        if (tree.temporaryDistance < distances.sqrMeshEnd)
            results.meshTrees.push_back(&tree);
        else if (tree.temporaryDistance < distances.sqrTreeDistance)
            results.billboardTrees.push_back(&tree);
    }
}

void CullShadowCasters(TreeNode& node, const Plane* casterPlanes, int casterPlaneCount,
                       const Plane viewPlanes[kPlaneFrustumNum], const Vector3f& camera,
                       const TreeCullDistances& distances, const TreePlacement& placement,
                       std::vector<TreeInstance*>& meshTrees)
{
    // The shadow distance is measured in XZ, but the tree distance here includes height, so a
    // camera high above the node can prune it.
    if (distances.sqrShadowDistance < SqrDistancePointAABBXZ(camera, node.bounds) ||
        distances.sqrTreeDistance < SqrDistancePointAABB(camera, node.bounds))
        return;
    if (!node.IsLeaf())
    {
        const auto [far, near] = ChildrenFarFirst(node, camera);
        CullShadowCasters(*far, casterPlanes, casterPlaneCount, viewPlanes, camera, distances, placement,
                          meshTrees);
        CullShadowCasters(*near, casterPlanes, casterPlaneCount, viewPlanes, camera, distances, placement,
                          meshTrees);
        return;
    }
    for (TreeInstance& tree : node.trees)
    {
        tree.temporaryDistance = SqrDistanceXZ(placement.WorldPosition(tree), camera);
        if (tree.temporaryDistance >= distances.sqrTreeDistance)
            continue;
        const AABB box = placement.TreeBox(tree);
        // Trees inside the view are left out because TreeRenderer::Render queues its mesh trees
        // with shadows itself once they are past the cross-fade.
        if (IntersectAABBPlaneBounds(box, casterPlanes, casterPlaneCount) &&
            !IntersectAABBFrustumFull(box, viewPlanes))
            meshTrees.push_back(&tree);
    }
}
