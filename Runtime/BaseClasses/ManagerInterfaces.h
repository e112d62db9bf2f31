#pragma once
// Interfaces through which code outside navigation and terrain reaches their managers without
// depending on their classes. The subsystems set the pointers when they create their managers and
// clear them when they destroy them; callers check for null.

class Object;
struct Vector3f;

// The navigation manager; its operations are the navigation subsystem's.
class INavMeshManager
{
public:
    virtual ~INavMeshManager() = default;
    // The player loop's once-a-frame step.
    virtual void Update() {}
};

// The terrain manager; its operations are the terrain subsystem's.
class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;
    // The surface height at worldPosition of the terrain data `terrainData` placed at terrainPosition;
    // false (height untouched) when the object is no terrain data or the point lies outside the
    // terrain's rectangle.
    virtual bool SampleHeight(Object* terrainData, const Vector3f& terrainPosition, const Vector3f& worldPosition,
                              float& outHeight) const = 0;
};

INavMeshManager* GetINavMeshManager();
void SetINavMeshManager(INavMeshManager* manager);
ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* manager);
