#pragma once
// SkinnedCloth: cloth that follows the skinning of the skinned mesh renderer on its game object. Only
// its stored settings exist so far (loaded, written, reset); no kit cloth is made yet.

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

    float GetWorldVelocityScale() const { return m_WorldVelocityScale; }
    void SetWorldVelocityScale(float value) { m_WorldVelocityScale = value; }
    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
    void SetWorldAccelerationScale(float value) { m_WorldAccelerationScale = value; }
    const std::vector<ClothConstrainCoefficients>& GetCoefficients() const { return m_Coefficients; }
    void SetCoefficients(const ClothConstrainCoefficients* coefficients, size_t count)
    {
        m_Coefficients.assign(coefficients, coefficients + count);
    }

    // No kit cloth yet: skinned cloth is not simulated, and it takes no part in the behaviour lists.
    void CreateCloth() override {}

protected:
    ~SkinnedCloth() override = default;
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    float m_WorldVelocityScale;                             // drag from the character's own motion
    float m_WorldAccelerationScale;                         // inertia from the character's acceleration
    std::vector<ClothConstrainCoefficients> m_Coefficients; // one per simulation vertex
};
