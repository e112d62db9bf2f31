// The spatial tree over a terrain's trees: splitting across the wider side, the leaves that cannot be
// split, injecting trees, and the nine regions and back-to-front orders of billboard batches.

#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/TreeNodes.h"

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
    std::unique_ptr<TreeNode> spot = BuildTreeNodes(std::vector<TreeInstance>(600, TreeAt(0.25f, 0.75f)), placement, 500);
    EXPECT_TRUE(spot->IsLeaf());
    EXPECT_EQ(spot->trees.size(), 600u);

    // Feet 2 apart at 2^24 + 2 and 2^24 + 4, where the middle rounds onto the far foot: every tree falls
    // behind the plane, so the node stays a leaf.
    const TreePlacement far{prototypes, Vector3f(16777218.0f, 0, 0), Vector3f(2, 10, 2)};
    std::unique_ptr<TreeNode> oneSided =
        BuildTreeNodes({TreeAt(0, 0), TreeAt(1, 0), TreeAt(0, 0)}, far, 1);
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

    std::unique_ptr<TreeNode> crowded = BuildTreeNodes(std::vector<TreeInstance>(1000, TreeAt(0.5f, 0.5f)), placement, 500);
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
    } cases[] = {{{-5, 0, 5}, 0}, {{0, 0, 5}, 1},  {{5, 0, 5}, 2},  {{-5, 0, 0}, 3}, {{0, 9, 0}, 4},
                 {{5, 0, 0}, 5},  {{-5, 0, -5}, 6}, {{0, 0, -5}, 7}, {{5, 0, -5}, 8}, {{1, 0, 1}, 4},
                 {{-1, 0, -1}, 6}};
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
} // namespace
