/*
 * Turns the stored occlusion data of a scene into a runtime block and offers it to the renderer
 * scene through a small database object. That object answers from the settings' current block and
 * arrays, translating the indices baked into the data into live renderers and portals. The
 * renderer scene keeps a pointer to it, so it is registered again on each wake and withdrawn
 * before the settings go away.
 */
#include "Runtime/Camera/SceneSettings.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Renderer/RendererScene.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

IMPLEMENT_CLASS_WITH_CALLBACKS(SceneSettings, &SceneSettings::InitializeClass, nullptr,
                               &SceneSettings::CleanupClass)

SceneSettings::SceneSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_PVSData(kMemRenderer), m_QueryMode(1)
{
}

void SceneSettings::InitializeClass()
{
    CreateRendererScene();
}

void SceneSettings::CleanupClass()
{
    DestroyRendererScene();
}

SceneSettings::~SceneSettings()
{
    // The renderer scene must let go of m_Database before the member and its block are gone. The
    // check comes first because GetRendererScene would create a new scene if the class cleanup had
    // already destroyed it.
    if (RendererSceneExists())
        GetRendererScene().ReleaseOcclusionDatabase(&m_Database);
    FreeOcclusionData(m_OcclusionData, nullptr);
}

void SceneSettings::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    FreeOcclusionData(m_OcclusionData, nullptr);
    m_OcclusionData = m_PVSData.empty() ? nullptr : CreateOcclusionDatabase(m_PVSData.data(), m_PVSData.size(), nullptr);
    if (!m_PVSData.empty() && m_OcclusionData == nullptr)
        WarningString("The occlusion culling data cannot be read: cameras cull by their frustum only.");
    // Passing null when there is no usable block replaces an earlier registration, so the scene
    // does not go on querying data that was freed above.
    GetRendererScene().SetOcclusionDatabase(m_OcclusionData != nullptr ? &m_Database : nullptr, m_QueryMode);
}

// ---- SceneOcclusionDatabase ---------------------------------------------------------------------------

int SceneOcclusionDatabase::GetObjectCount() const
{
    return int(GetOcclusionObjectCount(m_Settings.GetOcclusionData()));
}

int SceneOcclusionDatabase::GetPortalCount() const
{
    return int(GetOcclusionPortalCount(m_Settings.GetOcclusionData()));
}

int SceneOcclusionDatabase::GetObjectUserIndex(int objectIndex) const
{
    return int(GetOcclusionObjectUserIndex(m_Settings.GetOcclusionData(), UInt32(objectIndex)));
}

int SceneOcclusionDatabase::GetPortalUserIndex(int portalIndex) const
{
    return int(GetOcclusionPortalUserIndex(m_Settings.GetOcclusionData(), UInt32(portalIndex)));
}

// The user index is a position in the stored renderer array. An index out of range, an object that
// is not there or one of another class gives -1; the class is checked because the cast below is
// not.
int SceneOcclusionDatabase::ResolveObjectSceneHandle(int userIndex) const
{
    const std::vector<PPtr<Renderer>>& renderers = m_Settings.GetPVSObjects();
    if (userIndex < 0 || userIndex >= int(renderers.size()))
        return -1;
    Object* object = Object::IDToPointer(renderers[size_t(userIndex)].GetInstanceID());
    if (object == nullptr || !object->IsDerivedFrom(ClassID(Renderer)))
        return -1;
    return static_cast<Renderer*>(object)->GetSceneHandle();
}

bool SceneOcclusionDatabase::ResolvePortal(int userIndex, int portalIndex, bool& outOpen) const
{
    const std::vector<PPtr<OcclusionPortal>>& portals = m_Settings.GetPVSPortals();
    // Portal indices continue after the objects: with 10 objects, user index 12 is portal entry 2,
    // and index 9 gives -1 and is rejected. On a false return outOpen is left untouched, while
    // success also tells the portal its index in the data.
    const int entry = userIndex - int(m_Settings.GetPVSObjects().size());
    if (entry < 0 || entry >= int(portals.size()))
        return false;
    Object* object = Object::IDToPointer(portals[size_t(entry)].GetInstanceID());
    if (object == nullptr || !object->IsDerivedFrom(ClassID(OcclusionPortal)))
        return false;
    OcclusionPortal& portal = static_cast<OcclusionPortal&>(*object);
    portal.SetPortalIndex(portalIndex);
    outOpen = portal.IsOpenForCulling();
    return true;
}

const OcclusionData* SceneOcclusionDatabase::GetRuntimeData() const
{
    return m_Settings.GetOcclusionData();
}

template <class TransferFunction> void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // What the database holds is written: the block in its native byte order, a packed stream expanded.
    if (transfer.IsWriting() && !transfer.IsReading() && m_OcclusionData != nullptr)
    {
        // The block carries its own total size in the four bytes at offset 4, and that many bytes
        // are written, counted from the block's start. If no block could be created, the branch
        // below writes m_PVSData as it was loaded, so unreadable data is not lost on saving.
        const UInt8* block = reinterpret_cast<const UInt8*>(m_OcclusionData);
        UInt32 size;
        std::memcpy(&size, block + 4, sizeof(size));
        dynamic_array<UInt8> written(kMemRenderer);
        written.assign(block, block + size);
        transfer.Transfer(written, "m_PVSData");
    }
    else
        transfer.Transfer(m_PVSData, "m_PVSData");
    // The byte array can have any length, so the fields after it need the padding.
    transfer.Align();
    transfer.Transfer(m_QueryMode, "m_QueryMode");
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(SceneSettings)
