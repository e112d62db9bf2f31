// Bindings of ZeltaEngine.SkinnedMeshRenderer: its bones and root bone, skin quality, mesh, offscreen
// updating, local bounds, and baking the current pose into a mesh.

#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Transform/Transform.h"

#include <iterator>
#include <vector>

namespace
{
// Builds a managed array with one element per bone, in the renderer's order. The array is separate
// from the renderer, so a script that changes an element must assign the array back through
// set_bones.
MonoArray* SkinnedMeshRenderer_Get_bones(MonoObject* self)
{
    const std::vector<PPtr<Transform>>& bones = ResolveSelf<SkinnedMeshRenderer>(self).GetBones();
    std::vector<MonoObject*> wrappers;
    wrappers.reserve(bones.size());
    // The field name goes along with each stored reference, so that a reference which no longer
    // resolves can be traced to the bone list.
    for (const PPtr<Transform>& bone : bones)
        wrappers.push_back(StoredReferenceToScriptingObject(bone, "m_Bones"));
    // The element class is given explicitly, so even an empty bone list yields an array typed as
    // Transform.
    return WrapperVectorToScriptingArray(wrappers, ClassIDToScriptingClassFromManager(ClassID(Transform)));
}

// Replaces the whole bone list. A null array counts as empty and clears it.
void SkinnedMeshRenderer_Set_bones(MonoObject* self, MonoArray* bones)
{
    // Resolved before the vector is made: an exception raised here would skip the vector's
    // destructor.
    SkinnedMeshRenderer& renderer = ResolveSelf<SkinnedMeshRenderer>(self);
    const int count = GetScriptingArraySizeOrZero(bones);
    std::vector<PPtr<Transform>> handles(static_cast<size_t>(count));
    // An element that is null or no transform becomes a null handle instead of being dropped,
    // which keeps later bones at their indices. An array of three with a null in the middle gives
    // three handles, the second one null.
    for (int i = 0; i < count; ++i)
        handles[size_t(i)] = ResolveScriptingWrapper<Transform>(static_cast<MonoObject**>(GetScriptingArrayStart(bones))[i]);
    renderer.SetBones(handles);
}

// Like the bones, the root bone is a stored reference and is converted together with its field
// name.
MonoObject* SkinnedMeshRenderer_Get_rootBone(MonoObject* self)
{
    return StoredReferenceToScriptingObject(ResolveSelf<SkinnedMeshRenderer>(self).GetRootBone(),
                                            "m_RootBone");
}

// A null argument, or one that is no transform, clears the root bone.
void SkinnedMeshRenderer_Set_rootBone(MonoObject* self, MonoObject* bone)
{
    ResolveSelf<SkinnedMeshRenderer>(self).SetRootBone(ResolveScriptingWrapper<Transform>(bone));
}

int SkinnedMeshRenderer_Get_quality(MonoObject* self)
{
    return ResolveSelf<SkinnedMeshRenderer>(self).GetQuality();
}

// The number is passed on as it comes; no range is checked here.
void SkinnedMeshRenderer_Set_quality(MonoObject* self, int quality)
{
    ResolveSelf<SkinnedMeshRenderer>(self).SetQuality(quality);
}

// Returns the renderer's mesh itself, not a copy, so changes a script makes to it reach whatever
// else uses that mesh.
MonoObject* SkinnedMeshRenderer_Get_sharedMesh(MonoObject* self)
{
    return ObjectToScriptingObject(ResolveSelf<SkinnedMeshRenderer>(self).GetMesh());
}

// A null argument, or one that is no mesh, leaves the renderer without a mesh.
void SkinnedMeshRenderer_Set_sharedMesh(MonoObject* self, MonoObject* mesh)
{
    ResolveSelf<SkinnedMeshRenderer>(self).SetMesh(ResolveScriptingWrapper<Mesh>(mesh));
}

bool SkinnedMeshRenderer_Get_updateWhenOffscreen(MonoObject* self)
{
    return ResolveSelf<SkinnedMeshRenderer>(self).GetUpdateWhenOffscreen();
}

void SkinnedMeshRenderer_Set_updateWhenOffscreen(MonoObject* self, bool update)
{
    ResolveSelf<SkinnedMeshRenderer>(self).SetUpdateWhenOffscreen(update);
}

void SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds(MonoObject* self, AABB* value)
{
    *value = ResolveSelf<SkinnedMeshRenderer>(self).GetLocalBounds();
}

// The bounds come by pointer and are read without a null check, so the managed side must always
// pass the address of a real value.
void SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds(MonoObject* self, const AABB* value)
{
    ResolveSelf<SkinnedMeshRenderer>(self).SetLocalBounds(*value);
}

// A missing mesh bakes nothing and raises nothing.
void SkinnedMeshRenderer_BakeMesh(MonoObject* self, MonoObject* mesh)
{
    // Resolved without raising, unlike self, because a missing target is an accepted case.
    Mesh* target = ResolveScriptingWrapper<Mesh>(mesh);
    // Tested before self is resolved, so with no target mesh even a destroyed renderer raises
    // nothing.
    if (target != nullptr)
        ResolveSelf<SkinnedMeshRenderer>(self).BakeMesh(*target);
}

// Paired by index with the function table below; the getter and setter of a property are separate
// entries.
const char* const kSkinnedMeshRendererBindingNames[] = {
    "ZeltaEngine.SkinnedMeshRenderer::get_bones",
    "ZeltaEngine.SkinnedMeshRenderer::set_bones",
    "ZeltaEngine.SkinnedMeshRenderer::get_rootBone",
    "ZeltaEngine.SkinnedMeshRenderer::set_rootBone",
    "ZeltaEngine.SkinnedMeshRenderer::get_quality",
    "ZeltaEngine.SkinnedMeshRenderer::set_quality",
    "ZeltaEngine.SkinnedMeshRenderer::get_sharedMesh",
    "ZeltaEngine.SkinnedMeshRenderer::set_sharedMesh",
    "ZeltaEngine.SkinnedMeshRenderer::get_updateWhenOffscreen",
    "ZeltaEngine.SkinnedMeshRenderer::set_updateWhenOffscreen",
    "ZeltaEngine.SkinnedMeshRenderer::INTERNAL_get_localBounds",
    "ZeltaEngine.SkinnedMeshRenderer::INTERNAL_set_localBounds",
    "ZeltaEngine.SkinnedMeshRenderer::BakeMesh",
    nullptr,
};

const void* const kSkinnedMeshRendererBindingFunctions[] = {
    BINDING_FUNCTION(SkinnedMeshRenderer_Get_bones),
    BINDING_FUNCTION(SkinnedMeshRenderer_Set_bones),
    BINDING_FUNCTION(SkinnedMeshRenderer_Get_rootBone),
    BINDING_FUNCTION(SkinnedMeshRenderer_Set_rootBone),
    BINDING_FUNCTION(SkinnedMeshRenderer_Get_quality),
    BINDING_FUNCTION(SkinnedMeshRenderer_Set_quality),
    BINDING_FUNCTION(SkinnedMeshRenderer_Get_sharedMesh),
    BINDING_FUNCTION(SkinnedMeshRenderer_Set_sharedMesh),
    BINDING_FUNCTION(SkinnedMeshRenderer_Get_updateWhenOffscreen),
    BINDING_FUNCTION(SkinnedMeshRenderer_Set_updateWhenOffscreen),
    BINDING_FUNCTION(SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds),
    BINDING_FUNCTION(SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds),
    BINDING_FUNCTION(SkinnedMeshRenderer_BakeMesh),
    nullptr,
};
static_assert(std::size(kSkinnedMeshRendererBindingNames) == std::size(kSkinnedMeshRendererBindingFunctions));
} // namespace

void RegisterSkinnedMeshRendererBindings()
{
    RegisterInternalCallTable(kSkinnedMeshRendererBindingNames, kSkinnedMeshRendererBindingFunctions);
}
