#pragma once
// Cloth: what interactive and skinned cloth share. Only the stored parameters exist so far (loaded,
// written, reset); no kit cloth is made yet.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"

class Cloth : public Behaviour
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Cloth, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Cloth(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    float GetThickness() const { return m_Thickness; }
    bool GetUseGravity() const { return m_UseGravity; }
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }

protected:
    ~Cloth() override = default;

    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    void ResetParameters();

    float m_BendingStiffness; // 0 switches bending off
    float m_StretchingStiffness;
    float m_Damping;   // 0 switches damping off
    float m_Thickness; // also the self-collision thickness
    bool m_UseGravity;
    bool m_SelfCollision;
    Vector3f m_ExternalAcceleration; // added every fixed step
    Vector3f m_RandomAcceleration;   // amplitude per axis of a random acceleration
};
