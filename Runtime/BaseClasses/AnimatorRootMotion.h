#pragma once
// What an Animator hands its game object's components with "OnAnimatorMoveBuiltin": this frame's root
// motion. A receiver that applied it (a physics body) sets handled, and the Animator then leaves the
// Transform alone.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct AnimatorRootMotion
{
    Vector3f deltaPosition;
    Quaternionf rotation;
    float gravityWeight;
    bool handled;
};
