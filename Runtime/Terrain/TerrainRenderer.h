#pragma once
// TerrainRenderer: one terrain's height field as a quadtree of 17 x 17-vertex patches with view-dependent
// level of detail. For each camera three steps run over all terrains, each on every terrain before the
// next: step 1 chooses each terrain's leaves by their projected error, step 2 splits coarse leaves so
// that neighbouring leaves differ by at most one level, across terrain borders too (the four neighbour
// renderers), and step 3 makes and draws the leaves' meshes.
//
// Patches are stored as the heightmap's patch index orders them (level 0 first, each level row by row);
// the children of (x, y, L) are (2x, 2y), (2x + 1, 2y), (2x, 2y + 1), (2x + 1, 2y + 1) at level L - 1.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatMaterials.h"

#include <memory>
#include <vector>

class Camera;
class Material;
class Mesh;

enum TerrainPatchState
{
    kPatchNotDrawn = 0, // under a leaf, or never visited
    kPatchSplit = 1,    // its four children decide
    kPatchLeaf = 2      // drawn
};

struct TerrainPatch
{
    Mesh* mesh = nullptr; // only while drawn as a leaf
    int edgeMask = -1;    // the mask whose strip the mesh holds
    float error = 1.0f;   // +infinity: heights changed with the error postponed
    int state = kPatchNotDrawn;
    int previousState = kPatchNotDrawn;
    int x = 0, y = 0, level = 0;
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)); // world space
    bool near = false; // a leaf closer to the camera than the split distance
};

class TerrainRenderer final : public TerrainNeighborhood
{
public:
    TerrainRenderer(PPtr<TerrainData> data, const Vector3f& position, int lightmapIndex);
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    // ---- TerrainNeighborhood ----
    const TerrainNeighborhood* GetNeighbor(Side side) const override { return m_Neighbors[side]; }
    TerrainData* GetTerrainData() const override;

    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom);
    // Nothing is rebuilt.
    void SetTerrainData(PPtr<TerrainData> data) { m_TerrainData = data; }
    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }
    const std::vector<TerrainPatch>& GetPatches() const { return m_Patches; }
    int GetLevels() const { return m_Levels; }

    void ReloadPrecomputedError();
    void ReloadBounds();
    // After a change of resolution or scale: the meshes and splat materials dropped, the patches rebuilt
    // (existing records kept).
    void ReloadAll();
    // Frees the leaves' meshes; every patch is undrawn again.
    void ReleasePatchMeshes();
    // The managed terrain's disposal: meshes and splat materials freed.
    void Cleanup();

    // Step 1 for a camera: the error scale from its near plane, field of view and pixel height.
    void RenderStep1(const Camera& camera, int maxLodLevel, float tau, float splitDistance);
    // Step 1 with the camera's position and error scale given: a patch whose scaled error, squared, is
    // below its squared distance (or at the maximum level of detail) becomes a leaf.
    void SelectPatches(const Vector3f& cameraPosition, float errorScale, int maxLodLevel, float splitDistance);
    void RenderStep2();
    // Bit i set: the same-level neighbour in direction i (x - 1, x + 1, y + 1, y - 1) is missing or
    // split or a leaf; clear: a coarser leaf covers it and the edge is stitched.
    int GetEdgeMask(const TerrainPatch& patch) const;
    // Step 3: makes, refreshes or frees the patch meshes by the states of step 2 and queues a one-frame
    // renderer per splat pass for each near leaf (one with the base map for a far one) on the camera.
    void RenderStep3(Camera* camera, int layer, bool castShadows, Material* templateMaterial);

private:
    TerrainPatch& Patch(int x, int y, int level) { return m_Patches[size_t(PatchIndex(x, y, level))]; }
    int PatchIndex(int x, int y, int level) const;
    int PatchesPerSide(int level) const { return 1 << (m_Levels - level); }
    TerrainPatch& Root() { return m_Patches.back(); }
    TerrainPatch& Child(const TerrainPatch& patch, int child);
    void BuildPatches();
    // The terrain data's heightmap while its levels are this renderer's (else ReloadAll is due); null
    // without one.
    const Heightmap* GetMatchingHeightmap() const;
    // The neighbour that (x, y), one step outside this terrain's n x n patches, lies in, with (x, y) moved
    // into it; null when there is none there.
    TerrainRenderer* StepAcrossBorder(int& x, int& y, int n) const;
    // The patch at (x, y, level), stepping into neighbours across this terrain's borders.
    const TerrainPatch* GetPatch(int x, int y, int level) const;
    // The same with at most one step into a neighbour, answering the renderer that owns it.
    TerrainPatch* GetPatchAndOwner(int x, int y, int level, TerrainRenderer*& owner);
    TerrainPatch* GetNeighborPatch(const TerrainPatch& patch, int direction, TerrainRenderer*& owner);
    void MakeLeaf(TerrainPatch& patch);
    void SelectLOD(TerrainPatch& patch);
    void SetDescendantsState(TerrainPatch& patch, int state);
    void EnforceNeighborLevels(TerrainPatch& patch);
    void ForceSplit(TerrainPatch& patch);
    void UpdatePatches(TerrainPatch& patch, const Heightmap& heightmap);
    void CreatePatchMesh(TerrainPatch& patch, int edgeMask, const Heightmap& heightmap);
    static void DestroyPatchMesh(TerrainPatch& patch);
    void ReleasePatch(TerrainPatch& patch);
    void DrawPatch(const TerrainPatch& patch);

    TerrainRenderer* m_Neighbors[4] = {}; // by TerrainNeighborhood::Side
    std::vector<TerrainPatch> m_Patches;
    int m_Levels = 0;
    Vector3f m_Position;
    // From the last step 1.
    Vector3f m_CameraPosition = Vector3f(0, 0, 0);
    int m_MaxLodLevel = 0;
    float m_ErrorScale = 0.0f;
    float m_SqrSplitDistance = 0.0f;
    // From the last step 3.
    Camera* m_Camera = nullptr;
    int m_Layer = 0;
    bool m_CastShadows = false;
    Material* m_BaseMapMaterial = nullptr;
    int m_SplatPassCount = 0;
    const std::array<Material*, SplatMaterials::kMaxPasses>* m_SplatPasses = nullptr;
    PPtr<TerrainData> m_TerrainData;
    std::unique_ptr<SplatMaterials> m_SplatMaterials;
    int m_LightmapIndex;
};
