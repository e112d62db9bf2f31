#pragma once
// Test support of the render loop tests: mesh renderers drawing a one-triangle mesh, and a queue
// renderable that marks its runs in the device log between the draws.

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <string>

// One triangle around the origin in the z = 0 plane (local bounds: centre 0, extent (1, 1, 0)).
inline Mesh* MakeTriangleMesh()
{
    Mesh* mesh = Object::Produce<Mesh>();
    const Vector3f vertices[3] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(0, 1, 0)};
    const UInt32 indices[3] = {0, 1, 2};
    mesh->SetVertices(vertices, 3);
    mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles);
    return mesh;
}

// A new game object at position whose mesh renderer draws mesh with material in its one slot.
inline MeshRenderer& MakeMeshRenderer(ScopedGameObjects& objects, Mesh* mesh, Material* material,
                                      const Vector3f& position)
{
    Transform& transform = objects.Make("Mesh");
    transform.SetPosition(position);
    GameObject& gameObject = transform.GetGameObject();
    static_cast<MeshFilter*>(AddComponent(gameObject, ClassID(MeshFilter)))->SetSharedMesh(PPtr<Mesh>(mesh));
    MeshRenderer& renderer = *static_cast<MeshRenderer*>(AddComponent(gameObject, ClassID(MeshRenderer)));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(material, 0);
    return renderer;
}

// Logs its name into the device log each time it runs.
struct DeviceLoggingRenderable : QueueRenderable
{
    DeviceLoggingRenderable(RecordingGfxDevice& device, const char* name) : m_Device(device), m_Name(name) {}
    void RenderQueue(bool) override { m_Device.Log(m_Name); }
    RecordingGfxDevice& m_Device;
    const char* m_Name;
};
