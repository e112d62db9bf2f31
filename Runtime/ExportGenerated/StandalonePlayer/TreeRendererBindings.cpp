// Bindings of ZeltaEngine.TreeRenderer, through which the engine assembly's Terrain component makes and
// drives the native tree renderer of its terrain (the managed object keeps it in its first field).

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/TerrainBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <iterator>

namespace
{
// The most lights a frame's trees are given.
constexpr size_t kMaxPassedLights = 16;

// The managed frame settings, in field order.
struct TreeRenderSettings
{
    float billboardDistance;
    float treeDistance;
    float crossFadeLength;
    int maxMeshTrees;
    int layer;
};

// A renderer that was disposed of has no native side left: the script gets the null-reference exception
// instead of a crash.
TreeRenderer& NativeTreeRenderer(MonoObject* self)
{
    auto* renderer = static_cast<TreeRenderer*>(GetNativePointerFromScriptingObject(self));
    if (renderer == nullptr)
        RaiseNullException("%s", "The tree renderer has been cleaned up.");
    return *renderer;
}

void TreeRenderer_CUSTOM_INTERNAL_CALL_TreeRenderer(MonoObject* self, MonoObject* terrainData,
                                                    const Vector3f* position, int lightmapIndex)
{
    TerrainData& data = *static_cast<TerrainData*>(ResolveScriptingWrapperOrRaise(terrainData, ClassID(TerrainData)));
    RequireWrapperToConnect(self);
    SetNativePointerOnScriptingObject(
        self, ENGINE_NEW(TreeRenderer, kMemTerrain)(data.GetTreeDatabase(), *position, lightmapIndex));
}

void TreeRenderer_CUSTOM_ReloadTrees(MonoObject* self)
{
    NativeTreeRenderer(self).ReloadTrees(kTreeLeafLimit);
}

// Only the first 16 lights pass; an element that is not a live light passes as null.
void TreeRenderer_CUSTOM_Render(MonoObject* self, MonoObject* camera, MonoArray* lights,
                                const TreeRenderSettings* settings)
{
    TreeRenderer& renderer = NativeTreeRenderer(self);
    // Raising leaves this frame without running destructors: every check that may raise comes first.
    Camera& view = *static_cast<Camera*>(ResolveScriptingWrapperOrRaise(camera, ClassID(Camera)));
    std::vector<Light*> passed;
    if (lights != nullptr)
    {
        const size_t count = std::min(size_t(GetScriptingArraySize(lights)), kMaxPassedLights);
        MonoObject** elements = static_cast<MonoObject**>(GetScriptingArrayStart(lights));
        for (size_t i = 0; i < count; ++i)
        {
            Object* object = ResolveScriptingWrapper(elements[i], ClassID(Light));
            passed.push_back(object != nullptr && object->IsDerivedFrom<Light>() ? static_cast<Light*>(object)
                                                                                 : nullptr);
        }
    }
    renderer.Render(view, passed, settings->billboardDistance, settings->treeDistance, settings->crossFadeLength,
                    settings->maxMeshTrees, settings->layer);
}

void TreeRenderer_CUSTOM_RenderShadowCasters(MonoObject* self, MonoObject* light, MonoObject* camera,
                                             float distance, int maxTrees, int layer)
{
    TreeRenderer& renderer = NativeTreeRenderer(self);
    Camera& view = *static_cast<Camera*>(ResolveScriptingWrapperOrRaise(camera, ClassID(Camera)));
    const Light& caster = *static_cast<Light*>(ResolveScriptingWrapperOrRaise(light, ClassID(Light)));
    renderer.RenderShadowCasters(caster, view, distance, maxTrees, layer);
}

void TreeRenderer_CUSTOM_Cleanup(MonoObject* self)
{
    TreeRenderer* renderer = &NativeTreeRenderer(self);
    renderer->Cleanup();
    ENGINE_DELETE(renderer, kMemTerrain);
    SetNativePointerOnScriptingObject(self, nullptr);
}

void TreeRenderer_CUSTOM_InjectTree(MonoObject* self, int index)
{
    NativeTreeRenderer(self).InjectTree(index);
}

// The trees were removed from the terrain data already: the spatial tree is simply rebuilt.
void TreeRenderer_CUSTOM_INTERNAL_CALL_RemoveTrees(MonoObject* self, const Vector3f*, float, int)
{
    NativeTreeRenderer(self).ReloadTrees(kTreeLeafLimit);
}

void TreeRenderer_CUSTOM_InvalidateImposters(MonoObject* self)
{
    NativeTreeRenderer(self).InvalidateImposters();
}

int TreeRenderer_Get_lightmapIndex(MonoObject* self)
{
    return NativeTreeRenderer(self).GetLightmapIndex();
}

void TreeRenderer_Set_lightmapIndex(MonoObject* self, int index)
{
    NativeTreeRenderer(self).SetLightmapIndex(index);
}

const char* const kTreeRendererBindingNames[] = {
    "ZeltaEngine.TreeRenderer::INTERNAL_CALL_TreeRenderer",
    "ZeltaEngine.TreeRenderer::ReloadTrees",
    "ZeltaEngine.TreeRenderer::Render",
    "ZeltaEngine.TreeRenderer::RenderShadowCasters",
    "ZeltaEngine.TreeRenderer::Cleanup",
    "ZeltaEngine.TreeRenderer::InjectTree",
    "ZeltaEngine.TreeRenderer::INTERNAL_CALL_RemoveTrees",
    "ZeltaEngine.TreeRenderer::InvalidateImposters",
    "ZeltaEngine.TreeRenderer::get_lightmapIndex",
    "ZeltaEngine.TreeRenderer::set_lightmapIndex",
    nullptr,
};

const void* const kTreeRendererBindingFunctions[] = {
    BINDING_FUNCTION(TreeRenderer_CUSTOM_INTERNAL_CALL_TreeRenderer),
    BINDING_FUNCTION(TreeRenderer_CUSTOM_ReloadTrees),
    BINDING_FUNCTION(TreeRenderer_CUSTOM_Render),
    BINDING_FUNCTION(TreeRenderer_CUSTOM_RenderShadowCasters),
    BINDING_FUNCTION(TreeRenderer_CUSTOM_Cleanup),
    BINDING_FUNCTION(TreeRenderer_CUSTOM_InjectTree),
    BINDING_FUNCTION(TreeRenderer_CUSTOM_INTERNAL_CALL_RemoveTrees),
    BINDING_FUNCTION(TreeRenderer_CUSTOM_InvalidateImposters),
    BINDING_FUNCTION(TreeRenderer_Get_lightmapIndex),
    BINDING_FUNCTION(TreeRenderer_Set_lightmapIndex),
    nullptr,
};
static_assert(std::size(kTreeRendererBindingNames) == std::size(kTreeRendererBindingFunctions));
} // namespace

void RegisterTreeRendererBindings()
{
    RegisterInternalCallTable(kTreeRendererBindingNames, kTreeRendererBindingFunctions);
}
