#pragma once
// Operations on skeleton poses (one transform per node, local to the parent or global to the
// skeleton's root space): lookup, copies, local/global conversion of a whole pose or along one chain,
// blending, layering under per-node flag words, and the mean position of selected nodes.
// Operations on two poses use the smaller count.

#include "Runtime/Animation/Skeletal/RuntimeAllocator.h"
#include "Runtime/Animation/Skeletal/Skeleton.h"

// Per-node flag bits tested here.
enum SkeletonNodeFlags : UInt32
{
    kSkeletonNodeInMask = 1u << 24,   // copied by a masked copy
    kSkeletonNodeInLayer = 1u << 25,  // with bit 24: written by a layer
    kSkeletonNodeWritten = 0x7F7000u, // a transform channel is animated
};

// A pose of the skeleton's node count, every transform the identity; null on a refusal.
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, RuntimeAllocator& allocator);
void DestroySkeletonPose(SkeletonPose* pose, RuntimeAllocator& allocator);

// The first node with the identifier, else -1.
int SkeletonFindNode(const Skeleton& skeleton, UInt32 id);
// flags[node] |= bits, then up through the ancestors, stopping after `stop` (or at the root).
void SkeletonMaskAncestors(const Skeleton& skeleton, UInt32* flags, int node, int stop, UInt32 bits);

void SkeletonPoseCopy(const SkeletonPose& source, SkeletonPose& destination);
// The common nodes, each rotation renormalised.
void SkeletonPoseNormalizedCopy(const SkeletonPose& source, SkeletonPose& destination);
void SkeletonPoseCopyMasked(const SkeletonPose& source, SkeletonPose& destination, const UInt32* flags);
// destination[indices[i]] = source[i].
void SkeletonPoseCopyMapped(const SkeletonPose& source, SkeletonPose& destination, size_t count, const SInt32* indices);

void SkeletonPoseLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
// One node's global transform, its ancestors first unless it is `stop` (whose parent's global
// transform is then read as it stands).
void SkeletonPoseLocalToGlobalNode(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int node, int stop);
void SkeletonPoseLocalToGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int node, int stop);
// Local transforms from `node` up towards the root, returning after `stop`.
void SkeletonPoseGlobalToLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int node, int stop);
void SkeletonPoseGlobalToLocalRotationChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int node, int stop);
// out[i] = reference[i]⁻¹ ∘ pose[i].
void SkeletonPoseRelativeTo(SkeletonPose& out, const SkeletonPose& pose, const SkeletonPose& reference);

void SkeletonPoseBlend(SkeletonPose& out, const SkeletonPose* const* poses, const float* weights, size_t count);
void SkeletonPoseOverrideLayer(SkeletonPose& destination, const SkeletonPose& source, float weight, const UInt32* flags);
void SkeletonPoseAdditiveLayer(SkeletonPose& destination, const SkeletonPose& source, float weight, const UInt32* flags);

// The mean global position of the nodes whose flags meet kSkeletonNodeWritten and, unless maxDepth is
// -1, that have fewer than maxDepth ancestors. The origin when no node is selected.
float4 SkeletonPoseMeanPosition(const Skeleton& skeleton, const SkeletonPose& global, const UInt32* flags, int maxDepth);
