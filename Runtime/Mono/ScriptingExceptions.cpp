/*
 * Turns managed exceptions into log entries that carry a script location, and runs parameterless
 * constructors. LogScriptingException has managed code split the exception into message and trace,
 * cleans the trace with PostprocessStackTrace, then lets ExtractFileAndLineFromStackTrace choose
 * the file and line. That choice steps through the frames with ExtractNextStackFrameLocation, the
 * caller carrying the position from one call to the next.
 */
#include "Runtime/Mono/ScriptingExceptions.h"

#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>
#include <cstring>

namespace
{
// A path is relative without a leading slash or backslash and without a colon as second character:
// "Assets/A.cs" passes, "/home/A.cs" does not.
bool IsRelativeScriptPath(const std::string& file)
{
    return !file.empty() && file[0] != '\\' && file[0] != '/' && !(file.size() > 1 && file[1] == ':');
}

bool IsInProject(const std::string& file)
{
    // An empty folder name would be a prefix of every path, so it is ruled out before the
    // comparison.
    const EngineString folder = GetCurrentDirectoryPath();
    return !folder.empty() && file.compare(0, folder.size(), folder.c_str()) == 0;
}
} // namespace

bool ExtractNextStackFrameLocation(const char* text, size_t& position, int& line, std::string& file)
{
    const char* start = std::strstr(text + position, "(at ");
    if (start == nullptr)
        return false;
    const char* name = start + 4;
    const char* colon = std::strchr(name, ':');
    if (colon == nullptr)
        return false;
    file.assign(name, colon);
    for (char& c : file)
        c = c == '\\' ? '/' : c;
    line = std::atoi(colon + 1);
    // The position now lies past the "(at " just matched, so the next call finds a later frame.
    position = size_t(colon - text);
    return true;
}

bool ExtractFileAndLineFromStackTrace(const char* text, int& line, std::string& file)
{
    size_t position = 0;
    int firstLine = 0;
    std::string firstFile;
    if (!ExtractNextStackFrameLocation(text, position, firstLine, firstFile))
        return false;
    line = firstLine;
    file = firstFile;
    if (IsInProject(firstFile) || IsRelativeScriptPath(firstFile))
        return true;
    int nextLine = 0;
    std::string nextFile;
    while (ExtractNextStackFrameLocation(text, position, nextLine, nextFile))
    {
        if (IsRelativeScriptPath(nextFile))
        {
            line = nextLine;
            file = nextFile;
            return true;
        }
    }
    return true;
}

void PostprocessStackTrace(const char* text, std::string& result)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingMethod* method =
        manager != nullptr ? manager->GetCommonClasses().postprocessStacktrace : nullptr;
    // On this and the other early return the result keeps what the caller put there.
    if (method == nullptr)
        return;
    mono_bool strip = 1;
    void* arguments[] = {ScriptingStringNew(text), &strip};
    MonoObject* exception = nullptr;
    MonoObject* processed = InvokeMethodOnAttachedThread(method->monoMethod, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        ConsolePrintf("Failed to postprocess stacktrace\n");
        return;
    }
    if (processed != nullptr)
        result = ScriptingStringToCpp(reinterpret_cast<MonoString*>(processed));
}

void LogScriptingException(MonoObject* exception, int contextInstanceID, const std::string& prefix)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingMethod* extract =
        manager != nullptr ? manager->GetCommonClasses().extractStringFromException : nullptr;
    if (extract == nullptr)
        return;
    MonoString* message = nullptr;
    MonoString* stackTrace = nullptr;
    void* arguments[] = {exception, &message, &stackTrace};
    MonoObject* second = nullptr;
    InvokeMethodOnAttachedThread(extract->monoMethod, nullptr, arguments, &second);
    // Only the class name of the second exception is logged, since passing it back through this
    // function could fail the same way again.
    if (second != nullptr)
    {
        ErrorString(
            std::string("Couldn't extract exception string from exception (another exception of class '") +
            mono_class_get_name(mono_object_get_class(second)) +
            "' was thrown while processing the stack trace)");
        return;
    }
    std::string text = prefix + ScriptingStringToCpp(message);
    std::string trace = ScriptingStringToCpp(stackTrace);
    std::string file;
    // The line stays -1 and the file empty when the trace is empty or names no location.
    int line = -1;
    if (!trace.empty())
    {
        // The trace is both input and output. That works because the text is copied into a managed
        // string before the result is assigned, and a failure leaves the raw trace in place.
        PostprocessStackTrace(trace.c_str(), trace);
        ExtractFileAndLineFromStackTrace(trace.c_str(), line, file);
    }
    DebugStringToFileInternal(text.c_str(), trace.c_str(), trace.c_str(), 0, file.c_str(), line,
                              kScriptExceptionLogMode, contextInstanceID);
}

void RunDefaultConstructor(MonoObject* object, MonoObject** exception)
{
    *exception = nullptr;
    void* iterator = nullptr;
    MonoClass* klass = mono_object_get_class(object);
    // This lists the methods of the object's own class, not its bases. Without a parameterless
    // constructor there, nothing runs and the exception stays null, just as after a successful
    // call.
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        MonoMethodSignature* signature = mono_method_signature(method);
        if (std::strcmp(mono_method_get_name(method), ".ctor") == 0 && signature != nullptr &&
            mono_signature_get_param_count(signature) == 0)
        {
            InvokeMethodOnAttachedThread(method, object, nullptr, exception);
            return;
        }
    }
}

void RunDefaultConstructorLogged(MonoObject* object)
{
    MonoObject* exception = nullptr;
    RunDefaultConstructor(object, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0);
}
