/*
 * Gives a terrain its physics: one height-field shape for the ground and one capsule actor per
 * suitable tree. Create does the work in a fixed order: clean up, make sure the heightmap has a
 * kit height field, make the shape, link to the heightmap, then add the trees. Cleanup undoes all
 * of it and also runs when the terrain data announces its destruction, because the shape uses a
 * height field that the heightmap holds.
 */
#include "Runtime/Terrain/TerrainCollider.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS_WITH_CALLBACKS(TerrainCollider, &TerrainCollider::InitializeClass, nullptr, nullptr)

TerrainCollider::TerrainCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode), m_CreateTreeColliders(true), m_Link(this)
{
}

TerrainCollider::~TerrainCollider() = default;

template <class TransferFunction> void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Pads the stream after the base class's fields. Reading and writing share this function, so
    // dropping the step or reordering the fields would no longer match data already stored.
    transfer.Align();
    TRANSFER(m_TerrainData);
    TRANSFER(m_CreateTreeColliders);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(TerrainCollider)

void TerrainCollider::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID(TerrainCollider), kOnTerrainChanged,
                                       &TerrainCollider::OnTerrainChangedMessage, kOnTerrainChanged.argumentType);
}

void TerrainCollider::OnTerrainChangedMessage(void* receiver, int, MessageData& data)
{
    // Only the terrain data's destruction concerns the shape: height changes re-create it anyway.
    if (data.GetInt() == kTerrainDataDestroyed)
        static_cast<TerrainCollider*>(receiver)->Cleanup();
}

TerrainData* TerrainCollider::GetTerrainData() const
{
    return m_TerrainData;
}

void TerrainCollider::SetTerrainData(PPtr<TerrainData> data)
{
    // Compares instance IDs, so setting the same data again keeps the existing shape and trees.
    if (data.GetInstanceID() == m_TerrainData.GetInstanceID())
        return;
    m_TerrainData = data;
    Create(nullptr);
}

void TerrainCollider::Create(const Rigidbody* ignoreRigidbody)
{
    Cleanup();
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    Heightmap& heightmap = data->GetHeightmap();
    // The height field is made on demand by the first collider that needs it. If that fails, the
    // collider is left without a shape or trees.
    if (heightmap.GetHeightField() == nullptr)
        heightmap.CreateHeightField();
    if (heightmap.GetHeightField() == nullptr)
        return;

    // Worked example for the high bits: material index 300 is 256 + 44, so 256 goes into the
    // descriptor and the samples supply the 44.
    const PhysicMaterial* material = heightmap.GetDefaultPhysicMaterial();
    KitShapeDesc desc;
    desc.type = kKitShapeHeightField;
    desc.heightField = heightmap.GetHeightField();
    // A sample equal to kHeightNormalization comes out at GetScale().y. Rows run along the
    // terrain's x and columns along its z.
    desc.heightScale = float(heightmap.GetScale().y / Heightmap::kHeightNormalization);
    desc.rowScale = heightmap.GetScale().x;
    desc.columnScale = heightmap.GetScale().z;
    // The kit completes each sample's 7-bit materials with these bits to the full index.
    desc.materialIndexHighBits = material != nullptr ? material->GetMaterialIndex() & ~0x7F : 0;
    desc.holeMaterial = 1;
    desc.meshFlags = kKitMeshSmoothSphereCollisions;
    CreateActor(desc, true, ignoreRigidbody);
    if (m_Shape != nullptr)
        heightmap.LinkCollider(m_Link);
    // The flag is read when the shape is made, so SetCreateTreeColliders takes effect at the next
    // Create.
    if (m_CreateTreeColliders && IsWorldPlaying())
        CreateTreeColliders();
}

void TerrainCollider::GetWorldPose(Vector3f& position, Quaternionf& rotation) const
{
    position = GetTransform().GetPosition();
    rotation = Quaternionf(0, 0, 0, 1);
}

void TerrainCollider::TransformChanged(int changeMask)
{
    Collider::TransformChanged(changeMask);
    SyncStaticPose();
}

// Create calls this before anything has been made, so each step must cope with having nothing to
// drop.
void TerrainCollider::Cleanup()
{
    Collider::Cleanup();
    ReleaseTreeColliders();
    m_Link.RemoveFromList();
}

void TerrainCollider::ReleaseTreeColliders()
{
    // Each actor is reached through its only shape and takes that shape with it, so the pointers
    // are dead afterwards and the list is cleared. Without a scene the list is just emptied.
    KitScene* scene = GetPhysicsScene();
    if (scene != nullptr)
        for (KitShape* shape : m_TreeColliders)
            scene->ReleaseActor(shape->GetActor());
    m_TreeColliders.clear();
}

void TerrainCollider::CreateTreeColliders()
{
    TerrainData* data = m_TerrainData;
    KitScene* scene = GetPhysicsScene();
    if (data == nullptr || scene == nullptr)
        return;
    const TreeDatabase& trees = data->GetTreeDatabase();
    const int prototypeCount = int(trees.GetTreePrototypes().size());
    const Vector3f size = data->GetHeightmap().GetSize();
    const Vector3f terrainPosition = GetTransform().GetPosition();
    const float kMinimum = 0.00001f;

    KitShapeDesc capsule;
    capsule.type = kKitShapeCapsule;
    capsule.materialIndex = GetMaterialIndex();
    capsule.userData = this; // a contact with a tree reports the terrain collider
    KitActorDesc actorDesc;
    // The descriptor points at the one capsule above, so the sizes and group written for each tree
    // reach the next CreateActor call without being assigned again.
    actorDesc.shapes = &capsule;
    actorDesc.shapeCount = 1;
    actorDesc.group = ActorGroupForSupportedMessages(int(GetGameObject().GetSupportedMessages()));

    for (const TreeInstance& tree : trees.GetInstances())
    {
        // The index is checked before it is used on the prototype list; a bad one is reported and
        // costs only that tree its collider.
        if (tree.index < 0 || tree.index >= prototypeCount)
        {
            ErrorString("Prototype for tree missing.");
            continue;
        }
        // Tree positions are fractions of the terrain's size: x = 0.5 on a terrain 1000 wide that
        // stands at x = 100 gives 600.
        const Vector3f world = Scale(tree.position, size) + terrainPosition;
        GameObject* prefab = trees.GetTreePrototypes()[size_t(tree.index)].prefab;
        CapsuleCollider* collider =
            prefab != nullptr ? static_cast<CapsuleCollider*>(prefab->QueryComponentImplementation(ClassID(CapsuleCollider)))
                              : nullptr;
        if (collider == nullptr)
            continue;
        // The collider's height includes both round ends, the kit's only the part between them.
        // Height 2 at scale 1.5 with radius 0.5 gives 3 - 1 = 2. A radius too large for the height
        // would make this negative, so it stops at kMinimum and the capsule is almost a sphere.
        // The absolute values keep mirrored trees from getting negative sizes.
        const float height = std::max(kMinimum, std::fabs(collider->GetHeight() * tree.heightScale));
        const float radius = std::max(kMinimum, collider->GetRadius() * std::fabs(tree.widthScale));
        capsule.radius = radius;
        capsule.height = std::max(kMinimum, height - 2.0f * radius);
        // The collision group follows the prefab's layer, kept to 0 .. 31, while the actor group
        // above comes from the terrain's own game object.
        capsule.group = int(prefab->GetLayer() & 31u);
        const Vector3f& centre = collider->GetCenter();
        actorDesc.position = ToKitVector(world + Vector3f(centre.x * tree.widthScale, centre.y * tree.heightScale,
                                                          centre.z * tree.widthScale));
        KitActor* actor = scene->CreateActor(actorDesc);
        if (actor == nullptr)
        {
            ErrorString("Could not create tree colliders. Maybe there are more Trees then PhysX can handle?");
            // One refused actor ends the attempt and removes the trees already made, so the
            // terrain never keeps colliders for just part of its trees.
            ReleaseTreeColliders();
            return;
        }
        m_TreeColliders.push_back(&actor->GetShape(0));
    }
}
