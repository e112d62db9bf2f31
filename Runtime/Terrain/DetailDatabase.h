#pragma once
// The detail side of a terrain data: grass and small detail objects as prototypes and, per patch of a
// square grid, the instance counts of each prototype. Its stored record also carries the tree database's
// two lists.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Utilities/Rand.h"

#include <vector>

class Mesh;
class Texture2D;

// How a detail prototype is drawn.
enum DetailRenderMode
{
    kDetailBillboardWaving = 0, // camera-facing quads
    kDetailVertexLit = 1,       // prototype meshes lit with their own normals
    kDetailWaving = 2,          // meshes or quads lit with the terrain normal
    kDetailRenderModeCount = 3
};

struct DetailPatch
{
    AABB bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    std::vector<UInt8> layerIndices;    // the prototype of each slot
    std::vector<UInt8> numberOfObjects; // per slot, the instance count of each sample cell
    bool dirty = false;                 // not stored: a write changed one of its cells

    static const char* GetTypeString() { return "DetailPatch"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(bounds);
        TRANSFER(layerIndices);
        transfer.Align();
        TRANSFER(numberOfObjects);
        transfer.Align();
    }
};

struct DetailPrototype
{
    PPtr<GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    ColorRGBAf healthyColor = ColorRGBAf(67.0f / 255.0f, 249.0f / 255.0f, 42.0f / 255.0f, 1.0f);
    ColorRGBAf dryColor = ColorRGBAf(205.0f / 255.0f, 188.0f / 255.0f, 26.0f / 255.0f, 1.0f);
    float lightmapFactor = 1.0f;
    int renderMode = 2;
    int usePrototypeMesh = 0;

    // Not stored: the render geometry SetupPrototypes gives it, uvs already placed in the detail atlas.
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colors; // in the byte order the device wants for vertex colours
    std::vector<UInt16> triangles;

    static const char* GetTypeString() { return "DetailPrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class DetailDatabase
{
public:
    DetailDatabase(TerrainData& owner, TreeDatabase& trees) : m_Owner(owner), m_TreeDatabase(trees) {}
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    std::vector<DetailPatch>& GetPatches() { return m_Patches; }
    std::vector<DetailPrototype>& GetDetailPrototypes() { return m_DetailPrototypes; }
    const std::vector<DetailPrototype>& GetDetailPrototypes() const { return m_DetailPrototypes; }
    int GetPatchCount() const { return m_PatchCount; }
    // Whether the patch array matches the stored sizes: a loaded grid that does not is neither read,
    // written nor drawn.
    bool HasValidGrid() const
    {
        return m_PatchSamples >= 8 && m_PatchSamples <= 1000 && m_PatchCount >= 0 && m_PatchCount <= 10000 &&
               m_Patches.size() == size_t(m_PatchCount) * size_t(m_PatchCount);
    }
    int GetPatchSamples() const { return m_PatchSamples; }
    // How waving grass sways and is tinted.
    float GetWavingGrassStrength() const { return m_WavingGrassStrength; }
    void SetWavingGrassStrength(float strength) { m_WavingGrassStrength = strength; }
    float GetWavingGrassAmount() const { return m_WavingGrassAmount; }
    void SetWavingGrassAmount(float amount) { m_WavingGrassAmount = amount; }
    float GetWavingGrassSpeed() const { return m_WavingGrassSpeed; }
    void SetWavingGrassSpeed(float speed) { m_WavingGrassSpeed = speed; }
    const ColorRGBAf& GetWavingGrassTint() const { return m_WavingGrassTint; }
    void SetWavingGrassTint(const ColorRGBAf& tint) { m_WavingGrassTint = tint; }

    // Replaces the patches by empty ones: detailResolution / resolutionPerPatch per side (0 to 10000),
    // resolutionPerPatch cells per patch side (8 to 1000; 0 counts as 8). A grid too large to allocate
    // is refused with an error and the old one kept.
    void SetDetailResolution(int detailResolution, int resolutionPerPatch);
    // The rectangles below are of database-wide sample cells; buffer holds totalHeight rows of totalWidth
    // cells. Cells outside the rectangle are neither read nor written.
    // Copies the prototype's counts into the buffer; cells of patches without it are left as they are.
    void GetLayer(int xBase, int yBase, int totalWidth, int totalHeight, int detailIndex, int* buffer) const;
    // Stores the buffer's counts (clamped to 0 to 255) for the prototype, removes the slots left empty,
    // and tells the terrain's users.
    void SetLayers(int xBase, int yBase, int totalWidth, int totalHeight, int detailIndex, const int* buffer);
    // The prototypes with a slot in a patch the rectangle touches, ascending, written to buffer unless
    // null; returns how many.
    int GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight, int* buffer) const;
    void ResetDirtyDetails();
    bool IsPatchEmpty(int x, int y) const
    {
        return m_Patches[size_t(x + y * m_PatchCount)].numberOfObjects.empty();
    }
    bool IsPatchDirty(int x, int y) const { return m_Patches[size_t(x + y * m_PatchCount)].dirty; }
    // The player cannot remove prototypes: logs an error.
    void RemoveDetailPrototype(int index);

    // ---- prototypes and the detail atlas (DetailPrototypes.cpp) ---------------------------------------
    // Takes the prototypes (the layers keep naming them by index), rebuilds their geometry and the
    // atlas, and tells the users the data was reloaded.
    void SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes);
    void SetDetailPrototypesDirty() { m_IsPrototypesDirty = true; }
    bool ArePrototypesDirty() const { return m_IsPrototypesDirty; }
    void RefreshPrototypesIfDirty();
    // Gives every prototype its geometry and packs their textures into the atlas, placing their uvs in it.
    void RefreshPrototypes();
    // Loading thread: packs the preloaded prototype textures into an atlas that RefreshPrototypes then
    // uploads, so the main thread does not pack it.
    void SetupPreloadedAtlas();
    Texture2D* GetAtlasTexture() const { return m_AtlasTexture; }

    // ---- patch meshes (DetailMeshGeneration.cpp) ------------------------------------------------------
    // All instances of the render mode's prototypes in patch (patchX, patchY) as one new mesh owned by the
    // caller, placed in terrain space; null when the patch has none. density (0 to 1) scales the counts.
    // The same patch, data, size and density always give the same mesh.
    Mesh* BuildMesh(int patchX, int patchY, const Vector3f& terrainSize, int renderMode, float density);
    // The counting pass: the vertices and indices the mesh will have, capped at 50000 vertices.
    void ComputeVertexAndTriangleCount(const DetailPatch& patch, int renderMode, float density, int& vertexCount,
                                       int& indexCount) const;
    // The generation pass; it never emits more than the counted vertices and indices.
    void GenerateMesh(Mesh& mesh, int patchX, int patchY, const Vector3f& terrainSize, int renderMode,
                      float density, int vertexCount, int indexCount);
    static constexpr int kMaximumVertices = 50000;

    static const char* GetTypeString() { return "DetailDatabase"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    // Calls visit(patch, px, py, x0, x1, y0, y1) for every patch the rectangle reaches, with the local
    // cells x0 <= x < x1, y0 <= y < y1 inside both the patch and the rectangle.
    template <class Visit>
    void ForEachPatchInRectangle(int xBase, int yBase, int totalWidth, int totalHeight, Visit visit) const;
    // The slot of the prototype in the patch, appended (with zero counts) when it has none.
    size_t AddLayerIndex(int prototypeIndex, DetailPatch& patch) const;
    // The prototype of a slot when it is drawn in the render mode and has geometry, else null.
    const DetailPrototype* PrototypeOfSlot(const DetailPatch& patch, size_t slot, int renderMode) const;
    // Fills each prototype's geometry; returns the texture of each (null for none).
    std::vector<Texture2D*> SetupPrototypes();
    // Moves every prototype's uvs into its atlas rectangle.
    void RemapPrototypeUVs();

    bool m_IsPrototypesDirty = true;

    std::vector<DetailPatch> m_Patches; // patch (x, y) at x + y * m_PatchCount
    std::vector<DetailPrototype> m_DetailPrototypes;
    TerrainData& m_Owner;
    TreeDatabase& m_TreeDatabase; // its lists travel in this record
    int m_PatchCount = 0;
    int m_PatchSamples = 8;
    std::vector<Vector3f> m_RandomRotations;
    Texture2D* m_AtlasTexture = nullptr; // owned; made by the first refresh
    bool m_AtlasPreloaded = false;       // packed on the loading thread, not yet uploaded
    std::vector<Rectf> m_AtlasRects;     // one per prototype
    Rand m_Random;                       // reseeded for every cell a mesh is generated for
    ColorRGBAf m_WavingGrassTint = ColorRGBAf(0.7f, 0.6f, 0.5f, 0.0f);
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;
    std::vector<PPtr<Texture2D>> m_PreloadTextureAtlasData;
};

template <class TransferFunction> void DetailPrototype::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(prototype);
    TRANSFER(prototypeTexture);
    TRANSFER(minWidth);
    TRANSFER(maxWidth);
    TRANSFER(minHeight);
    TRANSFER(maxHeight);
    TRANSFER(noiseSpread);
    TRANSFER(bendFactor);
    TRANSFER(healthyColor);
    TRANSFER(dryColor);
    TRANSFER(lightmapFactor);
    transfer.TransferWithTypeString(renderMode, "renderMode", "int");
    transfer.TransferWithTypeString(usePrototypeMesh, "usePrototypeMesh", "int");
    // Older records had no such field: a prototype object means the mesh is drawn.
    if (transfer.IsOldVersion(1))
        usePrototypeMesh = prototype.Get() != nullptr ? 1 : 0;
}

template <class TransferFunction> void DetailDatabase::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Patches);
    TRANSFER(m_DetailPrototypes);
    transfer.TransferWithTypeString(m_PatchCount, "m_PatchCount", "int");
    transfer.TransferWithTypeString(m_PatchSamples, "m_PatchSamples", "int");
    TRANSFER(m_RandomRotations);
    transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
    TRANSFER(m_WavingGrassStrength);
    TRANSFER(m_WavingGrassAmount);
    TRANSFER(m_WavingGrassSpeed);
    transfer.Transfer(m_TreeDatabase.GetInstances(), "m_TreeInstances");
    transfer.Transfer(m_TreeDatabase.GetTreePrototypes(), "m_TreePrototypes");
    TRANSFER(m_PreloadTextureAtlasData);
}
