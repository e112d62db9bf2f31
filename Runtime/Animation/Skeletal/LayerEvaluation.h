#pragma once
// Evaluating one layer of a controller: the clips its state machine plays this frame (both sides of a
// transition) are sampled, turned into skeleton and human poses and blended by their weights into the
// layer's output: pose, motion delta, target, previous feet, gravity weight and the curve values that
// drive parameters. Measures how fast the feet move, and keeps a snapshot of the output while a
// transition may still be interrupted. Nothing here allocates.

#include "Runtime/Animation/Skeletal/ControllerMemory.h"

// Per layer and clip slot (the animator's binding): the clip's muscle constant and its memory; null
// entries are skipped.
struct ControllerClipTables
{
    const ClipMuscleConstant* const* const* m_Clips = nullptr;
    LeafClipMemory* const* const* m_LeafMemories = nullptr;
};

void EvaluateLayer(UInt32 layerIndex, const AvatarConstant& avatar, const AvatarInput& input, BlendingState& layerOutput,
                   AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant& controller,
                   const ControllerClipTables& tables);

// One evaluated generic clip into `pose`: the curves bound to node channels, the default pose for the
// channels no curve drives, every rotation renormalised.
void ClipValuesToSkeletonPose(const AvatarConstant& avatar, SkeletonPose& pose, UInt32* nodeFlags,
                              const SkeletonPose& defaultPose, const ClipMuscleConstant& constant,
                              const ClipOutput& output, const ClipMemory& binding);
// Whether any curve of the clip is bound to a channel of one of the first `nodes` nodes; a clip that
// drives none turns into the renormalised default pose and touches no node flag.
bool ClipDrivesSkeletonPose(const ClipMuscleConstant& constant, const ClipMemory& binding, UInt32 nodes);

// A rotation's angles about the three axes (from its half-angle tangents; w = 0 taken as tiny).
float4 QuatAngles(const float4& q);

// The weighted sum of transforms (whatever weight is missing to 1 blends rotations towards identity).
xform XFormBlend(const float* weights, const xform* transforms, size_t count);
