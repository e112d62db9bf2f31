#pragma once
// Heightmap: a terrain's square grid of 16-bit height samples and the scale that turns sample
// coordinates and values into terrain-local distances, with the per-patch level-of-detail data
// (errors and bounds heights of a quadtree of 17 x 17-sample patches) and the filling of patch meshes.
//
// Sample (x, y) is m_Heights[x * m_Height + y]; x runs along the local X axis, y along Z. A sample
// value v stands for the height v / 32766 of m_Scale.y.
//
// Sections: samples and queries (Heightmap.cpp); patch data and meshes (HeightmapPatches.cpp); the
// physics kit's height field and the terrain colliders on it (HeightmapPhysics.cpp).

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/LinkedList.h"

#include <vector>

class KitHeightField;
struct KitHeightFieldDesc;
class Mesh;
class PhysicMaterial;
class TerrainCollider;
class TerrainData;

// The terrain a patch belongs to, among its neighbours (the terrain renderer answers this): heights
// and normals at a border reach into the neighbouring terrains.
class TerrainNeighborhood
{
public:
    enum Side
    {
        kTop,    // +Z
        kRight,  // +X
        kBottom, // -Z
        kLeft    // -X
    };
    virtual const TerrainNeighborhood* GetNeighbor(Side side) const = 0;
    virtual TerrainData* GetTerrainData() const = 0;

protected:
    ~TerrainNeighborhood() = default;
};

class Heightmap
{
public:
    static constexpr float kHeightNormalization = 32766.0f; // not 32767: the sample value of full height
    static constexpr int kPatchSamples = 17;                // samples along a patch side
    static constexpr int kMaximumLevels = 26;               // the largest side that fits an int
    // The largest grid a resolution may ask for (33 MB of samples); a larger one, which a script can ask,
    // could not be allocated.
    static constexpr int kMaximumResolution = 4097;

    explicit Heightmap(TerrainData& owner);
    ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    const Vector3f& GetScale() const { return m_Scale; }
    const std::vector<SInt16>& GetHeights() const { return m_Heights; }
    PPtr<PhysicMaterial> GetDefaultPhysicMaterial() const { return m_DefaultPhysicMaterial; }

    // ---- samples and queries (Heightmap.cpp) --------------------------------------------------------
    Vector3f GetSize() const;
    // A size that is not finite or is negative on an axis is refused with an error, the size kept.
    void SetSize(const Vector3f& size);
    // Terrain-local height of a sample; coordinates outside the grid are clamped to it.
    float GetHeight(int x, int y) const;
    // Height at normalised coordinates (0 to 1 across the terrain), on the triangles of each cell split
    // along its (x, y)-(x + 1, y + 1) diagonal.
    float GetInterpolatedHeight(float x, float y) const;
    // Normalised heights of a rectangle that the caller keeps inside the grid; out[j * width + i] is
    // sample (xBase + i, yBase + j).
    void GetHeights(int xBase, int yBase, int width, int height, float* out) const;
    // Writes normalised heights laid out as GetHeights reads them, clamped to 0 .. 1 (not a number: 0).
    // delayLod postpones the touched patches' errors.
    void SetHeights(int xBase, int yBase, int width, int height, const float* values, bool delayLod);
    Vector3f GetInterpolatedNormal(float x, float y) const;
    Vector3f CalculateNormalSobel(int x, int y) const;
    float GetSteepness(float x, float y) const; // degrees, 0 on flat ground
    static int GetAdjustedSize(int size);
    // Clears the grid to zeros at the adjusted size; the scale stays, so the world size changes.
    void SetResolution(int resolution);
    // After loading: a grid whose side, levels and sample count disagree is refused with an error naming
    // the asset and acts as an empty terrain (its stored bytes stay); patch arrays of the wrong length on
    // a sound grid are recomputed. Then the kit height field is made or reloaded and every collider on
    // it re-created.
    void AwakeFromLoad();
    // False for an empty or refused grid: queries answer 0 and there are no patches.
    bool HasGrid() const { return !m_GridRefused && !m_Heights.empty(); }

    // ---- patch data and meshes (HeightmapPatches.cpp) -----------------------------------------------
    int GetPatchIndex(int x, int y, int level) const;
    int GetPatchCount() const { return HasGrid() ? GetPatchIndex(0, 0, m_Levels) + 1 : 0; }
    void GetPatchHeights(int x, int y, int level, float* out289) const;
    static float InterpolatePatchHeight(const float* grid289, float u, float v);
    float ComputeMaximumHeightError(int x, int y, int level) const;
    void RecomputeMinMaxHeight(int x, int y, int level);
    float GetPrecomputedError(int x, int y, int level) const;
    AABB GetPatchBounds(int x, int y, int level) const;
    // Refreshes the patches touching a sample rectangle (one step past it): their bounds, and their
    // errors or, with delay, the postponed marker +infinity.
    void PrecomputeError(int x0, int y0, int width, int height, bool delay);
    // Computes every postponed error; lists those patches' indices in ascending order.
    void ComputeDelayedLod(std::vector<int>& outPatches);
    void UpdatePatchMesh(Mesh& mesh, int x, int y, int level, const TerrainNeighborhood* neighborhood) const;
    static void UpdatePatchIndices(Mesh& mesh, int edgeMask);
    float GetHeightRespectingNeighbors(int x, int y, const TerrainNeighborhood* neighborhood) const;
    Vector3f CalculateNormalSobelRespectingNeighbors(int x, int y, const TerrainNeighborhood* neighborhood) const;

    // ---- physics (HeightmapPhysics.cpp) ----------------------------------------------------------------
    KitHeightField* GetHeightField() const { return m_HeightField; }
    // The kit samples of the whole grid, row x (along X) after row, into `samples`, which the
    // descriptor points at.
    void BuildHeightFieldDesc(KitHeightFieldDesc& desc, std::vector<UInt32>& samples) const;
    // Reloads an existing field, else makes one (none for an empty grid or when the kit refuses).
    void CreateHeightField();
    void ReloadHeightField();
    // The colliders whose shapes use the field; a collider links itself when it made its shape.
    void LinkCollider(ListNode<TerrainCollider>& link) { m_Colliders.push_front(link); }
    // Every linked collider makes its shape again, front to back.
    void RecreateColliders();

    static const char* GetTypeString() { return "Heightmap"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Heights);
        transfer.Align();
        TRANSFER(m_PrecomputedError);
        TRANSFER(m_MinMaxPatchHeights);
        TRANSFER(m_DefaultPhysicMaterial);
        transfer.TransferWithTypeString(m_Width, "m_Width", "int");
        transfer.TransferWithTypeString(m_Height, "m_Height", "int");
        transfer.TransferWithTypeString(m_Levels, "m_Levels", "int");
        TRANSFER(m_Scale);
    }

private:
    // The terrain-local height of one sample value step (single precision, as every caller uses it).
    float GetHeightStep() const { return float(m_Scale.y / kHeightNormalization); }
    void ResetPatchArrays();
    void CheckLoadedArrays();
    // The kit sample of a stored height: the default physic material's low 7 bits for both triangles.
    UInt32 GetPhysicsSample(SInt16 height) const;
    // Writes the kit samples of a rectangle into the field, then re-creates the colliders.
    void UpdateHeightFieldRegion(int xBase, int yBase, int width, int height);
    std::vector<TerrainCollider*> GetLinkedColliders() const;

    TerrainData& m_Owner;
    std::vector<SInt16> m_Heights;
    std::vector<float> m_PrecomputedError;   // per patch; +infinity while postponed
    std::vector<float> m_MinMaxPatchHeights; // per patch: lowest, highest, as fractions of m_Scale.y
    int m_Width = 0;
    int m_Height = 0;
    int m_Levels = 0;
    Vector3f m_Scale = Vector3f(1.0f, 1.0f, 1.0f); // sample spacing along X, full height, spacing along Z
    PPtr<PhysicMaterial> m_DefaultPhysicMaterial;
    bool m_GridRefused = false; // the loaded grid did not agree with its samples
    KitHeightField* m_HeightField = nullptr; // made and released through the physics SDK
    List<TerrainCollider> m_Colliders;
};
