#pragma once
// One per rigid body that interpolates or extrapolates, owned by the body and linked into the physics
// manager's interpolation list.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class Rigidbody;

struct RigidbodyInterpolationInfo
{
    explicit RigidbodyInterpolationInfo(Rigidbody* owner) : node(this), body(owner) {}

    ListNode<RigidbodyInterpolationInfo> node;
    Vector3f position = Vector3f(0, 0, 0);          // the pose before the last fixed step
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    Rigidbody* body;
    int disabled = 1; // set when the body was teleported; each fixed step clears it
};
