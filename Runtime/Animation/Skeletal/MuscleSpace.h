#pragma once
// Muscle space: up to three normalised muscle values (x, y, z in a float4) in place of a bone's local
// rotation, measured in the frame of the bone's axes, projected through its limits and decomposed as
// its type says (1: swing after twist, 2: twist after swing, 3: Euler angles z·y·x taken directly,
// other: plain half-angle tangents).

#include "Runtime/Animation/Skeletal/Skeleton.h"

float4 LimitMuscleToAngle(const Limit& limit, const float4& muscles);
float4 LimitAngleToMuscle(const Limit& limit, const float4& angles);
// A rational approximation of tan(a / 2) per lane, the half angle clamped just inside ±π/2.
float4 HalfTanApprox(const float4& angles);

float4 AxesMuscleToRotation(const Axes& axes, const float4& muscles);
float4 AxesRotationToMuscle(const Axes& axes, const float4& rotation);

// A node without axes takes the muscles as half-angle tangents; translation and scale are untouched.
void SkeletonSetNodeMuscles(const Skeleton& skeleton, SkeletonPose& localPose, const float4& muscles, int node);
float4 SkeletonGetNodeMuscles(const Skeleton& skeleton, const SkeletonPose& localPose, int node);
