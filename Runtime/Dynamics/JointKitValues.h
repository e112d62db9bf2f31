#pragma once
// The joints' values as the kit takes them: angles in radians, limits with their softness, drives
// and break thresholds.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/JointTypes.h"

#include <limits>

// Degrees to the kit's radians, in double precision with single-precision π.
inline float KitRadians(float degrees)
{
    return float(double(degrees) / 360.0 * 2.0 * double(3.1415927410125732));
}

// The kit's radians back to degrees with the same π.
inline float KitDegrees(float radians)
{
    return float(double(radians) * 0.5 / double(3.1415927410125732) * 360.0);
}

// +infinity reaches the kit as the largest float.
inline float KitThreshold(float threshold)
{
    return threshold == std::numeric_limits<float>::infinity() ? std::numeric_limits<float>::max()
                                                               : threshold;
}

inline KitJointLimit KitAngleLimit(const SoftJointLimit& limit)
{
    return KitJointLimit{KitRadians(limit.limit), limit.bounciness, limit.spring, limit.damper};
}

inline KitD6Drive KitDrive(const JointDrive& drive)
{
    return KitD6Drive{drive.mode, drive.positionSpring, drive.positionDamper, drive.maximumForce};
}
