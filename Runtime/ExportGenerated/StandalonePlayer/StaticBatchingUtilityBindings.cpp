// Bindings of ZeltaEngine.StaticBatchingUtility: the two steps by which the engine assembly's Combine
// builds a static batch mesh, its vertices from whole meshes and then one sub-mesh per source sub-mesh.

#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
// The managed StaticBatchingUtility.MeshInstance: a whole mesh, where it goes and its lightmap tiling.
struct ScriptingMeshInstance
{
    int meshInstanceID;
    Matrix4x4f transform;
    Vector4f lightmapTilingOffset;
};

// The managed StaticBatchingUtility.SubMeshInstance: one sub-mesh and where its mesh's vertices start.
struct ScriptingSubMeshInstance
{
    int meshInstanceID;
    int vertexOffset;
    int subMeshIndex;
    Matrix4x4f transform;
};

MonoObject* StaticBatchingUtility_CUSTOM_InternalCombineVertices(MonoArray* meshes, MonoString* meshName)
{
    const int count = GetScriptingArraySizeOrZero(meshes);
    MeshCombineInstances instances(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const ScriptingMeshInstance& source = static_cast<const ScriptingMeshInstance*>(GetScriptingArrayStart(meshes))[i];
        instances[size_t(i)].mesh = MeshOfInstanceID(source.meshInstanceID);
        instances[size_t(i)].transform = source.transform;
        instances[size_t(i)].lightmapTilingOffset = source.lightmapTilingOffset;
    }
    Mesh* mesh = Object::Produce<Mesh>();
    mesh->Reset();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    CombineMeshVertices(instances, ScriptingStringToCpp(meshName).c_str(), *mesh, true);
    return ObjectToScriptingObject(mesh);
}

void StaticBatchingUtility_CUSTOM_InternalCombineIndices(MonoArray* submeshes, MonoObject* combinedMesh)
{
    Mesh& mesh = ResolveSelf<Mesh>(combinedMesh); // before the instances: a raise would lose them
    const int count = GetScriptingArraySizeOrZero(submeshes);
    MeshCombineInstances instances(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const ScriptingSubMeshInstance& source =
            static_cast<const ScriptingSubMeshInstance*>(GetScriptingArrayStart(submeshes))[i];
        instances[size_t(i)].mesh = MeshOfInstanceID(source.meshInstanceID);
        instances[size_t(i)].vertexOffset = source.vertexOffset;
        instances[size_t(i)].subMeshIndex = source.subMeshIndex;
        instances[size_t(i)].transform = source.transform;
    }
    CombineMeshIndices(instances, mesh, false, true);
    // Static batch drawing reads the indices on the CPU; the vertices live on the device alone.
    mesh.SetIsReadable(false);
    mesh.SetKeepIndices(true);
    mesh.AwakeFromLoad(kDefaultAwakeFromLoad);
}

const char* const kStaticBatchingUtilityBindingNames[] = {
    "ZeltaEngine.StaticBatchingUtility::InternalCombineVertices",
    "ZeltaEngine.StaticBatchingUtility::InternalCombineIndices",
    nullptr,
};

const void* const kStaticBatchingUtilityBindingFunctions[] = {
    BINDING_FUNCTION(StaticBatchingUtility_CUSTOM_InternalCombineVertices),
    BINDING_FUNCTION(StaticBatchingUtility_CUSTOM_InternalCombineIndices),
    nullptr,
};
static_assert(std::size(kStaticBatchingUtilityBindingNames) == std::size(kStaticBatchingUtilityBindingFunctions));
} // namespace

void RegisterStaticBatchingUtilityBindings()
{
    RegisterInternalCallTable(kStaticBatchingUtilityBindingNames, kStaticBatchingUtilityBindingFunctions);
}
