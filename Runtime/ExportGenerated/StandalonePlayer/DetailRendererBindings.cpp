// Bindings of ZeltaEngine.DetailRenderer, through which the engine assembly's Terrain component makes
// and drives the native grass and detail renderer of its terrain (the managed object keeps it in its
// first field).

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/TerrainBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainData.h"

#include <iterator>

namespace
{
// A disposed renderer has no native side: the call raises the null-reference exception.
DetailRenderer& NativeDetailRenderer(MonoObject* self)
{
    // The pointer is set by the constructor binding and cleared by Dispose, so null means the
    // object was never connected or is already disposed. The code relies on the raise not
    // returning, because the dereference follows directly.
    auto* renderer = static_cast<DetailRenderer*>(GetNativePointerFromScriptingObject(self));
    if (renderer == nullptr)
        RaiseNullException("The detail renderer has been disposed");
    return *renderer;
}

void DetailRenderer_CUSTOM_INTERNAL_CALL_DetailRenderer(MonoObject* self, MonoObject* terrainData,
                                                        const Vector3f* position, int lightmapIndex)
{
    // This check comes before the allocation, so a raise here leaves no renderer without an owner.
    RequireWrapperToConnect(self);
    // The terrain data is handed over as an instance ID reference, not as a raw pointer to the
    // native object.
    const PPtr<TerrainData> data = PPtr<TerrainData>::FromInstanceID(GetInstanceIDOfWrapper(terrainData));
    // From here the managed object owns the renderer, and DetailRenderer_CUSTOM_Dispose is where
    // this file frees it. Both must use the same memory label, kMemTerrain.
    SetNativePointerOnScriptingObject(self, ENGINE_NEW(DetailRenderer, kMemTerrain)(data, *position, lightmapIndex));
}

void DetailRenderer_CUSTOM_Dispose(MonoObject* self)
{
    // Going through the checked lookup means a second Dispose raises the null-reference exception
    // instead of deleting twice.
    DetailRenderer* renderer = &NativeDetailRenderer(self);
    renderer->Dispose();
    ENGINE_DELETE(renderer, kMemTerrain);
    // Clearing the pointer is what lets NativeDetailRenderer recognise a disposed object. Without
    // it, later calls would reach freed memory.
    SetNativePointerOnScriptingObject(self, nullptr);
}

void DetailRenderer_CUSTOM_Render(MonoObject* self, MonoObject* camera, float viewDistance, int layer,
                                  float detailDensity)
{
    // The renderer is resolved before the camera, so a disposed renderer is reported first even
    // when the camera is missing too.
    DetailRenderer& renderer = NativeDetailRenderer(self);
    Camera& view = *static_cast<Camera*>(ResolveScriptingWrapperOrRaise(camera, ClassID(Camera)));
    renderer.Render(view, viewDistance, layer, detailDensity);
}

int DetailRenderer_Get_lightmapIndex(MonoObject* self)
{
    return NativeDetailRenderer(self).GetLightmapIndex();
}

void DetailRenderer_Set_lightmapIndex(MonoObject* self, int index)
{
    // The index is narrowed to eight bits: 255 stays 255, -1 also becomes 255, and 256 wraps to 0.
    NativeDetailRenderer(self).SetLightmapIndex(UInt8(index));
}

void DetailRenderer_CUSTOM_ReloadAllDetails(MonoObject* self)
{
    NativeDetailRenderer(self).ReloadAllDetails();
}

void DetailRenderer_CUSTOM_ReloadDirtyDetails(MonoObject* self)
{
    NativeDetailRenderer(self).ReloadDirtyDetails();
}

const char* const kDetailRendererBindingNames[] = {
    "ZeltaEngine.DetailRenderer::INTERNAL_CALL_DetailRenderer",
    "ZeltaEngine.DetailRenderer::Dispose",
    "ZeltaEngine.DetailRenderer::Render",
    "ZeltaEngine.DetailRenderer::get_lightmapIndex",
    "ZeltaEngine.DetailRenderer::set_lightmapIndex",
    "ZeltaEngine.DetailRenderer::ReloadAllDetails",
    "ZeltaEngine.DetailRenderer::ReloadDirtyDetails",
    nullptr,
};

// Each entry serves the name at the same index above, so a new binding goes at the same place in
// both tables.
const void* const kDetailRendererBindingFunctions[] = {
    BINDING_FUNCTION(DetailRenderer_CUSTOM_INTERNAL_CALL_DetailRenderer),
    BINDING_FUNCTION(DetailRenderer_CUSTOM_Dispose),
    BINDING_FUNCTION(DetailRenderer_CUSTOM_Render),
    BINDING_FUNCTION(DetailRenderer_Get_lightmapIndex),
    BINDING_FUNCTION(DetailRenderer_Set_lightmapIndex),
    BINDING_FUNCTION(DetailRenderer_CUSTOM_ReloadAllDetails),
    BINDING_FUNCTION(DetailRenderer_CUSTOM_ReloadDirtyDetails),
    nullptr,
};
static_assert(std::size(kDetailRendererBindingNames) == std::size(kDetailRendererBindingFunctions));
} // namespace

void RegisterDetailRendererBindings()
{
    RegisterInternalCallTable(kDetailRendererBindingNames, kDetailRendererBindingFunctions);
}
