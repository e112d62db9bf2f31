#pragma once
// Engine maths types to and from the physics kit's plain vectors and quaternions.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

inline KitVec3 ToKitVector(const Vector3f& v)
{
    return KitVec3{v.x, v.y, v.z};
}

inline KitQuat ToKitQuaternion(const Quaternionf& q)
{
    return KitQuat{q.x, q.y, q.z, q.w};
}

inline Vector3f FromKitVector(const KitVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

inline Quaternionf FromKitQuaternion(const KitQuat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
