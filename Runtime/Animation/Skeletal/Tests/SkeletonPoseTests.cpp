/*
 * Checks the skeleton pose functions against results worked out another way: GLM matrices for
 * whole trees, hand-picked offsets for single chains, and the per-transform blend functions for
 * pose blending. Each test builds a SkeletonFixture, whose arena supplies a skeleton and two poses
 * made for it, then writes transforms into one pose and reads the converted or blended ones from
 * another. Several expectations rely on a new pose holding default transforms, so that an
 * untouched node still compares equal to xform{}.
 */
#include "Runtime/Animation/ArenaAllocator.h"
#include "Runtime/Animation/Skeletal/HeapAllocator.h"
#include "Runtime/Animation/Skeletal/Tests/SkeletalTestSupport.h"
#include "Runtime/Animation/Skeletal/XformBlend.h"

#include <algorithm>
#include <cstring>

using namespace skeletaltest;

namespace
{
// Members initialise in declaration order: the arena must exist before the skeleton, and the
// skeleton before the two poses made from it.
struct SkeletonFixture
{
    ArenaAllocator arena{kMemAnimation};
    Skeleton* skeleton;
    SkeletonPose* local;
    SkeletonPose* global;

    SkeletonFixture(const std::vector<int>& parents)
        : skeleton(MakeSkeleton(arena, parents)), local(CreateSkeletonPose(*skeleton, arena)),
          global(CreateSkeletonPose(*skeleton, arena))
    {
    }
};
} // namespace

TEST(SkeletonPoseTest, LocalAndGlobalConvertBothWaysOnRandomTrees)
{
    RandomValues random;
    for (int tree = 0; tree < 20; ++tree)
    {
        SkeletonFixture f(RandomParents(random, 64));
        for (UInt32 i = 0; i < 64; ++i)
        {
            f.local->m_X[i] = random.Transform();
            // The scale is uniform because a non-uniform one combined with rotations further down
            // the chain gives shear, which a translation, rotation and scale cannot hold, so the
            // way back would not match.
            f.local->m_X[i].s = float4{1, 1, 1, 1} * random.Uniform(0.8f, 1.25f);
        }
        SkeletonPoseLocalToGlobal(*f.skeleton, *f.local, *f.global);

        // The reference: each node's chain composed with GLM matrices.
        for (UInt32 i = 0; i < 64; ++i)
        {
            glm::mat4 m(1);
            // Climbs from the node to its root, putting each ancestor's matrix on the left, so a
            // chain 0, 1, 2 ends as M0 * M1 * M2.
            for (int n = int(i); n != -1; n = f.skeleton->m_Node[n].m_ParentId)
            {
                const xform& x = f.local->m_X[n];
                m = glm::translate(glm::mat4(1), ToGlm3(x.t)) * glm::mat4_cast(ToGlmQuat(x.q)) * glm::scale(glm::mat4(1), ToGlm3(x.s)) * m;
            }
            // Column 3 of a GLM matrix is the translation. Only positions are compared, yet they
            // depend on the rotations and scales of all the ancestors.
            ASSERT_TRUE(Near(f.global->m_X[i].t, FromGlm3(glm::vec3(m[3])), 1e-4f));
        }

        SkeletonPose* back = CreateSkeletonPose(*f.skeleton, f.arena);
        // Starting a chain at every node covers the tree without having to find its leaves.
        for (int leaf = 63; leaf >= 0; --leaf)
            SkeletonPoseGlobalToLocalChain(*f.skeleton, *f.global, *back, leaf, -1);
        for (UInt32 i = 0; i < 64; ++i)
            ASSERT_TRUE(Near(back->m_X[i], f.local->m_X[i], 1e-4f)) << i;
    }
}

TEST(SkeletonPoseTest, ChainConversionsStopAtTheStopNode)
{
    // A single chain of four nodes, each one unit along x from its parent, so a global x simply
    // counts the nodes on the way.
    SkeletonFixture f({-1, 0, 1, 2});
    for (UInt32 i = 0; i < 4; ++i)
        f.local->m_X[i].t = float4{1, 0, 0, 0};
    f.global->m_X[1].t = float4{10, 0, 0, 0}; // read as it stands when node 2 is the stop
    // Only node 2 is converted, on top of the planted value: 10 + 1 = 11. Node 1 must keep its 10.
    SkeletonPoseLocalToGlobalNode(*f.skeleton, *f.local, *f.global, 2, 2);
    EXPECT_EQ(f.global->m_X[2].t.x, 11.0f);
    EXPECT_EQ(f.global->m_X[1].t.x, 10.0f);
    // With -1 the chain runs from the root, so the planted 10 no longer counts and four unit steps
    // give 4.
    SkeletonPoseLocalToGlobalNode(*f.skeleton, *f.local, *f.global, 3, -1);
    EXPECT_EQ(f.global->m_X[3].t.x, 4.0f);

    const float4 turn = math::normalize(float4{0, 0.3f, 0, 1});
    f.local->m_X[1].q = turn;
    SkeletonPoseLocalToGlobalRotation(*f.skeleton, *f.local, *f.global, 3, -1);
    EXPECT_TRUE(SameRotation(f.global->m_X[3].q, turn));
    // Cleared so that the next check can only pass if the conversion writes node 1, which shows
    // that the stop node itself is converted.
    f.local->m_X[1].q = math::quatIdentity();
    SkeletonPoseGlobalToLocalRotationChain(*f.skeleton, *f.global, *f.local, 3, 1);
    EXPECT_TRUE(SameRotation(f.local->m_X[1].q, turn));
    EXPECT_TRUE(SameRotation(f.local->m_X[3].q, math::quatIdentity()));

    UInt32 flags[4] = {};
    // Marks the path from node 3 up to and including node 1, and leaves node 0 above it alone.
    SkeletonMaskAncestors(*f.skeleton, flags, 3, 1, 4);
    EXPECT_EQ(flags[0], 0u);
    EXPECT_EQ(flags[1], 4u);
    EXPECT_EQ(flags[3], 4u);
}

TEST(SkeletonPoseTest, BlendAndLayers)
{
    SkeletonFixture f({-1, 0, 0});
    RandomValues random;
    SkeletonPose* source = CreateSkeletonPose(*f.skeleton, f.arena);
    for (UInt32 i = 0; i < 3; ++i)
        source->m_X[i] = random.Transform();

    const SkeletonPose* poses[] = {source};
    const float half[] = {0.5f};
    SkeletonPoseBlend(*f.global, poses, half, 1);
    // The half of the weight that no pose supplies goes to the identity rotation before
    // normalizing, while the translation is just scaled and not divided by the weight.
    EXPECT_TRUE(Near(f.global->m_X[1].q, math::normalize(source->m_X[1].q * 0.5f + float4{0, 0, 0, 0.5f})));
    EXPECT_TRUE(Near(f.global->m_X[1].t, source->m_X[1].t * 0.5f));
    const float whole[] = {1.0f};
    SkeletonPoseBlend(*f.global, poses, whole, 1);
    EXPECT_TRUE(Near(f.global->m_X[2], source->m_X[2]));

    // Only nodes flagged with both bits 24 and 25 are layered.
    const UInt32 flags[3] = {kSkeletonNodeInMask | kSkeletonNodeInLayer, kSkeletonNodeInMask, kSkeletonNodeInLayer};
    SkeletonPoseOverrideLayer(*f.local, *source, 1, flags);
    EXPECT_TRUE(Near(f.local->m_X[0], source->m_X[0], 0));
    EXPECT_TRUE(Near(f.local->m_X[1], xform{}, 0));
    EXPECT_TRUE(Near(f.local->m_X[2], xform{}, 0));
    // At weight 0 neither layer may change the pose, not even by rounding, hence the tolerance of
    // 0 below.
    SkeletonPoseOverrideLayer(*f.local, *source, 0, flags);
    SkeletonPoseAdditiveLayer(*f.local, *source, 0, flags);
    EXPECT_TRUE(Near(f.local->m_X[0], source->m_X[0], 0));

    SkeletonPoseCopyMasked(*source, *f.global, flags);
    SkeletonPoseRelativeTo(*f.local, *f.global, *source);
    // Node 1 holds the same transform in both poses, so relative to the source it is the identity,
    // up to rounding.
    EXPECT_TRUE(Near(f.local->m_X[1], xform{}, 1e-5f));
}

// Node by node, the sums must be those of adding the poses one after the other over the whole output.
TEST(SkeletonPoseTest, BlendGivesTheSumsOfAddingPoseAfterPose)
{
    // Nine nodes, one pose of six: four nodes at a time where all poses have them, then one by one.
    SkeletonFixture f({-1, 0, 0, 1, 3, 4, 5, 6, 7});
    SkeletonFixture shorter({-1, 0, 1, 2, 3, 4});
    RandomValues random;
    std::vector<SkeletonPose*> sources = {CreateSkeletonPose(*f.skeleton, f.arena), CreateSkeletonPose(*shorter.skeleton, f.arena),
                                          CreateSkeletonPose(*f.skeleton, f.arena)};
    for (SkeletonPose* source : sources)
        for (UInt32 n = 0; n < source->m_Count; ++n)
        {
            source->m_X[n] = random.Transform();
            if (n % 2 == 1)
                source->m_X[n].q = -source->m_X[n].q; // the opposite side of the running sum
        }
    sources[1]->m_X[0].s = sources[0]->m_X[5].s = sources[2]->m_X[2].s = float4{1, 1, 1, 1};
    const SkeletonPose* poses[] = {sources[0], sources[1], sources[2]};
    // The weights sum to 0.6, 1.7 and 0.75: below one, above one, and with a zero and a negative
    // weight among them.
    for (const std::vector<float>& weights : {std::vector<float>{0.2f, 0.3f, 0.1f}, std::vector<float>{0.7f, 0.6f, 0.4f},
                                              std::vector<float>{1.0f, 0.0f, -0.25f}})
    {
        std::vector<xform> expected(f.global->m_Count);
        for (xform& sum : expected)
            math::xformBlendClear(sum);
        float weightSum = 0;
        for (size_t i = 0; i < 3; ++i)
        {
            for (UInt32 n = 0; n < std::min(poses[i]->m_Count, f.global->m_Count); ++n)
                math::xformBlendAdd(expected[n], poses[i]->m_X[n], weights[i]);
            // The sum counts a pose even for nodes it lacks. With the first weights, nodes 6 to 8
            // receive only 0.2 and 0.1 but are still finished with 0.6.
            weightSum += weights[i];
        }
        for (xform& sum : expected)
            math::xformBlendFinish(sum, weightSum);

        SkeletonPoseBlend(*f.global, poses, weights.data(), 3);
        for (UInt32 n = 0; n < f.global->m_Count; ++n)
            EXPECT_EQ(std::memcmp(&f.global->m_X[n], &expected[n], sizeof(xform)), 0) << "node " << n;
    }
}

TEST(SkeletonPoseTest, LookupsMeanPositionAndHeapPoses)
{
    SkeletonFixture f({-1, 0, 1});
    f.skeleton->m_ID[2] = 100; // shared with node 0
    // Nodes 0 and 2 now share an identifier, and the lower index wins.
    EXPECT_EQ(SkeletonFindNode(*f.skeleton, 100), 0);
    EXPECT_EQ(SkeletonFindNode(*f.skeleton, 101), 1);
    EXPECT_EQ(SkeletonFindNode(*f.skeleton, 7), -1);

    f.global->m_X[0].t = float4{2, 0, 0, 0};
    f.global->m_X[2].t = float4{4, 2, 0, 0};
    const UInt32 flags[3] = {0x1000, 0, 0x400000};
    // Either flag bit selects a node: the mean of (2, 0) and (4, 2) is (3, 1). Passing node 2
    // below leaves only node 0.
    EXPECT_TRUE(Near(SkeletonPoseMeanPosition(*f.skeleton, *f.global, flags, -1), float4{3, 1, 0, 0}));
    EXPECT_TRUE(Near(SkeletonPoseMeanPosition(*f.skeleton, *f.global, flags, 2), float4{2, 0, 0, 0}));
    const UInt32 none[3] = {kSkeletonNodeInMask, 0, 0};
    // With no node selected the mean is zero rather than a division by a count of zero.
    EXPECT_TRUE(Near(SkeletonPoseMeanPosition(*f.skeleton, *f.global, none, -1), float4{0, 0, 0, 0}));

    HeapAllocator heap(kMemAnimation);
    SkeletonPose* pose = CreateSkeletonPose(*f.skeleton, heap);
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->m_Count, 3u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pose->m_X.Get()) % 16, 0u);
    EXPECT_TRUE(Near(pose->m_X[2], xform{}, 0));
    // A pose goes back to the allocator that made it, and destroying null is allowed.
    DestroySkeletonPose(pose, heap);
    DestroySkeletonPose(nullptr, heap);
}
