// Bindings of ZeltaEngine.LightProbes: the baked probes' positions and coefficients, their counts, and
// the coefficients blended at a position.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Renderer/Renderer.h"

#include <cstring>
#include <iterator>

namespace
{
// Lets scripts read the baked light probes, replace their coefficients and sample the blended
// lighting at a position. Arrays cross the boundary as flat copies: the getters allocate a new
// managed array and fill it with memcpy, so editing a returned array changes nothing until it is
// passed back to the setter. Arrays coming from scripts must have the exact expected length, which
// is checked before their contents are used.
void LightProbes_CUSTOM_INTERNAL_CALL_GetInterpolatedLightProbe(MonoObject* self, const Vector3f* position,
                                                                MonoObject* renderer, MonoArray* coefficients)
{
    // The result is written directly into the caller's array, so its length must be exactly 27
    // floats before the native call gets the pointer.
    if (GetScriptingArraySizeOrZero(coefficients) != LightProbeCoefficients::kCount)
        RaiseArgumentException("Coefficients array must have 9*3 elements");
    // The renderer is optional. With one, the address of its last tetrahedron index is passed
    // along, so the lookup can read and update it; without one, nullptr is passed.
    Renderer* target = ResolveScriptingWrapper<Renderer>(renderer);
    const LightProbes& probes = ResolveSelf<LightProbes>(self);
    // These locals only satisfy the signature of the call; their values are dropped on return.
    int cellHint = -1;
    float weights[4];
    float hullParameter;
    probes.GetInterpolatedLightProbe(*position, target != nullptr ? &target->GetLastLightProbeTetIndex() : nullptr,
                                     static_cast<float*>(GetScriptingArrayStart(coefficients)), cellHint, weights,
                                     hullParameter);
}

MonoArray* LightProbes_Get_positions(MonoObject* self)
{
    const std::vector<Vector3f>& positions = ResolveSelf<LightProbes>(self).GetPositions();
    MonoArray* array =
        mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().vector3, positions.size());
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes. The copy relies on the managed Vector3 having the same layout as Vector3f.
    if (!positions.empty())
        std::memcpy(GetScriptingArrayStart(array), positions.data(), positions.size() * sizeof(Vector3f));
    return array;
}

MonoArray* LightProbes_Get_coefficients(MonoObject* self)
{
    const std::vector<LightProbeCoefficients>& coefficients = ResolveSelf<LightProbes>(self).GetCoefficients();
    // The probes are laid end to end: with 4 probes the array holds 4 * 27 = 108 floats, and probe
    // 2 starts at index 54.
    const size_t count = coefficients.size() * LightProbeCoefficients::kCount;
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_single_class(), count);
    if (count != 0)
        std::memcpy(GetScriptingArrayStart(array), coefficients.data(), count * sizeof(float));
    return array;
}

void LightProbes_Set_coefficients(MonoObject* self, MonoArray* coefficients)
{
    LightProbes& probes = ResolveSelf<LightProbes>(self);
    const int count = GetScriptingArraySizeOrZero(coefficients);
    // The setter cannot change the number of probes: with 4 probes only 108 floats are accepted.
    // With no probes the expected length is 0, and nullptr is then passed on in place of the array
    // data.
    if (count != probes.GetProbeCount() * LightProbeCoefficients::kCount)
        RaiseArgumentException("Coefficients array must have probeCount*9*3 elements");
    probes.SetBakedCoefficients(count != 0 ? static_cast<const float*>(GetScriptingArrayStart(coefficients)) : nullptr,
                                count);
}

int LightProbes_Get_count(MonoObject* self)
{
    return ResolveSelf<LightProbes>(self).GetProbeCount();
}

int LightProbes_Get_cellCount(MonoObject* self)
{
    return ResolveSelf<LightProbes>(self).GetCellCount();
}

const char* const kLightProbesBindingNames[] = {
    "ZeltaEngine.LightProbes::INTERNAL_CALL_GetInterpolatedLightProbe",
    "ZeltaEngine.LightProbes::get_positions",
    "ZeltaEngine.LightProbes::get_coefficients",
    "ZeltaEngine.LightProbes::set_coefficients",
    "ZeltaEngine.LightProbes::get_count",
    "ZeltaEngine.LightProbes::get_cellCount",
    nullptr,
};

// Matched to the name table by index, so both must be edited in the same order.
const void* const kLightProbesBindingFunctions[] = {
    BINDING_FUNCTION(LightProbes_CUSTOM_INTERNAL_CALL_GetInterpolatedLightProbe),
    BINDING_FUNCTION(LightProbes_Get_positions),
    BINDING_FUNCTION(LightProbes_Get_coefficients),
    BINDING_FUNCTION(LightProbes_Set_coefficients),
    BINDING_FUNCTION(LightProbes_Get_count),
    BINDING_FUNCTION(LightProbes_Get_cellCount),
    nullptr,
};
static_assert(std::size(kLightProbesBindingNames) == std::size(kLightProbesBindingFunctions));
} // namespace

void RegisterLightProbesBindings()
{
    RegisterInternalCallTable(kLightProbesBindingNames, kLightProbesBindingFunctions);
}
