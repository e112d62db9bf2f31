/*
 * Ties a managed gradient to a native GradientNEW: one call allocates it into the wrapper, the
 * other frees it, and Mono finds both by the names in the table.
 */
#include "Runtime/Mono/ScriptFieldBindings.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Math/Gradient.h"

namespace
{
void Gradient_CUSTOM_Init(MonoObject* self)
{
    InitNativeRecord<GradientNEW>(self, kMemDefault);
}

void Gradient_CUSTOM_Cleanup(MonoObject* self)
{
    // Same label as in Init; a repeated call finds the pointer cleared and does nothing.
    CleanupNativeRecord<GradientNEW>(self, kMemDefault);
}

struct ScriptFieldInternalCall
{
    const char* name;
    const void* function;
};

const ScriptFieldInternalCall kScriptFieldBindings[] = {
    {"ZeltaEngine.Gradient::Init", reinterpret_cast<const void*>(&Gradient_CUSTOM_Init)},
    {"ZeltaEngine.Gradient::Cleanup", reinterpret_cast<const void*>(&Gradient_CUSTOM_Cleanup)},
};
} // namespace

void RegisterScriptFieldInternalCalls()
{
    for (const ScriptFieldInternalCall& call : kScriptFieldBindings)
        mono_add_internal_call(call.name, call.function);
}
