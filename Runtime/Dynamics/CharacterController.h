#pragma once
// CharacterController: an upright capsule moved by its own kit controller (collide-and-slide) rather
// than by forces. `Move` carries out a displacement, `SimpleMove` a horizontal speed with built-in
// gravity; the component then places its Transform and tells the game object's scripts about every
// shape it touched ("OnControllerColliderHit"). The controller's actor's shape is the collider's
// shape, so queries, triggers and contacts see it like any other collider.

#include "Runtime/Dynamics/Collider.h"

#include <memory>

class CharacterController;
class KitCapsuleController;

// One shape a move touched, as the hit message hands it on.
struct ControllerColliderHit
{
    CharacterController* controller;
    Collider* collider;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};

// Makes the script object a hit message carries; installed by the script layer, none before.
typedef void* (*ControllerHitToScriptingFunction)(const ControllerColliderHit& hit);
void SetControllerHitToScripting(ControllerHitToScriptingFunction function);

class CharacterController : public Collider
{
    REGISTER_DERIVED_CLASS(CharacterController, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    CharacterController(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void SmartReset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Returns the collision flags: 1 sides, 2 top, 4 bottom (grounded).
    int Move(const Vector3f& motion);
    // Whether the move ended grounded; in the air the last grounded horizontal speed stays in force.
    bool SimpleMove(const Vector3f& speed);
    bool IsGrounded() const { return (m_CollisionFlags & 4) != 0; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    int GetCollisionFlags() const { return m_CollisionFlags; }

    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetSlopeLimit(float limit);
    float GetStepOffset() const { return m_StepOffset; }
    void SetStepOffset(float offset);
    float GetSkinWidth() const { return m_SkinWidth; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetDetectCollisions(bool detect);

    // The kit's capsule for the lossy scale: radius max(r, 1e-5), cylinder height max(max(|h sy|,
    // 1e-5) - 2r, 1e-5), r = m_Radius × max(|sx|, |sz|).
    void GetScaledCapsule(float& radius, float& height) const;
    // The cosine of the slope limit, 0 for limits past a right angle.
    float GetKitSlopeLimit() const;

    void GetBounds(Vector3f& centre, Vector3f& extents) const override;
    void Cleanup() override;
    void TransformChanged(int changeMask) override;

protected:
    ~CharacterController() override;

    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;

private:
    // Sends the hits of the last move; false when a handler disabled or destroyed the controller.
    bool SendHits();

    float m_Height; // total capsule height, end caps included
    float m_Radius;
    float m_SlopeLimit;      // steepest walkable slope, degrees
    float m_StepOffset;      // highest step climbed
    float m_SkinWidth;       // contact skin of the kit controller
    float m_MinMoveDistance; // shorter moves are not carried out
    Vector3f m_Center;

    std::unique_ptr<KitCapsuleController> m_Controller;
    bool m_DetectCollisions;
    float m_VerticalSpeed; // fall speed of SimpleMove
    Vector3f m_Velocity;   // of the last move
    Vector3f m_LastSimpleMoveVelocity;
    int m_CollisionFlags;
};
