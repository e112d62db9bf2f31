/*
 * Decides whether the descriptors for materials, shapes, height fields, actors and joints can be
 * used, without changing them. Larger descriptors build on smaller ones: an actor checks its
 * shapes, and each joint kind runs the common joint check before its own ranges. Limits that
 * depend on a mode or flag are compared only when that mode or flag is on. Refusal is a plain
 * false, with no reason given.
 */
#include "Platform/PhysicsKit/PhysicsKit.h"

#include <cmath>

namespace
{
bool IsPositiveFinite(float value)
{
    // The comparison alone would refuse a NaN but let infinity through.
    return std::isfinite(value) && value > 0.0f;
}

bool IsNonNegativeFinite(float value)
{
    return std::isfinite(value) && value >= 0.0f;
}
} // namespace

bool IsKitDamping(float damping)
{
    return IsNonNegativeFinite(damping);
}

bool KitMaterialDesc::IsValid() const
{
    // Friction has no upper bound, while restitution stops at 1.
    return IsNonNegativeFinite(dynamicFriction) && IsNonNegativeFinite(staticFriction) &&
           IsNonNegativeFinite(dynamicFrictionV) && IsNonNegativeFinite(staticFrictionV) &&
           IsNonNegativeFinite(restitution) && restitution <= 1.0f && frictionCombineMode >= 0 &&
           frictionCombineMode <= kKitCombineMax && restitutionCombineMode >= 0 &&
           restitutionCombineMode <= kKitCombineMax;
}

bool KitShapeDesc::IsValid() const
{
    // The group is one of 32, and the material index has to fit in 16 bits.
    if (group < 0 || group > 31 || materialIndex < 0 || materialIndex > 0xFFFF)
        return false;
    switch (type)
    {
    case kKitShapeBox:
        // A zero edge is a flat box (a floor of no thickness); only a negative one is refused.
        return IsNonNegativeFinite(halfExtents.x) && IsNonNegativeFinite(halfExtents.y) &&
               IsNonNegativeFinite(halfExtents.z);
    case kKitShapeSphere:
        return IsPositiveFinite(radius);
    case kKitShapeCapsule:
        // A height of zero is accepted: the two caps then meet and form a sphere.
        return IsPositiveFinite(radius) && IsNonNegativeFinite(height);
    case kKitShapeConvex:
        return convexMesh != nullptr;
    case kKitShapeTriangleMesh:
        return triangleMesh != nullptr;
    case kKitShapeWheel:
        return IsPositiveFinite(radius) && IsPositiveFinite(wheel.suspensionTravel) &&
               IsPositiveFinite(wheel.inverseWheelMass);
    case kKitShapeHeightField:
        // The height scale may be zero or negative, unlike the row and column scales, which must
        // be positive.
        return heightField != nullptr && std::isfinite(heightScale) && IsPositiveFinite(rowScale) &&
               IsPositiveFinite(columnScale);
    }
    // Reached only by a type that none of the cases names.
    return false;
}

bool KitHeightFieldDesc::IsValid() const
{
    // Two rows and two columns are the least that enclose one cell. A sample is read as 4 bytes,
    // so a smaller stride would make samples overlap.
    return nbRows >= 2 && nbColumns >= 2 && format == 1 && sampleStride >= 4 && samples != nullptr;
}

bool KitActorDesc::IsValid() const
{
    if (group < 0 || group > 2 || shapeCount < 0 || (shapeCount > 0 && shapes == nullptr))
        return false;
    // A static actor is nothing without a shape; a body may have none (it then needs its inertia).
    if (body == nullptr && shapeCount == 0)
        return false;
    for (int i = 0; i < shapeCount; ++i)
        if (!shapes[i].IsValid())
            return false;
    if (body == nullptr)
        return true;
    // Mass and all three inertia components must be positive even when the actor has shapes.
    return IsPositiveFinite(body->mass) && IsPositiveFinite(body->massSpaceInertia.x) &&
           IsPositiveFinite(body->massSpaceInertia.y) && IsPositiveFinite(body->massSpaceInertia.z) &&
           body->solverIterationCount >= 1 && body->solverIterationCount <= 255 &&
           IsKitDamping(body->linearDamping) && IsKitDamping(body->angularDamping);
}

namespace
{
bool IsUnitLength(const KitVec3& v)
{
    // Lengths from about 0.9 to 1.1 pass, so slightly unnormalised axes are accepted: (1, 0.4, 0)
    // is about 1.08 long and passes, (1, 0.5, 0) is about 1.12 and fails. A NaN component fails
    // too.
    return std::fabs(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) - 1.0f) <= 0.1f;
}

bool IsFiniteLimit(const KitJointLimit& limit)
{
    return std::isfinite(limit.value) && std::isfinite(limit.restitution) && std::isfinite(limit.spring) &&
           std::isfinite(limit.damping);
}

const float kJointPi = 3.1415927f;
} // namespace

bool KitJointDesc::IsValid() const
{
    // One actor may be null, but not both, since two nulls compare equal. Whichever actors are
    // given must be dynamic, so a joint always has at least one dynamic actor.
    if (actors[0] == actors[1] || (actors[0] != nullptr && !actors[0]->IsDynamic()) ||
        (actors[1] != nullptr && !actors[1]->IsDynamic()))
        return false;
    for (int i = 0; i < 2; ++i)
    {
        // The axis and normal must be nearly perpendicular: for unit vectors a dot product of 0.1
        // is about 6 degrees off a right angle.
        if (!IsUnitLength(localAxis[i]) || !IsUnitLength(localNormal[i]) ||
            std::fabs(localAxis[i].x * localNormal[i].x + localAxis[i].y * localNormal[i].y +
                      localAxis[i].z * localNormal[i].z) > 0.1f ||
            !std::isfinite(localAnchor[i].x) || !std::isfinite(localAnchor[i].y) || !std::isfinite(localAnchor[i].z))
            return false;
    }
    // Infinity passes here, so a joint can be given no breaking limit; zero and NaN do not.
    return maxForce > 0.0f && maxTorque > 0.0f;
}

bool KitRevoluteJointDesc::IsValid() const
{
    // Equal low and high values are allowed, and the order is checked whatever the flags say.
    return KitJointDesc::IsValid() && IsFiniteLimit(low) && IsFiniteLimit(high) && low.value <= high.value &&
           std::isfinite(motorVelocity) && motorMaxForce >= 0.0f && std::isfinite(spring) && std::isfinite(damper) &&
           std::isfinite(springTarget);
}

bool KitD6JointDesc::IsValid() const
{
    const int motions[] = {xMotion, yMotion, zMotion, swing1Motion, swing2Motion, twistMotion};
    // This range test depends on locked and free being the lowest and highest motion values.
    for (int motion : motions)
        if (motion < kKitD6Locked || motion > kKitD6Free)
            return false;
    if (!KitJointDesc::IsValid() || !IsFiniteLimit(linearLimit) || !IsFiniteLimit(swing1Limit) ||
        !IsFiniteLimit(swing2Limit) || !IsFiniteLimit(twistLow) || !IsFiniteLimit(twistHigh))
        return false;
    // A swing limit is an angle from 0 to pi, and its range matters only while that swing is
    // limited.
    const auto swingOutOfRange = [](int motion, const KitJointLimit& limit) {
        return motion == kKitD6Limited && (limit.value < 0.0f || limit.value > kJointPi);
    };
    if (swingOutOfRange(swing1Motion, swing1Limit) || swingOutOfRange(swing2Motion, swing2Limit))
        return false;
    // A swing limited beyond a quarter turn is refused when the other swing is free. With swing2
    // free, a swing1 limit of 2.0 fails and 1.5 passes; with swing2 limited, 2.0 passes as well.
    const auto wideSwingBesideFree = [](int motion, const KitJointLimit& limit, int otherMotion) {
        return motion == kKitD6Limited && limit.value > 0.5f * kJointPi && otherMotion == kKitD6Free;
    };
    if (wideSwingBesideFree(swing1Motion, swing1Limit, swing2Motion) ||
        wideSwingBesideFree(swing2Motion, swing2Limit, swing1Motion))
        return false;
    // The type is a set of bits, so it runs from 0 (no drive) to position and velocity together.
    // The force limit may be infinite, but a NaN fails the negated comparison.
    for (const KitD6Drive* drive : {&xDrive, &yDrive, &zDrive, &swingDrive, &twistDrive, &slerpDrive})
        if (drive->type < 0 || drive->type > (kKitD6DrivePosition | kKitD6DriveVelocity) ||
            !IsNonNegativeFinite(drive->spring) || !IsNonNegativeFinite(drive->damping) || !(drive->forceLimit >= 0.0f))
            return false;
    // The slerp drive needs all three rotations unlocked; a single locked one rules it out.
    const bool rotationLocked =
        swing1Motion == kKitD6Locked || swing2Motion == kKitD6Locked || twistMotion == kKitD6Locked;
    if (((flags & kKitD6SlerpDrive) != 0 && rotationLocked) || projectionMode < kKitProjectionNone ||
        projectionMode > kKitProjectionLinearDistance || !targets.IsFinite())
        return false;
    // Twist bounds are compared only for a limited twist, where they must be in order and within
    // pi either way.
    return twistMotion != kKitD6Limited ||
           (twistLow.value >= -kJointPi && twistHigh.value <= kJointPi && twistLow.value <= twistHigh.value);
}

bool KitD6DriveTargets::IsFinite() const
{
    // Only finiteness is tested; the orientation's length is not.
    const float values[] = {position.x,       position.y,       position.z,        orientation.x,
                            orientation.y,    orientation.z,    orientation.w,     linearVelocity.x,
                            linearVelocity.y, linearVelocity.z, angularVelocity.x, angularVelocity.y,
                            angularVelocity.z};
    for (float value : values)
        if (!std::isfinite(value))
            return false;
    return true;
}

bool KitDistanceJointDesc::IsValid() const
{
    // The two distances are compared only when both limits are enabled: a minimum of 5 with a
    // maximum of 2 passes if just one of them is on.
    return KitJointDesc::IsValid() && std::isfinite(minDistance) && std::isfinite(maxDistance) && minDistance >= 0.0f &&
           maxDistance >= 0.0f && std::isfinite(spring) && spring >= 0.0f && std::isfinite(damper) && damper >= 0.0f &&
           ((flags & (kKitDistanceMinEnabled | kKitDistanceMaxEnabled)) !=
                (kKitDistanceMinEnabled | kKitDistanceMaxEnabled) ||
            minDistance <= maxDistance);
}
