#pragma once
// MeshFilter (class 33): which mesh asset its game object shows. It stores only the mesh handle and
// hands it to the game object's mesh renderer and mesh particle emitter whenever the handle is set,
// the filter wakes, or a component is added next to it.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"

class Mesh;

// Gives a mesh particle emitter (a component of a higher layer) its mesh. The emitter's class set-up
// installs it; without it the filter feeds only the mesh renderer.
using MeshEmitterMeshSetter = void (*)(Zelta::Component& emitter, PPtr<Mesh> mesh);
void SetMeshEmitterMeshSetter(MeshEmitterMeshSetter setter);

class MeshFilter : public Zelta::Component
{
    REGISTER_DERIVED_CLASS(MeshFilter, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshFilter(MemLabelId label, ObjectCreationMode mode);

    // The "OnDidAddComponent" handler, the old field and type names, and the renderer's mesh-filter
    // bounds service.
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;

    // Stores the handle and gives it to the renderer and the emitter whatever they held.
    void SetSharedMesh(PPtr<Mesh> mesh);
    Mesh* GetSharedMesh() const;
    PPtr<Mesh> GetSharedMeshHandle() const { return m_Mesh; }
    // The filter's own copy of its mesh (made on first use); becomes the shared mesh.
    Mesh* GetInstantiatedMesh();
    void SetInstantiatedMesh(Mesh* mesh);

    // Gives the mesh to the game object's exact-class mesh renderer when its mesh differs, and to its
    // first mesh particle emitter.
    void AssignMeshToRenderer();

protected:
    ~MeshFilter() override = default;

private:
    static void OnDidAddComponent(void* receiver, int messageID, MessageData& data);

    PPtr<Mesh> m_Mesh; // the shared mesh shown; the only stored field
};
