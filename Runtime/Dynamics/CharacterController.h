#pragma once
// CharacterController: a capsule moved by its own kit controller rather than by forces. Only its
// stored settings exist so far (loaded, written, reset); it makes no shape and moves nothing yet.

#include "Runtime/Dynamics/Collider.h"

class CharacterController : public Collider
{
    REGISTER_DERIVED_CLASS(CharacterController, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    CharacterController(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    float GetHeight() const { return m_Height; }
    float GetRadius() const { return m_Radius; }
    float GetSlopeLimit() const { return m_SlopeLimit; }
    float GetStepOffset() const { return m_StepOffset; }
    float GetSkinWidth() const { return m_SkinWidth; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    const Vector3f& GetCenter() const { return m_Center; }

protected:
    ~CharacterController() override = default;

    void Create(const Rigidbody*) override {}
    void ScaleChanged() override {}

private:
    float m_Height;          // total capsule height, end caps included
    float m_Radius;
    float m_SlopeLimit;      // steepest walkable slope, degrees
    float m_StepOffset;      // highest step climbed
    float m_SkinWidth;       // contact skin of the kit controller
    float m_MinMoveDistance; // shorter moves are not carried out
    Vector3f m_Center;
};
