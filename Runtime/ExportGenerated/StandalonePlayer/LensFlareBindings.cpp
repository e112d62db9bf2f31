// Bindings of ZeltaEngine.LensFlare: its flare asset, brightness and colour, each passed on to the
// flare manager while the lens flare is registered there.

#include "Runtime/Camera/Drawing/Flare.h"
#include "Runtime/Camera/Drawing/LensFlare.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
// Gives scripts access to the settings of a native lens flare. Each accessor resolves the managed
// self object to its LensFlare and forwards to one getter or setter, so no state is kept here. The
// names and the function pointers sit in two parallel tables, which RegisterLensFlareBindings
// passes on together.
MonoObject* LensFlare_Get_flare(MonoObject* self)
{
    return ObjectToScriptingObject(ResolveSelf<LensFlare>(self).GetFlare());
}

void LensFlare_Set_flare(MonoObject* self, MonoObject* flare)
{
    ResolveSelf<LensFlare>(self).SetFlare(ResolveScriptingWrapper<Flare>(flare));
}

float LensFlare_Get_brightness(MonoObject* self)
{
    return ResolveSelf<LensFlare>(self).GetBrightness();
}

void LensFlare_Set_brightness(MonoObject* self, float brightness)
{
    ResolveSelf<LensFlare>(self).SetBrightness(brightness);
}

// The colour is written to storage the caller supplies instead of being returned, so value must
// point to a valid ColorRGBAf.
void LensFlare_CUSTOM_INTERNAL_get_color(MonoObject* self, ColorRGBAf* value)
{
    *value = ResolveSelf<LensFlare>(self).GetColor();
}

void LensFlare_CUSTOM_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* value)
{
    ResolveSelf<LensFlare>(self).SetColor(*value);
}

const char* const kLensFlareBindingNames[] = {
    "ZeltaEngine.LensFlare::get_flare",
    "ZeltaEngine.LensFlare::set_flare",
    "ZeltaEngine.LensFlare::get_brightness",
    "ZeltaEngine.LensFlare::set_brightness",
    "ZeltaEngine.LensFlare::INTERNAL_get_color",
    "ZeltaEngine.LensFlare::INTERNAL_set_color",
    nullptr,
};

// Entry i here implements entry i of the name table, so a new binding goes in at the same position
// in both, before the closing nullptr.
const void* const kLensFlareBindingFunctions[] = {
    BINDING_FUNCTION(LensFlare_Get_flare),
    BINDING_FUNCTION(LensFlare_Set_flare),
    BINDING_FUNCTION(LensFlare_Get_brightness),
    BINDING_FUNCTION(LensFlare_Set_brightness),
    BINDING_FUNCTION(LensFlare_CUSTOM_INTERNAL_get_color),
    BINDING_FUNCTION(LensFlare_CUSTOM_INTERNAL_set_color),
    nullptr,
};
// Catches an entry added to one table only; two entries swapped within a table still compile.
static_assert(std::size(kLensFlareBindingNames) == std::size(kLensFlareBindingFunctions));
} // namespace

void RegisterLensFlareBindings()
{
    RegisterInternalCallTable(kLensFlareBindingNames, kLensFlareBindingFunctions);
}
