// Bindings of ZeltaEngine.Projector: its volume, ignore layers and material.

#include "Runtime/Camera/Drawing/Projector.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <iterator>

namespace
{
// A stored value passes the projector's consistency rules at once, so its matrices can always be built
// (a negative field of view stays as it is).
template <void (Projector::*Setter)(float)> void SetVolumeValue(MonoObject* self, float value)
{
    // The reference is taken once, so the setter and the check act on the same projector.
    Projector& projector = ResolveSelf<Projector>(self);
    (projector.*Setter)(value);
    // Has to follow the setter: run earlier, it would judge the old values and leave the new one
    // unchecked.
    projector.CheckConsistency();
}

// Returns what the last consistency check left in place, which need not be the number a script
// assigned. The same holds for the other volume getters.
float Projector_Get_nearClipPlane(MonoObject* self)
{
    return ResolveSelf<Projector>(self).GetNearClipPlane();
}

float Projector_Get_farClipPlane(MonoObject* self)
{
    return ResolveSelf<Projector>(self).GetFarClipPlane();
}

float Projector_Get_fieldOfView(MonoObject* self)
{
    return ResolveSelf<Projector>(self).GetFieldOfView();
}

float Projector_Get_aspectRatio(MonoObject* self)
{
    return ResolveSelf<Projector>(self).GetAspectRatio();
}

ScriptingBool Projector_Get_orthographic(MonoObject* self)
{
    return ResolveSelf<Projector>(self).GetOrthographic() ? 1 : 0;
}

// Written out by hand because SetVolumeValue accepts only setters that take a float. It keeps the
// same order: store first, then check.
void Projector_Set_orthographic(MonoObject* self, ScriptingBool value)
{
    Projector& projector = ResolveSelf<Projector>(self);
    projector.SetOrthographic(ScriptingBoolIsTrue(value));
    projector.CheckConsistency();
}

float Projector_Get_orthographicSize(MonoObject* self)
{
    return ResolveSelf<Projector>(self).GetOrthographicSize();
}

// The layer mask crosses to script as a signed int, so a mask with its top bit set reads as a
// negative number.
int Projector_Get_ignoreLayers(MonoObject* self)
{
    return int(ResolveSelf<Projector>(self).GetIgnoreLayers());
}

// The cast keeps the bit pattern: -1 from script becomes 0xFFFFFFFF, a mask with all 32 layers
// set. No volume value changes, so CheckConsistency is not called here.
void Projector_Set_ignoreLayers(MonoObject* self, int layers)
{
    ResolveSelf<Projector>(self).SetIgnoreLayers(UInt32(layers));
}

// The projector holds its material as an instance ID, not a pointer. The ID is wrapped in a PPtr
// and handed on with the name of the field it came from.
MonoObject* Projector_Get_material(MonoObject* self)
{
    return StoredReferenceToScriptingObject(
        PPtr<Material>::FromInstanceID(ResolveSelf<Projector>(self).GetMaterialInstanceID()), "m_Material");
}

// The projector moves to the new material's queue.
void Projector_Set_material(MonoObject* self, MonoObject* material)
{
    // Mirrors the getter: the wrapper is reduced to its instance ID, and the material itself is
    // not resolved here.
    ResolveSelf<Projector>(self).SetMaterial(GetInstanceIDOfWrapper(material));
}

// Each name must stand at the same position as its function in the table below. A new property
// needs a row in both, placed before the closing nullptr.
const char* const kProjectorBindingNames[] = {
    "ZeltaEngine.Projector::get_nearClipPlane",
    "ZeltaEngine.Projector::set_nearClipPlane",
    "ZeltaEngine.Projector::get_farClipPlane",
    "ZeltaEngine.Projector::set_farClipPlane",
    "ZeltaEngine.Projector::get_fieldOfView",
    "ZeltaEngine.Projector::set_fieldOfView",
    "ZeltaEngine.Projector::get_aspectRatio",
    "ZeltaEngine.Projector::set_aspectRatio",
    "ZeltaEngine.Projector::get_orthographic",
    "ZeltaEngine.Projector::set_orthographic",
    "ZeltaEngine.Projector::get_orthographicSize",
    "ZeltaEngine.Projector::set_orthographicSize",
    "ZeltaEngine.Projector::get_ignoreLayers",
    "ZeltaEngine.Projector::set_ignoreLayers",
    "ZeltaEngine.Projector::get_material",
    "ZeltaEngine.Projector::set_material",
    nullptr,
};

// Each SetVolumeValue argument produces a separate function with its own address, so one template
// fills five rows. A new float property of the volume can be added the same way and gets the
// consistency check with it.
const void* const kProjectorBindingFunctions[] = {
    BINDING_FUNCTION(Projector_Get_nearClipPlane),
    BINDING_FUNCTION(SetVolumeValue<&Projector::SetNearClipPlane>),
    BINDING_FUNCTION(Projector_Get_farClipPlane),
    BINDING_FUNCTION(SetVolumeValue<&Projector::SetFarClipPlane>),
    BINDING_FUNCTION(Projector_Get_fieldOfView),
    BINDING_FUNCTION(SetVolumeValue<&Projector::SetFieldOfView>),
    BINDING_FUNCTION(Projector_Get_aspectRatio),
    BINDING_FUNCTION(SetVolumeValue<&Projector::SetAspectRatio>),
    BINDING_FUNCTION(Projector_Get_orthographic),
    BINDING_FUNCTION(Projector_Set_orthographic),
    BINDING_FUNCTION(Projector_Get_orthographicSize),
    BINDING_FUNCTION(SetVolumeValue<&Projector::SetOrthographicSize>),
    BINDING_FUNCTION(Projector_Get_ignoreLayers),
    BINDING_FUNCTION(Projector_Set_ignoreLayers),
    BINDING_FUNCTION(Projector_Get_material),
    BINDING_FUNCTION(Projector_Set_material),
    nullptr,
};
// Catches a row added to one table and forgotten in the other. It does not see a wrong order.
static_assert(std::size(kProjectorBindingNames) == std::size(kProjectorBindingFunctions));
} // namespace

// The tables are private to this file, so this function is the way for other code to get the
// projector calls registered.
void RegisterProjectorBindings()
{
    RegisterInternalCallTable(kProjectorBindingNames, kProjectorBindingFunctions);
}
