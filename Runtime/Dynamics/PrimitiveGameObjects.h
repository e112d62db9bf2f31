#pragma once
// Game objects of the built-in primitive shapes (sphere, capsule, cylinder, cube, plane): a mesh filter
// with the built-in mesh, a collider that fits it and a mesh renderer with the default diffuse material.

namespace Zelta
{
class GameObject;
}

// The primitive's game object, active and named after its type ("Sphere", ...); null for a number that
// names no type (anything but 0 to 4). A built-in mesh or material that cannot be found is logged by
// the lookup and leaves the mesh filter or the renderer's first material empty.
Zelta::GameObject* CreatePrimitive(int type);
