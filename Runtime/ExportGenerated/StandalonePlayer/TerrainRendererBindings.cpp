// Bindings of ZeltaEngine.TerrainRenderer, through which the engine assembly's Terrain component makes
// and drives the native renderer of its terrain (the managed object keeps it in its first field), and of
// ZeltaEngine.TerrainCollider.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/TerrainBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"

#include <iterator>

namespace
{
// Unchecked: the managed side calls these only on a live renderer.
// A disposed renderer (or a wrapper never constructed) has no native side: the call raises the
// null-reference exception instead of reaching through a null pointer.
TerrainRenderer& NativeTerrainRenderer(MonoObject* self)
{
    // The pointer comes back untyped. The cast holds because the constructor binding below stores
    // a TerrainRenderer there, and Dispose puts null back.
    auto* renderer = static_cast<TerrainRenderer*>(GetNativePointerFromScriptingObject(self));
    // The dereference that follows relies on this raise leaving the function.
    if (renderer == nullptr)
        RaiseNullException("%s", "The terrain renderer has been disposed.");
    return *renderer;
}

// The terrain data a wrapper names by its instance ID (none for null), not loaded here.
PPtr<TerrainData> TerrainDataHandle(MonoObject* wrapper)
{
    // Only the ID goes into the handle, so the constructor and both terrainData setters can pass
    // on a terrain data without resolving it first.
    return PPtr<TerrainData>::FromInstanceID(GetInstanceIDOfWrapper(wrapper));
}

// The owner's instance ID is the managed side's: the native renderer draws for whichever terrain drives
// it.
void TerrainRenderer_CUSTOM_INTERNAL_CALL_TerrainRenderer(MonoObject* self, int, MonoObject* terrainData,
                                                          const Vector3f* position, int lightmapIndex)
{
    // Comes before the allocation: a wrapper refused here leaves no renderer behind without an
    // owner.
    RequireWrapperToConnect(self);
    // The wrapper's pointer is the only hold this binding keeps on the new renderer, so it lives
    // until Dispose is called on that wrapper. The position arrives by address and is read here,
    // during the call.
    SetNativePointerOnScriptingObject(self, ENGINE_NEW(TerrainRenderer, kMemTerrain)(
                                                TerrainDataHandle(terrainData), *position, lightmapIndex));
}

// Ends what the constructor binding began. A second Dispose finds the null stored by the first and
// raises in NativeTerrainRenderer, so the renderer is not deleted twice.
void TerrainRenderer_CUSTOM_Dispose(MonoObject* self)
{
    TerrainRenderer* renderer = &NativeTerrainRenderer(self);
    // Cleanup is a call on the renderer, so it has to run while the object still exists.
    renderer->Cleanup();
    // The memory label has to stay the one the constructor binding allocated with.
    ENGINE_DELETE(renderer, kMemTerrain);
    // Without this the wrapper would keep the address of freed memory, and the null check in
    // NativeTerrainRenderer would let later calls through.
    SetNativePointerOnScriptingObject(self, nullptr);
}

void TerrainRenderer_CUSTOM_ReloadPrecomputedError(MonoObject* self)
{
    NativeTerrainRenderer(self).ReloadPrecomputedError();
}

void TerrainRenderer_CUSTOM_ReloadBounds(MonoObject* self)
{
    NativeTerrainRenderer(self).ReloadBounds();
}

void TerrainRenderer_CUSTOM_ReloadAll(MonoObject* self)
{
    NativeTerrainRenderer(self).ReloadAll();
}

// Step 1 reads the camera's view, so it needs one.
void TerrainRenderer_CUSTOM_Internal_RenderStep1(MonoObject* self, MonoObject* camera, int maxLodLevel,
                                                 float tau, float splitDistance)
{
    // The camera is resolved before the renderer. When both are missing, the exception a script
    // sees is the camera's.
    const Camera& view = *static_cast<Camera*>(ResolveScriptingWrapperOrRaise(camera, ClassID(Camera)));
    NativeTerrainRenderer(self).RenderStep1(view, maxLodLevel, tau, splitDistance);
}

void TerrainRenderer_CUSTOM_RenderStep2(MonoObject* self)
{
    NativeTerrainRenderer(self).RenderStep2();
}

void TerrainRenderer_CUSTOM_RenderStep3(MonoObject* self, MonoObject* camera, int layer,
                                        ScriptingBool castShadows, MonoObject* material)
{
    // Unlike step 1, neither the camera nor the material is required here: both are resolved
    // without the raising form and handed on as pointers.
    Material* templateMaterial = ResolveScriptingWrapper<Material>(material);
    NativeTerrainRenderer(self).RenderStep3(ResolveScriptingWrapper<Camera>(camera), layer,
                                            ScriptingBoolIsTrue(castShadows), templateMaterial);
}

void TerrainRenderer_CUSTOM_SetNeighbors(MonoObject* self, MonoObject* left, MonoObject* top,
                                         MonoObject* right, MonoObject* bottom)
{
    // Neighbours are read directly and not through NativeTerrainRenderer, which would raise for a
    // missing one. A neighbour already disposed therefore arrives as null, while a disposed self
    // still raises.
    auto native = [](MonoObject* renderer)
    { return static_cast<TerrainRenderer*>(GetNativePointerFromScriptingObject(renderer)); };
    NativeTerrainRenderer(self).SetNeighbors(native(left), native(top), native(right), native(bottom));
}

MonoObject* TerrainRenderer_Get_terrainData(MonoObject* self)
{
    return ObjectToScriptingObject(NativeTerrainRenderer(self).GetTerrainData());
}

void TerrainRenderer_Set_terrainData(MonoObject* self, MonoObject* value)
{
    // Hands over a handle where the getter returns a resolved object, so assigning does not itself
    // load the terrain data.
    NativeTerrainRenderer(self).SetTerrainData(TerrainDataHandle(value));
}

int TerrainRenderer_Get_lightmapIndex(MonoObject* self)
{
    return NativeTerrainRenderer(self).GetLightmapIndex();
}

void TerrainRenderer_Set_lightmapIndex(MonoObject* self, int index)
{
    NativeTerrainRenderer(self).SetLightmapIndex(index);
}

// The lightmaps of this player need no size.
void TerrainRenderer_CUSTOM_SetLightmapSize(MonoObject*, int) {}

// Paired by position with the function table below: entry 1, Dispose, is bound to
// TerrainRenderer_CUSTOM_Dispose. A new binding must go in at the same place in both tables,
// before the closing null. The accessors are spelled get_ and set_ here, as C# names property
// methods, and not as the C++ functions are.
const char* const kTerrainRendererBindingNames[] = {
    "ZeltaEngine.TerrainRenderer::INTERNAL_CALL_TerrainRenderer",
    "ZeltaEngine.TerrainRenderer::Dispose",
    "ZeltaEngine.TerrainRenderer::ReloadPrecomputedError",
    "ZeltaEngine.TerrainRenderer::ReloadBounds",
    "ZeltaEngine.TerrainRenderer::ReloadAll",
    "ZeltaEngine.TerrainRenderer::Internal_RenderStep1",
    "ZeltaEngine.TerrainRenderer::RenderStep2",
    "ZeltaEngine.TerrainRenderer::RenderStep3",
    "ZeltaEngine.TerrainRenderer::SetNeighbors",
    "ZeltaEngine.TerrainRenderer::get_terrainData",
    "ZeltaEngine.TerrainRenderer::set_terrainData",
    "ZeltaEngine.TerrainRenderer::get_lightmapIndex",
    "ZeltaEngine.TerrainRenderer::set_lightmapIndex",
    "ZeltaEngine.TerrainRenderer::SetLightmapSize",
    nullptr,
};

// The entries are plain addresses, so the compiler cannot compare a function's parameters with the
// managed declaration. A changed signature has to be changed on both sides by hand.
const void* const kTerrainRendererBindingFunctions[] = {
    BINDING_FUNCTION(TerrainRenderer_CUSTOM_INTERNAL_CALL_TerrainRenderer),
    BINDING_FUNCTION(TerrainRenderer_CUSTOM_Dispose),
    BINDING_FUNCTION(TerrainRenderer_CUSTOM_ReloadPrecomputedError),
    BINDING_FUNCTION(TerrainRenderer_CUSTOM_ReloadBounds),
    BINDING_FUNCTION(TerrainRenderer_CUSTOM_ReloadAll),
    BINDING_FUNCTION(TerrainRenderer_CUSTOM_Internal_RenderStep1),
    BINDING_FUNCTION(TerrainRenderer_CUSTOM_RenderStep2),
    BINDING_FUNCTION(TerrainRenderer_CUSTOM_RenderStep3),
    BINDING_FUNCTION(TerrainRenderer_CUSTOM_SetNeighbors),
    BINDING_FUNCTION(TerrainRenderer_Get_terrainData),
    BINDING_FUNCTION(TerrainRenderer_Set_terrainData),
    BINDING_FUNCTION(TerrainRenderer_Get_lightmapIndex),
    BINDING_FUNCTION(TerrainRenderer_Set_lightmapIndex),
    BINDING_FUNCTION(TerrainRenderer_CUSTOM_SetLightmapSize),
    nullptr,
};
// Compares lengths only, 14 bindings and the null making 15 on each side. It catches an entry
// added to one table, but two entries swapped in one of them still compile.
static_assert(std::size(kTerrainRendererBindingNames) == std::size(kTerrainRendererBindingFunctions));

// The collider goes through ResolveSelf and not the renderer's accessor. It has no constructor or
// Dispose binding here, so its lifetime is not managed by this group.
MonoObject* TerrainCollider_Get_terrainData(MonoObject* self)
{
    return ObjectToScriptingObject(ResolveSelf<TerrainCollider>(self).GetTerrainData());
}

void TerrainCollider_Set_terrainData(MonoObject* self, MonoObject* value)
{
    ResolveSelf<TerrainCollider>(self).SetTerrainData(TerrainDataHandle(value));
}

const char* const kTerrainColliderBindingNames[] = {
    "ZeltaEngine.TerrainCollider::get_terrainData",
    "ZeltaEngine.TerrainCollider::set_terrainData",
    nullptr,
};

// Same pairing by position as the renderer's tables: getter first, setter second, then the null.
const void* const kTerrainColliderBindingFunctions[] = {
    BINDING_FUNCTION(TerrainCollider_Get_terrainData),
    BINDING_FUNCTION(TerrainCollider_Set_terrainData),
    nullptr,
};
static_assert(std::size(kTerrainColliderBindingNames) == std::size(kTerrainColliderBindingFunctions));
} // namespace

// The tables have internal linkage, so this function and the next are the way to them from
// outside. Each registers one class, and neither depends on the other having run.
void RegisterTerrainRendererBindings()
{
    RegisterInternalCallTable(kTerrainRendererBindingNames, kTerrainRendererBindingFunctions);
}

void RegisterTerrainColliderBindings()
{
    RegisterInternalCallTable(kTerrainColliderBindingNames, kTerrainColliderBindingFunctions);
}
