// Bindings of ZeltaEngine.Debug: the script log channel.

#include "PlatformDependent/Linux/OpenURL.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogFile.h"

#include <iterator>

namespace
{
// Where log lines written by scripts say they come from.
const char* const kDebugBindingsFile = "Runtime/ExportGenerated/StandalonePlayer/ZeltaEngineDebug";
// The line number logged with every script message. It is a fixed value rather than __LINE__, so
// moving code in this file does not change what the log shows.
const int kDebugBindingsLine = 54;

// Shared by Break, DebugBreak and ClearDeveloperConsole in the table below. A script may call them
// in the player, and the call returns with nothing done.
void Debug_Nothing()
{
}

// Answers get_developerConsoleVisible. The setter below drops its value, so a script that sets
// true still reads false.
ScriptingBool Debug_False()
{
    return 0;
}

// The parameters are unnamed because none is read, but the list must still match the managed
// declaration, since the runtime calls through an untyped pointer.
void Debug_CUSTOM_INTERNAL_CALL_DrawLine(const void*, const void*, const void*, float, ScriptingBool)
{
}

void Debug_CUSTOM_set_developerConsoleVisible(ScriptingBool)
{
}

// The message goes to the log with the instance ID of its context object, which ties the line to
// that object.
void Debug_CUSTOM_Internal_Log(int level, MonoString* message, MonoObject* context)
{
    // Level 0 is a log line, 1 a warning, and any other number, such as 2 or -1, is an error.
    const int mode = kMayIgnoreLineNumber | (level == 0   ? kScriptingLog
                                             : level == 1 ? kScriptingWarning
                                                          : kScriptingError);
    DebugStringToFile(ScriptingStringToCpp(message).c_str(), 0, kDebugBindingsFile, kDebugBindingsLine, mode,
                      GetInstanceIDOfWrapper(context));
}

// A null exception has no message or stack to extract: that is said plainly, against the context.
void Debug_CUSTOM_Internal_LogException(MonoObject* exception, MonoObject* context)
{
    if (exception == nullptr)
    {
        ErrorStringObject("Debug.LogException: the exception is null.", GetInstanceIDOfWrapper(context));
        // Returning here keeps LogScriptingException from being given a null exception.
        return;
    }
    LogScriptingException(exception, GetInstanceIDOfWrapper(context));
}

ScriptingBool Debug_Get_Custom_PropIsDebugBuild()
{
    return GetBuildSettings().GetIsDebugBuild() ? 1 : 0;
}

// The log file in the desktop's viewer; the opener gets the path as its one argument, no shell.
void Debug_CUSTOM_OpenConsoleFile()
{
    OpenURL(GetLogFilePath().c_str());
}

const char* const kDebugBindingNames[] = {
    "ZeltaEngine.Debug::INTERNAL_CALL_DrawLine",
    "ZeltaEngine.Debug::Break",
    "ZeltaEngine.Debug::DebugBreak",
    "ZeltaEngine.Debug::Internal_Log",
    "ZeltaEngine.Debug::Internal_LogException",
    "ZeltaEngine.Debug::ClearDeveloperConsole",
    "ZeltaEngine.Debug::get_developerConsoleVisible",
    "ZeltaEngine.Debug::set_developerConsoleVisible",
    "ZeltaEngine.Debug::get_isDebugBuild",
    "ZeltaEngine.Debug::OpenConsoleFile",
    nullptr,
};

// Paired with the names by index. The ANY_THREAD entries are the two log calls and
// get_isDebugBuild, and the rest use the plain macro.
const void* const kDebugBindingFunctions[] = {
    BINDING_FUNCTION(Debug_CUSTOM_INTERNAL_CALL_DrawLine),
    BINDING_FUNCTION(Debug_Nothing),
    BINDING_FUNCTION(Debug_Nothing),
    BINDING_FUNCTION_ANY_THREAD(Debug_CUSTOM_Internal_Log),
    BINDING_FUNCTION_ANY_THREAD(Debug_CUSTOM_Internal_LogException),
    BINDING_FUNCTION(Debug_Nothing),
    BINDING_FUNCTION(Debug_False),
    BINDING_FUNCTION(Debug_CUSTOM_set_developerConsoleVisible),
    BINDING_FUNCTION_ANY_THREAD(Debug_Get_Custom_PropIsDebugBuild),
    BINDING_FUNCTION(Debug_CUSTOM_OpenConsoleFile),
    nullptr,
};
// Compares lengths only. Two entries swapped in one table still compile and bind a name to the
// wrong function.
static_assert(std::size(kDebugBindingNames) == std::size(kDebugBindingFunctions));
} // namespace

void Export_ZeltaEngineDebug()
{
    RegisterInternalCallTable(kDebugBindingNames, kDebugBindingFunctions);
}
