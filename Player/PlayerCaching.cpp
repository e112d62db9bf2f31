/*
 * Names the game's download cache and starts the caching manager with that name.
 */
#include "Player/PlayerCaching.h"

#include "PlatformDependent/Linux/FileUtilities.h"
#include "Player/ApplicationDataPaths.h"
#include "Runtime/Misc/CacheInfoFiles.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/PathNameUtility.h"

EngineString DefaultCacheName(const EngineString& root, const EngineString& company,
                              const EngineString& product)
{
    // For "My Co!" and "Game" this is "My Co!_Game", while the current naming gives "My Co__Game".
    const EngineString compatible = ToCompatibleFolderName(company) + "_" + ToCompatibleFolderName(product);
    // The earlier naming keeps '/' and '.': such a name could lead out of the cache root.
    if (!root.empty() && IsValidCacheMemberName(compatible) &&
        IsDirectoryCreated(JoinPath(root, compatible).c_str()))
        return compatible;
    return ToCurrentFolderName(company) + "_" + ToCurrentFolderName(product);
}

void StartPlayerCaching()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const EngineString company = settings != nullptr ? settings->companyName.c_str() : "";
    const EngineString product = settings != nullptr ? settings->productName.c_str() : "";
    // The root is used here only to look for a folder with the earlier name; if it is empty, the
    // current naming is taken. Initialize receives just the name.
    GetCachingManager().Initialize(DefaultCacheName(FindCacheRoot(), company, product));
}
