#pragma once
// The tree side of a terrain data: the tree prototypes (prefabs) and the placed tree instances. Both
// lists are stored inside the detail database's record.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

#include <vector>

namespace Zelta
{
class GameObject;
}
using Zelta::GameObject;
class TerrainData;

struct TreeInstance
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f); // the foot, 0 to 1 across the terrain on each axis
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    ColorRGBA32 lightmapColor = ColorRGBA32(255, 255, 255, 255);
    int index = 0; // into the tree prototypes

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
    explicit TreeDatabase(TerrainData& owner) : m_Owner(owner) {}

    std::vector<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
    const std::vector<TreePrototype>& GetTreePrototypes() const { return m_TreePrototypes; }
    std::vector<TreeInstance>& GetInstances() { return m_Instances; }
    const std::vector<TreeInstance>& GetInstances() const { return m_Instances; }

    // Tells the terrain's users that the prototypes were reloaded.
    void RefreshPrototypes();
    // Puts every tree's foot back on the ground after the heights changed.
    void RecalculateTreePositions();

private:
    TerrainData& m_Owner;
    std::vector<TreePrototype> m_TreePrototypes;
    std::vector<TreeInstance> m_Instances;
};
