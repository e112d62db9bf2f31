#pragma once
// The managed domain: the runtime's root domain, started once by the runtime loader
// (Runtime/Mono/MonoLoader.h) and cleaned up at exit; the game's assemblies are loaded into
// it later by MonoManager::ReloadAssembly. Main thread only.

#include "Runtime/Utilities/Word.h"

struct MonoAssembly;
struct MonoImage;
struct MonoObject;

// Points the runtime at its folders (runtimePaths[0] is the game's "Managed" folder, searched with
// the others for assemblies; configurationPath holds the runtime's "mono/config"), hands it the
// command line, creates the root domain "Zelta Root Domain" and registers the script bindings. False
// when the domain cannot be created, or when no search path holds the runtime's core library
// "mscorlib.dll" (then reported with AppendErrorMessage; the runtime itself would end the process).
// With ZELTA_GIVE_CHANCE_TO_ATTACH_DEBUGGER set, an interactive run with a display first shows a box
// and waits until it is closed; other runs print a notice and go on. SIGABRT prints "Received abort
// signal from the operating system" before the crash handler runs. flag is reserved.
bool StartManagedDomain(const EngineStringArray& runtimePaths, const EngineString& configurationPath,
                        int argc, const char* const* argv, int flag);

// Shuts the runtime down (once; it cannot be started again in this process).
void CleanupManagedDomain();

// True between a successful StartManagedDomain and CleanupManagedDomain.
bool IsManagedDomainStarted();

// Reads the assembly file and loads it into the domain ("Loading <path> into Zelta Child Domain").
// Null, with "Failed loading assembly ..." printed, when the file is not a loadable assembly; null
// silently when it cannot be read.
MonoAssembly* LoadManagedAssembly(const char* path);

// The image of an assembly LoadManagedAssembly loaded, by file name ("ZeltaEngine.dll"); null when
// there is none.
MonoImage* GetManagedAssemblyImage(const char* fileName);

// The image of a loaded assembly named by its display name ("Name, Version=..." or "Name"); null
// when none is loaded.
MonoImage* FindLoadedAssemblyImage(const char* assemblyName);

// Whether an assembly file lies in one of the runtime's own folders (printed, "harmless").
bool IsPlatformAssemblyCallback(const char* path);
// The runtime's core-CLR, verifier and socket security off: the player trusts its own data folder.
void DisableManagedSecurity();

// "<exception class>: <message>" of a managed exception.
EngineString DescribeManagedException(MonoObject* exception);

// Runs the static method className.methodName (namespace may be empty) of a loaded assembly with
// the given arguments (pointers to values, or objects for reference types), storing what it returns
// (boxed for value types; null for void) in result when given. False, with an error in the log, when
// the assembly, class or method is missing or the method throws.
bool InvokeManagedStaticMethod(const char* assemblyFileName, const char* namespaceName, const char* className,
                               const char* methodName, void** arguments, int argumentCount,
                               MonoObject** result = nullptr);
