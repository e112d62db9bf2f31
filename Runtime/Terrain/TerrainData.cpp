/*
 * Ties the parts of a terrain together over its life: awakening them after a load, storing them
 * and telling the users about changes. A load on the loading thread is split in two, with
 * AwakeFromLoadThreaded computing the base map and detail atlas and AwakeFromLoad finishing them
 * later. Any other load does all its work in AwakeFromLoad.
 */
#include "Runtime/Terrain/TerrainData.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Terrain/TerrainManager.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(TerrainData, &InstallTerrainManager, nullptr, &UninstallTerrainManager)

TerrainData::TerrainData(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_SplatDatabase(*this), m_TreeDatabase(*this), m_DetailDatabase(*this, m_TreeDatabase), m_Heightmap(*this)
{
}

TerrainData::~TerrainData()
{
    // The users hear of it while every member is still whole.
    UpdateUsers(kTerrainDataDestroyed);
    m_Users.clear();
}

void TerrainData::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_SplatDatabase.AwakeFromLoad(mode);
    m_DetailDatabase.SetDetailPrototypesDirty();
    // Bit 2: read on the loading thread, where the detail atlas was packed.
    if ((mode & 2) != 0)
        m_DetailDatabase.RefreshPrototypesIfDirty();
    m_TreeDatabase.RefreshPrototypes();
    UpdateUsers(kDataReloaded);
    m_Heightmap.AwakeFromLoad();
    // Bit 2: read on the loading thread, where the base map was computed (unless alpha textures were
    // made since, which dirtied it).
    if ((mode & 2) != 0 && !m_SplatDatabase.IsBasemapDirty())
        m_SplatDatabase.UploadBasemap();
    else
        m_SplatDatabase.RecalculateBasemapIfDirty();
}

void TerrainData::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    // Passing false leaves out the texture upload, which has to wait for UploadBasemap in
    // AwakeFromLoad.
    m_SplatDatabase.RecalculateBasemap(false);
    m_DetailDatabase.SetDetailPrototypesDirty();
    m_DetailDatabase.SetupPreloadedAtlas();
}

static int UserID(GameObject* user)
{
    // Null maps to 0, so adding, finding and removing a null user agree with each other.
    return user != nullptr ? user->GetInstanceID() : 0;
}

void TerrainData::AddUser(GameObject* user)
{
    m_Users.insert(UserID(user));
}

bool TerrainData::HasUser(GameObject* user) const
{
    return m_Users.count(UserID(user)) != 0;
}

void TerrainData::RemoveUser(GameObject* user)
{
    m_Users.erase(UserID(user));
}

void TerrainData::UpdateUsers(TerrainChangedFlags flags)
{
    const std::set<int> users = m_Users;
    for (int id : users)
    {
        // An ID can outlive its object or name something that is not a game object; both give null
        // here.
        GameObject* user = dynamic_pptr_cast<GameObject>(FindOrReadObject(id));
        if (user == nullptr)
            continue;
        // Made anew for each user, so a receiver that changes the data does not affect the next
        // one.
        MessageData data;
        data.SetInt(int(flags));
        user->SendMessageAny(kOnTerrainChanged, data);
    }
}

template <class TransferFunction> void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_SplatDatabase);
    TRANSFER(m_DetailDatabase);
    TRANSFER(m_Heightmap);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(TerrainData)
