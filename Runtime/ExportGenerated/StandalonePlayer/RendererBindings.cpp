// Bindings of ZeltaEngine.Renderer: the switches, materials, static batch and lightmap data every renderer
// shares, its bounds, and drawing it now with the pass a script set.

#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace
{
// Connects the script properties and methods of a renderer to the native object. Each binding
// first turns the script wrapper into a Renderer through ResolveSelf, then reads or writes that
// renderer directly, so the state lives in the renderer and not here. The exception is drawing,
// which also depends on the immediate state left by an earlier material.SetPass and on the
// matrices of the graphics device. Two parallel tables at the end pair each script name with its
// function by position, and RegisterRendererBindings hands both over.
MonoClass* MaterialClass()
{
    return ClassIDToScriptingClassFromManager(ClassID(Material));
}

// The stored reference goes back together with its field name, m_StaticBatchRoot, as the other
// single-reference getters here do with theirs.
MonoObject* Renderer_Get_staticBatchRootTransform(MonoObject* self)
{
    return StoredReferenceToScriptingObject(ResolveSelf<Renderer>(self).GetStaticBatchRoot(),
                                            "m_StaticBatchRoot");
}

void Renderer_Set_staticBatchRootTransform(MonoObject* self, MonoObject* root)
{
    // Only the instance ID of the wrapper is passed on; the transform itself is not resolved here.
    ResolveSelf<Renderer>(self).SetStaticBatchRoot(PPtr<Transform>::FromInstanceID(GetInstanceIDOfWrapper(root)));
}

int Renderer_Get_staticBatchIndex(MonoObject* self)
{
    return ResolveSelf<Renderer>(self).GetStaticBatchIndex();
}

// Index 0 stands for "not in a static batch"; any other index, even a negative one, reads as true.
ScriptingBool Renderer_Get_isPartOfStaticBatch(MonoObject* self)
{
    return ResolveSelf<Renderer>(self).GetStaticBatchIndex() != 0 ? 1 : 0;
}

// A negative slot names no material.
void Renderer_CUSTOM_SetSubsetIndex(MonoObject* self, int index, int subSetIndexForMaterial)
{
    Renderer& renderer = ResolveSelf<Renderer>(self);
    // Tested before the count is touched, so a bad index leaves the renderer as it was. Without
    // the test, -1 would ask for a count of at least 0 and then write to slot -1.
    if (index < 0)
    {
        ErrorString("SetSubsetIndex needs a material index of 0 or more");
        return;
    }
    // Grows the material list so that the slot exists, and never shrinks it. With 2 materials and
    // index 4 the count becomes max(2, 5) = 5; with 3 materials and index 0 it stays max(3, 1) =
    // 3.
    renderer.SetMaterialCount(std::max(renderer.GetMaterialCount(), index + 1));
    renderer.SetSubsetIndex(index, subSetIndexForMaterial);
}

// The matrix is too large for a plain return value here, so it is written through the pointer,
// which must point to storage for a whole Matrix4x4f.
void Renderer_CUSTOM_INTERNAL_get_worldToLocalMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = ResolveSelf<Renderer>(self).GetWorldToLocalMatrix();
}

void Renderer_CUSTOM_INTERNAL_get_localToWorldMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = ResolveSelf<Renderer>(self).GetLocalToWorldMatrix();
}

ScriptingBool Renderer_Get_enabled(MonoObject* self)
{
    // Script booleans leave this code as exactly 1 or 0, and incoming ones pass through
    // ScriptingBoolIsTrue instead of being used as a native bool.
    return ResolveSelf<Renderer>(self).GetEnabled() ? 1 : 0;
}

void Renderer_Set_enabled(MonoObject* self, ScriptingBool value)
{
    ResolveSelf<Renderer>(self).SetEnabled(ScriptingBoolIsTrue(value));
}

ScriptingBool Renderer_Get_castShadows(MonoObject* self)
{
    return ResolveSelf<Renderer>(self).GetCastShadows() ? 1 : 0;
}

void Renderer_Set_castShadows(MonoObject* self, ScriptingBool value)
{
    ResolveSelf<Renderer>(self).SetCastShadows(ScriptingBoolIsTrue(value));
}

ScriptingBool Renderer_Get_receiveShadows(MonoObject* self)
{
    return ResolveSelf<Renderer>(self).GetReceiveShadows() ? 1 : 0;
}

void Renderer_Set_receiveShadows(MonoObject* self, ScriptingBool value)
{
    ResolveSelf<Renderer>(self).SetReceiveShadows(ScriptingBoolIsTrue(value));
}

// A renderer without materials has nothing to copy.
MonoObject* Renderer_Get_material(MonoObject* self)
{
    Renderer& renderer = ResolveSelf<Renderer>(self);
    // Slot 0 is read below, so an empty material list has to return null first.
    if (renderer.GetMaterialCount() == 0)
        return nullptr;
    // Goes through GetAndAssignInstantiatedMaterial, where get_sharedMaterial reads the slot with
    // GetMaterial. Reading this property can therefore change what slot 0 holds, while reading the
    // shared one does not ask for that.
    return StoredReferenceToScriptingObject(renderer.GetAndAssignInstantiatedMaterial(0, false),
                                            "m_Materials");
}

// Behind set_material and set_sharedMaterial: the instance ID is stored without a class test.
void Renderer_Set_sharedMaterial(MonoObject* self, MonoObject* material)
{
    Renderer& renderer = ResolveSelf<Renderer>(self);
    // Makes room for slot 0 on a renderer without materials. A renderer that has several keeps its
    // count, and only the first slot is replaced.
    if (renderer.GetMaterialCount() < 1)
        renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>::FromInstanceID(GetInstanceIDOfWrapper(material)), 0);
}

// Returns the material in slot 0 as it is stored, without asking for a copy, or null when the
// renderer has no slots.
MonoObject* Renderer_Get_sharedMaterial(MonoObject* self)
{
    Renderer& renderer = ResolveSelf<Renderer>(self);
    if (renderer.GetMaterialCount() == 0)
        return nullptr;
    return StoredReferenceToScriptingObject(renderer.GetMaterial(0), "m_Materials");
}

MonoArray* Renderer_Get_sharedMaterials(MonoObject* self)
{
    std::vector<Object*> materials;
    // Every slot adds one element, also when its material resolves to null, so array positions
    // match the material slots.
    for (const PPtr<Material>& material : ResolveSelf<Renderer>(self).GetMaterialArray())
        materials.push_back(material.Get("m_Materials"));
    return ObjectListToScriptingArray(materials, MaterialClass());
}

// Behind set_sharedMaterials and set_materials: an element that is no material leaves its slot empty.
void Renderer_Set_sharedMaterials(MonoObject* self, MonoArray* materials)
{
    // Raised before the renderer is resized, so a null array leaves its materials alone.
    if (materials == nullptr)
        RaiseNullException("material array is null");
    const int count = GetScriptingArraySize(materials);
    // The count follows the array in both directions and is set first, so that slots 0 to count -
    // 1 exist for the loop. An array of 1 on a renderer with 3 materials leaves 1, and an empty
    // array leaves none, after which get_material returns null.
    ResolveSelf<Renderer>(self).SetMaterialCount(count);
    for (int i = 0; i < count; ++i)
    {
        MonoObject* element = static_cast<MonoObject**>(GetScriptingArrayStart(materials))[i];
        // Resolves the wrapper as a Material, unlike the single-material setter, which stores the
        // instance ID as given.
        Material* material = ResolveScriptingWrapper<Material>(element);
        ResolveSelf<Renderer>(self).SetMaterial(PPtr<Material>(material), i);
    }
}

MonoArray* Renderer_Get_materials(MonoObject* self)
{
    Renderer& renderer = ResolveSelf<Renderer>(self);
    std::vector<Object*> materials;
    // Walks by index because the call needs the slot number: it may put another material into that
    // slot. The shared getter can walk the array directly since it only reads.
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
        materials.push_back(renderer.GetAndAssignInstantiatedMaterial(i, false).Get());
    return ObjectListToScriptingArray(materials, MaterialClass());
}

// The box is calculated on each call, from the renderer's game object and not from a value kept in
// this code.
AABB Renderer_Get_bounds(MonoObject* self)
{
    return CalculateWorldAABB(ResolveSelf<Renderer>(self).GetGameObject());
}

int Renderer_Get_lightmapIndex(MonoObject* self)
{
    return ResolveSelf<Renderer>(self).GetLightmapIndex();
}

void Renderer_Set_lightmapIndex(MonoObject* self, int index)
{
    ResolveSelf<Renderer>(self).SetLightmapIndex(index);
}

void Renderer_CUSTOM_INTERNAL_get_lightmapTilingOffset(MonoObject* self, Vector4f* value)
{
    *value = ResolveSelf<Renderer>(self).GetLightmapST();
}

void Renderer_CUSTOM_INTERNAL_set_lightmapTilingOffset(MonoObject* self, const Vector4f* value)
{
    Renderer& renderer = ResolveSelf<Renderer>(self);
    // Compares the raw bytes, so the setter runs only when some bit differs. 0.0 and -0.0 count as
    // a change, while a NaN with the same bits does not, although a float comparison would call it
    // different.
    if (std::memcmp(&renderer.GetLightmapST(), value, sizeof(Vector4f)) != 0)
        renderer.SetLightmapST(*value);
}

ScriptingBool Renderer_Get_isVisible(MonoObject* self)
{
    return ResolveSelf<Renderer>(self).IsVisibleInScene() ? 1 : 0;
}

ScriptingBool Renderer_Get_useLightProbes(MonoObject* self)
{
    return ResolveSelf<Renderer>(self).GetUseLightProbes() ? 1 : 0;
}

void Renderer_Set_useLightProbes(MonoObject* self, ScriptingBool value)
{
    ResolveSelf<Renderer>(self).SetUseLightProbes(ScriptingBoolIsTrue(value));
}

MonoObject* Renderer_Get_lightProbeAnchor(MonoObject* self)
{
    return StoredReferenceToScriptingObject(ResolveSelf<Renderer>(self).GetLightProbeAnchor(),
                                            "m_LightProbeAnchor");
}

void Renderer_Set_lightProbeAnchor(MonoObject* self, MonoObject* anchor)
{
    // As with the static batch root, the anchor is handed over by instance ID and is not resolved
    // here.
    ResolveSelf<Renderer>(self).SetLightProbeAnchor(PPtr<Transform>::FromInstanceID(GetInstanceIDOfWrapper(anchor)));
}

// The renderer keeps its own copy: later changes to the script's block reach it only when set again.
void Renderer_CUSTOM_SetPropertyBlock(MonoObject* self, MonoObject* properties)
{
    Renderer& renderer = ResolveSelf<Renderer>(self);
    const ScriptingPropertyBlock* block = GetScriptingPropertyBlock(properties);
    // A null block is the way for a script to remove the properties it set earlier.
    if (block == nullptr)
        renderer.ClearPropertyBlock();
    else
        renderer.SetPropertyBlock(block->block);
}

// Draws the renderer now with the pass Material.SetPass last set, in the renderer's own placement.
void Renderer_CUSTOM_Render(MonoObject* self, int material)
{
    const ScriptingImmediateState& state = GetScriptingImmediateState();
    // The material is looked up again from its instance ID, so one that can no longer be resolved
    // since SetPass is caught here. The channels are needed as well, because they are dereferenced
    // for the draw below. On failure nothing has been changed on the device.
    if (PPtr<Material>::FromInstanceID(state.materialInstanceID).Get() == nullptr || state.channels == nullptr)
    {
        ErrorString("Render requires material.SetPass before!");
        return;
    }
    Renderer& renderer = ResolveSelf<Renderer>(self);
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f savedWorld, savedView;
    // Copies all 16 floats of each matrix instead of keeping the device's pointers, since the draw
    // replaces the world matrix and the old values are needed afterwards.
    std::memcpy(savedWorld.GetPtr(), device.GetWorldMatrix(), sizeof(float) * 16);
    std::memcpy(savedView.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
    // Must come before GetTransformInfo, so that a transform moved earlier in the same script is
    // drawn at its new place.
    renderer.RefreshTransformInfo();
    const TransformInfo& info = renderer.GetTransformInfo();
    // The transform type travels with the matrix, so the device receives both from the same
    // refreshed info.
    device.SetWorldMatrixAndType(info.worldMatrix.GetPtr(), int(info.transformType));
    // The argument names the sub-mesh; the renderer clamps it to its mesh.
    renderer.Render(material, *state.channels);
    // Puts both matrices back, so that later immediate drawing by the script continues with the
    // placement it had before this call.
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

// Entry i here belongs to entry i of kRendererBindingFunctions. A new binding goes at the same
// position in both tables, above the closing nullptr.
const char* const kRendererBindingNames[] = {
    "ZeltaEngine.Renderer::get_staticBatchRootTransform",
    "ZeltaEngine.Renderer::set_staticBatchRootTransform",
    "ZeltaEngine.Renderer::get_staticBatchIndex",
    "ZeltaEngine.Renderer::get_isPartOfStaticBatch",
    "ZeltaEngine.Renderer::SetSubsetIndex",
    "ZeltaEngine.Renderer::INTERNAL_get_worldToLocalMatrix",
    "ZeltaEngine.Renderer::INTERNAL_get_localToWorldMatrix",
    "ZeltaEngine.Renderer::get_enabled",
    "ZeltaEngine.Renderer::set_enabled",
    "ZeltaEngine.Renderer::get_castShadows",
    "ZeltaEngine.Renderer::set_castShadows",
    "ZeltaEngine.Renderer::get_receiveShadows",
    "ZeltaEngine.Renderer::set_receiveShadows",
    "ZeltaEngine.Renderer::get_material",
    "ZeltaEngine.Renderer::set_material",
    "ZeltaEngine.Renderer::get_sharedMaterial",
    "ZeltaEngine.Renderer::set_sharedMaterial",
    "ZeltaEngine.Renderer::get_sharedMaterials",
    "ZeltaEngine.Renderer::set_sharedMaterials",
    "ZeltaEngine.Renderer::get_materials",
    "ZeltaEngine.Renderer::set_materials",
    "ZeltaEngine.Renderer::get_bounds",
    "ZeltaEngine.Renderer::get_lightmapIndex",
    "ZeltaEngine.Renderer::set_lightmapIndex",
    "ZeltaEngine.Renderer::INTERNAL_get_lightmapTilingOffset",
    "ZeltaEngine.Renderer::INTERNAL_set_lightmapTilingOffset",
    "ZeltaEngine.Renderer::get_isVisible",
    "ZeltaEngine.Renderer::get_useLightProbes",
    "ZeltaEngine.Renderer::set_useLightProbes",
    "ZeltaEngine.Renderer::get_lightProbeAnchor",
    "ZeltaEngine.Renderer::set_lightProbeAnchor",
    "ZeltaEngine.Renderer::SetPropertyBlock",
    "ZeltaEngine.Renderer::Render",
    nullptr,
};

// Two functions serve two names each: Renderer_Set_sharedMaterial stands behind set_material and
// set_sharedMaterial, and Renderer_Set_sharedMaterials behind set_materials and
// set_sharedMaterials. The repeated entries are needed to keep the positions aligned.
const void* const kRendererBindingFunctions[] = {
    BINDING_FUNCTION(Renderer_Get_staticBatchRootTransform),
    BINDING_FUNCTION(Renderer_Set_staticBatchRootTransform),
    BINDING_FUNCTION(Renderer_Get_staticBatchIndex),
    BINDING_FUNCTION(Renderer_Get_isPartOfStaticBatch),
    BINDING_FUNCTION(Renderer_CUSTOM_SetSubsetIndex),
    BINDING_FUNCTION(Renderer_CUSTOM_INTERNAL_get_worldToLocalMatrix),
    BINDING_FUNCTION(Renderer_CUSTOM_INTERNAL_get_localToWorldMatrix),
    BINDING_FUNCTION(Renderer_Get_enabled),
    BINDING_FUNCTION(Renderer_Set_enabled),
    BINDING_FUNCTION(Renderer_Get_castShadows),
    BINDING_FUNCTION(Renderer_Set_castShadows),
    BINDING_FUNCTION(Renderer_Get_receiveShadows),
    BINDING_FUNCTION(Renderer_Set_receiveShadows),
    BINDING_FUNCTION(Renderer_Get_material),
    BINDING_FUNCTION(Renderer_Set_sharedMaterial),
    BINDING_FUNCTION(Renderer_Get_sharedMaterial),
    BINDING_FUNCTION(Renderer_Set_sharedMaterial),
    BINDING_FUNCTION(Renderer_Get_sharedMaterials),
    BINDING_FUNCTION(Renderer_Set_sharedMaterials),
    BINDING_FUNCTION(Renderer_Get_materials),
    BINDING_FUNCTION(Renderer_Set_sharedMaterials),
    BINDING_FUNCTION(Renderer_Get_bounds),
    BINDING_FUNCTION(Renderer_Get_lightmapIndex),
    BINDING_FUNCTION(Renderer_Set_lightmapIndex),
    BINDING_FUNCTION(Renderer_CUSTOM_INTERNAL_get_lightmapTilingOffset),
    BINDING_FUNCTION(Renderer_CUSTOM_INTERNAL_set_lightmapTilingOffset),
    BINDING_FUNCTION(Renderer_Get_isVisible),
    BINDING_FUNCTION(Renderer_Get_useLightProbes),
    BINDING_FUNCTION(Renderer_Set_useLightProbes),
    BINDING_FUNCTION(Renderer_Get_lightProbeAnchor),
    BINDING_FUNCTION(Renderer_Set_lightProbeAnchor),
    BINDING_FUNCTION(Renderer_CUSTOM_SetPropertyBlock),
    BINDING_FUNCTION(Renderer_CUSTOM_Render),
    nullptr,
};
// Catches an entry added to only one table. Two entries swapped within a table keep the length
// equal and still compile, so the order has to be checked by eye.
static_assert(std::size(kRendererBindingNames) == std::size(kRendererBindingFunctions));
} // namespace

void RegisterRendererBindings()
{
    RegisterInternalCallTable(kRendererBindingNames, kRendererBindingFunctions);
}
