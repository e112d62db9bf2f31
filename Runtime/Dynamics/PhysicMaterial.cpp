/*
 * Keeps a physic material's stored fields and its kit material in step. AwakeFromLoad pushes all
 * fields into the kit, creating the kit material on first use, while each setter writes its field
 * and then changes the matching kit value. The friction direction goes through
 * UpdateFrictionDirection2, which also switches anisotropy on or off. Where the scene's default is
 * to follow, the copy is taken from the kit material, so it comes after the kit has been changed.
 * GetInstantiatedMaterial makes copies that belong to one owner.
 */
#include "Runtime/Dynamics/PhysicMaterial.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/Word.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <cmath>
#include <string>

IMPLEMENT_CLASS_WITH_CALLBACKS(PhysicMaterial, &PhysicMaterial::InitializeClass, nullptr, nullptr)

namespace
{
const float kMinimumAnisotropyLength = 0.1f;

// Maps 1.5 to 1 and -0.2 to 0, leaving values in between alone.
float ClampRestitution(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}
} // namespace

void PhysicMaterial::InitializeClass()
{
    // Data stored under the older spelling still loads into the field that Transfer calls
    // "bounciness".
    RegisterAllowNameConversion("PhysicMaterial", "bouncyness", "bounciness");
}

PhysicMaterial::PhysicMaterial(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_DynamicFriction(0.4f), m_StaticFriction(0.4f), m_Bounciness(0.0f),
      m_FrictionCombine(kKitCombineAverage), m_BounceCombine(kKitCombineAverage), m_FrictionDirection2(0, 0, 0),
      m_DynamicFriction2(0.0f), m_StaticFriction2(0.0f), m_Material(nullptr), m_MaterialIndex(-1), m_Owner(0)
{
}

PhysicMaterial::~PhysicMaterial()
{
    // Does nothing if MainThreadCleanup came first, because the release leaves m_Material null.
    ReleaseKitMaterial();
}

template <class TransferFunction> void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DynamicFriction, "dynamicFriction", 0x800);
    transfer.Transfer(m_StaticFriction, "staticFriction", 0x800);
    transfer.Transfer(m_Bounciness, "bounciness", 0x800);
    transfer.TransferWithTypeString(m_FrictionCombine, "frictionCombine", "int");
    transfer.TransferWithTypeString(m_BounceCombine, "bounceCombine", "int");
    transfer.Transfer(m_FrictionDirection2, "frictionDirection2");
    transfer.Transfer(m_DynamicFriction2, "dynamicFriction2");
    transfer.Transfer(m_StaticFriction2, "staticFriction2");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(PhysicMaterial)

void PhysicMaterial::Reset()
{
    Super::Reset();
    // Just the fields change here; an existing kit material keeps its values until AwakeFromLoad
    // runs.
    m_DynamicFriction = 0.4f;
    m_StaticFriction = 0.4f;
    m_Bounciness = 0.0f;
    m_FrictionCombine = kKitCombineAverage;
    m_BounceCombine = kKitCombineAverage;
    m_FrictionDirection2 = Vector3f(0, 0, 0);
    m_DynamicFriction2 = 0.0f;
    m_StaticFriction2 = 0.0f;
}

bool PhysicMaterial::MainThreadCleanup()
{
    ReleaseKitMaterial();
    return true;
}

void PhysicMaterial::ReleaseKitMaterial()
{
    // The material is released through its scene. When there is no scene, the pointer is simply
    // dropped.
    if (m_Material != nullptr && GetPhysicsScene() != nullptr)
        GetPhysicsScene()->ReleaseMaterial(*m_Material);
    m_Material = nullptr;
}

void PhysicMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    KitScene* scene = GetPhysicsScene();
    // Without a scene the fields are kept, and a later AwakeFromLoad can still create the kit
    // material from them.
    if (scene == nullptr)
        return;
    KitMaterialDesc desc;
    desc.dynamicFriction = m_DynamicFriction;
    desc.staticFriction = m_StaticFriction;
    desc.restitution = ClampRestitution(m_Bounciness);
    desc.dynamicFrictionV = m_DynamicFriction2;
    desc.staticFrictionV = m_StaticFriction2;
    desc.frictionCombineMode = m_FrictionCombine;
    desc.restitutionCombineMode = m_BounceCombine;
    // An existing kit material is updated in place instead of being replaced, so the index that
    // shapes were given stays valid.
    if (m_Material == nullptr)
    {
        m_Material = scene->CreateMaterial(desc);
        // A refused description (a negative friction): shapes then use the default material.
        m_MaterialIndex = m_Material != nullptr ? m_Material->GetMaterialIndex() : -1;
    }
    else
        m_Material->LoadFromDesc(desc);
    // The description above leaves out the friction direction, so it is added now, before the
    // default material takes its copy.
    UpdateFrictionDirection2();
    CopyToDefaultMaterialIfDefault();
}

void PhysicMaterial::UpdateFrictionDirection2()
{
    if (m_Material == nullptr)
        return;
    KitMaterialDesc desc;
    // Starts from the kit's current values, so that loading the description back changes nothing
    // but the direction and its flag.
    m_Material->SaveToDesc(desc);
    const float length = Magnitude(m_FrictionDirection2);
    // A direction of (0.05,0,0) is too short and turns anisotropy off; (0,0,2) is scaled to
    // (0,0,1) and turns it on. The limit also keeps the division away from zero.
    if (length < kMinimumAnisotropyLength)
    {
        desc.dirOfAnisotropy = KitVec3{0, 0, 0};
        desc.flags &= ~unsigned(kKitMaterialAnisotropic);
    }
    else
    {
        const Vector3f direction = m_FrictionDirection2 / length;
        desc.dirOfAnisotropy = KitVec3{direction.x, direction.y, direction.z};
        desc.flags |= kKitMaterialAnisotropic;
    }
    m_Material->LoadFromDesc(desc);
}

bool PhysicMaterial::CopyToDefaultMaterial() const
{
    KitScene* scene = GetPhysicsScene();
    if (m_Material == nullptr || scene == nullptr)
        return false;
    KitMaterialDesc desc;
    m_Material->SaveToDesc(desc);
    // Material 0 is overwritten in place, so shapes that use it need no new index.
    scene->GetMaterialFromIndex(0)->LoadFromDesc(desc);
    return true;
}

void PhysicMaterial::CopyToDefaultMaterialIfDefault()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // Compares object identity, so a different material with equal values does not touch the
    // default.
    if (manager != nullptr && manager->GetCachedDefaultMaterial() == this)
        CopyToDefaultMaterial();
}

bool PhysicMaterial::SaveAndReleaseKitMaterial(KitMaterialDesc& desc)
{
    if (m_Material == nullptr)
        return false;
    // The description has to be read before the release, which ends the kit material and clears
    // the pointer.
    m_Material->SaveToDesc(desc);
    ReleaseKitMaterial();
    return true;
}

void PhysicMaterial::AdoptKitMaterial(KitMaterial* material)
{
    // Does not release a kit material held before, so SaveAndReleaseKitMaterial has to come first.
    // Null is accepted and sets the index to -1.
    m_Material = material;
    m_MaterialIndex = material != nullptr ? material->GetMaterialIndex() : -1;
}

// ---- setters: the field, then the kit material at once ----------------------------------------------------
namespace
{
// Changes one value of the kit material's description.
template <class Change> void ChangeKitMaterial(KitMaterial* material, Change change)
{
    // The setters may run before a kit material exists; the field then holds the value until
    // AwakeFromLoad passes it on.
    if (material == nullptr)
        return;
    KitMaterialDesc desc;
    // Reads the whole description, changes one value and loads it back, so the values set earlier
    // survive.
    material->SaveToDesc(desc);
    change(desc);
    material->LoadFromDesc(desc);
}
} // namespace

void PhysicMaterial::SetDynamicFriction(float value)
{
    m_DynamicFriction = value;
    ChangeKitMaterial(m_Material, [value](KitMaterialDesc& desc) { desc.dynamicFriction = value; });
}

void PhysicMaterial::SetStaticFriction(float value)
{
    m_StaticFriction = value;
    ChangeKitMaterial(m_Material, [value](KitMaterialDesc& desc) { desc.staticFriction = value; });
}

void PhysicMaterial::SetBounciness(float value)
{
    m_Bounciness = value;
    ChangeKitMaterial(m_Material, [value](KitMaterialDesc& desc) { desc.restitution = value; });
    // Has to follow the kit change, because the default material is copied from the kit material
    // and not from the fields.
    CopyToDefaultMaterialIfDefault();
}

void PhysicMaterial::SetFrictionDirection2(const Vector3f& direction)
{
    // Stored as given, not normalised, and set first because UpdateFrictionDirection2 reads the
    // field.
    m_FrictionDirection2 = direction;
    UpdateFrictionDirection2();
    CopyToDefaultMaterialIfDefault();
}

void PhysicMaterial::SetDynamicFriction2(float value)
{
    m_DynamicFriction2 = value;
    // This reaches the kit even while anisotropy is off; the length of the friction direction
    // alone decides the flag.
    ChangeKitMaterial(m_Material, [value](KitMaterialDesc& desc) { desc.dynamicFrictionV = value; });
    CopyToDefaultMaterialIfDefault();
}

void PhysicMaterial::SetStaticFriction2(float value)
{
    m_StaticFriction2 = value;
    ChangeKitMaterial(m_Material, [value](KitMaterialDesc& desc) { desc.staticFrictionV = value; });
    CopyToDefaultMaterialIfDefault();
}

void PhysicMaterial::SetFrictionCombine(int mode)
{
    m_FrictionCombine = mode;
    // The stored mode is the kit's own combine value, like the kKitCombineAverage default, so it
    // needs no conversion.
    ChangeKitMaterial(m_Material, [mode](KitMaterialDesc& desc) { desc.frictionCombineMode = mode; });
    CopyToDefaultMaterialIfDefault();
}

void PhysicMaterial::SetBounceCombine(int mode)
{
    m_BounceCombine = mode;
    ChangeKitMaterial(m_Material, [mode](KitMaterialDesc& desc) { desc.restitutionCombineMode = mode; });
    CopyToDefaultMaterialIfDefault();
}

// ---- private copies -------------------------------------------------------------------------------------------
void PhysicMaterial::CopySettingsFrom(const PhysicMaterial& source)
{
    // Copies the settings alone. The kit material, its index and the owner stay behind: with a
    // shared m_Material, both objects would release the same one.
    m_DynamicFriction = source.m_DynamicFriction;
    m_StaticFriction = source.m_StaticFriction;
    m_Bounciness = source.m_Bounciness;
    m_FrictionCombine = source.m_FrictionCombine;
    m_BounceCombine = source.m_BounceCombine;
    m_FrictionDirection2 = source.m_FrictionDirection2;
    m_DynamicFriction2 = source.m_DynamicFriction2;
    m_StaticFriction2 = source.m_StaticFriction2;
}

PhysicMaterial* PhysicMaterial::GetInstantiatedMaterial(PhysicMaterial* material, const Object* owner)
{
    // Without an owner the ID is 0, which is also m_Owner of a material that is no private copy,
    // so such a material is returned as it is.
    const int ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    if (material != nullptr && material->m_Owner == ownerID)
        return material;
    PhysicMaterial* copy = Object::Produce<PhysicMaterial>();
    copy->Reset();
    if (material != nullptr)
    {
        // A copy of another owner's copy gains the suffix again: "Ice (Instance)" becomes "Ice
        // (Instance) (Instance)".
        copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
        copy->CopySettingsFrom(*material);
    }
    else
        copy->SetName("Default (Instance)");
    // Lets a later call with this copy and the same owner return it instead of making another.
    copy->m_Owner = ownerID;
    // Comes last, since it builds the copy's own kit material from the fields filled in above.
    copy->AwakeFromLoad(kDefaultAwakeFromLoad);
    return copy;
}
