#pragma once
// The managed domain: the runtime's root domain with the game's assemblies, started once by the
// runtime loader (PlatformDependent/Linux/MonoLoader.h) and cleaned up at exit. Main thread only.

#include "Runtime/Utilities/Word.h"

struct MonoAssembly;
struct MonoImage;
struct MonoObject;

// Points the runtime at its folders (runtimePaths[0] is the game's "Managed" folder, searched with
// the others for assemblies; configurationPath holds the runtime's "mono/config"), hands it the
// command line, creates the root domain "Zelta Root Domain", registers the script bindings and loads
// the game's assemblies from runtimePaths[0]: "ZeltaEngine.dll" first, then every other assembly
// there in name order that the runtime has not loaded already (its own mscorlib). False when the domain
// cannot be created, or when no search path holds the runtime's core library "mscorlib.dll" (then
// reported with AppendErrorMessage; the runtime itself would end the process). An assembly that fails
// to load is reported and the others still load. flag is reserved.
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

// The image of an assembly StartManagedDomain loaded, by file name ("ZeltaEngine.dll"); null when
// there is none.
MonoImage* GetManagedAssemblyImage(const char* fileName);

// Runs the static method className.methodName (namespace may be empty) of a loaded assembly with
// the given arguments (pointers to values, or objects for reference types), storing what it returns
// (boxed for value types; null for void) in result when given. False, with an error in the log, when
// the assembly, class or method is missing or the method throws.
bool InvokeManagedStaticMethod(const char* assemblyFileName, const char* namespaceName, const char* className,
                               const char* methodName, void** arguments, int argumentCount,
                               MonoObject** result = nullptr);
