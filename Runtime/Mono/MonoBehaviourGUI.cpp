// A behaviour's OnGUI call: the clip stack and GUI state opened around it, the script side's begin and
// end of a GUI pass, and an exception closing everything it left open.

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
    // Whatever the script pushed is dropped with it.
    state.m_ClipState.Clear();
    state.EndOnGUI();
    LogScriptingException(exception, GetInstanceID());
    return false;
}
