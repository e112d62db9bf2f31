#include "Runtime/Mono/ScriptFieldBindings.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <algorithm>

namespace
{
// Allocates the record and stores it in the wrapper (no null test: the constructor calls it).
template <class Record> void InitNativeRecord(MonoObject* self, MemLabelId label)
{
    SetNativePointerOnScriptingObject(self, ENGINE_NEW(Record, label)());
}

// Frees the wrapper's record; nothing when the wrapper or the record is missing.
template <class Record> void CleanupNativeRecord(MonoObject* self, MemLabelId label)
{
    Record* record = static_cast<Record*>(GetNativePointerFromScriptingObject(self));
    if (record == nullptr)
        return;
    ENGINE_DELETE(record, label);
    SetNativePointerOnScriptingObject(self, nullptr);
}

// A managed key: time, value, in and out slope, as four floats.
struct ManagedKeyframe
{
    float time, value, inSlope, outSlope;
};

void AnimationCurve_CUSTOM_Init(MonoObject* self, MonoArray* keys)
{
    InitNativeRecord<AnimationCurve>(self, kMemAnimation);
    if (keys == nullptr)
        return;
    AnimationCurve& curve = *static_cast<AnimationCurve*>(GetNativePointerFromScriptingObject(self));
    const ManagedKeyframe* managed = static_cast<const ManagedKeyframe*>(GetScriptingArrayStart(keys));
    const int count = GetScriptingArraySize(keys);
    dynamic_array<Keyframe>& stored = curve.GetKeys();
    stored.resize_uninitialized(size_t(count));
    for (int i = 0; i < count; ++i)
        stored[size_t(i)] = {managed[i].time, managed[i].value, managed[i].inSlope, managed[i].outSlope};
    std::sort(stored.begin(), stored.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    curve.InvalidateCache();
}

void AnimationCurve_CUSTOM_Cleanup(MonoObject* self)
{
    CleanupNativeRecord<AnimationCurve>(self, kMemAnimation);
}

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
    {"ZeltaEngine.AnimationCurve::Init", reinterpret_cast<const void*>(&AnimationCurve_CUSTOM_Init)},
    {"ZeltaEngine.AnimationCurve::Cleanup", reinterpret_cast<const void*>(&AnimationCurve_CUSTOM_Cleanup)},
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
