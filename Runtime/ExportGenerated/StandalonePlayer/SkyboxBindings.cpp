// Bindings of ZeltaEngine.Skybox: the camera's own skybox material.

#include "Runtime/Camera/Drawing/Skybox.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <iterator>

namespace
{
// Gives the skybox component's own material, not a copy.
MonoObject* Skybox_Get_material(MonoObject* self)
{
    return ObjectToScriptingObject(ResolveSelf<Skybox>(self).GetMaterial());
}

// A null argument, or one that is no material, clears the skybox.
void Skybox_Set_material(MonoObject* self, MonoObject* material)
{
    // The null is passed on to SetMaterial instead of returning early; that is what lets a script
    // clear the material.
    Material* value = ResolveScriptingWrapper<Material>(material);
    // A missing skybox raises here, before anything has changed.
    ResolveSelf<Skybox>(self).SetMaterial(value);
}

// Each name belongs to the function at the same index below; the null closes the table.
const char* const kSkyboxBindingNames[] = {
    "ZeltaEngine.Skybox::get_material",
    "ZeltaEngine.Skybox::set_material",
    nullptr,
};

const void* const kSkyboxBindingFunctions[] = {
    BINDING_FUNCTION(Skybox_Get_material),
    BINDING_FUNCTION(Skybox_Set_material),
    nullptr,
};
static_assert(std::size(kSkyboxBindingNames) == std::size(kSkyboxBindingFunctions));
} // namespace

void RegisterSkyboxBindings()
{
    RegisterInternalCallTable(kSkyboxBindingNames, kSkyboxBindingFunctions);
}
