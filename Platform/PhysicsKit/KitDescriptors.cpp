#include "Platform/PhysicsKit/PhysicsKit.h"

#include <cmath>

namespace
{
bool IsPositiveFinite(float value)
{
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
    return IsNonNegativeFinite(dynamicFriction) && IsNonNegativeFinite(staticFriction) &&
           IsNonNegativeFinite(dynamicFrictionV) && IsNonNegativeFinite(staticFrictionV) &&
           IsNonNegativeFinite(restitution) && restitution <= 1.0f && frictionCombineMode >= 0 &&
           frictionCombineMode <= kKitCombineMax && restitutionCombineMode >= 0 &&
           restitutionCombineMode <= kKitCombineMax;
}

bool KitShapeDesc::IsValid() const
{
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
        return IsPositiveFinite(radius) && IsNonNegativeFinite(height);
    case kKitShapeConvex:
        return convexMesh != nullptr;
    case kKitShapeTriangleMesh:
        return triangleMesh != nullptr;
    }
    return false;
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
    return IsPositiveFinite(body->mass) && IsPositiveFinite(body->massSpaceInertia.x) &&
           IsPositiveFinite(body->massSpaceInertia.y) && IsPositiveFinite(body->massSpaceInertia.z) &&
           body->solverIterationCount >= 1 && body->solverIterationCount <= 255 &&
           IsKitDamping(body->linearDamping) && IsKitDamping(body->angularDamping);
}
