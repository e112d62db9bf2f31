#pragma once
// Bringing a module's values (given in local or world space) into the space the system simulates in.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

// False (m = identity) when the two spaces agree. Otherwise m is localToWorld (the system simulates in
// world space, the module's values are local) or its inverse (the other way round); only m's 3×3 part
// applies to directions.
inline bool ModuleToSimulationMatrix(Matrix4x4f& m, bool simulatesInWorld, bool moduleInWorld,
                                     const Matrix4x4f& localToWorld)
{
    if (simulatesInWorld == moduleInWorld)
    {
        m.SetIdentity();
        return false;
    }
    if (simulatesInWorld)
        m = localToWorld;
    else
        InvertAffineMatrix4x4(localToWorld, m);
    return true;
}

// The box enclosing box turned by m's 3×3 part (its translation ignored).
inline MinMaxAABB RotateBoxBy(const MinMaxAABB& box, const Matrix4x4f& m)
{
    Matrix4x4f rotation = m;
    rotation.Get(0, 3) = rotation.Get(1, 3) = rotation.Get(2, 3) = 0.0f;
    AABB turned;
    TransformAABBByMatrix(AABB(box), rotation, turned);
    return MinMaxAABB(turned.GetMin(), turned.GetMax());
}
