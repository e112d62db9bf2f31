#pragma once
// TreeRenderer: draws one terrain's trees for each camera. Near trees are drawn as their prototype's
// mesh, bent by the wind and faded toward billboards over a cross-fade band; farther ones are
// camera-facing billboards showing the imposter texture's picture of their prototype; whole leaves of
// the spatial tree beyond the mesh range are drawn as prebuilt billboard batches. A second entry point
// queues the mesh trees outside the view that may throw shadows into it. Everything is queued as
// one-frame renderers on the camera.

#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Terrain/TreeImposter.h"
#include "Runtime/Terrain/TreeNodes.h"

#include <memory>
#include <vector>

class Camera;
class Light;
class Material;
class Mesh;

// The leaf limit of every spatial tree the renderer builds.
constexpr int kTreeLeafLimit = 500;
// The most lights whose directions and colours reach the tree shaders.
constexpr int kMaxTreeLights = 4;

// The distances of one frame, from the billboard distance X, tree distance Y and cross-fade length Z.
// Without billboards nothing is drawn past X and nothing fades.
struct TreeRenderDistances
{
    float sqrTreeDistance;
    float sqrBillboardStart;
    float crossFadeLength;
    float sqrMeshEnd;
    double meshEnd;
};
TreeRenderDistances ComputeTreeRenderDistances(float billboardDistance, float treeDistance,
                                               float crossFadeLength, bool billboards);

// Sorts the mesh trees farthest first and moves the farthest beyond the maximum to the billboards,
// which are then sorted farthest first too.
void LimitMeshTrees(std::vector<TreeInstance>& meshTrees, std::vector<TreeInstance>& billboardTrees,
                    int maxMeshTrees);

// Sets the global tree light directions and colours of the first four lights (null counts as black);
// the colours past the count are zero.
void SetTreeLightProperties(const std::vector<Light*>& lights);

// The rotation that bends a tree of bend factor k on the box at time t, and the wind on the box.
Vector4f ComputeTreeBend(const AABB& box, float bendFactor, float time, Matrix4x4f& outBend);

// How far a mesh tree at that distance has faded in: 1 within the billboard start, 0 at the mesh end.
float TreeCrossFade(double distance, double meshEnd, float crossFadeLength);

class TreeRenderer
{
public:
    // Inactive (draws nothing) when no prototype of the database has materials.
    TreeRenderer(TreeDatabase& database, const Vector3f& position, int lightmapIndex);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    bool IsActive() const { return m_Database != nullptr; }
    // Rebuilds the spatial tree from the database's instances.
    void ReloadTrees(int leafLimit = kTreeLeafLimit);
    // Adds the database's tree at the index (just added) to its leaf, rebuilding everything when that leaf
    // is full. An index outside the instances does nothing.
    void InjectTree(int index);
    void Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance, float treeDistance,
                float crossFadeLength, int maxMeshTrees, int layer);
    void RenderShadowCasters(const Light& light, Camera& camera, float distance, int maxTrees, int layer);
    void Cleanup();

    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }
    // The imposter's next update redraws every cell.
    void InvalidateImposters();

    const TreeNode* GetRoot() const { return m_Root.get(); }
    const std::vector<TreeNode*>& GetBatches() const { return m_Batches; }
    const std::vector<TreeInstance>& GetMeshTrees() const { return m_MeshTrees; }
    const TreeImposter* GetImposter() const { return m_Imposter.get(); }
    Mesh* GetNearBillboardMesh() const { return m_NearBillboardMesh; }
    Material* GetBillboardMaterial() const { return m_BillboardMaterial; }

private:
    TreePlacement Placement() const;
    void RecreateImposter();
    void ClearBillboardBatches();
    void SetupBillboardProperties(const Vector3f& cameraPosition);
    void QueueBillboards(Mesh& mesh, Camera& camera, int layer);
    void DrawMeshTree(Mesh& mesh, const Matrix4x4f& matrix, Material* material, int layer, Camera& camera,
                      int subMesh, bool shadows, float widthScale, float heightScale);
    void DrawTrees(Camera& camera, int layer, bool shadowCasters, float squashWidth);

    MaterialPropertyBlock m_PropertyBlock;
    TreeDatabase* m_Database = nullptr; // null while inactive
    Material* m_BillboardMaterial = nullptr;
    Vector3f m_TerrainSize = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_TerrainPosition = Vector3f(0.0f, 0.0f, 0.0f);
    std::unique_ptr<TreeNode> m_Root;
    TreeRenderDistances m_Distances = {};
    int m_LightmapIndex = -1;
    Mesh* m_NearBillboardMesh = nullptr;
    std::vector<TreeInstance> m_MeshTrees;
    std::vector<TreeNode*> m_Batches;
    std::unique_ptr<TreeImposter> m_Imposter;
};
