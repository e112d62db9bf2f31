// Bindings of ZeltaEngine.MonoBehaviour: delayed invocation, coroutines and the GUI layout flag of a
// script's own behaviour.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
// Every binding here that uses a behaviour gets it through this function, which returns a
// reference: a wrapper that can't be resolved raises, and the code after the call does not run.
MonoBehaviour& ResolveBehaviour(MonoObject* self)
{
    return ResolveSelf<MonoBehaviour>(self);
}

// The engine makes a script behaviour's engine object; the managed constructor adds nothing.
void MonoBehaviour_CUSTOM_Ctor(MonoObject*)
{
}

// Affects the pending calls of this behaviour only; CancelInvoke below narrows that further to one
// method name.
void MonoBehaviour_CUSTOM_Internal_CancelInvokeAll(MonoObject* self)
{
    MonoBehaviour::CancelInvokeAll(&ResolveBehaviour(self));
}

ScriptingBool MonoBehaviour_CUSTOM_Internal_IsInvokingAll(MonoObject* self)
{
    return MonoBehaviour::IsInvokingAll(&ResolveBehaviour(self)) ? 1 : 0;
}

// A single delayed call is a repeating one with a repeat rate of 0. Invoke("Fire", 2) is therefore
// passed on as time 2 and rate 0.
void MonoBehaviour_CUSTOM_Invoke(MonoObject* self, MonoString* methodName, float time)
{
    MonoBehaviour::InvokeRepeating(&ResolveBehaviour(self), methodName, time, 0.0f);
}

// The same engine call as Invoke, with the script's own rate. A rate of 0 given here makes the
// request identical to Invoke's.
void MonoBehaviour_CUSTOM_InvokeRepeating(MonoObject* self, MonoString* methodName, float time, float repeatRate)
{
    MonoBehaviour::InvokeRepeating(&ResolveBehaviour(self), methodName, time, repeatRate);
}

// The name is handed over as the managed string, without a copy to free, unlike in StartCoroutine
// below.
void MonoBehaviour_CUSTOM_CancelInvoke(MonoObject* self, MonoString* methodName)
{
    MonoBehaviour::CancelInvoke(&ResolveBehaviour(self), methodName);
}

ScriptingBool MonoBehaviour_CUSTOM_IsInvoking(MonoObject* self, MonoString* methodName)
{
    return MonoBehaviour::IsInvoking(&ResolveBehaviour(self), methodName) ? 1 : 0;
}

// A null routine is reported as such, before the behaviour is looked at.
MonoObject* MonoBehaviour_CUSTOM_StartCoroutine_Auto(MonoObject* self, MonoObject* routine)
{
    if (routine == nullptr)
        RaiseNullException("(null)");
    // The routine is an iterator object the script has already made, so no method is looked up by
    // name.
    return StartCoroutineManaged(ResolveBehaviour(self), routine);
}

// The behaviour is resolved before the name is converted, so that no raise leaves the copy behind.
MonoObject* MonoBehaviour_CUSTOM_StartCoroutine(MonoObject* self, MonoString* methodName, MonoObject* value)
{
    // Tested before the string is converted and, as in StartCoroutine_Auto, before the behaviour
    // is resolved.
    if (methodName == nullptr)
        RaiseNullException("(null)");
    MonoBehaviour& behaviour = ResolveBehaviour(self);
    // The copy belongs to this function and has to be released with g_free, GLib's counterpart to
    // its allocator.
    char* name = ScriptingStringToUTF8Copy(methodName);
    // The result is held in a local so that the name can be freed before returning. The value is
    // the script's argument for the method and is passed on untested.
    MonoObject* coroutine = StartCoroutineByNameManaged(behaviour, name, value);
    g_free(name);
    return coroutine;
}

void MonoBehaviour_CUSTOM_StopCoroutine(MonoObject* self, MonoString* methodName)
{
    // Resolved in a statement of its own, so that a raise comes before the temporary string
    // exists.
    MonoBehaviour& behaviour = ResolveBehaviour(self);
    // The temporary string lives until the end of this statement, so the pointer from c_str()
    // holds for the whole call.
    StopCoroutine(behaviour, ScriptingStringToCpp(methodName).c_str());
}

void MonoBehaviour_CUSTOM_StopAllCoroutines(MonoObject* self)
{
    StopAllCoroutines(ResolveBehaviour(self));
}

ScriptingBool MonoBehaviour_Get_useGUILayout(MonoObject* self)
{
    return ResolveBehaviour(self).GetUseGUILayout() ? 1 : 0;
}

// Managed booleans arrive as ScriptingBool and are turned into a C++ bool by ScriptingBoolIsTrue;
// the getter goes back with an explicit 1 or 0.
void MonoBehaviour_Set_useGUILayout(MonoObject* self, ScriptingBool value)
{
    ResolveBehaviour(self).SetUseGUILayout(ScriptingBoolIsTrue(value));
}

// The constructor is listed although its function is empty: Mono raises an error when managed code
// runs an internal call that has no registered function.
const char* const kMonoBehaviourBindingNames[] = {
    "ZeltaEngine.MonoBehaviour::.ctor",
    "ZeltaEngine.MonoBehaviour::Internal_CancelInvokeAll",
    "ZeltaEngine.MonoBehaviour::Internal_IsInvokingAll",
    "ZeltaEngine.MonoBehaviour::Invoke",
    "ZeltaEngine.MonoBehaviour::InvokeRepeating",
    "ZeltaEngine.MonoBehaviour::CancelInvoke",
    "ZeltaEngine.MonoBehaviour::IsInvoking",
    "ZeltaEngine.MonoBehaviour::StartCoroutine_Auto",
    "ZeltaEngine.MonoBehaviour::StartCoroutine",
    "ZeltaEngine.MonoBehaviour::StopCoroutine",
    "ZeltaEngine.MonoBehaviour::StopAllCoroutines",
    "ZeltaEngine.MonoBehaviour::get_useGUILayout",
    "ZeltaEngine.MonoBehaviour::set_useGUILayout",
    nullptr,
};

const void* const kMonoBehaviourBindingFunctions[] = {
    BINDING_FUNCTION(MonoBehaviour_CUSTOM_Ctor),
    BINDING_FUNCTION(MonoBehaviour_CUSTOM_Internal_CancelInvokeAll),
    BINDING_FUNCTION(MonoBehaviour_CUSTOM_Internal_IsInvokingAll),
    BINDING_FUNCTION(MonoBehaviour_CUSTOM_Invoke),
    BINDING_FUNCTION(MonoBehaviour_CUSTOM_InvokeRepeating),
    BINDING_FUNCTION(MonoBehaviour_CUSTOM_CancelInvoke),
    BINDING_FUNCTION(MonoBehaviour_CUSTOM_IsInvoking),
    BINDING_FUNCTION(MonoBehaviour_CUSTOM_StartCoroutine_Auto),
    BINDING_FUNCTION(MonoBehaviour_CUSTOM_StartCoroutine),
    BINDING_FUNCTION(MonoBehaviour_CUSTOM_StopCoroutine),
    BINDING_FUNCTION(MonoBehaviour_CUSTOM_StopAllCoroutines),
    BINDING_FUNCTION(MonoBehaviour_Get_useGUILayout),
    BINDING_FUNCTION(MonoBehaviour_Set_useGUILayout),
    nullptr,
};
// Thirteen bindings and the closing null in each table; a missing entry stops the build here.
static_assert(std::size(kMonoBehaviourBindingNames) == std::size(kMonoBehaviourBindingFunctions));
} // namespace

void Export_ZeltaEngineMonoBehaviour()
{
    RegisterInternalCallTable(kMonoBehaviourBindingNames, kMonoBehaviourBindingFunctions);
}
