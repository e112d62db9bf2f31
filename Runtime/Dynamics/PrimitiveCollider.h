#pragma once
// What the box, sphere and capsule colliders share: a centre in local space (scaled with the
// transform), the shape placed there (relative to the body even when the body is on the same game
// object), the common reaction to transform changes, and the smallest kit radius and height.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"

#include <algorithm>
#include <cmath>

// Spheres and capsules keep the kit's sizes valid (above zero) at any scale.
const float kMinimumPrimitiveSize = 0.00001f;

inline float LargestAbsolute(float a, float b)
{
    return std::max(std::fabs(a), std::fabs(b));
}

// Not a registered class: the three colliders derive from Collider in the class registry.
class PrimitiveCollider : public Collider
{
public:
    PrimitiveCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode), m_Center(0, 0, 0) {}

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);

protected:
    ~PrimitiveCollider() override = default;

    bool GetRelativeToParentPositionAndRotation(const Transform& transform, const Transform& parent,
                                                Vector3f& position, Quaternionf& rotation) const override;
    // Parent check, then the pose within the body (and its mass) or the static pose, then the scale.
    void TransformChanged(int changeMask) override;
    // The centre's world position and the transform's world rotation.
    void GetWorldPose(Vector3f& position, Quaternionf& rotation) const override;
    // A new centre: the shape moves within its actor and the body's mass follows.
    void ApplyCenter();

    Vector3f m_Center; // local space; serialized by each collider after its own sizes
};
