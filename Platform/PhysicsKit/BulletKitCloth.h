#pragma once
// The Bullet back end's cloth (internal to the layer): one btSoftBody of the cooked mesh's welded
// particles, linked along every triangle edge, in its scene's btSoftRigidDynamicsWorld. Bullet
// simulates stretching (link stiffness), bending (second-order links), damping, friction, the
// thickness (the body's margin), self-collision and the contacts with bodies; the rest is ours:
// gravity switched off per cloth, external acceleration, pressure (Boyle's law over the enclosed
// volume), sleeping, the static and no-collision flags, attachments that tear, one-way contacts,
// tearing, which splits a particle whose link is stretched past the tear factor, and the skinned
// pose that holds each particle of a skinned cloth near it (BulletKitClothConstrain.cpp).

#include "Platform/PhysicsKit/BulletKit.h"

#include <BulletSoftBody/btSoftBody.h>

#include <vector>

class KitStoredClothMesh;

class BulletKitCloth final : public KitCloth
{
public:
    BulletKitCloth(BulletKitScene& scene, const KitClothDesc& desc, btSoftBodyWorldInfo& worldInfo);
    ~BulletKitCloth() override;

    KitClothMesh* GetClothMesh() const override { return m_Desc.clothMesh; }
    void* GetUserData() const override { return m_Desc.userData; }
    unsigned GetFlags() const override { return m_Desc.flags; }
    void SetFlags(unsigned flags) override;
    void SetBendingStiffness(float value) override;
    void SetStretchingStiffness(float value) override;
    void SetDampingCoefficient(float value) override;
    void SetThickness(float value) override;
    void SetSelfCollisionThickness(float value) override { m_Desc.selfCollisionThickness = value; }
    void SetFriction(float value) override;
    void SetPressure(float value) override { m_Desc.pressure = value; }
    void SetTearFactor(float value) override { m_Desc.tearFactor = value; }
    void SetAttachmentTearFactor(float value) override { m_Desc.attachmentTearFactor = value; }
    void SetCollisionResponseCoefficient(float value) override { m_Desc.collisionResponseCoefficient = value; }
    void SetAttachmentResponseCoefficient(float value) override { m_Desc.attachmentResponseCoefficient = value; }
    float GetDensity() const override { return m_Desc.density; }
    int GetNumberOfParticles() const override { return m_Body.m_nodes.size(); }
    void SetExternalAcceleration(const KitVec3& acceleration) override { m_Desc.externalAcceleration = acceleration; }
    bool IsSleeping() const override { return m_Sleeping; }
    void PutToSleep() override;
    void WakeUp(float wakeCounter) override;
    void AttachToShape(KitShape& shape, unsigned flags) override;
    void DetachFromShape(KitShape& shape) override;
    void AddDirectedForceAtPos(const KitVec3& position, const KitVec3& force, float radius, int mode) override;
    void SetPositions(const void* positions, int strideBytes) override;
    void SetConstrainPositions(const void* positions, int strideBytes) override;
    void SetConstrainNormals(const void* normals, int strideBytes) override;
    void SetConstrainCoefficients(const KitClothConstrainCoefficients* coefficients, int strideBytes) override;

    btSoftBody& Body() { return m_Body; }
    // Around the world's step: our forces and flags before, tearing, sleep and the receive buffers after.
    void BeforeStep(float dt);
    void AfterStep(float dt);
    // Whether the cloth may touch the actor (groups, flags); its contacts push it only when two-way.
    bool MayTouch(const BulletKitActor& actor) const;
    bool PushesBodies() const;
    // The bodies of the attachments that let the cloth pull them.
    template <class Set> void ListTwoWayBodies(Set& bodies) const
    {
        for (const Attachment& attachment : m_Attachments)
            if ((attachment.flags & kKitClothAttachmentTwoWay) != 0)
                bodies.insert(&const_cast<BulletKitActor*>(attachment.actor)->Body());
    }
    // The actor is going: its attachments go first.
    void ForgetActor(const BulletKitActor& actor);

private:
    struct Attachment
    {
        KitShape* shape;
        const BulletKitActor* actor;
        int node;
        unsigned flags;
        btVector3 localPivot; // in the body's frame
    };

    void BuildBody(const KitStoredClothMesh& mesh);
    void ApplyMaterial();
    void ApplyCollisionFlags();
    void ApplyActivation();
    void ApplyPressure();
    void KeepOutOfBodies();
    // Holds each particle within its distance of the constrain pose and out of its collision sphere.
    void KeepNearConstrainPose();
    void TearAttachments();
    void Release(size_t attachment);
    void TearLinks();
    // A new particle at the node's place, taking over the faces on the far side of the stretched link.
    bool SplitNode(int node, int other);
    void RebuildLinks();
    void WriteReceiveBuffers();
    float MeanRestLength(int node) const;
    // The particle of the cooked mesh a particle was torn from, through its parents.
    int Root(int node) const;
    btVector3 RestPosition(const btSoftBody::Node* node) const;
    int IndexOf(const btSoftBody::Node* node) const { return int(node - &m_Body.m_nodes[0]); }
    void UpdateMasses();

    BulletKitScene& m_Scene;
    KitClothDesc m_Desc;
    btSoftBody m_Body;
    std::vector<Attachment> m_Attachments;
    std::vector<unsigned short> m_Parents; // for each particle the one it was torn from
    std::vector<btVector3> m_RestPositions; // of the particles the mesh had, for rest lengths and areas
    float m_RestVolume = 0.0f;
    bool m_Sleeping = false;
    float m_WakeCounter;
    float m_StillTime = 0.0f;
    // The receive buffers hold where the frozen (asleep or static) cloth stopped.
    bool m_FrozenResultsWritten = false;
    // The receive buffers hold the current triangles and parents (they change only by tearing).
    bool m_TopologyWritten = false;
    // Skinned cloth: one entry per particle, empty until set.
    std::vector<btVector3> m_ConstrainPositions;
    std::vector<btVector3> m_ConstrainNormals;
    std::vector<KitClothConstrainCoefficients> m_Coefficients;
};
