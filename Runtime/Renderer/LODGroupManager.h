#pragma once
// LODGroupManager: one compact record per registered level-of-detail group, indexed by the group's
// index, with the level mask and fade value that each cull computes per group. Index 0 is reserved
// (the entry of disabled groups) and never computed.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class LODGroup;
struct CullingParameters;

enum
{
    kMaximumLODLevels = 8
};

struct LODGroupRecord
{
    Vector3f worldReferencePoint;       // the group's centre in world space
    float maxDistanceSqr;               // beyond it nothing of the group is drawn
    float distances[kMaximumLODLevels]; // per level: world size / screen-relative height
    int lodCount;                       // levels in use, at most kMaximumLODLevels
    float fadeDistance;                 // cross-fade band; 0 = no fading
    LODGroup* group;                    // the group owning the record; null for index 0
    int forceLODMask;                   // forced levels (1 << level); 0 = chosen by distance
};

class LODGroupManager
{
public:
    LODGroupManager();

    // Appends a record for the group and gives the group its index.
    void AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // Rewrites the record's placement and level distances; the forced mask is kept.
    void UpdateLODGroup(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // The last record moves into the group's index (its group is told); the group's index becomes -1.
    void RemoveLODGroup(LODGroup& group);

    // Chooses, for every registered group, the levels the view draws and their cross-fade; returns the
    // mask array (one byte per group index), valid until the next call.
    const UInt8* CalculateLODMasks(const CullingParameters& parameters);
    // The cross-fade of a renderer drawn in the levels of rendererMask; kLODFadeNone when not fading.
    float GetLODFade(int groupIndex, UInt32 rendererMask) const;

    int GetLODGroupCount() const { return int(m_Records.size()); }
    LODGroupRecord& GetRecord(int index) { return m_Records[index]; }

    // The quality level's options: the bias scales every level's distance; levels below the maximum
    // level are never chosen.
    void SetLODBias(float bias) { m_LODBias = bias; }
    float GetLODBias() const { return m_LODBias; }
    // Kept in 0..7: the level is shifted into a mask bit.
    void SetMaximumLODLevel(int level)
    {
        m_MaximumLODLevel = level < 0 ? 0 : (level >= kMaximumLODLevels ? kMaximumLODLevels - 1 : level);
    }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }

private:
    float m_LODBias = 1.0f;
    int m_MaximumLODLevel = 0;
    dynamic_array<UInt8> m_LODMasks;   // computed per cull, one per index
    dynamic_array<float> m_FadeValues; // computed per cull, one per index
    dynamic_array<LODGroupRecord> m_Records;
};

// The global manager; created and destroyed by the LODGroup class callbacks (created on first use).
LODGroupManager& GetLODGroupManager();
void CreateLODGroupManager();
void DestroyLODGroupManager();
