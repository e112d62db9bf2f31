#pragma once
// InteractiveCloth: a free piece of cloth in world space, in the main physics scene: it collides, can
// push bodies, hangs from the colliders it is attached to, holds pressure and tears. Built from its
// mesh at activation and rebuilt on a new mesh, a density the kit cloth lacks or tearing switched.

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
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void FixedUpdate() override;
    void UpdateRenderBuffers() override;
    void PauseSimulation() override;
    void ResumeSimulation() override;
    void CreateCloth() override;

    PPtr<Mesh> GetMesh() const { return m_Mesh; }
    void SetMesh(PPtr<Mesh> mesh);
    float GetFriction() const { return m_Friction; }
    void SetFriction(float value);
    float GetDensity() const { return m_Density; }
    void SetDensity(float value);
    float GetPressure() const { return m_Pressure; }
    void SetPressure(float value);
    float GetCollisionResponse() const { return m_CollisionResponse; }
    void SetCollisionResponse(float value);
    float GetTearFactor() const { return m_TearFactor; }
    void SetTearFactor(float value);
    float GetAttachmentTearFactor() const { return m_AttachmentTearFactor; }
    void SetAttachmentTearFactor(float value);
    float GetAttachmentResponse() const { return m_AttachmentResponse; }
    void SetAttachmentResponse(float value);
    bool IsTeared() const { return m_IsTeared; }
    const std::vector<ClothAttachment>& GetAttachedColliders() const { return m_AttachedColliders; }

    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, float radius, int forceMode);
    // Run-time attachments: lost when the kit cloth is rebuilt; m_AttachedColliders stays as it is.
    void AttachToCollider(Collider* collider, bool tearable, bool twoWayInteraction);
    void DetachFromCollider(Collider* collider);

protected:
    ~InteractiveCloth() override = default;

private:
    void ResetParameters();
    // A kit cloth with more vertices than the engine knows has torn: it holds no pressure from now on.
    void DetectTearing();

    float m_Friction;
    float m_Density;
    float m_Pressure;          // 0 switches pressure off
    float m_CollisionResponse; // 0 switches two-way collision off
    float m_AttachmentTearFactor;
    float m_AttachmentResponse;
    float m_TearFactor; // 0 makes the cloth untearable
    std::vector<ClothAttachment> m_AttachedColliders;
    bool m_IsTeared = false;
    int m_CachedMesh = 0; // the mesh the kit cloth was built from
};
