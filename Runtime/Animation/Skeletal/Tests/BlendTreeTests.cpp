// Blend trees: the 1D threshold weights, the three 2D algorithms (weights never negative and summing
// to 1 at random points, the centre and degenerate cases), the leaves and duration of a tree, and how
// many leaves can play at once.

#include "Runtime/Animation/Skeletal/BlendTree.h"
#include "Runtime/Animation/Skeletal/HeapAllocator.h"
#include "Runtime/Animation/Skeletal/RuntimeMemory.h"
#include "Runtime/Animation/Skeletal/Tests/ClipTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

using namespace cliptest;

namespace
{
// Inner writes these identifiers into its nodes and Tree binds them to the float slots 0 and 1
// that EvaluatedTree::Evaluate fills, so the three places must agree.
constexpr UInt32 kBlendX = 500, kBlendY = 501;

// A tree built in an arena: node 0 the root; parameters x and y as the tree's float values 0 and 1.
class TreeBuilder
{
public:
    // The arena holds the nodes, their arrays and the finished tree, so the builder must outlive
    // whatever uses the result of Tree.
    ArenaAllocator arena{kMemAnimation};

    // A node's index is its place in the order of Leaf and Inner calls, so the first call makes
    // the root. A negative duration stands for a clip played in reverse.
    BlendTreeNodeConstant& Leaf(UInt32 clip, float duration = 1)
    {
        BlendTreeNodeConstant& node = NewNode();
        node.m_ClipID = clip;
        node.m_Duration = duration;
        return node;
    }
    // The children are node indices and may name nodes that do not exist yet. Later calls must
    // then create them in exactly that order.
    BlendTreeNodeConstant& Inner(UInt32 type, const std::vector<UInt32>& children)
    {
        BlendTreeNodeConstant& node = NewNode();
        node.m_BlendType = type;
        node.m_BlendEventID = kBlendX;
        node.m_BlendEventYID = kBlendY;
        node.m_ChildCount = UInt32(children.size());
        node.m_ChildIndices.Reset(CopyToArena(arena, children));
        return node;
    }
    // Thresholds are matched to children by position, so there must be one for each child, in the
    // order given to Inner.
    void Thresholds(BlendTreeNodeConstant& node, const std::vector<float>& thresholds)
    {
        Blend1dDataConstant* data = ConstructRecords<Blend1dDataConstant>(arena, 1);
        data->m_ChildCount = UInt32(thresholds.size());
        data->m_ChildThresholdArray.Reset(CopyToArena(arena, thresholds));
        node.m_Blend1dData.Reset(data);
    }
    // Positions with every other child as a neighbour; pair data by the Cartesian rule (the pair vector
    // from the child to its neighbour, the inverse of its squared length), or for polar bands the angle
    // and magnitude differences with the inverse of the average magnitude.
    Blend2dDataConstant& Positions(BlendTreeNodeConstant& node, const std::vector<Vector2f>& positions, bool polar)
    {
        const UInt32 n = UInt32(positions.size());
        Blend2dDataConstant* data = ConstructRecords<Blend2dDataConstant>(arena, 1);
        // The entries on the diagonal, a child paired with itself, are skipped by the loop and
        // keep their zeros.
        std::vector<float> magnitudes(n), factors(n * n, 0);
        std::vector<Vector2f> pairs(n * n, Vector2f{0, 0});
        // Records holding offset pointers are built in place: a copy would move what they point from.
        MotionNeighborList* neighbours = ConstructRecords<MotionNeighborList>(arena, n);
        for (UInt32 i = 0; i < n; ++i)
        {
            magnitudes[i] = Magnitude(positions[i]);
            std::vector<UInt32> others;
            for (UInt32 j = 0; j < n; ++j)
            {
                if (j == i)
                    continue;
                others.push_back(j);
                const Vector2f v{positions[j].x - positions[i].x, positions[j].y - positions[i].y};
                if (polar)
                {
                    const float magnitudeI = Magnitude(positions[i]), magnitudeJ = Magnitude(positions[j]);
                    // A child at the origin has no direction, so its angle to any other child is
                    // taken as 0.
                    const float angle = magnitudeI == 0 || magnitudeJ == 0 ? 0 : AngleBetween(positions[i], positions[j]);
                    const float average = (magnitudeI + magnitudeJ) / 2;
                    // The pair from child i to child j is stored at n * j + i, so with two
                    // children the pair from 0 to 1 is entry 2. For magnitudes 1 and 3 the average
                    // is 2, which gives a difference of (3 − 1) / 2 = 1 and a factor of 0.5. Two
                    // children at the origin have an average of 0 and get zeros instead of a
                    // division by it.
                    pairs[n * j + i] = Vector2f{angle, average > 0 ? (magnitudeJ - magnitudeI) / average : 0};
                    factors[n * j + i] = average > 0 ? 1 / average : 0;
                }
                else
                {
                    pairs[n * j + i] = v;
                    // Two children a distance of 2 apart give 1 / 4. Multiplying a dot product
                    // with v by this turns it into the fraction of the way from child i to child
                    // j.
                    factors[n * j + i] = 1 / SqrMagnitude(v);
                }
            }
            neighbours[i].m_Count = UInt32(others.size());
            neighbours[i].m_NeighborArray.Reset(CopyToArena(arena, others));
        }
        data->m_ChildCount = n;
        data->m_ChildPositionArray.Reset(CopyToArena(arena, positions));
        data->m_ChildMagnitudeCount = n;
        data->m_ChildMagnitudeArray.Reset(CopyToArena(arena, magnitudes));
        data->m_ChildPairVectorCount = n * n;
        data->m_ChildPairVectorArray.Reset(CopyToArena(arena, pairs));
        data->m_ChildPairAvgMagInvCount = n * n;
        data->m_ChildPairAvgMagInvArray.Reset(CopyToArena(arena, factors));
        data->m_ChildNeighborListCount = n;
        data->m_ChildNeighborListArray.Reset(neighbours);
        node.m_Blend2dData.Reset(data);
        // The caller gets the record itself, so a test can change single pair entries after they
        // were computed.
        return *data;
    }
    // Call this after the last node was added, as the node count is taken here. Calling it again
    // makes another tree record over the same nodes, and a builder without nodes gives an empty
    // tree.
    BlendTreeConstant& Tree()
    {
        BlendTreeConstant* tree = ConstructRecords<BlendTreeConstant>(arena, 1);
        tree->m_NodeCount = UInt32(m_Nodes.size());
        OffsetPtr<BlendTreeNodeConstant>* array = ConstructRecords<OffsetPtr<BlendTreeNodeConstant>>(arena, m_Nodes.size());
        for (size_t i = 0; i < m_Nodes.size(); ++i)
            array[i].Reset(m_Nodes[i]);
        tree->m_NodeArray.Reset(array);
        ValueArrayConstant* parameters = ConstructRecords<ValueArrayConstant>(arena, 1);
        parameters->m_Count = 2;
        // The last number of each entry is the parameter's index among the float values: x is 0
        // and y is 1.
        parameters->m_ValueArray.Reset(CopyToArena<ValueConstant>(arena, {{kBlendX, 0, kFloatType, 0}, {kBlendY, 0, kFloatType, 1}}));
        tree->m_BlendEventArrayConstant.Reset(parameters);
        return *tree;
    }

private:
    BlendTreeNodeConstant& NewNode()
    {
        m_Nodes.push_back(ConstructRecords<BlendTreeNodeConstant>(arena, 1));
        return *m_Nodes.back();
    }
    // Only pointers are kept here, so the references handed out by Leaf and Inner stay valid when
    // the vector grows.
    std::vector<BlendTreeNodeConstant*> m_Nodes;
};

// A tree with its parameters, output and workspace.
struct EvaluatedTree
{
    // Members are initialised in the order they are declared, and the creation calls in the
    // constructor allocate from this heap, so it must stay ahead of the pointers. It is also
    // destroyed after the destructor body has returned their memory.
    HeapAllocator heap{kMemAnimation};
    // Only a reference is held, so the builder must be declared before this object and so be
    // destroyed after it.
    const BlendTreeConstant& tree;
    ValueArray* parameters;
    BlendTreeOutput* output;
    BlendTreeWorkspace* workspace;

    // The output has room for 8 leaves; the largest tree evaluated in these tests has six clips.
    explicit EvaluatedTree(const BlendTreeConstant& constant)
        : tree(constant), parameters(CreateValueArray(*constant.m_BlendEventArrayConstant, heap)),
          output(CreateBlendTreeOutput(8, heap)), workspace(CreateBlendTreeWorkspace(constant, heap))
    {
    }
    ~EvaluatedTree()
    {
        DestroyBlendTreeWorkspace(workspace, heap);
        DestroyBlendTreeOutput(output, heap);
        DestroyValueArray(parameters, heap);
    }
    // The weight of each clip 1..clips (0 when it does not play).
    std::vector<float> Evaluate(float x, float y, UInt32 clips)
    {
        parameters->m_FloatValues[0] = x;
        parameters->m_FloatValues[1] = y;
        EvaluateBlendTree(tree, *parameters, *output, *workspace);
        std::vector<float> weights(clips, 0);
        // Unused entries carry kNoClip and are passed over wherever they stand. Clip numbers start
        // at 1, so clip 3 adds to weights[2], and `clips` must be at least the highest number in
        // the tree. Adding rather than assigning sums the leaves that share a clip.
        for (UInt32 i = 0; i < output->m_Capacity; ++i)
            if (output->m_Leaves[i].m_ClipID != kNoClip)
                weights[output->m_Leaves[i].m_ClipID - 1] += output->m_Leaves[i].m_Weight;
        return weights;
    }
};

void ExpectWeights(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // A failed size check returns from this helper before the loop can index past the shorter
    // vector; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6f) << "child " << i;
}

// A root of the type over the clips 1..n, their positions (or 1D thresholds from the x's).
BlendTreeConstant& ClipTree(TreeBuilder& builder, UInt32 type, const std::vector<Vector2f>& positions)
{
    // The root is node 0 and the leaves follow it, so node c and clip c carry the same number.
    // This holds only for a new builder whose first node is this root.
    std::vector<UInt32> children(positions.size());
    std::iota(children.begin(), children.end(), 1u);
    BlendTreeNodeConstant& root = builder.Inner(type, children);
    // In one dimension the y of each position is ignored. Of the 2D types, only the freeform
    // directional one gets polar pair data; the others get the Cartesian kind.
    if (type == kBlendTree1D)
    {
        std::vector<float> thresholds;
        for (const Vector2f& p : positions)
            thresholds.push_back(p.x);
        builder.Thresholds(root, thresholds);
    }
    else
        builder.Positions(root, positions, type == kBlendTree2DFreeformDirectional);
    // Each clip lasts as many seconds as its number, so the blended duration also shows which
    // clips were mixed.
    for (UInt32 c = 0; c < positions.size(); ++c)
        builder.Leaf(c + 1, float(c + 1));
    return builder.Tree();
}
} // namespace

TEST(BlendTreeTest, OneDimensionalThresholdsWeighTwoNeighboursAndClampOutside)
{
    TreeBuilder builder;
    EvaluatedTree tree(ClipTree(builder, kBlendTree1D, {{0, 0}, {1, 0}, {2, 0}}));
    struct Case
    {
        float x;
        std::vector<float> weights;
        float duration;
    };
    // At x = 1.5 the point lies halfway between the thresholds 1 and 2, so the duration is 0.5 * 2
    // + 0.5 * 3 = 2.5. Values outside the range play the nearest end clip alone.
    const Case cases[] = {{1.5f, {0, 0.5f, 0.5f}, 2.5f}, {-3, {1, 0, 0}, 1}, {5, {0, 0, 1}, 3}, {1, {0, 1, 0}, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        ExpectWeights(tree.Evaluate(c.x, 0, 3), c.weights);
        EXPECT_FLOAT_EQ(tree.output->m_Duration, c.duration);
    }
    // Equal thresholds reached by x: the later child takes the whole weight, nothing is NaN.
    const float equal[] = {0, 1, 1, 2};
    const float expected[] = {0, 0, 1, 0};
    // The two equal thresholds enclose an interval of width zero, where a plain interpolation
    // would compute 0 / 0. The exact comparison also fails on NaN, since NaN equals nothing.
    for (UInt32 i = 0; i < 4; ++i)
        EXPECT_EQ(Weight1D(equal, 4, i, 1.0f), expected[i]) << i;
}

TEST(BlendTreeTest, DirectionalBlendsAtTheCentreAndInDegenerateLayouts)
{
    struct Case
    {
        const char* what;
        std::vector<Vector2f> positions;
        Vector2f point;
        std::vector<float> weights;
    };
    // In "between two children" the point is 0.25 * (1, 0) + 0.5 * (0, 1), and the centre child
    // takes the remaining 0.25. In "beyond the segment" the two factors are 2 and 2; their sum
    // exceeds 1, so they are scaled down to 0.5 each and nothing is left over. With two centre
    // children no child gets any weight.
    const Case cases[] = {
        {"origin with a centre child", {{1, 0}, {0, 0}, {0, 1}}, {0, 0}, {0, 1, 0}},
        {"origin without one", {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}, {0, 0}, {0.25f, 0.25f, 0.25f, 0.25f}},
        {"two centre children", {{0, 0}, {1, 0}, {0, 0}}, {0.5f, 0.5f}, {0, 0, 0}},
        {"between two children", {{0, 0}, {1, 0}, {0, 1}}, {0.25f, 0.5f}, {0.25f, 0.25f, 0.5f}},
        {"beyond the segment", {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, {2, 2}, {0.5f, 0.5f, 0, 0}},
        // Opposite children make a zero determinant: the side counts as missing, all goes to the rest.
        {"zero determinant", {{1, 0}, {-1, 0}}, {0, 1}, {0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TreeBuilder builder;
        EvaluatedTree tree(ClipTree(builder, kBlendTree2DSimpleDirectional, c.positions));
        ExpectWeights(tree.Evaluate(c.point.x, c.point.y, UInt32(c.positions.size())), c.weights);
    }
}

TEST(BlendTreeTest, EveryTypeGivesWeightsThatAreNotNegativeAndSumToOneAtRandomPoints)
{
    // The layouts are indexed by the numeric value of the blend type, so their order has to follow
    // those values.
    const std::vector<Vector2f> layouts[] = {
        {{-1, 0}, {0, 0}, {0.5f, 0}, {2, 0}},
        {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}},
        {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {2, 2}},
        {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}},
    };
    std::mt19937 random(11);
    // The range reaches past the outermost child of each layout, so points outside the children
    // are sampled as well as points between them.
    std::uniform_real_distribution<float> coordinate(-3, 3);
    for (UInt32 type = 0; type < 4; ++type)
    {
        SCOPED_TRACE(testing::Message() << "type " << type);
        TreeBuilder builder;
        const std::vector<Vector2f>& positions = layouts[type];
        const UInt32 n = UInt32(positions.size());
        EvaluatedTree tree(ClipTree(builder, type, positions));
        for (int sample = 0; sample < 200; ++sample)
        {
            // C++ does not fix which of the two coordinates is drawn first, so the points may
            // differ between compilers. The checks below hold for any point and do not depend on
            // it.
            const std::vector<float> weights = tree.Evaluate(coordinate(random), coordinate(random), n);
            for (float w : weights)
                EXPECT_GE(w, 0.0f);
            EXPECT_NEAR(std::accumulate(weights.begin(), weights.end(), 0.0f), 1.0f, 1e-6f);
        }
        // At a child's own position the Cartesian bands must give that child everything: its own
        // terms are 1, and the band of each other child has fallen to 0 there.
        if (type == kBlendTree2DFreeformCartesian)
            for (UInt32 c = 0; c < n; ++c)
            {
                std::vector<float> own(n, 0);
                own[c] = 1;
                ExpectWeights(tree.Evaluate(positions[c].x, positions[c].y, n), own);
            }
    }
}

TEST(BlendTreeTest, BandWeightsThatAreAllZeroStayZero)
{
    TreeBuilder builder;
    BlendTreeNodeConstant& root = builder.Inner(kBlendTree2DFreeformCartesian, {1, 2});
    // With two children, entry 2 is the pair from child 0 to child 1, computed here as (1, 0) and
    // then reversed by the test.
    Blend2dDataConstant& data = builder.Positions(root, {{0, 0}, {1, 0}}, false);
    // Pair data pointing both children away from the point: every band term is negative.
    data.m_ChildPairVectorArray[2] = Vector2f{-1, 0};
    builder.Leaf(1);
    builder.Leaf(2);
    EvaluatedTree tree(builder.Tree());
    // At x = −5, child 0's term is 1 − (−5)(−1) = −4 and child 1's is 1 − (−6)(−1) = −5. Both are
    // cut to 0, and the zero sum must not be used as a divisor.
    ExpectWeights(tree.Evaluate(-5, 0, 2), {0, 0});
    EXPECT_EQ(tree.output->m_Duration, 1.0f);
}

TEST(BlendTreeTest, LeavesCarryTheirFlagsAndTheDuration)
{
    TreeBuilder single;
    // This leaf is also the root, so it plays with the full weight. The sign of its duration turns
    // into the reverse flag, and the output reports the positive length 2.5.
    BlendTreeNodeConstant& leaf = single.Leaf(1, -2.5f);
    leaf.m_Mirror = true;
    leaf.m_CycleOffset = 0.25f;
    EvaluatedTree tree(single.Tree());
    ExpectWeights(tree.Evaluate(0, 0, 1), {1});
    const BlendTreeLeaf& played = tree.output->m_Leaves[0];
    EXPECT_TRUE(played.m_Reverse);
    EXPECT_TRUE(played.m_Mirror);
    EXPECT_EQ(played.m_CycleOffset, 0.25f);
    EXPECT_EQ(tree.output->m_Duration, 2.5f);
    // Entries that do not play must be marked with kNoClip, because readers of the output go
    // through its whole capacity.
    EXPECT_EQ(tree.output->m_Leaves[1].m_ClipID, kNoClip);

    // A tree without nodes plays nothing but still reports a duration of 1, not 0.
    TreeBuilder empty;
    EvaluatedTree none(empty.Tree());
    none.Evaluate(0, 0, 0);
    EXPECT_EQ(none.output->m_Duration, 1.0f);
}

TEST(BlendTreeTest, TheLeavesThatCanPlayAtOnceAreCountedPerNodeType)
{
    TreeBuilder one, line, square, nested;
    one.Leaf(1);
    // The returned tree is dropped on purpose of counting later: the builder keeps the nodes, and
    // its Tree call below wraps them again.
    ClipTree(line, kBlendTree1D, {{0, 0}, {1, 0}, {2, 0}});
    ClipTree(square, kBlendTree2DFreeformCartesian, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    // A 1D root over a leaf and a 2D node of three clips: the node and its neighbour leaf play together.
    nested.Inner(kBlendTree1D, {1, 2});
    nested.Leaf(1);
    // The children 3, 4 and 5 are node indices; the leaves added there carry the clips 2, 3 and 4.
    nested.Inner(kBlendTree2DSimpleDirectional, {3, 4, 5});
    nested.Leaf(2);
    nested.Leaf(3);
    nested.Leaf(4);
    // A leaf counts as 1. A 1D node mixes at most two neighbours, so three clips count as 2, while
    // a 2D node can mix all its children and counts 4. The nested tree adds one leaf and a 2D node
    // of three: 1 + 3 = 4.
    EXPECT_EQ(MaxPlayingLeaves(one.Tree()), 1u);
    EXPECT_EQ(MaxPlayingLeaves(line.Tree()), 2u);
    EXPECT_EQ(MaxPlayingLeaves(square.Tree()), 4u);
    EXPECT_EQ(MaxPlayingLeaves(nested.Tree()), 4u);
}
