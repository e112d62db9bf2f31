// Bindings of ZeltaEngine.Application: quitting, levels and their loading, paths, versions, frame
// rate, screenshots, URLs, the log callback and the user's device permissions.

#include "PlatformDependent/Linux/OpenURL.h"
#include "PlatformDependent/Linux/SystemInfo.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/ScriptingAsyncOperation.h"
#include "Runtime/ExportGenerated/StandalonePlayer/ScriptingPlayerServices.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/VersionNumbers.h"

#include <csignal>
#include <cstdlib>
#include <iterator>

namespace
{
// Hands out the table of function pointers through which most bindings here reach the player. It
// is asked for again at each use instead of being kept. A slot may be null, so a binding tests the
// slot before calling through it and otherwise gives its own fallback, such as 0, -1, an empty
// string or no action. A new binding that uses a slot needs the same test.
const ScriptingPlayerServices& Services()
{
    return GetScriptingPlayerServices();
}

// Takes the slot itself, not its result, so the null test sits in one place for the string
// getters. The std::string returned by get() is a temporary that lives until the end of the full
// expression, so its c_str() stays valid while the script string is made. Splitting this into two
// statements that keep only the pointer would leave it dangling.
MonoString* NewStringOrEmpty(std::string (*get)())
{
    return ScriptingStringNew(get != nullptr ? get().c_str() : "");
}

// Sets the same flag that CancelQuit clears, so when both are called the later call decides its
// value.
void Application_CUSTOM_Quit()
{
    GetInputManager().SetShouldQuit(true);
}

void Application_CUSTOM_CancelQuit()
{
    GetInputManager().SetShouldQuit(false);
}

// Falls back to 0, which is also a valid index for CanStreamedLevelBeLoaded, so a script cannot
// tell a missing service from level 0 by this value alone.
int Application_Get_loadedLevel()
{
    return Services().getLoadedLevelIndex != nullptr ? Services().getLoadedLevelIndex() : 0;
}

MonoString* Application_Get_loadedLevelName()
{
    return NewStringOrEmpty(Services().getLoadedLevelName);
}

// An unknown level is logged by the resolution and answered with null, never an exception.
MonoObject* Application_CUSTOM_LoadLevelAsync(MonoString* monoLevelName, int index, ScriptingBool additive,
                                              ScriptingBool mustCompleteNextFrame)
{
    // Declared outside the inner block so that it outlives the strings: they are destroyed at the
    // closing brace, before the script object is created from the operation.
    PreloadLevelOperation* operation = nullptr;
    {
        const std::string levelName = ScriptingStringToCpp(monoLevelName);
        std::string levelPath;
        std::string sharedAssetsPath;
        // Starts as the requested index, so the operation gets that index if the resolution leaves
        // it unchanged.
        int resolvedIndex = index;
        // The null test must come first, since the || then skips the call through an empty slot.
        // Either failure returns before an operation is created, so callers have to expect null.
        if (Services().resolveLevelPaths == nullptr ||
            !Services().resolveLevelPaths(levelName, index, levelPath, sharedAssetsPath, resolvedIndex))
            return nullptr;
        // Uses the resolved paths and index, not the script's raw arguments. The additive flag
        // only picks between the two load modes.
        operation = PreloadLevelOperation::LoadLevel(
            levelPath, sharedAssetsPath, resolvedIndex,
            ScriptingBoolIsTrue(additive) ? PreloadLevelOperation::kLoadAdditiveLevel : PreloadLevelOperation::kLoadLevel,
            ScriptingBoolIsTrue(mustCompleteNextFrame));
    }
    return CreateScriptingAsyncOperation(operation);
}

ScriptingBool Application_Get_isLoadingLevel()
{
    // The && binds tighter than the ?:, so this reads as (slot present and loading) ? 1 : 0.
    return Services().isLoadingLevel != nullptr && Services().isLoadingLevel() ? 1 : 0;
}

int Application_Get_levelCount()
{
    return Services().getLevelCount != nullptr ? Services().getLevelCount() : 0;
}

// The name is ignored and the answer is 1 even for an unknown level, whereas the variant by index
// gives 0 for an index out of range.
float Application_CUSTOM_GetStreamProgressForLevelByName(MonoString*)
{
    return 1.0f;
}

// Valid indices run from 0 up to, but not including, the level count. With 3 levels, 2 is accepted
// while 3 and -1 are refused. Without a level count service the count is 0, so every index is
// refused.
ScriptingBool Application_CUSTOM_CanStreamedLevelBeLoaded(int levelIndex)
{
    return levelIndex >= 0 && levelIndex < Application_Get_levelCount() ? 1 : 0;
}

float Application_CUSTOM_GetStreamProgressForLevel(int levelIndex)
{
    return Application_CUSTOM_CanStreamedLevelBeLoaded(levelIndex) ? 1.0f : 0.0f;
}

int Application_Get_streamedBytes()
{
    return 0;
}

// Asks the service about the name instead of comparing with the level count, so it shares no logic
// with the check by index. Without the service the answer is 0.
ScriptingBool Application_CUSTOM_CanStreamedLevelBeLoadedByName(MonoString* levelName)
{
    return Services().canStreamedLevelBeLoaded != nullptr &&
                   Services().canStreamedLevelBeLoaded(ScriptingStringToCpp(levelName))
               ? 1
               : 0;
}

ScriptingBool Application_Get_isPlaying()
{
    return IsWorldPlaying() ? 1 : 0;
}

// Shared by get_isEditor, get_isWebPlayer and get_webSecurityEnabled in the tables below. To
// change the answer of one of them, bind it to a function of its own, or the others change too.
ScriptingBool Application_False()
{
    return 0;
}

// Serves both get_platform and get_internetReachability, two unrelated values that happen to be
// the same number here, so editing it for one alters the other.
int Application_Two()
{
    return 2;
}

// Without the service the request is dropped silently, and the script gets no sign of it.
void Application_CUSTOM_CaptureScreenshot(MonoString* filename, int superSize)
{
    if (Services().queueScreenshot != nullptr)
        Services().queueScreenshot(ScriptingStringToCpp(filename), superSize);
}

ScriptingBool Application_Get_runInBackground()
{
    return Services().getRunInBackground != nullptr && Services().getRunInBackground() ? 1 : 0;
}

void Application_Set_runInBackground(ScriptingBool value)
{
    if (Services().setRunInBackground != nullptr)
        Services().setRunInBackground(ScriptingBoolIsTrue(value));
}

MonoString* Application_Get_dataPath()
{
    return NewStringOrEmpty(Services().getDataPath);
}

MonoString* Application_Get_streamingAssetsPath()
{
    return NewStringOrEmpty(Services().getStreamingAssetsPath);
}

MonoString* Application_Get_persistentDataPath()
{
    return NewStringOrEmpty(Services().getPersistentDataPath);
}

MonoString* Application_Get_temporaryCachePath()
{
    return NewStringOrEmpty(Services().getTemporaryCachePath);
}

// This and get_absoluteURL read the player settings directly, so they need no service slot and
// have no fallback.
MonoString* Application_Get_srcValue()
{
    return ScriptingStringNew(GetPlayerSettings().GetSrcValue().c_str());
}

MonoString* Application_Get_absoluteURL()
{
    return ScriptingStringNew(GetPlayerSettings().GetAbsoluteURL().c_str());
}

// Only writes the call to the log; the text is not run here. A script "foo()" is logged as
// "External Call: foo()".
void Application_CUSTOM_Internal_ExternalCall(MonoString* script)
{
    const std::string text = "External Call: " + ScriptingStringToCpp(script);
    DebugStringToFile(text.c_str(), 0, "", 0, kLog);
}

// A literal, while GetBuildZeltaVersion reads its number from the build settings. The two have
// separate sources, so changing one does not update the other.
MonoString* Application_Get_zeltaVersion()
{
    return ScriptingStringNew("4.1.3f3");
}

int Application_CUSTOM_GetBuildZeltaVersion()
{
    return int(GetBuildSettings().GetIntVersion());
}

int Application_CUSTOM_GetNumericZeltaVersion(MonoString* version)
{
    return int(GetNumericVersion(ScriptingStringToCpp(version).c_str()));
}

MonoString* Application_Get_webSecurityHostUrl()
{
    return ScriptingStringNew("");
}

// The converted string is a temporary that lives until OpenURL returns, so the pointer must not be
// used after that call.
void Application_CUSTOM_OpenURL(MonoString* url)
{
    OpenURL(ScriptingStringToCpp(url).c_str());
}

// 0 and 2 end the process as a crash; 1 logs a fatal error; anything else does nothing.
void Application_CUSTOM_CommitSuicide(int mode)
{
    if (mode == 0)
    {
        // Printed before the signal, because nothing after the raise can be relied on to run.
        ConsolePrintf("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
        // Raises the signal directly, though the message speaks of a null dereference. A real one
        // is undefined behaviour, which a compiler may remove or change.
        raise(SIGSEGV);
    }
    else if (mode == 1)
    {
        DebugStringToFile("Intentionally caused fatal error", 0, "", 0, kFatalError);
    }
    else if (mode == 2)
    {
        // Ends the process through SIGABRT, without running destructors or atexit handlers.
        abort();
    }
}

// The fallback is -1 here, not the 0 used by the other integer getters.
int Application_Get_targetFrameRate()
{
    return Services().getTargetFrameRate != nullptr ? Services().getTargetFrameRate() : -1;
}

void Application_Set_targetFrameRate(int value)
{
    if (Services().setTargetFrameRate != nullptr)
        Services().setTargetFrameRate(value);
}

int Application_Get_systemLanguage()
{
    return int(GetSystemLanguage());
}

// Hands every log entry to the script's callback (Application.RegisterLogCallback).
void LogCallbackToScripts(const char* condition, const char* stackTrace, LogType type)
{
    // Log entries can arrive while there is no script manager. This test has to precede
    // GetMonoManager() below; such entries are not passed on to scripts.
    if (GetMonoManagerPtr() == nullptr)
        return;
    ScriptingInvocation invocation(GetMonoManager().GetCommonClasses().callLogCallback);
    // Arguments are positional: condition, stack trace, then type. The order and kinds must match
    // the parameters of the script method behind callLogCallback.
    invocation.arguments.AddString(condition);
    // A missing stack trace becomes an empty string, so the null pointer never reaches AddString.
    invocation.arguments.AddString(stackTrace != nullptr ? stackTrace : "");
    invocation.arguments.AddInt(int(type));
    invocation.Invoke();
}

// Registers the forwarder above, or null to take it away when defined is false. The threaded flag
// is passed along in both cases.
void Application_CUSTOM_SetLogCallbackDefined(ScriptingBool defined, ScriptingBool threaded)
{
    RegisterLogCallback(ScriptingBoolIsTrue(defined) ? LogCallbackToScripts : nullptr, ScriptingBoolIsTrue(threaded));
}

int Application_Get_backgroundLoadingPriority()
{
    return int(GetPreloadManager().GetThreadPriority());
}

// Getter and setter convert by plain cast, so the script side must number the priorities exactly
// as ThreadPriority does.
void Application_Set_backgroundLoadingPriority(int priority)
{
    GetPreloadManager().SetThreadPriority(ThreadPriority(priority));
}

// Returns null without the service, so a script that waits on the result has to allow for that.
MonoObject* Application_CUSTOM_RequestUserAuthorization(int mode)
{
    if (Services().requestUserAuthorization == nullptr)
        return nullptr;
    return CreateScriptingAsyncOperation(Services().requestUserAuthorization(mode));
}

// Without the service only mode 0 counts as granted: mode 0 gives 1, mode 1 gives 0. That agrees
// with the request mode getter below, which falls back to 0.
ScriptingBool Application_CUSTOM_HasUserAuthorization(int mode)
{
    if (Services().hasUserAuthorization == nullptr)
        return mode == 0 ? 1 : 0;
    return Services().hasUserAuthorization(mode) ? 1 : 0;
}

void Application_CUSTOM_ReplyToUserAuthorizationRequest(ScriptingBool reply, ScriptingBool remember)
{
    if (Services().replyToUserAuthorizationRequest != nullptr)
        Services().replyToUserAuthorizationRequest(ScriptingBoolIsTrue(reply), ScriptingBoolIsTrue(remember));
}

int Application_CUSTOM_GetUserAuthorizationRequestMode_Internal()
{
    return Services().getUserAuthorizationRequestMode != nullptr ? Services().getUserAuthorizationRequestMode() : 0;
}

// Entry i here is bound to entry i of the function table below, so the second name, CancelQuit,
// goes with the second function. Add, remove or move entries in both tables together, and keep the
// closing nullptr last in each.
const char* const kApplicationBindingNames[] = {
    "ZeltaEngine.Application::Quit",
    "ZeltaEngine.Application::CancelQuit",
    "ZeltaEngine.Application::get_loadedLevel",
    "ZeltaEngine.Application::get_loadedLevelName",
    "ZeltaEngine.Application::LoadLevelAsync",
    "ZeltaEngine.Application::get_isLoadingLevel",
    "ZeltaEngine.Application::get_levelCount",
    "ZeltaEngine.Application::GetStreamProgressForLevelByName",
    "ZeltaEngine.Application::GetStreamProgressForLevel",
    "ZeltaEngine.Application::get_streamedBytes",
    "ZeltaEngine.Application::CanStreamedLevelBeLoadedByName",
    "ZeltaEngine.Application::CanStreamedLevelBeLoaded",
    "ZeltaEngine.Application::get_isPlaying",
    "ZeltaEngine.Application::get_isEditor",
    "ZeltaEngine.Application::get_isWebPlayer",
    "ZeltaEngine.Application::get_platform",
    "ZeltaEngine.Application::CaptureScreenshot",
    "ZeltaEngine.Application::get_runInBackground",
    "ZeltaEngine.Application::set_runInBackground",
    "ZeltaEngine.Application::DontDestroyOnLoad",
    "ZeltaEngine.Application::get_dataPath",
    "ZeltaEngine.Application::get_streamingAssetsPath",
    "ZeltaEngine.Application::get_persistentDataPath",
    "ZeltaEngine.Application::get_temporaryCachePath",
    "ZeltaEngine.Application::get_srcValue",
    "ZeltaEngine.Application::get_absoluteURL",
    "ZeltaEngine.Application::Internal_ExternalCall",
    "ZeltaEngine.Application::get_zeltaVersion",
    "ZeltaEngine.Application::GetBuildZeltaVersion",
    "ZeltaEngine.Application::GetNumericZeltaVersion",
    "ZeltaEngine.Application::get_webSecurityEnabled",
    "ZeltaEngine.Application::get_webSecurityHostUrl",
    "ZeltaEngine.Application::OpenURL",
    "ZeltaEngine.Application::CommitSuicide",
    "ZeltaEngine.Application::get_targetFrameRate",
    "ZeltaEngine.Application::set_targetFrameRate",
    "ZeltaEngine.Application::get_systemLanguage",
    "ZeltaEngine.Application::SetLogCallbackDefined",
    "ZeltaEngine.Application::get_backgroundLoadingPriority",
    "ZeltaEngine.Application::set_backgroundLoadingPriority",
    "ZeltaEngine.Application::get_internetReachability",
    "ZeltaEngine.Application::RequestUserAuthorization",
    "ZeltaEngine.Application::HasUserAuthorization",
    "ZeltaEngine.Application::ReplyToUserAuthorizationRequest",
    "ZeltaEngine.Application::GetUserAuthorizationRequestMode_Internal",
    nullptr,
};

// The entries are untyped pointers, so the compiler cannot check a function's signature against
// its script declaration. Some functions appear more than once, and DontDestroyOnLoad is bound to
// the function named for Object, so the order has to be checked against the names line by line.
const void* const kApplicationBindingFunctions[] = {
    BINDING_FUNCTION(Application_CUSTOM_Quit),
    BINDING_FUNCTION(Application_CUSTOM_CancelQuit),
    BINDING_FUNCTION(Application_Get_loadedLevel),
    BINDING_FUNCTION(Application_Get_loadedLevelName),
    BINDING_FUNCTION(Application_CUSTOM_LoadLevelAsync),
    BINDING_FUNCTION(Application_Get_isLoadingLevel),
    BINDING_FUNCTION(Application_Get_levelCount),
    BINDING_FUNCTION(Application_CUSTOM_GetStreamProgressForLevelByName),
    BINDING_FUNCTION(Application_CUSTOM_GetStreamProgressForLevel),
    BINDING_FUNCTION(Application_Get_streamedBytes),
    BINDING_FUNCTION(Application_CUSTOM_CanStreamedLevelBeLoadedByName),
    BINDING_FUNCTION(Application_CUSTOM_CanStreamedLevelBeLoaded),
    BINDING_FUNCTION(Application_Get_isPlaying),
    BINDING_FUNCTION(Application_False),
    BINDING_FUNCTION(Application_False),
    BINDING_FUNCTION(Application_Two),
    BINDING_FUNCTION(Application_CUSTOM_CaptureScreenshot),
    BINDING_FUNCTION(Application_Get_runInBackground),
    BINDING_FUNCTION(Application_Set_runInBackground),
    BINDING_FUNCTION(Object_CUSTOM_DontDestroyOnLoad),
    BINDING_FUNCTION(Application_Get_dataPath),
    BINDING_FUNCTION(Application_Get_streamingAssetsPath),
    BINDING_FUNCTION(Application_Get_persistentDataPath),
    BINDING_FUNCTION(Application_Get_temporaryCachePath),
    BINDING_FUNCTION(Application_Get_srcValue),
    BINDING_FUNCTION(Application_Get_absoluteURL),
    BINDING_FUNCTION(Application_CUSTOM_Internal_ExternalCall),
    BINDING_FUNCTION(Application_Get_zeltaVersion),
    BINDING_FUNCTION(Application_CUSTOM_GetBuildZeltaVersion),
    BINDING_FUNCTION(Application_CUSTOM_GetNumericZeltaVersion),
    BINDING_FUNCTION(Application_False),
    BINDING_FUNCTION(Application_Get_webSecurityHostUrl),
    BINDING_FUNCTION(Application_CUSTOM_OpenURL),
    BINDING_FUNCTION(Application_CUSTOM_CommitSuicide),
    BINDING_FUNCTION(Application_Get_targetFrameRate),
    BINDING_FUNCTION(Application_Set_targetFrameRate),
    BINDING_FUNCTION(Application_Get_systemLanguage),
    BINDING_FUNCTION(Application_CUSTOM_SetLogCallbackDefined),
    BINDING_FUNCTION(Application_Get_backgroundLoadingPriority),
    BINDING_FUNCTION(Application_Set_backgroundLoadingPriority),
    BINDING_FUNCTION(Application_Two),
    BINDING_FUNCTION(Application_CUSTOM_RequestUserAuthorization),
    BINDING_FUNCTION(Application_CUSTOM_HasUserAuthorization),
    BINDING_FUNCTION(Application_CUSTOM_ReplyToUserAuthorizationRequest),
    BINDING_FUNCTION(Application_CUSTOM_GetUserAuthorizationRequestMode_Internal),
    nullptr,
};
// Catches an entry added to only one table. It compares lengths alone, so two swapped entries
// still compile and bind names to the wrong functions.
static_assert(std::size(kApplicationBindingNames) == std::size(kApplicationBindingFunctions));
} // namespace

// The one function here with external linkage; the unnamed namespace hides the rest, which scripts
// reach only through the registered tables. It must run before a script calls any of these
// methods.
void Export_ZeltaEngineApplication()
{
    RegisterInternalCallTable(kApplicationBindingNames, kApplicationBindingFunctions);
}
