#pragma once
// SkinnedCloth: cloth that follows the skinning of the skinned mesh renderer on its game object. Its
// stored settings, and its fading: each enabling frees the cloth from its skinned pose over 0.1 s, and
// SetEnabledFading fades it in or out over a chosen time, the late update moving the fade along and
// disabling the component once faded out. No kit cloth is made yet.

#include "Runtime/Dynamics/Cloth.h"

#include <vector>

// How far one simulation vertex may leave its skinned position, and its collision sphere.
struct ClothConstrainCoefficients
{
    float maxDistance = 0.05f;
    float maxDistanceBias = 0.0f;
    float collisionSphereRadius = 0.5f;
    float collisionSphereDistance = 0.0f;

    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxDistance, "maxDistance");
        transfer.Transfer(maxDistanceBias, "maxDistanceBias");
        transfer.Transfer(collisionSphereRadius, "collisionSphereRadius");
        transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
    }
};

class SkinnedCloth : public Cloth
{
    REGISTER_DERIVED_CLASS(SkinnedCloth, Cloth)
    DECLARE_OBJECT_SERIALIZE()
public:
    SkinnedCloth(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void LateUpdate() override;
    void SetEnabled(bool enabled) override;

    float GetWorldVelocityScale() const { return m_WorldVelocityScale; }
    void SetWorldVelocityScale(float value) { m_WorldVelocityScale = value; }
    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
    void SetWorldAccelerationScale(float value) { m_WorldAccelerationScale = value; }
    const std::vector<ClothConstrainCoefficients>& GetCoefficients() const { return m_Coefficients; }
    void SetCoefficients(const ClothConstrainCoefficients* coefficients, size_t count)
    {
        m_Coefficients.assign(coefficients, coefficients + count);
    }

    // Fades the cloth in (enabling the component first when it is disabled) or out over the time.
    void SetEnabledFading(bool enabled, float interpolationTime);
    // How free the cloth is: 0 pinned to the skinned pose, 1 within the full distances.
    float GetFadeValue() const { return m_FadeValue; }

    // No kit cloth yet: skinned cloth is not simulated.
    void CreateCloth() override {}

protected:
    ~SkinnedCloth() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void AdvanceFade();

    float m_FadeValue = 0.0f;
    float m_FadeTarget = 1.0f;
    float m_FadeTime = 0.1f; // seconds from one end of the fade to the other
    BehaviourListNode m_LateUpdateNode{this};
    float m_WorldVelocityScale;                             // drag from the character's own motion
    float m_WorldAccelerationScale;                         // inertia from the character's acceleration
    std::vector<ClothConstrainCoefficients> m_Coefficients; // one per simulation vertex
};
