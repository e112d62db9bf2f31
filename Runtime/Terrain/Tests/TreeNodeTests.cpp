// The spatial tree over a terrain's trees: splitting across the wider side, the leaves that cannot be
// split, injecting trees, and the nine regions and back-to-front orders of billboard batches.

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/TreeNodes.h"

#include <cmath>
#include <vector>

namespace
{
// One prototype two units wide (x, z) and four high, standing on its foot.
std::vector<TreeDatabase::Prototype> OnePrototype()
{
    std::vector<TreeDatabase::Prototype> prototypes(1);
    prototypes[0].bounds = AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1));
    return prototypes;
}

TreeInstance TreeAt(float x, float z)
{
    TreeInstance tree;
    tree.position = Vector3f(x, 0.0f, z);
    return tree;
}

void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

int CountLeafTrees(const TreeNode& node, int leafLimit, int& leaves)
{
    if (node.IsLeaf())
    {
        ++leaves;
        EXPECT_LE(int(node.trees.size()), leafLimit);
        return int(node.trees.size());
    }
    EXPECT_TRUE(node.trees.empty());
    return CountLeafTrees(*node.front, leafLimit, leaves) + CountLeafTrees(*node.back, leafLimit, leaves);
}

TEST(TreeNodes, NodesSplitAcrossTheWiderSideUntilLeavesHoldTheLimit)
{
    const std::vector<TreeDatabase::Prototype> prototypes = OnePrototype();
    const TreePlacement placement{prototypes, Vector3f(10, 5, 20), Vector3f(100, 50, 10)};
    std::vector<TreeInstance> trees;
    for (int i = 0; i < 8; ++i)
        trees.push_back(TreeAt(float(i) / 7.0f, 0.5f));
    trees[3].widthScale = 2.0f;
    trees[3].heightScale = 3.0f;
    std::unique_ptr<TreeNode> root = BuildTreeNodes(trees, placement, 2);
    ASSERT_FALSE(root->IsLeaf());
    // The feet spread 100 in x and nothing in z: split at their middle, x = 60.
    EXPECT_EQ(root->splitNormal, Vector3f(1, 0, 0));
    EXPECT_FLOAT_EQ(root->splitOffset, -60.0f);
    EXPECT_EQ(root->front->trees.size() + root->back->trees.size(), 0u);
    int leaves = 0;
    EXPECT_EQ(CountLeafTrees(*root, 2, leaves), 8);
    EXPECT_EQ(leaves, 4);
    // The union of the boxes: the scaled tree reaches 12 high and 2 either side of its foot at z = 25.
    ExpectNear(root->bounds.GetMin(), Vector3f(9, 5, 23));
    ExpectNear(root->bounds.GetMax(), Vector3f(111, 17, 27));

    // Empty: a bare leaf.
    EXPECT_TRUE(BuildTreeNodes({}, placement, 2)->IsLeaf());
}

TEST(TreeNodes, TreesThatNoPlaneSeparatesStayInOneLeaf)
{
    const std::vector<TreeDatabase::Prototype> prototypes = OnePrototype();
    // All on one spot, whatever their number.
    const TreePlacement placement{prototypes, Vector3f(0, 0, 0), Vector3f(100, 10, 100)};
    std::unique_ptr<TreeNode> spot =
        BuildTreeNodes(std::vector<TreeInstance>(600, TreeAt(0.25f, 0.75f)), placement, 500);
    EXPECT_TRUE(spot->IsLeaf());
    EXPECT_EQ(spot->trees.size(), 600u);

    // Feet 2 apart at 2^24 + 2 and 2^24 + 4, where the middle rounds onto the far foot: every tree falls
    // behind the plane, so the node stays a leaf.
    const TreePlacement far{prototypes, Vector3f(16777218.0f, 0, 0), Vector3f(2, 10, 2)};
    std::unique_ptr<TreeNode> oneSided = BuildTreeNodes({TreeAt(0, 0), TreeAt(1, 0), TreeAt(0, 0)}, far, 1);
    EXPECT_TRUE(oneSided->IsLeaf());
    EXPECT_EQ(oneSided->trees.size(), 3u);
}

TEST(TreeNodes, InjectingFillsALeafUpToTwiceTheLimit)
{
    const std::vector<TreeDatabase::Prototype> prototypes = OnePrototype();
    const TreePlacement placement{prototypes, Vector3f(0, 0, 0), Vector3f(100, 10, 100)};
    std::unique_ptr<TreeNode> root = BuildTreeNodes({TreeAt(0.1f, 0.5f), TreeAt(0.9f, 0.5f)}, placement, 1);
    ASSERT_FALSE(root->IsLeaf());
    TreeNode& back = *root->back;
    back.lastSortDirection = 3;
    back.batchFlag = 1;
    EXPECT_TRUE(InjectTreeIntoNode(*root, TreeAt(0.2f, 0.0f), placement, 1));
    EXPECT_EQ(back.trees.size(), 2u);
    EXPECT_EQ(back.lastSortDirection, -1);
    EXPECT_EQ(back.batchFlag, 0);
    EXPECT_NEAR(back.bounds.GetMin().z, -1.0f, 1e-4f);
    EXPECT_NEAR(root->bounds.GetMin().z, -1.0f, 1e-4f);
    // Twice the limit: full.
    EXPECT_FALSE(InjectTreeIntoNode(*root, TreeAt(0.3f, 0.5f), placement, 1));
    EXPECT_EQ(back.trees.size(), 2u);

    std::unique_ptr<TreeNode> crowded =
        BuildTreeNodes(std::vector<TreeInstance>(1000, TreeAt(0.5f, 0.5f)), placement, 500);
    EXPECT_FALSE(InjectTreeIntoNode(*crowded, TreeAt(0.5f, 0.5f), placement, 500));
    // An empty root takes the tree and its box.
    std::unique_ptr<TreeNode> empty = BuildTreeNodes({}, placement, 500);
    EXPECT_TRUE(InjectTreeIntoNode(*empty, TreeAt(0.5f, 0.5f), placement, 500));
    ExpectNear(empty->bounds.GetMax(), Vector3f(51, 4, 51));
}

TEST(TreeNodes, BatchesSortFromTheCamerasRegionFarthestFirst)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const struct
    {
        Vector3f camera;
        int region;
    } cases[] = {{{-5, 0, 5}, 0}, {{0, 0, 5}, 1}, {{5, 0, 5}, 2},   {{-5, 0, 0}, 3},
                 {{0, 9, 0}, 4},  {{5, 0, 0}, 5}, {{-5, 0, -5}, 6}, {{0, 0, -5}, 7},
                 {{5, 0, -5}, 8}, {{1, 0, 1}, 4}, {{-1, 0, -1}, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(GetBillboardSortDirection(box, c.camera), c.region) << c.camera.x << " " << c.camera.z;

    const std::vector<TreeInstance> trees = {TreeAt(0.5f, 0.1f), TreeAt(0.9f, 0.9f), TreeAt(0.1f, 0.5f)};
    EXPECT_EQ(BillboardBatchOrder(trees, 4), (std::vector<int>{0, 1, 2}));
    // Camera toward +x: the lowest x first.
    EXPECT_EQ(BillboardBatchOrder(trees, 5), (std::vector<int>{2, 0, 1}));
    // Toward +z and -x (region 0): keys 0.1 - 0.5, 0.9 - 0.9, 0.5 - 0.1.
    EXPECT_EQ(BillboardBatchOrder(trees, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(BillboardBatchOrder(trees, 8), (std::vector<int>{2, 1, 0}));
}

TEST_F(TerrainTest, BillboardQuadsStandAtTheFeetWithTheirCornersTintsAndCells)
{
    std::vector<TreeDatabase::Prototype> prototypes(1);
    prototypes[0].treeHeight = 8.0f;
    prototypes[0].treeVisibleHeight = 6.0f;
    prototypes[0].treeWidth = 4.0f;
    const TreePlacement placement{prototypes, Vector3f(10, 2, 20), Vector3f(100, 10, 100)};
    TreeInstance tall = TreeAt(0.0f, 0.0f);
    tall.widthScale = 2.0f;
    tall.heightScale = 0.5f;
    tall.color = ColorRGBA32(255, 128, 128, 255);
    tall.lightmapColor = ColorRGBA32(255, 255, 128, 128);
    TreeInstance unknown = TreeAt(1.0f, 0.0f);
    unknown.index = 3;
    ScopedObject meshObject(Object::Produce<Mesh>());
    Mesh& mesh = static_cast<Mesh&>(*meshObject);
    BuildBillboardMesh(mesh, {tall, unknown}, placement, {Rectf(0.25f, 0.0f, 0.5f, 1.0f)}, true);

    ASSERT_EQ(mesh.GetVertexCount(), 8u);
    // Half width 4 * 2 / 2; the square side 8 with 6 of it above the foot: top 3, bottom 1 (at h = 0.5);
    // half size 8 * 2 / 2.
    const Vector2f corners[4] = {{-4, -1}, {4, -1}, {-4, 3}, {4, 3}};
    const Vector2f cells[4] = {{0.25f, -8}, {0.75f, -8}, {0.25f, 8}, {0.75f, 8}};
    for (UInt32 v = 0; v < 4; ++v)
    {
        EXPECT_EQ(mesh.GetVertexBegin()[v], Vector3f(10, 2, 20));
        EXPECT_EQ(mesh.GetUvBegin(1)[v], corners[v]);
        EXPECT_EQ(mesh.GetUvBegin(0)[v], cells[v]);
        // 128 * 128 / 255 rounds to 64, 255 * 128 / 255 to 128.
        const ColorRGBA32 tint = mesh.GetColorBegin()[v];
        EXPECT_EQ(std::vector<int>({tint.r, tint.g, tint.b, tint.a}), std::vector<int>({255, 128, 64, 128}));
    }
    // A tree of no known prototype is a point without a cell.
    EXPECT_EQ(mesh.GetVertexBegin()[4], Vector3f(110, 2, 20));
    EXPECT_EQ(mesh.GetUvBegin(1)[7], Vector2f(0, 0));
    EXPECT_EQ(mesh.GetUvBegin(0)[7], Vector2f(0, 0));
    // Bounds: the tall tree's box (centre 2 + (6 - 4) * 0.5 high, extents 4, 2, 4) and the point.
    ExpectNear(mesh.GetBounds().GetMin(), Vector3f(6, 1, 16));
    ExpectNear(mesh.GetBounds().GetMax(), Vector3f(110, 5, 24));
    std::vector<UInt32> indices;
    mesh.GetIndices(indices, 0);
    EXPECT_EQ(indices, (std::vector<UInt32>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
    SetBillboardQuadOrder(mesh, {1, 0});
    mesh.GetIndices(indices, 0);
    EXPECT_EQ(indices, (std::vector<UInt32>{4, 5, 6, 6, 5, 7, 0, 1, 2, 2, 1, 3}));
}

// A tree standing at world (x, z) on a terrain spanning -50 to 50 in x and -100 to 0 in z.
TreeInstance TreeAtWorld(float x, float z)
{
    return TreeAt((x + 50.0f) / 100.0f, (z + 100.0f) / 100.0f);
}

// Culling from a camera at the origin looking down -z, trees two wide and four high.
class TreeCullTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
        ExtractProjectionPlanes(projection, m_Planes);
    }

    TreeCullResults Cull(TreeNode& root, const Vector3f& camera = Vector3f(0, 0, 0))
    {
        TreeCullResults results;
        CullTrees(root, m_Planes, camera, m_Distances, m_Placement, m_Cells, results);
        return results;
    }

    std::vector<TreeDatabase::Prototype> m_Prototypes = OnePrototype();
    TreePlacement m_Placement{m_Prototypes, Vector3f(-50, 0, -100), Vector3f(100, 10, 100)};
    std::vector<Rectf> m_Cells{Rectf(0, 0, 1, 1)};
    TreeCullDistances m_Distances{100.0f, 2500.0f, 400.0f}; // meshes to 10, trees to 50, shadows to 20
    Plane m_Planes[kPlaneFrustumNum];
};

TEST_F(TreeCullTest, NearTreesAreMeshesFartherOnesBillboardsAndTheRestNotDrawn)
{
    std::unique_ptr<TreeNode> root =
        BuildTreeNodes({TreeAtWorld(0, -5), TreeAtWorld(0, -30), TreeAtWorld(0, -60), TreeAtWorld(40, -5)},
                       m_Placement, 500);
    const TreeCullResults results = Cull(*root);
    ASSERT_EQ(results.meshTrees.size(), 1u);
    EXPECT_NEAR(results.meshTrees[0]->temporaryDistance, 25.0f, 1e-3f);
    ASSERT_EQ(results.billboardTrees.size(), 1u);
    EXPECT_NEAR(results.billboardTrees[0]->temporaryDistance, 900.0f, 1e-2f);
    EXPECT_TRUE(results.batches.empty());
}

TEST_F(TreeCullTest, ALeafExactlyAtTheMeshEndIsCulledTreeByTree)
{
    // The box reaches from z = -10 to -12: 10 away in XZ, the mesh end itself.
    std::unique_ptr<TreeNode> root = BuildTreeNodes({TreeAtWorld(0, -11)}, m_Placement, 500);
    TreeCullResults results = Cull(*root);
    EXPECT_TRUE(results.batches.empty());
    EXPECT_EQ(results.billboardTrees.size(), 1u);
    // Just inside the mesh end the leaf is a batch.
    m_Distances.sqrMeshEnd = 99.0f;
    results = Cull(*root);
    EXPECT_TRUE(results.billboardTrees.empty());
    ASSERT_EQ(results.batches.size(), 1u);
    ASSERT_NE(root->batchMesh, nullptr);
    EXPECT_STREQ(root->batchMesh->GetName(), "tree billboard");
    EXPECT_EQ(root->batchMesh->GetVertexCount(), 4u);
}

TEST_F(TreeCullTest, BatchesComeBackToFrontAndResortOnlyInANewRegion)
{
    m_Distances.sqrMeshEnd = 1.0f;
    std::vector<TreeInstance> trees;
    for (float z : {-20.0f, -40.0f})
        for (float x : {-2.0f, 2.0f})
            trees.push_back(TreeAtWorld(x, z));
    std::unique_ptr<TreeNode> root = BuildTreeNodes(trees, m_Placement, 2);
    ASSERT_FALSE(root->IsLeaf());
    TreeCullResults results = Cull(*root);
    ASSERT_EQ(results.batches.size(), 2u);
    EXPECT_LT(results.batches[0]->bounds.GetCenter().z, results.batches[1]->bounds.GetCenter().z);
    TreeNode& nearLeaf = *results.batches[1];
    // The camera is in front of the leaf's x range: region 1.
    EXPECT_EQ(nearLeaf.lastSortDirection, 1);
    const Mesh* mesh = nearLeaf.batchMesh;
    std::vector<UInt32> indices;
    mesh->GetIndices(indices, 0);
    EXPECT_EQ(indices.size(), 12u);

    EXPECT_NEAR(mesh->GetVertexBegin()[indices[0]].x, -2.0f, 1e-4f);

    // Listed again: the same mesh; from the left (region 0) the order is redone.
    results = Cull(*root, Vector3f(-5, 0, 0));
    EXPECT_EQ(nearLeaf.batchMesh, mesh);
    EXPECT_EQ(nearLeaf.lastSortDirection, 0);
    std::vector<UInt32> resorted;
    mesh->GetIndices(resorted, 0);
    // The right tree, farther from a camera on the left, comes first.
    EXPECT_NEAR(mesh->GetVertexBegin()[resorted[0]].x, 2.0f, 1e-4f);
}

TEST_F(TreeCullTest, ShadowCastersAreTheTreesOutsideTheViewInsideTheCasterPlanes)
{
    // Behind the camera (out of view) and ahead (in view); a box of caster planes around both.
    std::unique_ptr<TreeNode> root =
        BuildTreeNodes({TreeAtWorld(0, -5), TreeAtWorld(0, 5), TreeAtWorld(0, 30)}, m_Placement, 500);
    const Plane casters[2] = {Plane(Vector3f(0, 0, 1), 10.0f), Plane(Vector3f(0, 0, -1), 10.0f)};
    std::vector<TreeInstance*> meshTrees;
    CullShadowCasters(*root, casters, 2, m_Planes, Vector3f(0, 0, 0), m_Distances, m_Placement, meshTrees);
    ASSERT_EQ(meshTrees.size(), 1u);
    EXPECT_NEAR(meshTrees[0]->temporaryDistance, 25.0f, 1e-3f);
    EXPECT_NEAR(m_Placement.WorldPosition(*meshTrees[0]).z, 5.0f, 1e-4f);
}
} // namespace
