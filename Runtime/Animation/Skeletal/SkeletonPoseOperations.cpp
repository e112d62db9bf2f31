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

bool InLayer(UInt32 flags)
{
    const UInt32 both = kSkeletonNodeInMask | kSkeletonNodeInLayer;
    return (flags & both) == both;
}

int ParentOf(const Skeleton& skeleton, int node)
{
    return skeleton.m_Node[node].m_ParentId;
}
} // namespace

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

int SkeletonFindNode(const Skeleton& skeleton, UInt32 id)
{
    for (UInt32 i = 0; i < skeleton.m_Count; ++i)
        if (skeleton.m_ID[i] == id)
            return int(i);
    return -1;
}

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
    for (UInt32 i = 1; i < skeleton.m_Count; ++i)
        out[i] = xformMul(out[nodes[i].m_ParentId], in[i]);
}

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
    // Node by node, the poses added in their order: each sum stays in registers and is written once,
    // instead of the whole output pose being read and written again for every pose.
    xform* sums = out.m_Count != 0 ? out.m_X.Get() : nullptr;
    for (UInt32 n = 0; n < out.m_Count; ++n)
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
    if (!(weight > 0))
        return;
    const UInt32 count = CommonCount(source, destination);
    for (UInt32 i = 0; i < count; ++i)
        if (InLayer(flags[i]))
            destination.m_X[i] = weight < 1 ? xformLerp(destination.m_X[i], source.m_X[i], weight) : source.m_X[i];
}

void SkeletonPoseAdditiveLayer(SkeletonPose& destination, const SkeletonPose& source, float weight, const UInt32* flags)
{
    if (!(weight > 0))
        return;
    const UInt32 count = CommonCount(source, destination);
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
