/*
 * Supplies the unload pass with a table of functions that find managed references through the Mono
 * runtime. A calculation is an opaque handle: LivenessBegin allocates it, statics and behaviours
 * are fed to it as roots, and LivenessEnd destroys it. While roots are walked, the runtime calls
 * ReportWrappers, which turns wrappers into instance IDs and hands them to the pass's own mark
 * callback. No root may be fed after LivenessEnd or when LivenessBegin returned null.
 */
#include "Runtime/Mono/UnloadUnusedAssetsScripting.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Misc/UnloadUnusedAssets.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// One pass's calculation: the runtime's state and where the instance IDs of the wrappers it reports go.
struct ScriptLiveness
{
    void* runtimeState = nullptr;
    UnloadUnusedAssetsScriptingFunctions::MarkInstanceIDsFunction* markInstanceIDs = nullptr;
    void* markState = nullptr;
    // Kept in the calculation so that successive reports can reuse one buffer.
    dynamic_array<SInt32> instanceIDs{kMemGarbageCollectorTemp};
};

void ReportWrappers(MonoObject** wrappers, int count, void* userData)
{
    ScriptLiveness& liveness = *static_cast<ScriptLiveness*>(userData);
    // The new slots hold garbage until the loop has written all count of them, so the mark
    // callback must come after it.
    liveness.instanceIDs.resize_uninitialized(size_t(count));
    for (int i = 0; i < count; ++i)
        liveness.instanceIDs[i] = GetInstanceIDFromScriptingWrapper(wrappers[i]);
    liveness.markInstanceIDs(liveness.markState, liveness.instanceIDs.data(), count);
}

// Null without a loaded engine assembly: there is then no managed engine object to find.
void* LivenessBegin(int maximumCount, UnloadUnusedAssetsScriptingFunctions::MarkInstanceIDsFunction* mark,
                    void* markState)
{
    MonoClass* engineObjectClass = ClassIDToScriptingClassFromManager(0);
    if (engineObjectClass == nullptr)
        return nullptr;
    ScriptLiveness* liveness = new ScriptLiveness;
    liveness->markInstanceIDs = mark;
    liveness->markState = markState;
    // The limit is unsigned, so zero and negative counts become 1; a plain cast would turn -1 into
    // 4294967295. The runtime gets liveness as user data, which is why it lives on the heap until
    // LivenessEnd.
    liveness->runtimeState = mono_zelta_liveness_calculation_begin(
        engineObjectClass, uint32_t(maximumCount > 0 ? maximumCount : 1), &ReportWrappers, liveness);
    if (liveness->runtimeState == nullptr)
    {
        // The caller sees only null and has no handle to end, so the allocation must be released
        // here.
        delete liveness;
        return nullptr;
    }
    return liveness;
}

void LivenessFromStatics(void* liveness)
{
    mono_zelta_liveness_calculation_from_statics(static_cast<ScriptLiveness*>(liveness)->runtimeState);
}

// A coroutine's locals live in its enumerator's fields.
void LivenessFromBehaviour(void* liveness, Object& object)
{
    void* runtimeState = static_cast<ScriptLiveness*>(liveness)->runtimeState;
    // The cast is unchecked: the caller must pass only objects that are MonoBehaviours.
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(object);
    if (MonoObject* instance = behaviour.GetInstance())
        mono_zelta_liveness_calculation_from_root(instance, runtimeState);
    for (Coroutine* coroutine : behaviour.GetActiveCoroutines())
        if (MonoObject* enumerator = coroutine->GetEnumerator())
            mono_zelta_liveness_calculation_from_root(enumerator, runtimeState);
}

void LivenessEnd(void* liveness)
{
    ScriptLiveness* calculation = static_cast<ScriptLiveness*>(liveness);
    // The runtime state goes first, since it was given the pointer to the calculation deleted
    // next.
    mono_zelta_liveness_calculation_end(calculation->runtimeState);
    delete calculation;
}

SInt32 GetScriptInstanceID(Object& object)
{
    MonoScript* script = static_cast<MonoBehaviour&>(object).GetScript();
    return script != nullptr ? script->GetInstanceID() : 0;
}

// A scriptable object the pass frees hears OnDisable, then (while it lives) OnDisableINTERNAL.
void TeardownScriptBehaviour(Object& object)
{
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(object);
    if (behaviour.GetInstance() == nullptr ||
        behaviour.GetScriptType() != MonoScript::kScriptTypeScriptableObjectDerived)
        return;
    for (const char* name : {"OnDisable", "OnDisableINTERNAL"})
    {
        // Tested before each call, because OnDisable runs script code that may destroy the
        // instance.
        if (!behaviour.IsInstanceAlive())
            return;
        if (ScriptingMethod* method = behaviour.FindMethod(name))
            behaviour.CallMethodInactive(method);
    }
}

void CollectGarbage()
{
    mono_gc_collect(mono_gc_max_generation());
}

// Filled by position, so the entries must follow the field order of the struct. It has static
// lifetime because only its address is handed over.
const UnloadUnusedAssetsScriptingFunctions kUnloadScripting = {
    &LivenessBegin,       &LivenessFromStatics,     &LivenessFromBehaviour, &LivenessEnd,
    &GetScriptInstanceID, &TeardownScriptBehaviour, &CollectGarbage};
} // namespace

void InstallUnloadUnusedAssetsScripting()
{
    SetUnloadUnusedAssetsScriptingFunctions(&kUnloadScripting);
}

void RemoveUnloadUnusedAssetsScripting()
{
    SetUnloadUnusedAssetsScriptingFunctions(nullptr);
}
