// A behaviour's OnGUI call: the clip stack and GUI state opened around it, the script side's begin and
// end of a GUI pass, and an exception closing everything it left open (reported unless the script side
// takes it as its own way out of OnGUI).

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/ObjectGUIState.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"

namespace
{
void CallGUIUtility(ScriptingMethod* method, std::initializer_list<int> values)
{
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    for (int value : values)
        invocation.arguments.AddInt(value);
    invocation.Invoke();
}

bool ScriptingObjectIsBoxedTrue(MonoObject* object)
{
    return object != nullptr && mono_object_get_class(object) == mono_get_boolean_class() &&
           *static_cast<const bool*>(mono_object_unbox(object));
}

// Whether the script side took the exception as a deliberate end of OnGUI.
bool EndGUIFromException(MonoObject* exception)
{
    ScriptingInvocation invocation("ZeltaEngine", "GUIUtility", "EndGUIFromException");
    if (invocation.method == nullptr)
        return false;
    invocation.arguments.AddObject(exception);
    return ScriptingObjectIsBoxedTrue(invocation.Invoke());
}
} // namespace

ObjectGUIState& MonoBehaviour::GetObjectGUIState()
{
    if (!m_ObjectGUIState)
        m_ObjectGUIState = std::make_unique<ObjectGUIState>();
    return *m_ObjectGUIState;
}

bool MonoBehaviour::DoGUI(int layoutMode, int secondMode)
{
    MonoObject* instance = GetInstance();
    ScriptingMethod* onGUI = Method(MonoScriptCache::kGUI);
    if (instance == nullptr || onGUI == nullptr)
        return false;
    GUIState& state = GetGUIState();
    InputEvent& event = state.GetEvent();
    state.m_ClipState.BeginOnGUI(event);
    state.BeginOnGUI(&GetObjectGUIState());
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    CallGUIUtility(common.beginGUI, {secondMode, GetInstanceID(), layoutMode});

    ScriptingInvocation invocation(onGUI);
    invocation.object = instance;
    invocation.logContext = this;
    invocation.logException = false;
    MonoObject* exception = nullptr;
    invocation.InvokeWithException(&exception);
    if (exception == nullptr)
    {
        CallGUIUtility(common.endGUI, {layoutMode});
        state.EndOnGUI();
        state.m_ClipState.EndOnGUI(event);
        return event.type == kUsed;
    }
    const bool exitedOnPurpose = EndGUIFromException(exception);
    // Whatever the script pushed is dropped with it.
    state.m_ClipState.Clear();
    state.EndOnGUI();
    if (!exitedOnPurpose)
    {
        LogScriptingException(exception, GetInstanceID());
        return false;
    }
    return event.type == kUsed;
}
