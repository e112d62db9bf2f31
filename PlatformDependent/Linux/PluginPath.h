#pragma once
// Where a game's native plug-in library lies inside its data folder.

#include "Runtime/Utilities/EngineString.h"

// The plug-in folder is the data folder's (the engine's current directory, see FilePaths.h) "Plugins",
// or its "x86_64" sub-folder when that exists, and the library is <name>.so there. Returns that path
// when the file exists, else the name unchanged (the runtime then searches as it would for any
// library). A name that already ends in ".so" gets a second extension and is not found.
EngineString FindNativePluginPath(const char* pluginName);
