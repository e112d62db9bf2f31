#pragma once
// PhysicMaterial: the surface of colliders (friction, bounciness, how two surfaces combine them, a
// second friction direction). Each material owns one kit material in the main scene; colliders give
// its index to their shapes. The physics manager's default material is mirrored in the scene's
// material 0, which every shape without a material uses.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector3.h"

class KitMaterial;
struct KitMaterialDesc;

class PhysicMaterial : public NamedObject
{
    REGISTER_DERIVED_CLASS(PhysicMaterial, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    PhysicMaterial(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    bool MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    float GetDynamicFriction() const { return m_DynamicFriction; }
    float GetStaticFriction() const { return m_StaticFriction; }
    float GetBounciness() const { return m_Bounciness; }
    int GetFrictionCombine() const { return m_FrictionCombine; }
    int GetBounceCombine() const { return m_BounceCombine; }
    const Vector3f& GetFrictionDirection2() const { return m_FrictionDirection2; }
    float GetDynamicFriction2() const { return m_DynamicFriction2; }
    float GetStaticFriction2() const { return m_StaticFriction2; }

    void SetDynamicFriction(float value);
    void SetStaticFriction(float value);
    // Reaches the kit unclamped (loading clamps to [0, 1]).
    void SetBounciness(float value);
    void SetFrictionDirection2(const Vector3f& direction);
    void SetDynamicFriction2(float value);
    void SetStaticFriction2(float value);
    void SetFrictionCombine(int mode);
    void SetBounceCombine(int mode);

    // The kit's index of this material; -1 while it has none (shapes then use material 0).
    int GetMaterialIndex() const { return m_MaterialIndex; }
    // The private copy a collider's script property hands out: `material` itself when `owner` owns it,
    // else a new material copied from `material` (or with the defaults when there is none).
    static PhysicMaterial* GetInstantiatedMaterial(PhysicMaterial* material, const Object* owner);
    // Copies the kit material into the scene's material 0; false without a kit material.
    bool CopyToDefaultMaterial() const;

    // Scene re-creation: describes the kit material and releases it (false when there is none), then
    // takes the one made from that description in the new scene.
    bool SaveAndReleaseKitMaterial(KitMaterialDesc& desc);
    void AdoptKitMaterial(KitMaterial* material);

protected:
    ~PhysicMaterial() override;

private:
    void ReleaseKitMaterial();
    void UpdateFrictionDirection2();
    // After a setter: the default material mirrors this one at once.
    void CopyToDefaultMaterialIfDefault();
    void CopySettingsFrom(const PhysicMaterial& source);

    float m_DynamicFriction;
    float m_StaticFriction;
    float m_Bounciness;
    int m_FrictionCombine;
    int m_BounceCombine;
    Vector3f m_FrictionDirection2; // collider space; shorter than 0.1: no anisotropic friction
    float m_DynamicFriction2;
    float m_StaticFriction2;

    KitMaterial* m_Material; // in the main scene; null before the first AwakeFromLoad
    int m_MaterialIndex;     // -1 until m_Material exists
    int m_Owner;             // instance ID of the collider this is a private copy for, else 0
};
