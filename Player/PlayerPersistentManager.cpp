/*
 * Turns paths into indices and back through two containers that grow together: a map from the
 * lower-cased path to its index, and a vector from the index to the path. File identifiers take
 * the same route, since only their path name is used. A file-level pointer holds the instance, and
 * the create and delete functions both work through it.
 */
#include "Player/PlayerPersistentManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
PlayerPersistentManager* s_PlayerPersistentManager = nullptr;

std::string ToLowerKey(const std::string& path)
{
    const EngineString lower = ToLower(path);
    return std::string(lower.begin(), lower.end());
}
} // namespace

PlayerPersistentManager::PlayerPersistentManager() : PersistentManager(0, 2) {}

PlayerPersistentManager::~PlayerPersistentManager()
{
    m_IndexToPath.clear();
    m_PathToIndex.clear();
}

int PlayerPersistentManager::FindOrInsertFileIdentifier(const FileIdentifier& identifier, bool create)
{
    return FindOrInsertPath(identifier.pathName, create);
}

int PlayerPersistentManager::FindOrInsertPath(const std::string& path, bool create)
{
    const std::string key = ToLowerKey(path);
    auto found = m_PathToIndex.find(key);
    if (found != m_PathToIndex.end())
        return found->second;
    if (!create)
        return -1;
    // The new index is the vector's size before the push, so each new path must add one entry to
    // both containers. With two paths registered the next gets 2, and asking for it again in other
    // letter case returns 2 from the map without growing anything.
    const int index = int(m_IndexToPath.size());
    m_IndexToPath.push_back(path);
    m_PathToIndex.emplace(key, index);
    AddStreamSlot();
    return index;
}

std::string PlayerPersistentManager::GetPathAtIndex(int index)
{
    // An index outside the vector, such as the -1 of a failed lookup, gives an empty path.
    return index >= 0 && size_t(index) < m_IndexToPath.size() ? m_IndexToPath[index] : std::string();
}

FileIdentifier PlayerPersistentManager::GetFileIdentifierAtIndex(int index)
{
    FileIdentifier identifier;
    identifier.pathName = GetPathAtIndex(index);
    return identifier;
}

EngineString GetBuiltinResourcesFilePath(const std::string& resourcesFolder)
{
    return JoinPath(resourcesFolder, "Resources/zelta default resources");
}

void CreatePlayerPersistentManager(const std::string& resourcesFolder)
{
    // A second call keeps the existing manager and its remap, whatever folder it names.
    if (s_PlayerPersistentManager != nullptr)
        return;
    s_PlayerPersistentManager = ENGINE_NEW(PlayerPersistentManager, kMemDefault)();
    const EngineString resources = GetBuiltinResourcesFilePath(resourcesFolder);
    s_PlayerPersistentManager->SetPathRemap("library/zelta default resources",
                                            std::string(resources.begin(), resources.end()));
}

void DeletePlayerPersistentManager()
{
    ENGINE_DELETE(s_PlayerPersistentManager, kMemDefault);
}
