#include "Runtime/Mono/ScriptFieldBindings.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/Gradient.h"

namespace
{
void Gradient_CUSTOM_Init(MonoObject* self)
{
    InitNativeRecord<GradientNEW>(self, kMemDefault);
}

void Gradient_CUSTOM_Cleanup(MonoObject* self)
{
    CleanupNativeRecord<GradientNEW>(self, kMemDefault);
}

void RectOffset_CUSTOM_Init(MonoObject* self)
{
    InitNativeRecord<RectOffset>(self, kMemDefault);
}

void RectOffset_CUSTOM_Cleanup(MonoObject* self)
{
    CleanupNativeRecord<RectOffset>(self, kMemDefault);
}

void GUIStyle_CUSTOM_Init(MonoObject* self)
{
    InitNativeRecord<GUIStyle>(self, kMemDefault);
}

void GUIStyle_CUSTOM_Cleanup(MonoObject* self)
{
    CleanupNativeRecord<GUIStyle>(self, kMemDefault);
}

struct ScriptFieldInternalCall
{
    const char* name;
    const void* function;
};

const ScriptFieldInternalCall kScriptFieldBindings[] = {
    {"ZeltaEngine.Gradient::Init", reinterpret_cast<const void*>(&Gradient_CUSTOM_Init)},
    {"ZeltaEngine.Gradient::Cleanup", reinterpret_cast<const void*>(&Gradient_CUSTOM_Cleanup)},
    {"ZeltaEngine.RectOffset::Init", reinterpret_cast<const void*>(&RectOffset_CUSTOM_Init)},
    {"ZeltaEngine.RectOffset::Cleanup", reinterpret_cast<const void*>(&RectOffset_CUSTOM_Cleanup)},
    {"ZeltaEngine.GUIStyle::Init", reinterpret_cast<const void*>(&GUIStyle_CUSTOM_Init)},
    {"ZeltaEngine.GUIStyle::Cleanup", reinterpret_cast<const void*>(&GUIStyle_CUSTOM_Cleanup)},
};
} // namespace

void RegisterScriptFieldInternalCalls()
{
    for (const ScriptFieldInternalCall& call : kScriptFieldBindings)
        mono_add_internal_call(call.name, call.function);
}
