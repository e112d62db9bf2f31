#pragma once
// The spatial tree over a terrain's trees: each internal node split in two by a vertical plane across
// the wider side of its trees' feet, each leaf holding up to a limit of trees. A leaf far from the camera
// is drawn as one batch of billboards whose back-to-front order depends on which of nine regions around
// the leaf the camera stands in.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Terrain/TreeDatabase.h"

#include <memory>
#include <vector>

struct TreeNode
{
    TreeNode() = default;
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;
    ~TreeNode();

    bool IsLeaf() const { return front == nullptr; }
    // Whether the world point lies on the front side of the split plane.
    bool IsInFront(const Vector3f& point) const { return Dot(splitNormal, point) + splitOffset > 0.0f; }

    std::vector<TreeInstance> trees;                                            // only leaves hold trees
    AABB bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)); // of every tree below
    Mesh* batchMesh = nullptr;  // owned, while the leaf is drawn as a batch
    int lastSortDirection = -1; // the order the batch mesh's indices hold; -1 for none
    int currentSortDirection = 0;
    int batchFlag = 0; // 0 no batch, 1 built and listed this frame, -1 listed last frame only
    Vector3f splitNormal = Vector3f(1.0f, 0.0f, 0.0f);
    float splitOffset = 0.0f;
    std::unique_ptr<TreeNode> front;
    std::unique_ptr<TreeNode> back;
};

// Where the trees of a terrain stand and how big their prototypes are.
struct TreePlacement
{
    const std::vector<TreeDatabase::Prototype>& prototypes;
    Vector3f terrainPosition;
    Vector3f terrainSize;

    Vector3f WorldPosition(const TreeInstance& tree) const;
    // The prototype's bounds scaled by the tree's width (x, z) and height (y) at its world position; a tree
    // of no known prototype is a point.
    AABB TreeBox(const TreeInstance& tree) const;
};

std::unique_ptr<TreeNode> BuildTreeNodes(const std::vector<TreeInstance>& trees,
                                         const TreePlacement& placement, int leafLimit);
void SplitTreeNode(TreeNode& node, const TreePlacement& placement, int leafLimit);
// Adds the tree to the leaf it falls in; false when that leaf already holds twice the limit.
bool InjectTreeIntoNode(TreeNode& root, const TreeInstance& tree, const TreePlacement& placement,
                        int leafLimit);

// The region of the camera around the box, 0 to 8: xr + 3 * zr with xr 0, 1, 2 from -x to +x and zr 0,
// 1, 2 from +z to -z; 4 is inside the box's XZ range.
int GetBillboardSortDirection(const AABB& box, const Vector3f& camera);
// The trees' order for drawing a batch from that region, farthest from the camera first; region 4
// keeps the stored order.
std::vector<int> BillboardBatchOrder(const std::vector<TreeInstance>& trees, int direction);

// The most trees one billboard batch draws: its quads' indices are 16-bit.
constexpr int kMaxBillboardBatchTrees = 16384;

// Fills the mesh with one billboard quad per tree: four vertices at the tree's foot, coloured by its tint,
// the first UV in the prototype's cell of the imposter texture (none for a prototype without one) and
// the second UV the corner offsets that the billboard shader turns toward the camera. With indices, the
// quads in list order become sub-mesh 0.
void BuildBillboardMesh(Mesh& mesh, const std::vector<TreeInstance>& trees, const TreePlacement& placement,
                        const std::vector<Rectf>& imposterCells, bool withIndices);
// Writes the quads of the trees in that order as sub-mesh 0.
void SetBillboardQuadOrder(Mesh& mesh, const std::vector<int>& order);

// The squared distances culling compares with.
struct TreeCullDistances
{
    float sqrMeshEnd;        // nearer trees are drawn as meshes
    float sqrTreeDistance;   // farther trees are not drawn
    float sqrShadowDistance; // farther shadow casters are not drawn
};

// What one cull of the spatial tree draws: trees as meshes and as single billboards (each with its
// squared XZ distance in its temporary distance), and leaves as billboard batches, back to front.
struct TreeCullResults
{
    std::vector<TreeInstance*> meshTrees;
    std::vector<TreeInstance*> billboardTrees;
    std::vector<TreeNode*> batches;
};

// Culls the node and its subtree against the view planes from the camera. A leaf wholly beyond the mesh
// end becomes a batch: its mesh is built on first listing (batchFlag 0) and its index order redone only
// when the camera's region changed.
void CullTrees(TreeNode& node, const Plane viewPlanes[kPlaneFrustumNum], const Vector3f& camera,
               const TreeCullDistances& distances, const TreePlacement& placement,
               const std::vector<Rectf>& imposterCells, TreeCullResults& results);
// Adds to meshTrees the trees within the tree distance whose boxes reach into the shadow caster planes
// but not into the view: the casters of shadows from outside the view.
void CullShadowCasters(TreeNode& node, const Plane* casterPlanes, int casterPlaneCount,
                       const Plane viewPlanes[kPlaneFrustumNum], const Vector3f& camera,
                       const TreeCullDistances& distances, const TreePlacement& placement,
                       std::vector<TreeInstance*>& meshTrees);
