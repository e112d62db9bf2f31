#pragma once
// The player's persistent manager: its path registry, where a path keeps the letters of its first
// registration and paths that differ only in ASCII letter case are one path. Exactly one exists while
// the engine runs (PlayerInitEngineNoGraphics creates it, PlayerCleanup deletes it).

#include "Runtime/Serialize/Persistent/PersistentManager.h"

#include <map>
#include <string>
#include <vector>

class PlayerPersistentManager : public PersistentManager
{
public:
    PlayerPersistentManager();
    ~PlayerPersistentManager() override;

    // External references are found by their path alone.
    int FindOrInsertFileIdentifier(const FileIdentifier& identifier, bool create) override;
    int FindOrInsertPath(const std::string& path, bool create) override;
    std::string GetPathAtIndex(int index) override;
    FileIdentifier GetFileIdentifierAtIndex(int index) override;

private:
    std::map<std::string, int> m_PathToIndex; // keyed by the lower-case path
    std::vector<std::string> m_IndexToPath;   // as first registered
};

// The resources folder's "Resources/zelta default resources": the built-in resources file.
EngineString GetBuiltinResourcesFilePath(const std::string& resourcesFolder);
// Creates the player's persistent manager, with the built-in resources path mapped to the built-in
// resources file.
void CreatePlayerPersistentManager(const std::string& resourcesFolder);
void DeletePlayerPersistentManager();
