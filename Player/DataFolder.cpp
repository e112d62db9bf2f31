/*
 * Finds the game's data folder by testing two candidates for "mainData" and remembers the answer.
 */
#include "Player/DataFolder.h"

#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"

EngineString ComputeDataFolder(const EngineString& executablePath)
{
    // "/games/Demo.x86" tries "/games/Demo_Data" first, then "/games/Data".
    const EngineString named = StripPathExtension(executablePath) + "_Data";
    if (IsFileCreated(JoinPath(named, "mainData").c_str()))
        return named;
    const EngineString plain = JoinPath(GetParentPath(executablePath), "Data");
    if (IsFileCreated(JoinPath(plain, "mainData").c_str()))
        return plain;
    return EngineString();
}

const EngineString& GetDataFolder()
{
    // An empty result is kept too, so the data must be in place before the first call.
    static const EngineString s_DataFolder = ComputeDataFolder(GetExecutablePath());
    return s_DataFolder;
}
