#pragma once
// The tree side of a terrain data: the tree prototypes (prefabs) and the placed tree instances. Both
// lists are stored inside the detail database's record.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

#include <vector>

namespace Zelta
{
class GameObject;
}
using Zelta::GameObject;
class Material;
class Mesh;
class TerrainData;

struct TreeInstance
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f); // the foot, 0 to 1 across the terrain on each axis
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    ColorRGBA32 lightmapColor = ColorRGBA32(255, 255, 255, 255);
    int index = 0;                  // into the tree prototypes
    float temporaryDistance = 0.0f; // not stored: the renderer's squared distance to the camera

    static const char* GetTypeString() { return "TreeInstance"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(position);
        TRANSFER(widthScale);
        TRANSFER(heightScale);
        TRANSFER(color);
        TRANSFER(lightmapColor);
        transfer.TransferWithTypeString(index, "index", "int");
    }
};

struct TreePrototype
{
    PPtr<GameObject> prefab;
    float bendFactor = 1.0f;

    static const char* GetTypeString() { return "TreePrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(prefab);
        TRANSFER(bendFactor);
    }
};

class TreeDatabase
{
public:
    // What drawing needs of one tree prototype's prefab: its mesh, copies of its materials (those of the
    // imposter with the prefab shader's billboard shader), and sizes from the mesh's bounds. Empty (no
    // mesh, no materials) when the prefab cannot be drawn.
    class Prototype
    {
    public:
        Prototype() = default;
        Prototype(const Prototype&) = delete;
        Prototype& operator=(const Prototype&) = delete;
        Prototype(Prototype&& other) noexcept = default;
        Prototype& operator=(Prototype&& other) noexcept = default;
        ~Prototype();

        // Fills the prototype from the tree prototype's prefab, warning about what keeps it from drawing.
        void Set(const TreePrototype& source, const TerrainData& owner);
        // Copies the material into slot i; false when its shader has no billboard shader. An index
        // outside the slots does nothing and succeeds.
        bool SetMaterial(int i, Material& material);

        PPtr<GameObject> prefab;
        PPtr<Mesh> mesh;
        std::vector<float> inverseAlphaCutoff; // 0.5 / "_Cutoff", or 1 without one
        std::vector<Material*> materials;      // owned copies that draw the mesh trees
        std::vector<ColorRGBAf> originalMaterialColors;
        std::vector<Material*> imposterMaterials; // owned copies drawing with the billboard shader
        float treeHeight = 1.0f;
        float treeVisibleHeight = 1.0f;
        float treeWidth = 1.0f;
        float treeAspectRatio = 1.0f;
        AABB bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        float bendFactor = 0.0f;
    };

    explicit TreeDatabase(TerrainData& owner) : m_Owner(owner) {}

    std::vector<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
    const std::vector<TreePrototype>& GetTreePrototypes() const { return m_TreePrototypes; }
    std::vector<TreeInstance>& GetInstances() { return m_Instances; }
    const std::vector<TreeInstance>& GetInstances() const { return m_Instances; }
    const std::vector<Prototype>& GetPrototypes() const { return m_Prototypes; }
    TerrainData& GetOwner() const { return m_Owner; }

    // Rebuilds the run-time prototypes from the tree prototypes and tells the terrain's users that they
    // were reloaded.
    void RefreshPrototypes();
    void SetTreePrototypes(const std::vector<TreePrototype>& prototypes);
    // After the instance list was replaced: clamps it and tells the users.
    void UpdateTreeInstances();
    // Replaces the instance list with the count trees from first, as UpdateTreeInstances; refused with an
    // error, the list kept, when a tree names a prototype the data does not have, has a NaN in its
    // position or a scale that is NaN or beyond ±1e6.
    void SetTreeInstances(const TreeInstance* first, size_t count);
    // Puts every tree's foot back on the ground after the heights changed.
    void RecalculateTreePositions();
    // Appends the tree with its foot on the ground; refused as SetTreeInstances refuses.
    void AddTree(const TreeInstance& tree);
    // Removes the trees of the prototype (any for -1) within the radius of the point (x, z), all in
    // 0-to-1 terrain coordinates; returns how many.
    int RemoveTrees(const Vector2f& point, float radius, int prototypeIndex);
    // The player cannot remove prototypes: logs an error.
    void RemoveTreePrototype(int index);
    // Clamps the positions onto the terrain and the prototype indices onto the prototypes.
    void ValidateTrees();

private:
    float GroundHeight(const TreeInstance& tree) const;
    // Logs the error for a tree whose prototype index is outside the prototypes.
    bool HasPrototypeOf(const TreeInstance& tree) const;

    TerrainData& m_Owner;
    std::vector<TreePrototype> m_TreePrototypes;
    std::vector<TreeInstance> m_Instances;
    std::vector<Prototype> m_Prototypes; // one per tree prototype, not stored
};
