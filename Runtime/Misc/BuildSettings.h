#pragma once
// BuildSettings: what the built game is. The ordered list of levels (level i's data file is "mainData"
// for 0 and "level<i-1>" after that), build options, the engine version the data was built with, and
// the serialization hash of each engine class (asset bundles built for other hashes are refused).

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <string>
#include <vector>

class BuildSettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(BuildSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    // One entry of the class hash list, stored as a map entry ("pair" of "int" and "UInt32").
    struct ClassHash
    {
        int classID = 0;
        UInt32 hash = 0;

        static const char* GetTypeString() { return "pair"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    BuildSettings(MemLabelId label, ObjectCreationMode mode);

    // Rebuilds the level file names and the numeric version.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    int GetLevelCount() const { return int(levels.size()); }
    // The level's path without folders and extension; empty for an index out of range.
    std::string GetLevelName(int index) const;
    // The data file of the level; empty for an index out of range.
    std::string GetLevelFileName(int index) const;
    // The lowest index whose short name equals `name` ignoring ASCII case; -1 when none does.
    int GetLevelIndex(const std::string& name) const;
    // The stored hash of the class; 0 (accepting any) when the class has none.
    UInt32 GetClassHash(int classID) const;

    bool GetEnableDynamicBatching() const { return enableDynamicBatching; }
    bool GetIsDebugBuild() const { return isDebugBuild; }
    bool GetUsesOnMouseEvents() const { return usesOnMouseEvents; }
    UInt32 GetIntVersion() const { return m_IntVersion; }
    const std::string& GetVersion() const { return m_Version; }

    // Direct access for the data-writing tools and tests.
    std::vector<std::string>& GetLevels() { return levels; }
    std::vector<ClassHash>& GetRuntimeClassHashes() { return runtimeClassHashes; }
    void SetVersion(const std::string& version) { m_Version = version; }

protected:
    ~BuildSettings() override;

private:
    std::vector<std::string> levels;           // project paths in build order; index = level index
    std::vector<std::string> m_LevelFileNames; // run time: the data file of each level
    std::vector<ClassHash> runtimeClassHashes; // sorted by class ID
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    UInt32 m_IntVersion;   // m_Version packed for comparison
    std::string m_Version; // engine version the data was built with
};

// The manager in slot 11 of the manager context; null before the global managers are loaded.
BuildSettings* GetBuildSettingsPtr();
BuildSettings& GetBuildSettings();
