#pragma once
// InteractiveCloth: a free piece of cloth in world space that collides, can be attached to colliders
// and can tear. Only its stored settings exist so far (loaded, written, reset); no kit cloth is made yet.

#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Filters/Mesh/Mesh.h"

#include <vector>

struct ClothAttachment
{
    PPtr<Collider> m_Collider;
    bool m_TwoWayInteraction = false;
    bool m_Tearable = false;

    static const char* GetTypeString() { return "ClothAttachment"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Collider, "m_Collider");
        transfer.Transfer(m_TwoWayInteraction, "m_TwoWayInteraction");
        transfer.Transfer(m_Tearable, "m_Tearable");
    }
};

class InteractiveCloth : public Cloth
{
    REGISTER_DERIVED_CLASS(InteractiveCloth, Cloth)
    DECLARE_OBJECT_SERIALIZE()
public:
    InteractiveCloth(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    PPtr<Mesh> GetMesh() const { return m_Mesh; }
    float GetDensity() const { return m_Density; }
    const std::vector<ClothAttachment>& GetAttachedColliders() const { return m_AttachedColliders; }

protected:
    ~InteractiveCloth() override = default;

private:
    void ResetParameters();

    PPtr<Mesh> m_Mesh;
    float m_Friction;
    float m_Density;
    float m_Pressure;          // 0 switches pressure off
    float m_CollisionResponse; // 0 switches two-way collision off
    float m_AttachmentTearFactor;
    float m_AttachmentResponse;
    float m_TearFactor; // 0 makes the cloth untearable
    std::vector<ClothAttachment> m_AttachedColliders;
};
