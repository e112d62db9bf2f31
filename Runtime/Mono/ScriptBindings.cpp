#include "Runtime/Mono/ScriptBindings.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ScriptFieldBindings.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Where log lines written by managed code say they come from.
const char* const kDebugBindingsFile = "Runtime/ExportGenerated/StandalonePlayer/ZeltaEngineDebug";
const int kDebugBindingsLine = 54;

// The instance ID a managed engine object carries (its m_InstanceID), 0 for null or another object.
int InstanceIDOfContext(MonoObject* object)
{
    if (object == nullptr)
        return 0;
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), "m_InstanceID");
    if (field == nullptr)
        return 0;
    int instanceID = 0;
    mono_field_get_value(object, field, &instanceID);
    return instanceID;
}

// ZeltaEngine.Debug::Internal_Log(int level, string message, Object context)
void Debug_CUSTOM_Internal_Log(int level, MonoString* message, MonoObject* context)
{
    char* text = message != nullptr ? mono_string_to_utf8(message) : nullptr;
    int mode = kMayIgnoreLineNumber | (level == 0   ? kScriptingLog
                                       : level == 1 ? kScriptingWarning
                                                    : kScriptingError);
    DebugStringToFile(text != nullptr ? text : "", 0, kDebugBindingsFile, kDebugBindingsLine, mode,
                      InstanceIDOfContext(context));
    if (text != nullptr)
        g_free(text);
}

struct InternalCall
{
    const char* name;
    const void* function;
};

const InternalCall kDebugBindings[] = {
    {"ZeltaEngine.Debug::Internal_Log", reinterpret_cast<const void*>(&Debug_CUSTOM_Internal_Log)},
};
} // namespace

void RegisterAllInternalCalls()
{
    for (const InternalCall& call : kDebugBindings)
        mono_add_internal_call(call.name, call.function);
    RegisterCoroutineInternalCalls();
    RegisterScriptFieldInternalCalls();
}
