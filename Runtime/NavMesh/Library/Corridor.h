#pragma once
// The polygons an agent follows from the one under it to the one of its target, kept short and
// current by local moves and shortcuts instead of re-planning, and the few wall segments around the
// agent that feed its velocity planning.

#include "Runtime/NavMesh/Library/NavQuery.h"

enum CorridorFlags
{
    kCorridorValid = 1,
    kCorridorPartial = 2 // the path ends short of the requested target
};

class Corridor
{
public:
    Corridor() = default;
    ~Corridor() { Release(); }
    Corridor(const Corridor&) = delete;
    Corridor& operator=(const Corridor&) = delete;
    // Takes other's path buffer (the crowd moves its agents when it grows); other is left empty.
    Corridor& operator=(Corridor&& other) noexcept;

    bool Init(const TiledNavMesh* mesh, int capacity);
    void Release();
    void Reset(PolyRef ref, const float* point);
    void SetCorridor(const float* target, const PolyRef* path, int count, bool partial);
    void SnapToEnd();
    void SetValid(bool valid);
    void MarkStale(bool stale);
    void SetMeshStamp(UInt32 stamp) { m_MeshStamp = stamp; }

    int FindCorners(float* points, UInt8* flags, PolyRef* polys, int max, const NavQuery& query) const;
    void MovePosition(const float* point, NavQuery& query, const LayerFilter& filter);
    void MoveTargetPosition(const float* point, NavQuery& query, const LayerFilter& filter);
    void OptimiseVisibility(const float* next, float range, const NavQuery& query, const LayerFilter& filter);
    bool OptimiseTopology(NavQuery& query, const LayerFilter& filter);
    bool StartLinkTraversal(PolyRef linkRef, float* entry, float* exit, const NavQuery& query);

    const float* GetPosition() const { return m_Position; }
    const float* GetTarget() const { return m_Target; }
    const PolyRef* GetPath() const { return m_Path; }
    int GetPathCount() const { return m_Count; }
    PolyRef GetFirstPoly() const { return m_Count > 0 ? m_Path[0] : 0; }
    PolyRef GetLastPoly() const { return m_Count > 0 ? m_Path[m_Count - 1] : 0; }
    UInt8 GetFlags() const { return m_Flags; }
    UInt32 GetMeshStamp() const { return m_MeshStamp; }

private:
    float m_Position[3] = {0, 0, 0}; // on the first polygon
    float m_Target[3] = {0, 0, 0};   // on the last polygon
    const TiledNavMesh* m_Mesh = nullptr;
    PolyRef* m_Path = nullptr; // owned
    int m_Count = 0;           // 1 ≤ count ≤ capacity once reset
    int m_Capacity = 0;
    UInt8 m_Flags = kCorridorValid;
    UInt32 m_MeshStamp = 0; // the mesh's change counter when the path was set; 0 forces a stale state
};

struct WallSegment
{
    float start[3];
    float end[3];
    float distanceSq; // squared ground-plane distance from the cache centre
    UInt8 wall;       // 1: no neighbour polygon; 0: a neighbour the filter rejects
};

class WallCache
{
public:
    enum
    {
        kMaxSegments = 8
    };

    WallCache() { Reset(); }
    void Reset();
    void AddSegment(float distanceSq, const float* segment, UInt8 wall);
    void Update(PolyRef ref, const float* point, float range, NavQuery& query, const LayerFilter& filter);

    const float* GetCenter() const { return m_Center; }
    int GetSegmentCount() const { return m_Count; }
    const WallSegment& GetSegment(int i) const { return m_Segments[i]; }

private:
    float m_Center[3];
    WallSegment m_Segments[kMaxSegments]; // nearest first
    int m_Count;
};
