/*
 * Holds the player's level list, version and runtime class hashes, and answers lookups on them.
 * Transfer reads the stored fields and sorts the hashes, which GetClassHash relies on.
 * AwakeFromLoad then derives the level file names and the numeric version, so GetLevelFileName
 * returns an empty string until it has run.
 */
#include "Runtime/Misc/BuildSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/VersionNumbers.h"
#include "Runtime/Utilities/Word.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_CLASS(BuildSettings)

namespace
{
const char kDefaultVersion[] = "1.6.0";

bool ClassIDLess(const BuildSettings::ClassHash& a, const BuildSettings::ClassHash& b)
{
    return a.classID < b.classID;
}
} // namespace

BuildSettings::BuildSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_IntVersion(GetNumericVersion(kDefaultVersion)),
      m_Version(kDefaultVersion)
{
}

BuildSettings::~BuildSettings() = default;

BuildSettings* GetBuildSettingsPtr()
{
    return static_cast<BuildSettings*>(GetManagerPtrFromContext(ManagerContext::kBuildSettings));
}

BuildSettings& GetBuildSettings()
{
    return static_cast<BuildSettings&>(GetManagerFromContext(ManagerContext::kBuildSettings));
}

void BuildSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A build always has a level 0, stored in "mainData" itself.
    if (levels.empty())
        levels.push_back(std::string());
    m_LevelFileNames.resize(levels.size());
    m_LevelFileNames[0] = "mainData";
    char name[32];
    for (size_t i = 1; i < levels.size(); ++i)
    {
        // File numbers lag the level index by one because level 0 lives in mainData: index 1 is
        // stored in "level0" and index 2 in "level1".
        std::snprintf(name, sizeof(name), "level%d", int(i - 1));
        m_LevelFileNames[i] = name;
    }
    // Recomputed on load because Transfer carries the text form of the version and not the number.
    m_IntVersion = GetNumericVersion(m_Version.c_str());
}

std::string BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || index >= GetLevelCount())
        return std::string();
    // A path such as "Levels/Town.scene" gives "Town".
    const EngineString shortName = StripPathExtension(GetLastPathComponent(levels[index]));
    return std::string(shortName.begin(), shortName.end());
}

std::string BuildSettings::GetLevelFileName(int index) const
{
    if (index < 0 || index >= int(m_LevelFileNames.size()))
        return std::string();
    return m_LevelFileNames[index];
}

int BuildSettings::GetLevelIndex(const std::string& name) const
{
    // Names are compared without regard to case, and when two levels share a short name the lower
    // index is returned.
    for (int i = 0; i < GetLevelCount(); ++i)
        if (StrICmp(GetLevelName(i).c_str(), name.c_str()) == 0)
            return i;
    return -1;
}

UInt32 BuildSettings::GetClassHash(int classID) const
{
    ClassHash key;
    key.classID = classID;
    // The search gives the first entry not below classID, which may belong to a larger ID, hence
    // the equality test. A result of 0 means no hash is recorded, and CheckClassCompatibility lets
    // such a class pass.
    auto found = std::lower_bound(runtimeClassHashes.begin(), runtimeClassHashes.end(), key, ClassIDLess);
    return found != runtimeClassHashes.end() && found->classID == classID ? found->hash : 0;
}

template <class TransferFunction> void BuildSettings::ClassHash::Transfer(TransferFunction& transfer)
{
    // The names "first" and "second" are those of a map's pair, in keeping with the "map" type
    // string under which the vector of hashes is transferred.
    transfer.TransferWithTypeString(classID, "first", "int");
    transfer.Transfer(hash, "second");
}

template <class TransferFunction> void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(levels);
    TRANSFER(enableDynamicBatching);
    TRANSFER(isDebugBuild);
    TRANSFER(usesOnMouseEvents);
    transfer.Align();
    TRANSFER(m_Version);
    transfer.TransferWithTypeString(runtimeClassHashes, "runtimeClassHashes", "map");
    // Lookups bisect; stored data is sorted already, but a hand-made file need not be.
    if (transfer.IsReading())
        std::stable_sort(runtimeClassHashes.begin(), runtimeClassHashes.end(), ClassIDLess);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(BuildSettings)
