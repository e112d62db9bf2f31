/*
 * Looks for the built-in resources file on disk at each call and reports its absence once per
 * path. The paths already reported are kept in a set behind a mutex, so calls from several threads
 * still give one error.
 */
#include "Runtime/Misc/MissingBuiltinResources.h"

#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <mutex>
#include <set>
#include <string>

namespace
{
std::mutex s_ReportedLock;
std::set<std::string> s_ReportedPaths;

bool FirstReport(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_ReportedLock);
    // The second member is true only when the path was not yet in the set.
    return s_ReportedPaths.insert(path).second;
}
} // namespace

bool ReportIfBuiltinResourcesFileMissing()
{
    PersistentManager* files = GetPersistentManagerPtr();
    // Without a persistent manager the path cannot be resolved, so nothing is reported.
    if (files == nullptr)
        return false;
    const std::string path = files->RemapToAbsolutePath(kResourcePath);
    if (IsFileCreated(path.c_str()))
        return false;
    if (FirstReport(path))
        ErrorString(
            Format("The built-in resources file \"%s\" is missing: the built-in shaders, meshes, default "
                   "font and GUI skin cannot be loaded. Terrains, trees, grass, GUI text and primitives "
                   "that need them draw in magenta or not at all.",
                   path.c_str()));
    return true;
}
