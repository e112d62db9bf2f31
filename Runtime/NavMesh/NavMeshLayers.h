#pragma once
// The project's 32 navigation layers: a name and a traversal cost each. Every navigation polygon
// carries a layer index; path searches multiply the distance over a polygon by its layer's cost, and
// walkable masks select layers by bit.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include <string>

struct NavMeshLayerData
{
    enum EditType
    {
        kNameEditable = 1,
        kCostEditable = 2
    };

    std::string name;
    float cost = 1.0f;
    int editType = kNameEditable | kCostEditable;

    static const char* GetTypeString() { return "NavMeshLayerData"; }
    // A field that may not be edited is marked so (0x10) in the type tree.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name", (editType & kNameEditable) ? 0 : 0x10);
        transfer.Align();
        transfer.Transfer(cost, "cost", (editType & kCostEditable) ? 0 : 0x10);
        transfer.Transfer(editType, "editType", 0x11);
    }
};

class NavMeshLayers : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(NavMeshLayers, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kLayerCount = 32,
        kBuiltinLayerCount = 3 // "Default", "Not Walkable", "Jump"
    };

    NavMeshLayers(MemLabelId label, ObjectCreationMode mode);

    // The built-in names, every cost 1 but "Jump"'s 2, and the edit types; user names stay.
    void Reset() override;

    // Any index outside 0-31 (−1 too) logs "Index out of bounds": the getter then gives 0, the setter
    // changes nothing. A cost set is pushed into every agent of the crowd; a cost
    // CheckLayerCost refuses changes nothing.
    float GetLayerCost(int index) const;
    void SetLayerCost(int index, float cost);
    // The first layer whose name matches exactly, or −1.
    int GetNavMeshLayerFromName(const std::string& name) const;
    const NavMeshLayerData& GetLayer(int index) const { return m_Layers[index]; }

    // "Built-in Layer %d" for 0-2, "User Layer %d" (from 0) for 3-31: the serialized field names.
    static std::string GetLayerFieldName(int index);

protected:
    ~NavMeshLayers() override = default;

private:
    NavMeshLayerData m_Layers[kLayerCount];
};

NavMeshLayers& GetNavMeshLayers();

// The costs path searches can multiply distances by: a negative or NaN cost sends paths the wrong way
// while they still come out complete, and a search's sums of cost × distance overflow to infinity
// beyond kMaximumLayerCost on paths of a few hundred million metres, after which it picks its way
// blindly. Another cost is refused with an error naming the caller and the layer, which keeps its cost.
const float kMaximumLayerCost = 1e30f;
bool CheckLayerCost(const char* caller, int layer, float cost, float kept);
