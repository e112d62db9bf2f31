#include "Runtime/Misc/CacheFolders.h"

#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Utilities/EngineString.h"

bool MakeCacheFolders(const char* path)
{
    if (path == nullptr || *path == '\0')
        return false;
    if (IsDirectoryCreated(path))
        return true;
    // Each parent in turn, from the top down; a part that exists is passed over.
    const EngineString full(path);
    for (size_t slash = full.find('/', 1); slash != EngineString::npos; slash = full.find('/', slash + 1))
    {
        const EngineString parent = full.substr(0, slash);
        if (!IsDirectoryCreated(parent.c_str()) && !CreateDirectoryAtPath(parent.c_str()))
            return false;
    }
    return IsDirectoryCreated(path) || CreateDirectoryAtPath(path);
}
