#pragma once
// Loading the managed runtime: the data folder's runtime library is loaded, every entry point of
// MonoFunctions.h is resolved from it, and the managed domain is started with the process's command
// line. The rest of the engine reaches the runtime only through those entry points.

#include "Runtime/Utilities/Word.h"

// Called once at start-up, on the main thread, before any engine class is initialised, with the
// assembly search paths (data folder + "/Managed", data folder + "/Mono"), the configuration folder
// (data folder + "/Mono/etc"), the runtime library (data folder + "/Mono/libmono-2.0.so"), a log file
// path (not used; may be null) and a flag handed on to StartManagedDomain.
//
// Every failure is appended to the error text (AppendErrorMessage) and nothing is shown: "Unable to
// load mono library from "<path>" (error = <errno>).", one "mono: function <name> not found" line per
// missing entry point in resolution order, or "mono: initialization failed" when the domain does not
// start. After a failure the library is released and every entry point is null again.
bool LoadManagedRuntime(const EngineStringArray& assemblySearchPaths, const EngineString& configurationFolder,
                        const EngineString& libraryPath, const char* logFilePath, int flag);

// Clears every entry point and releases the library. Safe in any state.
void UnloadManagedRuntime();
