/*
 * Invokes the managed mouse-event method with the GUI flag as 1 or 0 followed by a constant 1, and
 * does nothing when the manager or the method is absent.
 */
#include "Runtime/Mono/ScriptMouseEvents.h"

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"

void SendScriptMouseEvents(bool mouseUsedByGUI)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingMethod* method = manager != nullptr ? manager->GetCommonClasses().doSendMouseEvents : nullptr;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddInt(mouseUsedByGUI ? 1 : 0);
    invocation.arguments.AddInt(1); // cameras rendering into textures take no part
    invocation.Invoke();
}
