/*
 * Builds a ready-made game object from a table row chosen by number: it creates the components,
 * assigns the built-in mesh, sizes the collider and sets the default material. The mesh is
 * assigned before the collider is adjusted, because some colliders take their size from it.
 */
#include "Runtime/Dynamics/PrimitiveGameObjects.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Materials/Material.h"

namespace
{
struct PrimitiveShape
{
    const char* name;
    const char* collider;
    const char* mesh; // the built-in resource's name
};

// The row position is the type number callers pass, and the shape constants below repeat it, so
// reordering rows means changing both.
const PrimitiveShape kPrimitiveShapes[] = {
    {"Sphere", "SphereCollider", "New-Sphere.fbx"},      {"Capsule", "CapsuleCollider", "New-Capsule.fbx"},
    {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx"}, {"Cube", "BoxCollider", "Cube.fbx"},
    {"Plane", "MeshCollider", "New-Plane.fbx"},
};
const int kPrimitiveShapeCount = int(sizeof(kPrimitiveShapes) / sizeof(kPrimitiveShapes[0]));
const int kCapsuleShape = 1, kCylinderShape = 2, kCubeShape = 3, kPlaneShape = 4;
} // namespace

Zelta::GameObject* CreatePrimitive(int type)
{
    // An unknown type creates nothing, so callers must handle null.
    if (type < 0 || type >= kPrimitiveShapeCount)
        return nullptr;
    const PrimitiveShape& primitive = kPrimitiveShapes[type];
    Zelta::GameObject& gameObject =
        CreateGameObject(primitive.name, {"MeshFilter", primitive.collider, "MeshRenderer"});
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    gameObject.GetComponent<MeshFilter>().SetSharedMesh(resources.GetResource<Mesh>(primitive.mesh));
    Zelta::Component* collider =
        gameObject.QueryComponentImplementation(Object::StringToClassID(primitive.collider));
    // The cast relies on both of these rows naming CapsuleCollider in the table.
    if (collider != nullptr && (type == kCapsuleShape || type == kCylinderShape))
        static_cast<CapsuleCollider*>(collider)->SetHeight(2.0f);
    else if (collider != nullptr && (type == kCubeShape || type == kPlaneShape))
        ResetAndAwakeFromLoad(*collider); // the box and the mesh collider fit the mesh just set
    MeshRenderer& renderer = gameObject.GetComponent<MeshRenderer>();
    // Slot 0 has to exist before a material can be put in it.
    if (renderer.GetMaterialCount() == 0)
        renderer.SetMaterialCount(1);
    renderer.SetMaterial(resources.GetResource<Material>("Default-Diffuse.mat"), 0);
    return &gameObject;
}
