#pragma once
// The general runtime records an animator builds for its clips and layers, all through a runtime
// allocator: value arrays and their holders, clip memories (channel map and stream cache), clip
// outputs, the per-clip memory of a layer, and skeleton masks (skeleton poses: SkeletonPoseOperations.h).
// A constructor that is refused memory releases what it built and answers null; destroying null does
// nothing. Records built in a buffer or an arena are never destroyed one by one.

#include "Runtime/Animation/MuscleClip.h"
#include "Runtime/Animation/Skeletal/ControllerConstant.h"
#include "Runtime/Animation/Skeletal/RuntimeAllocator.h"
#include "Runtime/Animation/Skeletal/Skeleton.h"
#include "Runtime/Animation/Skeletal/ValueArrayOperations.h"

// Keeps a clip's or a blend tree's value array.
struct ValueArrayHolder
{
    ValueArray* m_Values = nullptr;
};

// Per curve of a clip (streamed and dense together): the skeleton node and transform channel it drives,
// both -1 until the animator binds the clip.
struct ChannelBinding
{
    SInt32 m_Node = -1;
    SInt32 m_Channel = -1;
};

struct ClipMemory
{
    ChannelBinding* m_ChannelMap = nullptr; // written through BindClipChannel only
    float* m_Keys = nullptr; // five floats per streamed curve, left uninitialised
    UInt32 m_CurveCount = 0; // streamed curves
    float m_CacheTime = 0;
    UInt32 m_CachePosition = 0;
    // False until a curve is bound: no curve drives a node, and the map need not be read.
    bool m_HasBoundChannels = false;
    // Where the clip's "GravityWeight" curve stands among its float values (-1: the clip has none),
    // found once from the clip's binding instead of by name every frame.
    SInt32 m_GravityWeightSlot = -1;
    ValueIndexMemo m_BindingLookups; // of the clip's binding
};

// Binds one curve of the clip to a node channel (or unbinds it with a default ChannelBinding).
void BindClipChannel(ClipMemory& memory, UInt32 curve, const ChannelBinding& binding);

struct alignas(16) ClipOutput
{
    ValueArrayHolder* m_Values = nullptr;
    HumanPose m_Pose;
    xform m_MotionDeltaX;
    xform m_MotionX;
    xform m_MotionStartX;
    xform m_MotionStopX;
    xform m_LeftFootPrevX;
    xform m_RightFootPrevX;
    xform m_TargetX;
    float m_NormalizedTime = 0;
    // Set once the clip gave a rotation of no length, which the evaluation replaced by the identity; the
    // Animator reports it on the main thread.
    bool m_LostRotation = false;
};

// The memory of one clip of one layer; the reference poses exist for clips of additive layers.
struct LeafClipMemory
{
    ClipMemory* m_ClipMemory = nullptr;
    HumanPose* m_ReferencePose = nullptr;
    SkeletonPose* m_ReferenceSkeletonPose = nullptr;
};

// Slots for the constant's values by type (type 2 and above 4 get none), all zero.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, RuntimeAllocator& allocator);
void DestroyValueArray(ValueArray* values, RuntimeAllocator& allocator);
// A holder of CreateValueArray(constant), or of nothing when no constant is given.
ValueArrayHolder* CreateValueHolder(const ValueArrayConstant* constant, RuntimeAllocator& allocator);
void DestroyValueHolder(ValueArrayHolder* holder, RuntimeAllocator& allocator);

ClipMemory* CreateClipMemory(const Clip& clip, RuntimeAllocator& allocator);
void DestroyClipMemory(ClipMemory* memory, RuntimeAllocator& allocator);
ClipOutput* CreateClipOutput(const ClipMuscleConstant& constant, RuntimeAllocator& allocator);
void DestroyClipOutput(ClipOutput* output, RuntimeAllocator& allocator);
// The human reference pose when `humanPose`, the skeleton reference pose when a skeleton is given.
LeafClipMemory* CreateLeafClipMemory(const ClipMuscleConstant& constant, bool humanPose, const Skeleton* skeleton,
                                     RuntimeAllocator& allocator);
void DestroyLeafClipMemory(LeafClipMemory* memory, RuntimeAllocator& allocator);

SkeletonMask* CreateSkeletonMask(UInt32 count, const SkeletonMaskElement* elements, RuntimeAllocator& allocator);
void DestroySkeletonMask(SkeletonMask* mask, RuntimeAllocator& allocator);
