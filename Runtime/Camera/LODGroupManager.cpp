/*
 * Stores the LOD data of registered groups in three parallel arrays: masks, fade values and
 * records. A group keeps its index into them, so the arrays must grow, shrink and move entries
 * together, and a moved entry's group must be told its new index. AddLODGroup appends an entry and
 * fills it through UpdateLODGroup, which can be called again when the group changes. The single
 * manager is created on first use.
 */
#include "Runtime/Camera/LODGroupManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/LODGroup.h"

namespace
{
LODGroupManager* s_LODGroupManager = nullptr;
}

LODGroupManager::LODGroupManager()
    : m_LODMasks(kMemRenderer), m_FadeValues(kMemRenderer), m_Records(kMemRenderer)
{
    // Index 0 is the reserved entry of disabled groups.
    LODGroupRecord reserved = {};
    m_LODMasks.push_back(0);
    m_FadeValues.push_back(0.0f);
    m_Records.push_back(reserved);
}

void LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    LODGroupRecord record = {};
    m_LODMasks.push_back(0);
    m_FadeValues.push_back(0.0f);
    m_Records.push_back(record);
    const int index = int(m_Records.size()) - 1;
    group.SetLODGroupIndex(index);
    UpdateLODGroup(index, group, worldReferencePoint, worldSize);
}

// Recomputes the record but leaves the mask and the fade value as they are. The index must be that
// of an existing entry, as it is not checked.
void LODGroupManager::UpdateLODGroup(int index, LODGroup& group, const Vector3f& worldReferencePoint,
                                     float worldSize)
{
    LODGroupRecord& record = m_Records[index];
    const LODGroup::LODArray& lods = group.GetLODs();
    const int count = int(lods.size()) < kMaximumLODLevels ? int(lods.size()) : int(kMaximumLODLevels);
    record.worldReferencePoint = worldReferencePoint;
    record.group = &group;
    record.lodCount = count;
    float farthest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        // A level's distance is the size divided by its screen height. Size 10 with heights 0.5,
        // 0.25 and 0.1 gives 20, 40 and 100, and a squared maximum of 10000.
        record.distances[i] = worldSize / lods[i].screenRelativeHeight;
        if (record.distances[i] > farthest)
            farthest = record.distances[i];
    }
    record.maxDistanceSqr = farthest * farthest;
    const float transition = group.GetScreenRelativeTransitionHeight();
    if (transition > 0.00001f && count > 0)
    {
        const float first = lods[0].screenRelativeHeight;
        // The fade distance is how much farther the first level reaches when its height is lowered
        // by the transition: size 10, first height 0.5 and transition 0.1 give 10 / 0.4 - 10 / 0.5
        // = 5.
        record.fadeDistance = worldSize / (first - transition) - worldSize / first;
    }
    else
        record.fadeDistance = 0.0f;
}

void LODGroupManager::RemoveLODGroup(LODGroup& group)
{
    const int index = group.GetLODGroupIndex();
    const int last = int(m_Records.size()) - 1;
    // Rejects the reserved entry and the -1 of a group already removed, so a second removal does
    // nothing.
    if (index <= 0 || index > last)
        return;
    // The last entry fills the hole, which keeps the arrays dense: removing index 2 of 0 to 4
    // moves entry 4 to 2. The record's group pointer must still be valid here, so groups have to
    // be removed before they are destroyed.
    if (index != last)
    {
        m_LODMasks[index] = m_LODMasks[last];
        m_FadeValues[index] = m_FadeValues[last];
        m_Records[index] = m_Records[last];
        m_Records[index].group->SetLODGroupIndex(index);
    }
    m_LODMasks.pop_back();
    m_FadeValues.pop_back();
    m_Records.pop_back();
    group.SetLODGroupIndex(-1);
}

LODGroupManager& GetLODGroupManager()
{
    if (s_LODGroupManager == nullptr)
        CreateLODGroupManager();
    return *s_LODGroupManager;
}

void CreateLODGroupManager()
{
    if (s_LODGroupManager == nullptr)
        s_LODGroupManager = ENGINE_NEW(LODGroupManager, kMemRenderer)();
}

void DestroyLODGroupManager()
{
    ENGINE_DELETE(s_LODGroupManager, kMemRenderer);
}
