#include "PlatformDependent/Linux/PluginPath.h"

#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// The architecture folder of this build. (A 32-bit player looked in "x86"; its libraries could not be
// loaded into this 64-bit process.)
const char* const kArchitectureFolder = "x86_64";
const char* const kLibraryExtension = "so";
} // namespace

EngineString FindNativePluginPath(const char* pluginName)
{
    EngineString folder = JoinPath(GetCurrentDirectoryPath(), "Plugins");
    EngineString architectureFolder = JoinPath(folder, kArchitectureFolder);
    if (IsDirectoryCreated(architectureFolder.c_str()))
        folder = architectureFolder;
    EngineString candidate = AppendPathExtension(JoinPath(folder, pluginName), kLibraryExtension);
    if (!IsFileCreated(candidate.c_str()))
        return EngineString(pluginName);
    return candidate;
}
