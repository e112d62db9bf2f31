// Bindings of ZeltaEngine.MeshFilter: the mesh a filter shows, shared or the filter's own copy.

#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
// Returns the filter's own mesh, not the shared one, so changes a script makes to it are meant for
// this filter alone.
MonoObject* MeshFilter_Get_mesh(MonoObject* self)
{
    return ObjectToScriptingObject(ResolveSelf<MeshFilter>(self).GetInstantiatedMesh());
}

// Resolves the wrapper to a mesh object first, then stores it through the same SetSharedMesh as
// the sharedMesh setter.
void MeshFilter_Set_mesh(MonoObject* self, MonoObject* mesh)
{
    ResolveSelf<MeshFilter>(self).SetSharedMesh(PPtr<Mesh>(ResolveScriptingWrapper<Mesh>(mesh)));
}

// Works from the stored handle, not a resolved mesh; the field name goes along with it to say
// where the reference is kept.
MonoObject* MeshFilter_Get_sharedMesh(MonoObject* self)
{
    return StoredReferenceToScriptingObject(ResolveSelf<MeshFilter>(self).GetSharedMeshHandle(), "m_Mesh");
}

// Only the wrapper's instance ID is taken, so the mesh itself is not resolved here.
void MeshFilter_Set_sharedMesh(MonoObject* self, MonoObject* mesh)
{
    PPtr<Mesh> handle;
    handle.SetInstanceID(GetInstanceIDOfWrapper(mesh));
    ResolveSelf<MeshFilter>(self).SetSharedMesh(handle);
}

const char* const kMeshFilterBindingNames[] = {
    "ZeltaEngine.MeshFilter::get_mesh",
    "ZeltaEngine.MeshFilter::set_mesh",
    "ZeltaEngine.MeshFilter::get_sharedMesh",
    "ZeltaEngine.MeshFilter::set_sharedMesh",
    nullptr,
};

const void* const kMeshFilterBindingFunctions[] = {
    BINDING_FUNCTION(MeshFilter_Get_mesh),
    BINDING_FUNCTION(MeshFilter_Set_mesh),
    BINDING_FUNCTION(MeshFilter_Get_sharedMesh),
    BINDING_FUNCTION(MeshFilter_Set_sharedMesh),
    nullptr,
};
// Both tables hold four entries and a null, paired by position.
static_assert(std::size(kMeshFilterBindingNames) == std::size(kMeshFilterBindingFunctions));
} // namespace

void RegisterMeshFilterBindings()
{
    RegisterInternalCallTable(kMeshFilterBindingNames, kMeshFilterBindingFunctions);
}
