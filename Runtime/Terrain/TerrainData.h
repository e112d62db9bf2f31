#pragma once
// TerrainData (class 156): everything one terrain is made of (its heightmap, the splat maps that blend
// its ground textures, its detail layers and its trees) and the game objects that use it, which it
// tells about changes with the OnTerrainChanged message (a TerrainChangedFlags value).

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainChangedFlags.h"
#include "Runtime/Terrain/TreeDatabase.h"

#include <set>

class TerrainData : public NamedObject
{
    REGISTER_DERIVED_CLASS(TerrainData, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    TerrainData(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // On the loading thread: computes the base map, which the main-thread awake uploads.
    void AwakeFromLoadThreaded() override;

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }

    // The users are game objects by instance ID (0 for none).
    void AddUser(GameObject* user);
    bool HasUser(GameObject* user) const;
    void RemoveUser(GameObject* user);
    const std::set<int>& GetUsers() const { return m_Users; }
    // Sends OnTerrainChanged (flags) to every user in ascending ID order; one that cannot be found or
    // loaded is skipped and stays a user. Receivers may add or remove users meanwhile: the walk goes
    // over the set as it was.
    void UpdateUsers(TerrainChangedFlags flags);

protected:
    ~TerrainData() override;

private:
    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    std::set<int> m_Users; // not stored
};
