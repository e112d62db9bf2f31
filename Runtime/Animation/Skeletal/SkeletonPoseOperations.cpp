/*
 * Converts, copies and combines skeleton poses, held as one transform per node. Going from local
 * to global relies on parents standing before their children: the whole-pose version makes one
 * forward pass, while the chain versions touch only the nodes between a given node and a stop
 * node. Blending adds up weighted transforms per node and finishes each sum with the total weight,
 * four nodes at a time where possible. The layer functions then change a destination pose in
 * place, restricted by per-node flags. Most two-pose functions cover only the nodes both poses
 * have; the conversions expect poses as large as the skeleton.
 */
#include "Runtime/Animation/Skeletal/SkeletonPoseOperations.h"

#include "Runtime/Animation/Skeletal/AnimationMath.h"
#include "Runtime/Animation/Skeletal/XformBlend.h"

#include <algorithm>

using namespace math;

namespace
{
UInt32 CommonCount(const SkeletonPose& a, const SkeletonPose& b)
{
    return std::min(a.m_Count, b.m_Count);
}

// Both bits are required: a node that is in the mask but not in the layer, or the reverse, is left
// alone.
bool InLayer(UInt32 flags)
{
    const UInt32 both = kSkeletonNodeInMask | kSkeletonNodeInLayer;
    return (flags & both) == both;
}

int ParentOf(const Skeleton& skeleton, int node)
{
    return skeleton.m_Node[node].m_ParentId;
}

// Scales other than the unit one (rare), multiplied into the four nodes' scale sums as xformBlendAdd does.
[[gnu::noinline]] void BlendScales(float4* scales, const xform* x, float weight)
{
    for (int k = 0; k < 4; ++k)
        scales[k] = scales[k] * scaleWeight(x[k].s, weight);
}

// xformBlendAdd, then xformBlendFinish, on four nodes from `first` at once, with the same operations in
// the same order for each node: only the four sign tests' dot products are taken together, as one
// transposed sum. A unit scale multiplies a scale sum by ones, so four unit scales leave them as they are.
void BlendFourNodes(xform* sums, UInt32 first, const SkeletonPose* const* poses, const float* weights, size_t count,
                    float weightSum)
{
    const __m128 ones = _mm_set1_ps(1.0f);
    __m128 t[4], q[4];
    float4 scales[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    for (int k = 0; k < 4; ++k)
        t[k] = q[k] = _mm_setzero_ps();
    for (size_t i = 0; i < count; ++i)
    {
        // This pose must have the nodes first to first + 3; SkeletonPoseBlend ensures it by
        // staying below the smallest node count.
        const xform* x = poses[i]->m_X.Get() + first;
        const __m128 w = _mm_set1_ps(weights[i]);
        __m128 p[4];
        for (int k = 0; k < 4; ++k)
        {
            t[k] = _mm_add_ps(t[k], _mm_mul_ps(load4(x[k].t), w));
            p[k] = _mm_mul_ps(q[k], load4(x[k].q));
        }
        // Before the transpose p[k] holds the four products of node k; afterwards p[0] holds the x
        // products of the four nodes, p[1] the y products, and so on. Adding the rows therefore
        // leaves node k's dot product in lane k.
        _MM_TRANSPOSE4_PS(p[0], p[1], p[2], p[3]);
        const __m128 dots = _mm_add_ps(_mm_add_ps(_mm_add_ps(p[0], p[1]), p[2]), p[3]);
        // The weight, negated where the rotation lies on the other side of the running sum.
        const __m128 sides = _mm_xor_ps(w, _mm_and_ps(_mm_cmplt_ps(dots, _mm_setzero_ps()), _mm_set1_ps(-0.0f)));
        // Each shuffle spreads one lane of the signed weights over a whole register: 0x00 picks
        // node 0's lane, 0x55 node 1's, 0xAA node 2's and 0xFF node 3's.
        q[0] = _mm_add_ps(q[0], _mm_mul_ps(load4(x[0].q), _mm_shuffle_ps(sides, sides, 0x00)));
        q[1] = _mm_add_ps(q[1], _mm_mul_ps(load4(x[1].q), _mm_shuffle_ps(sides, sides, 0x55)));
        q[2] = _mm_add_ps(q[2], _mm_mul_ps(load4(x[2].q), _mm_shuffle_ps(sides, sides, 0xAA)));
        q[3] = _mm_add_ps(q[3], _mm_mul_ps(load4(x[3].q), _mm_shuffle_ps(sides, sides, 0xFF)));
        const __m128 unit = _mm_and_ps(_mm_and_ps(_mm_cmpeq_ps(load4(x[0].s), ones), _mm_cmpeq_ps(load4(x[1].s), ones)),
                                       _mm_and_ps(_mm_cmpeq_ps(load4(x[2].s), ones), _mm_cmpeq_ps(load4(x[3].s), ones)));
        // The mask is 0xF only when all sixteen scale components, w included, are exactly one. A
        // single different component sends the four nodes through BlendScales together.
        if (_mm_movemask_ps(unit) != 0xF)
            BlendScales(scales, x, weights[i]);
    }
    // The results are stored only after each pose has been read at these nodes, so the output pose
    // may also be one of the inputs.
    for (int k = 0; k < 4; ++k)
    {
        xform sum{store4(t[k]), store4(q[k]), scales[k]};
        xformBlendFinish(sum, weightSum);
        sums[k] = sum;
    }
}
} // namespace

// The count is set together with the transforms, so a pose for an empty skeleton has a count of
// zero and a null m_X.
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, RuntimeAllocator& allocator)
{
    SkeletonPose* pose = ConstructRecords<SkeletonPose>(allocator, 1, 16);
    if (pose == nullptr)
        return nullptr;
    if (skeleton.m_Count != 0)
    {
        xform* transforms = ConstructRecords<xform>(allocator, skeleton.m_Count, 16);
        if (transforms == nullptr)
        {
            allocator.Deallocate(pose);
            return nullptr;
        }
        pose->m_X.Reset(transforms);
        pose->m_Count = skeleton.m_Count;
    }
    return pose;
}

void DestroySkeletonPose(SkeletonPose* pose, RuntimeAllocator& allocator)
{
    if (pose == nullptr)
        return;
    if (!pose->m_X.IsNull())
        allocator.Deallocate(pose->m_X.Get());
    allocator.Deallocate(pose);
}

// A linear search: if an identifier occurs twice, the node nearer the root of the array wins, and
// -1 means it was not found.
int SkeletonFindNode(const Skeleton& skeleton, UInt32 id)
{
    for (UInt32 i = 0; i < skeleton.m_Count; ++i)
        if (skeleton.m_ID[i] == id)
            return int(i);
    return -1;
}

// Marks the node itself, its ancestors and the stop node. If stop is not on that path, or is -1,
// the walk marks everything up to the root. Other bits already set are kept.
void SkeletonMaskAncestors(const Skeleton& skeleton, UInt32* flags, int node, int stop, UInt32 bits)
{
    for (int i = node; i != -1; i = ParentOf(skeleton, i))
    {
        flags[i] |= bits;
        if (i == stop)
            return;
    }
}

void SkeletonPoseCopy(const SkeletonPose& source, SkeletonPose& destination)
{
    // An empty pose may have no transforms at all, so its pointer is not used when the common
    // count is zero.
    const UInt32 count = CommonCount(source, destination);
    if (count != 0)
        std::copy(source.m_X.Get(), source.m_X.Get() + count, destination.m_X.Get());
}

void SkeletonPoseNormalizedCopy(const SkeletonPose& source, SkeletonPose& destination)
{
    const UInt32 count = CommonCount(source, destination);
    for (UInt32 i = 0; i < count; ++i)
    {
        destination.m_X[i] = source.m_X[i];
        destination.m_X[i].q = normalize(destination.m_X[i].q);
    }
}

void SkeletonPoseCopyMasked(const SkeletonPose& source, SkeletonPose& destination, const UInt32* flags)
{
    const UInt32 count = CommonCount(source, destination);
    for (UInt32 i = 0; i < count; ++i)
        if ((flags[i] & kSkeletonNodeInMask) != 0)
            destination.m_X[i] = source.m_X[i];
}

// Node i of the source lands on node indices[i] of the destination. Nothing is checked: the source
// needs count transforms, and each index must be a valid destination node, so -1 is not allowed.
// If an index repeats, the last one wins.
void SkeletonPoseCopyMapped(const SkeletonPose& source, SkeletonPose& destination, size_t count, const SInt32* indices)
{
    for (size_t i = 0; i < count; ++i)
        destination.m_X[indices[i]] = source.m_X[i];
}

void SkeletonPoseLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    if (skeleton.m_Count == 0)
        return;
    const Node* nodes = skeleton.m_Node.Get();
    const xform* in = local.m_X.Get();
    xform* out = global.m_X.Get();
    out[0] = in[0];
    // Parents come before children, so the parent's global transform is already final when node i
    // reads it.
    for (UInt32 i = 1; i < skeleton.m_Count; ++i)
        out[i] = xformMul(out[nodes[i].m_ParentId], in[i]);
}

// Recurses up to stop, then multiplies on the way back down. In a chain 0-1-2-3 with node 3 and
// stop 2, nodes 2 and 3 are rewritten from node 1's existing global transform, so that one must be
// up to date. If stop is not an ancestor, the recursion runs to the root.
void SkeletonPoseLocalToGlobalNode(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int node, int stop)
{
    const int parent = ParentOf(skeleton, node);
    if (parent == -1)
    {
        global.m_X[node] = local.m_X[node];
        return;
    }
    if (node != stop)
        SkeletonPoseLocalToGlobalNode(skeleton, local, global, parent, stop);
    global.m_X[node] = xformMul(global.m_X[parent], local.m_X[node]);
}

// Takes the same path as SkeletonPoseLocalToGlobalNode but writes rotations only; global positions
// and scales keep their old values. Normalising at each node keeps rounding errors from growing
// down the chain.
void SkeletonPoseLocalToGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int node, int stop)
{
    const int parent = ParentOf(skeleton, node);
    if (parent == -1)
    {
        global.m_X[node].q = local.m_X[node].q;
        return;
    }
    if (node != stop)
        SkeletonPoseLocalToGlobalRotation(skeleton, local, global, parent, stop);
    global.m_X[node].q = normalize(quatMul(global.m_X[parent].q, local.m_X[node].q));
}

// Recomputes the local transforms from node up to and including stop. The stop node is expressed
// relative to its own parent, so that parent's global transform must be valid too.
void SkeletonPoseGlobalToLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int node, int stop)
{
    for (int i = node; i != -1; i = ParentOf(skeleton, i))
    {
        const int parent = ParentOf(skeleton, i);
        local.m_X[i] = parent == -1 ? global.m_X[i] : xformInvMul(global.m_X[parent], global.m_X[i]);
        if (i == stop)
            return;
    }
}

void SkeletonPoseGlobalToLocalRotationChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int node, int stop)
{
    for (int i = node; i != -1; i = ParentOf(skeleton, i))
    {
        const int parent = ParentOf(skeleton, i);
        local.m_X[i].q = parent == -1 ? global.m_X[i].q
                                      : normalize(quatMul(quatConj(global.m_X[parent].q), global.m_X[i].q));
        if (i == stop)
            return;
    }
}

// Gives each node the transform that, multiplied after the reference, yields the pose: the form
// SkeletonPoseAdditiveLayer applies. Both inputs need at least as many nodes as out.
void SkeletonPoseRelativeTo(SkeletonPose& out, const SkeletonPose& pose, const SkeletonPose& reference)
{
    for (UInt32 i = 0; i < out.m_Count; ++i)
        out.m_X[i] = xformInvMul(reference.m_X[i], pose.m_X[i]);
}

void SkeletonPoseBlend(SkeletonPose& out, const SkeletonPose* const* poses, const float* weights, size_t count)
{
    float weightSum = 0;
    for (size_t i = 0; i < count; ++i)
        weightSum += weights[i];
    UInt32 covered = out.m_Count; // the nodes every pose has
    for (size_t i = 0; i < count; ++i)
        covered = std::min(covered, poses[i]->m_Count);
    // Node by node, the poses added in their order: each sum stays in registers and is written once,
    // instead of the whole output pose being read and written again for every pose. Four nodes at a
    // time where every pose has them.
    xform* sums = out.m_Count != 0 ? out.m_X.Get() : nullptr;
    UInt32 n = 0;
    // With 10 output nodes and poses of 10 and 7 nodes, covered is 7: nodes 0 to 3 go as one
    // block, and 4 to 9 go through the loop below, where 7 to 9 take only the first pose.
    for (; n + 4 <= covered; n += 4)
        BlendFourNodes(sums + n, n, poses, weights, count, weightSum);
    for (; n < out.m_Count; ++n)
    {
        xform sum;
        xformBlendClear(sum);
        for (size_t i = 0; i < count; ++i)
            if (n < poses[i]->m_Count)
                xformBlendAdd(sum, poses[i]->m_X[n], weights[i]);
        xformBlendFinish(sum, weightSum);
        sums[n] = sum;
    }
}

void SkeletonPoseOverrideLayer(SkeletonPose& destination, const SkeletonPose& source, float weight, const UInt32* flags)
{
    // Written this way round, the test also turns away a NaN weight, which weight <= 0 would let
    // through.
    if (!(weight > 0))
        return;
    const UInt32 count = CommonCount(source, destination);
    // From a weight of 1 upwards the source is copied exactly, with no interpolation and no
    // overshoot.
    for (UInt32 i = 0; i < count; ++i)
        if (InLayer(flags[i]))
            destination.m_X[i] = weight < 1 ? xformLerp(destination.m_X[i], source.m_X[i], weight) : source.m_X[i];
}

void SkeletonPoseAdditiveLayer(SkeletonPose& destination, const SkeletonPose& source, float weight, const UInt32* flags)
{
    if (!(weight > 0))
        return;
    const UInt32 count = CommonCount(source, destination);
    // The weighted offset is multiplied on the right, so it acts in the frame of the destination
    // node. Unlike the override layer, a weight above 1 is passed on as it is.
    for (UInt32 i = 0; i < count; ++i)
        if (InLayer(flags[i]))
            destination.m_X[i] = xformMul(destination.m_X[i], xformWeight(source.m_X[i], weight));
}

float4 SkeletonPoseMeanPosition(const Skeleton& skeleton, const SkeletonPose& global, const UInt32* flags, int maxDepth)
{
    float4 sum{0, 0, 0, 0};
    int selected = 0;
    for (UInt32 i = 0; i < skeleton.m_Count; ++i)
    {
        if ((flags[i] & kSkeletonNodeWritten) == 0)
            continue;
        // -1 means no depth limit. Otherwise only nodes with fewer than maxDepth ancestors count:
        // with 2, the root (0) and its children (1) are taken and grandchildren are not, while 0
        // selects nothing. The climb ends at maxDepth, as a deeper count would not change the
        // answer.
        if (maxDepth != -1)
        {
            int depth = 0;
            for (int p = ParentOf(skeleton, int(i)); p != -1 && depth < maxDepth; p = ParentOf(skeleton, p))
                ++depth;
            if (depth >= maxDepth)
                continue;
        }
        sum = sum + global.m_X[i].t;
        ++selected;
    }
    // With no node selected the mean would be 0/0; the origin is what callers can use.
    return selected == 0 ? float4{0, 0, 0, 0} : sum * (1.0f / float(selected));
}
