/*
 * Chooses for each group which levels a view shows and how far a cross-fade has gone. Masks, fade
 * values and records sit in three arrays that share one index, so every add, move and removal must
 * touch all three. A cull calls CalculateLODMasks first; GetLODFade then reads the masks and fades
 * which that call left behind. Indices are not stable, since a removal moves the last entry into
 * the gap, and the manager writes each new index back to its group.
 */
#include "Runtime/Renderer/LODGroupManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Renderer/CullResults.h"
#include "Runtime/Renderer/LODGroup.h"

#include <algorithm>
#include <cmath>

namespace
{
LODGroupManager* s_LODGroupManager = nullptr;
}

LODGroupManager::LODGroupManager()
    : m_LODMasks(kMemRenderer), m_FadeValues(kMemRenderer), m_Records(kMemRenderer)
{
    // Index 0 is the reserved entry of disabled groups.
    LODGroupRecord reserved = {};
    // This mask is never rewritten, because CalculateLODMasks starts at 1, so renderers tied to
    // entry 0 match no level.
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
        // This is the relative distance at which the object's share of the screen height falls to
        // the level's threshold: size 2 and height 0.5 give 4. The view distance is scaled to
        // match in CalculateLODMasks.
        record.distances[i] = worldSize / lods[i].screenRelativeHeight;
        if (record.distances[i] > farthest)
            farthest = record.distances[i];
    }
    // The largest distance is used because nothing here requires the heights to be in descending
    // order.
    record.maxDistanceSqr = farthest * farthest;
    const float transition = group.GetScreenRelativeTransitionHeight();
    if (transition > 0.00001f && count > 0)
    {
        const float first = lods[0].screenRelativeHeight;
        // The width of the fade band, measured at the first level and used for all of them. With
        // size 1, height 0.5 and transition 0.1 it is 1 / 0.4 - 1 / 0.5 = 0.5.
        record.fadeDistance = worldSize / (first - transition) - worldSize / first;
    }
    else
        record.fadeDistance = 0.0f;
}

void LODGroupManager::RemoveLODGroup(LODGroup& group)
{
    const int index = group.GetLODGroupIndex();
    const int last = int(m_Records.size()) - 1;
    if (index <= 0 || index > last)
        return;
    // With entries 0 to 4, removing 2 moves entry 4 into slot 2 and its group is told its new
    // index. Without that its scene nodes would keep reading slot 4.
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

namespace
{
// The chosen level of one group. The walk starts at the first allowed level and stops at the first
// level whose distance the view is still inside; near the end of that level's band the next level
// fades in.
void ChooseLOD(const LODGroupRecord& record, float distance, int firstLevel, UInt8& outMask, float& outFade)
{
    // With distances 2, 4 and 10 and a relative distance of 3, the walk from level 0 stops at
    // level 1 with bit 2.
    int level = firstLevel;
    UInt32 bit = 1u << firstLevel;
    while (level < record.lodCount && distance >= record.distances[level])
    {
        ++level;
        bit <<= 1;
    }
    // Past the last level, or with a first allowed level the group does not have, nothing is
    // shown.
    if (level >= record.lodCount)
    {
        outMask = 0;
        outFade = 0.0f;
        return;
    }
    const float remaining = record.distances[level] - distance;
    if (record.fadeDistance != 0.0f && remaining < record.fadeDistance)
    {
        // With a band of 0.5 and 0.1 remaining in level 0, the mask is 3 and the fade 0.2. At the
        // last level the extra bit belongs to no listed level, so that level fades out to nothing.
        outMask = UInt8(bit | (bit << 1));
        outFade = remaining / record.fadeDistance;
        return;
    }
    outMask = UInt8(bit);
    outFade = 1.0f;
}
} // namespace

const UInt8* LODGroupManager::CalculateLODMasks(const CullingParameters& parameters)
{
    // Degrees times pi / 360 is half the field of view in radians. An orthographic view uses its
    // half height directly, as distance does not change the size on screen.
    const float halfHeight =
        parameters.isOrthographic ? parameters.orthoSize : std::tan(parameters.lodFieldOfView * kPI / 360.0f);
    // Turns a view distance into units of view height. A larger bias makes it smaller, which keeps
    // detailed levels longer.
    const float scale = 2.0f * halfHeight / m_LODBias;
    const int first = m_MaximumLODLevel;
    for (size_t i = 1; i < m_Records.size(); ++i)
    {
        const LODGroupRecord& record = m_Records[i];
        if (record.forceLODMask != 0)
        {
            m_LODMasks[i] = UInt8(record.forceLODMask);
            m_FadeValues[i] = 1.0f;
            continue;
        }
        if (parameters.isOrthographic)
        {
            ChooseLOD(record, scale, first, m_LODMasks[i], m_FadeValues[i]);
            continue;
        }
        const float relativeSqr =
            scale * scale * SqrMagnitude(record.worldReferencePoint - parameters.lodPosition);
        // Comparing squares rejects groups beyond every level without a square root.
        if (relativeSqr > record.maxDistanceSqr)
        {
            m_LODMasks[i] = 0;
            m_FadeValues[i] = 0.0f;
            continue;
        }
        ChooseLOD(record, std::sqrt(relativeSqr), first, m_LODMasks[i], m_FadeValues[i]);
    }
    return m_LODMasks.data();
}

float LODGroupManager::GetLODFade(int groupIndex, UInt32 rendererMask) const
{
    const UInt32 groupMask = m_LODMasks[groupIndex];
    // Covers renderers without a group, hidden groups and renderers listed in every level now
    // shown; one listed in both fading levels must not fade. Past this point groupMask is not
    // zero, so the search below ends.
    if (rendererMask == 0 || (groupMask & ~rendererMask) == 0)
        return kLODFadeNone;
    // The fading level: a lone bit, or the current (lower) level of a two-level mask.
    UInt32 highest = 1u << 7;
    while ((highest & groupMask) == 0)
        highest >>= 1;
    const UInt32 fadingBit = (groupMask & (groupMask - 1)) == 0 ? groupMask : highest >> 1;
    const float fade = m_FadeValues[groupIndex];
    // For mask 3 and fade 0.2, a renderer of level 0 gets 0.2 and one of level 1 gets 0.8, so the
    // two shares add up to 1.
    const float value = (rendererMask & fadingBit) != 0 ? fade : 1.0f - fade;
    return std::min(std::max(value, 0.0f), kLODFadeNone);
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
