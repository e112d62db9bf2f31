// The gradient binding table: making and freeing a script's gradient record, evaluating it and setting
// its keys.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/ScriptFieldBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace
{
// Raises instead of returning when the script object has no native record, so callers use the
// reference without a test.
GradientNEW& ResolveGradient(MonoObject* self)
{
    return ResolveNativeRecordOrRaise<GradientNEW>(self);
}

void Gradient_CUSTOM_Init(MonoObject* self)
{
    // The record is made with the same memory label that Cleanup passes when freeing it; change
    // the two together.
    InitNativeRecord<GradientNEW>(self, kMemDefault);
}

void Gradient_CUSTOM_Cleanup(MonoObject* self)
{
    CleanupNativeRecord<GradientNEW>(self, kMemDefault);
}

ColorRGBAf Gradient_CUSTOM_Evaluate(MonoObject* self, float time)
{
    // Times outside the gradient are held at its ends: 1.5 evaluates as 1 and -0.2 as 0.
    const ColorRGBA32 color = ResolveGradient(self).Evaluate(std::clamp(time, 0.0f, 1.0f));
    // The gradient yields byte channels and the script expects floats, so 255 becomes 1.0 and 51
    // becomes 0.2.
    return ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

// The keys of one array, or false (logged) for a null array or more keys than a gradient holds.
template <class Key>
bool CopyKeys(MonoArray* array, const char* nullMessage, const char* countMessage, std::vector<Key>& out)
{
    // Tested before the size is read, which needs an array.
    if (array == nullptr)
    {
        ErrorString(nullMessage);
        return false;
    }
    const int count = GetScriptingArraySize(array);
    // Exactly kMaxNumKeys keys are still accepted; one more refuses the whole array instead of
    // cutting it short.
    if (count > GradientNEW::kMaxNumKeys)
    {
        ErrorString(Format(countMessage, int(GradientNEW::kMaxNumKeys), count));
        return false;
    }
    // The elements are read in place as Key, so the managed key struct must have the same layout
    // as the native one.
    const Key* start = static_cast<const Key*>(GetScriptingArrayStart(array));
    // An empty array gives an empty list and still counts as success.
    out.assign(start, start + count);
    return true;
}

// The gradient is resolved before the key lists exist: a raise unwinds past their destructors.
void Gradient_CUSTOM_SetKeys(MonoObject* self, MonoArray* colorKeys, MonoArray* alphaKeys)
{
    GradientNEW& gradient = ResolveGradient(self);
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    // Both arrays must pass before the gradient is touched, so a bad alpha array leaves the old
    // colour keys in place too. The test stops at the first failure, so only one message is
    // logged.
    if (!CopyKeys(colorKeys, "SetKeys: Invalid input ColorKey array", "Max number of color keys is %d (given %d)",
                  colors) ||
        !CopyKeys(alphaKeys, "SetKeys: Invalid input AlphaKey array", "Max number of alpha keys is %d (given %d)",
                  alphas))
        return;
    gradient.SetKeys(colors.data(), int(colors.size()), alphas.data(), int(alphas.size()));
}

// Names and functions are matched by index; keep both tables in the same order.
const char* const kGradientBindingNames[] = {
    "ZeltaEngine.Gradient::Init",
    "ZeltaEngine.Gradient::Cleanup",
    "ZeltaEngine.Gradient::Evaluate",
    "ZeltaEngine.Gradient::SetKeys",
    nullptr,
};

const void* const kGradientBindingFunctions[] = {
    BINDING_FUNCTION(Gradient_CUSTOM_Init),
    BINDING_FUNCTION(Gradient_CUSTOM_Cleanup),
    BINDING_FUNCTION(Gradient_CUSTOM_Evaluate),
    BINDING_FUNCTION(Gradient_CUSTOM_SetKeys),
    nullptr,
};
// Compares lengths only, the closing null included.
static_assert(std::size(kGradientBindingNames) == std::size(kGradientBindingFunctions));
} // namespace

void Export_ZeltaEngineGradient()
{
    RegisterInternalCallTable(kGradientBindingNames, kGradientBindingFunctions);
}
