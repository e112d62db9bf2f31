#pragma once
// Collider: the base of the components that give a game object a collision shape. A collider owns
// one kit shape while its game object is active and it is enabled. The shape joins the actor of the
// nearest active Rigidbody on its game object or an ancestor, else a static actor of its own; it
// moves between actors only by being rebuilt.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class KitCCDSkeleton;
class Ray;
struct RaycastHit;
class KitShape;
struct KitShapeDesc;
class PhysicMaterial;
class Rigidbody;
class Transform;

// Transform change bit the colliders add when their own geometry changed (the body's mass follows).
const int kColliderGeometryChanged = int(0x80000000u);
// The parent-changed bit of the transform's change mask.
const int kTransformParentChanged = 0x20;
const int kTransformScaleChanged = 0x8;

class Collider : public Component
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Collider, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Collider(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(DeactivateOperation operation) override;

    // ---- virtual operations added by Collider, in slot order ----------------------------------------
    virtual void SetEnabled(bool enabled);
    // World-space centre and extents.
    virtual void GetBounds(Vector3f& centre, Vector3f& extents) const;
    // Builds the shape (releasing an existing one first), skipping `ignoreRigidbody` when looking
    // for the body to join.
    virtual void Create(const Rigidbody* ignoreRigidbody) = 0;
    virtual void ScaleChanged() = 0;
    virtual void Cleanup();
    virtual void ReCreate();
    // The collider's pose relative to the parent transform (scale ignored); false with a logged
    // error when it is not finite.
    virtual bool GetRelativeToParentPositionAndRotation(const Transform& transform, const Transform& parent,
                                                        Vector3f& position, Quaternionf& rotation) const;
    virtual void TransformChanged(int changeMask);
    virtual void SyncStaticPose();
    // The swept volume of continuous collision detection, `scale` times the kit's size (none here).
    virtual KitCCDSkeleton* CreateCCDSkeleton(float scale);

    // ---- properties -----------------------------------------------------------------------------------
    bool GetEnabled() const { return m_Enabled; }
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<PhysicMaterial> material);
    // The collider's own copy of its material (made, and stored as its material, on first use).
    PhysicMaterial* GetInstantiatedMaterial();
    // The kit index of the material; 0 (the scene's default) without one.
    int GetMaterialIndex() const;
    // The body whose actor holds the shape; null for a static collider or without a shape.
    Rigidbody* GetRigidbody() const;
    void ClosestPointOnBounds(const Vector3f& position, Vector3f& point, float& squaredDistance) const;
    // This collider's shape alone against a ray (unit direction); false without a shape.
    bool Raycast(const Ray& ray, float distance, RaycastHit& hit) const;

    // The shape, made first when it is missing and the collider is active and enabled.
    KitShape* GetShape();
    KitShape* GetShapeIfExists() const { return m_Shape; }
    void CreateIfActive(const Rigidbody* ignoreRigidbody);
    Rigidbody* FindNewAttachedRigidbody(const Rigidbody* ignoreRigidbody) const;
    void UpdateAttachedRigidbodyMass();
    // Whether the shape shares its body's mass: triggers and raycast probes do not.
    bool CountsForMass() const;

protected:
    ~Collider() override;

    // The common second half of every Create: the shape from a filled descriptor.
    void CreateActor(KitShapeDesc& desc, bool setMaterial, const Rigidbody* ignoreRigidbody);
    // The shape in the body's actor, with the continuous-detection settings of the body's mode.
    void CreateInBody(KitShapeDesc& desc, Rigidbody& body);
    static void ReleaseCCDSkeleton(KitCCDSkeleton* skeleton);
    bool IsActiveAndEnabled() const;
    // A shape's reaction to its transform: the new pose within its body (and the body's mass when the
    // body is on another game object or the mask has any of `massBits`) or the static pose, then the
    // new scale.
    void FollowTransform(int changeMask, int massBits);
    // The new pose within the body the shape is in (or the static pose), then the new scale; no new
    // body and no mass change.
    void FollowTransformKeepingMass(int changeMask);
    // The world pose of the shape: the transform's, or the centre's for the primitives.
    virtual void GetWorldPose(Vector3f& position, Quaternionf& rotation) const;
    // The world pose relative to the parent's position and rotation; false, logged, when not finite.
    bool RelativeWorldPose(const Transform& parent, Vector3f& position, Quaternionf& rotation) const;
    Transform& GetTransform() const;

    // For classes that store the enabled flag without the other collider fields.
    template <class TransferFunction> void TransferEnabled(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    }

    KitShape* m_Shape; // its user data is this collider; null while not simulated

private:
    static void OnTransformChangedMessage(void* receiver, int, MessageData& data);
    static void OnLayersChangedMessage(void* receiver, int, MessageData&);
    static void OnForceRecreateColliderMessage(void* receiver, int, MessageData&);

    PPtr<PhysicMaterial> m_Material; // none: the scene's default material
    bool m_IsTrigger;
    bool m_Enabled;
};
