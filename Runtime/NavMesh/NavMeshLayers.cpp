/*
 * Keeps a table of layer names, costs and edit types, and passes run-time cost changes on to the
 * crowd. The constructor fills the table through Reset, Transfer reads or writes it slot by slot,
 * and SetLayerCost changes one entry once the index and the value have passed their checks. Of
 * these, SetLayerCost alone reaches the navigation manager; Reset and Transfer touch nothing but
 * the table.
 */
#include "Runtime/NavMesh/NavMeshLayers.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <cstdio>

IMPLEMENT_CLASS(NavMeshLayers)

namespace
{
bool LayerIndexInRange(int index)
{
    // Compared unsigned, so that a negative index is refused like one past the end.
    return UInt32(index) < UInt32(NavMeshLayers::kLayerCount);
}
} // namespace

NavMeshLayers::NavMeshLayers(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    Reset();
}

void NavMeshLayers::Reset()
{
    static const struct
    {
        const char* name;
        float cost;
        int editType;
    } kBuiltin[kBuiltinLayerCount] = {{"Default", 1.0f, NavMeshLayerData::kCostEditable},
                                      {"Not Walkable", 1.0f, 0},
                                      {"Jump", 2.0f, NavMeshLayerData::kCostEditable}};
    for (int i = 0; i < kLayerCount; ++i)
    {
        NavMeshLayerData& layer = m_Layers[i];
        if (i < kBuiltinLayerCount)
        {
            layer.name = kBuiltin[i].name;
            layer.cost = kBuiltin[i].cost;
            layer.editType = kBuiltin[i].editType;
            continue;
        }
        layer.cost = 1.0f;
        layer.editType = NavMeshLayerData::kNameEditable | NavMeshLayerData::kCostEditable;
    }
}

float NavMeshLayers::GetLayerCost(int index) const
{
    if (!LayerIndexInRange(index))
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return m_Layers[index].cost;
}

void NavMeshLayers::SetLayerCost(int index, float cost)
{
    if (!LayerIndexInRange(index))
    {
        ErrorString("Index out of bounds");
        return;
    }
    // The cost in force goes along so that the error can name what is kept. Checking before the
    // store means a refused value reaches neither the table nor the agents.
    if (!CheckLayerCost("NavMesh.SetLayerCost", index, cost, m_Layers[index].cost))
        return;
    m_Layers[index].cost = cost;
    // Without a manager the table still holds the new cost; only the push to live agents is left
    // out.
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->SetLayerCost(index, cost);
}

bool CheckLayerCost(const char* caller, int layer, float cost, float kept)
{
    // Also false for NaN.
    if (cost >= 0.0f && cost <= kMaximumLayerCost)
        return true;
    ErrorString(Format("%s: a layer cost is a number from 0 to 1e30, not %g; layer %d keeps its cost %g.",
                       caller, double(cost), layer, double(kept)));
    return false;
}

// The scan runs upwards from 0, so when two layers share a name the lower index wins.
int NavMeshLayers::GetNavMeshLayerFromName(const std::string& name) const
{
    for (int i = 0; i < kLayerCount; ++i)
    {
        if (m_Layers[i].name == name)
            return i;
    }
    return -1;
}

// Index 2 gives "Built-in Layer 2", 3 gives "User Layer 0" and 31 gives "User Layer 28". Transfer
// uses these as field names, so their wording and numbering belong to the serialized layout.
std::string NavMeshLayers::GetLayerFieldName(int index)
{
    char name[32];
    if (index < kBuiltinLayerCount)
        std::snprintf(name, sizeof(name), "Built-in Layer %d", index);
    else
        std::snprintf(name, sizeof(name), "User Layer %d", index - kBuiltinLayerCount);
    return name;
}

template <class TransferFunction> void NavMeshLayers::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    for (int i = 0; i < kLayerCount; ++i)
    {
        const std::string fieldName = GetLayerFieldName(i);
        transfer.Transfer(m_Layers[i], fieldName.c_str());
    }
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(NavMeshLayers)

NavMeshLayers& GetNavMeshLayers()
{
    return static_cast<NavMeshLayers&>(GetManagerFromContext(ManagerContext::kNavMeshLayers));
}
