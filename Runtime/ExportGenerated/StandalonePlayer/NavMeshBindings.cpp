// Bindings of ZeltaEngine.OffMeshLinkData, NavMesh and OffMeshLink: the link behind an agent's link
// data, queries against the scene's loaded navigation mesh, the default layer costs of every agent,
// and the settings of an off-mesh link component.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/NavigationBindings.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptFieldBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
// The managed hit has the same fields; its bool flag is the low byte of the native word.
static_assert(sizeof(NavMeshQueryHit) == 36);

// The scene's mesh when it has run-time data to query, else null.
const NavMesh* LoadedNavMesh()
{
    // Either step can come back null: no settings object, or settings without a mesh. A mesh whose
    // GetQuery is null counts as not loaded too, so the queries below need just this one test.
    const NavMeshSettings* settings = GetNavMeshSettingsPtr();
    const NavMesh* mesh = settings != nullptr ? settings->GetNavMesh() : nullptr;
    return mesh != nullptr && mesh->GetQuery() != nullptr ? mesh : nullptr;
}

// Builds a fresh filter for each query. Callers cast their signed managed mask to UInt32, which
// keeps the bits: -1 becomes 0xFFFFFFFF, every layer's bit set.
LayerFilter BuildQueryFilter(UInt32 mask)
{
    LayerFilter filter(mask);
    filter.SetExcludeFlags(0);
    const NavMeshLayers& layers = GetNavMeshLayers();
    // Costs are copied from the shared layer table at query time, so a SetLayerCost call takes
    // effect with the next query, without touching the mesh.
    for (int layer = 0; layer < kNavMeshLayerCount; ++layer)
        filter.SetLayerCost(layer, layers.GetLayer(layer).cost);
    return filter;
}

// What a point query answers when there is no mesh: nothing found, infinitely far.
void SetNoMeshHit(NavMeshQueryHit* hit)
{
    const float infinity = std::numeric_limits<float>::infinity();
    *hit = NavMeshQueryHit();
    hit->position = Vector3f(infinity, infinity, infinity);
    hit->distance = infinity;
}

MonoObject* OffMeshLinkData_CUSTOM_GetOffMeshLinkInternal(int instanceID)
{
    Object* object = FindOrReadObject(instanceID);
    // An ID may belong to some other kind of object, or to none; the type check turns both into a
    // null managed reference instead of a wrongly typed link.
    return object != nullptr && object->IsDerivedFrom<OffMeshLink>() ? ObjectToScriptingObject(object) : nullptr;
}

bool NavMesh_CUSTOM_INTERNAL_CALL_Raycast(const Vector3f* source, const Vector3f* target, NavMeshQueryHit* hit,
                                          int passableMask)
{
    if (const NavMesh* mesh = LoadedNavMesh())
        return mesh->Raycast(*source, *target, *hit, BuildQueryFilter(UInt32(passableMask)));
    *hit = NavMeshQueryHit();
    // Without a mesh the ray counts as unobstructed: it ends at the target after the full length,
    // and false is returned. From (0, 0, 0) to (3, 0, 4) the distance is 5.
    hit->position = *target;
    hit->distance = Magnitude(*target - *source);
    return false;
}

bool NavMesh_CUSTOM_INTERNAL_CALL_CalculatePathInternal(const Vector3f* source, const Vector3f* target,
                                                        int passableMask, MonoObject* path)
{
    const NavMesh* mesh = LoadedNavMesh();
    if (mesh == nullptr)
        return false;
    // Checked after the mesh, so with no mesh loaded a null path gives false rather than an
    // exception, and the record of a valid path keeps its earlier contents.
    if (path == nullptr)
        RaiseNullException("%s", "(null)");
    NavMeshPath& record = ResolveNativeRecordOrRaise<NavMeshPath>(path);
    // A result of 0 or below becomes false. The corners are not worked out here but in
    // NavMeshPath's CalculateCornersInternal, from the same record.
    return mesh->CalculatePolygonPath(*source, *target, BuildQueryFilter(UInt32(passableMask)), record) > 0;
}

bool NavMesh_CUSTOM_INTERNAL_CALL_FindClosestEdge(const Vector3f* source, NavMeshQueryHit* hit, int passableMask)
{
    if (const NavMesh* mesh = LoadedNavMesh())
        return mesh->FindClosestEdge(*source, *hit, BuildQueryFilter(UInt32(passableMask)));
    SetNoMeshHit(hit);
    return false;
}

bool NavMesh_CUSTOM_INTERNAL_CALL_SamplePosition(const Vector3f* source, NavMeshQueryHit* hit, float maxDistance,
                                                 int allowedMask)
{
    if (const NavMesh* mesh = LoadedNavMesh())
        return mesh->SamplePosition(*source, *hit, BuildQueryFilter(UInt32(allowedMask)), maxDistance);
    SetNoMeshHit(hit);
    return false;
}

// Changes the table that BuildQueryFilter reads, not a copy, so the new cost holds for the queries
// of every script.
void NavMesh_CUSTOM_SetLayerCost(int layer, float cost)
{
    GetNavMeshLayers().SetLayerCost(layer, cost);
}

float NavMesh_CUSTOM_GetLayerCost(int layer)
{
    return GetNavMeshLayers().GetLayerCost(layer);
}

int NavMesh_CUSTOM_GetNavMeshLayerFromName(MonoString* name)
{
    return GetNavMeshLayers().GetNavMeshLayerFromName(ScriptingStringToCpp(name));
}

// The elements are copied as raw bytes, so T must have the same size and layout as elementClass
// and hold no managed references. Two Vector3f values, for instance, are 24 bytes.
template <class T> MonoArray* VectorToScriptingArray(const std::vector<T>& values, MonoClass* elementClass)
{
    MonoArray* array = mono_array_new(mono_domain_get(), elementClass, values.size());
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!values.empty())
        std::memcpy(GetScriptingArrayStart(array), values.data(), values.size() * sizeof(T));
    return array;
}

// Without a mesh both vectors stay empty, and scripts receive two arrays of length 0 rather than
// null.
void NavMesh_CUSTOM_Triangulate(MonoArray** vertices, MonoArray** indices)
{
    std::vector<Vector3f> meshVertices;
    std::vector<int> meshIndices;
    if (const NavMesh* mesh = LoadedNavMesh())
        mesh->Triangulate(meshVertices, meshIndices);
    const CommonScriptingClasses& classes = GetMonoManager().GetCommonClasses();
    MonoArray* vertexArray = VectorToScriptingArray(meshVertices, classes.vector3);
    MonoArray* indexArray = VectorToScriptingArray(meshIndices, classes.int32);
    // Each out pointer is optional by itself: a null one is skipped, though its array is still
    // built.
    if (vertices != nullptr)
        *vertices = vertexArray;
    if (indices != nullptr)
        *indices = indexArray;
}

// Kept for scripts that call them; the mesh needs neither.
void NavMesh_CUSTOM_AddOffMeshLinks() {}
void NavMesh_CUSTOM_RestoreNavMesh() {}

bool OffMeshLink_Get_activated(MonoObject* self)
{
    return ResolveSelf<OffMeshLink>(self).GetActivated();
}

void OffMeshLink_Set_activated(MonoObject* self, bool activated)
{
    ResolveSelf<OffMeshLink>(self).SetActivated(activated);
}

bool OffMeshLink_Get_occupied(MonoObject* self)
{
    return ResolveSelf<OffMeshLink>(self).GetOccupied();
}

float OffMeshLink_Get_costOverride(MonoObject* self)
{
    return ResolveSelf<OffMeshLink>(self).GetCostOverride();
}

void OffMeshLink_Set_costOverride(MonoObject* self, float cost)
{
    ResolveSelf<OffMeshLink>(self).SetCostOverride(cost);
}

// Entry i here names the function at entry i of kNavMeshBindingFunctions, so an added binding goes
// at the same place in both. The closing nullptr ends the table.
const char* const kNavMeshBindingNames[] = {
    "ZeltaEngine.OffMeshLinkData::GetOffMeshLinkInternal",
    "ZeltaEngine.NavMesh::INTERNAL_CALL_Raycast",
    "ZeltaEngine.NavMesh::INTERNAL_CALL_CalculatePathInternal",
    "ZeltaEngine.NavMesh::INTERNAL_CALL_FindClosestEdge",
    "ZeltaEngine.NavMesh::INTERNAL_CALL_SamplePosition",
    "ZeltaEngine.NavMesh::SetLayerCost",
    "ZeltaEngine.NavMesh::GetLayerCost",
    "ZeltaEngine.NavMesh::GetNavMeshLayerFromName",
    "ZeltaEngine.NavMesh::Triangulate",
    "ZeltaEngine.NavMesh::AddOffMeshLinks",
    "ZeltaEngine.NavMesh::RestoreNavMesh",
    "ZeltaEngine.OffMeshLink::get_activated",
    "ZeltaEngine.OffMeshLink::set_activated",
    "ZeltaEngine.OffMeshLink::get_occupied",
    "ZeltaEngine.OffMeshLink::get_costOverride",
    "ZeltaEngine.OffMeshLink::set_costOverride",
    nullptr,
};

const void* const kNavMeshBindingFunctions[] = {
    BINDING_FUNCTION(OffMeshLinkData_CUSTOM_GetOffMeshLinkInternal),
    BINDING_FUNCTION(NavMesh_CUSTOM_INTERNAL_CALL_Raycast),
    BINDING_FUNCTION(NavMesh_CUSTOM_INTERNAL_CALL_CalculatePathInternal),
    BINDING_FUNCTION(NavMesh_CUSTOM_INTERNAL_CALL_FindClosestEdge),
    BINDING_FUNCTION(NavMesh_CUSTOM_INTERNAL_CALL_SamplePosition),
    BINDING_FUNCTION(NavMesh_CUSTOM_SetLayerCost),
    BINDING_FUNCTION(NavMesh_CUSTOM_GetLayerCost),
    BINDING_FUNCTION(NavMesh_CUSTOM_GetNavMeshLayerFromName),
    BINDING_FUNCTION(NavMesh_CUSTOM_Triangulate),
    BINDING_FUNCTION(NavMesh_CUSTOM_AddOffMeshLinks),
    BINDING_FUNCTION(NavMesh_CUSTOM_RestoreNavMesh),
    BINDING_FUNCTION(OffMeshLink_Get_activated),
    BINDING_FUNCTION(OffMeshLink_Set_activated),
    BINDING_FUNCTION(OffMeshLink_Get_occupied),
    BINDING_FUNCTION(OffMeshLink_Get_costOverride),
    BINDING_FUNCTION(OffMeshLink_Set_costOverride),
    nullptr,
};
// Checks the lengths alone, 17 with the nullptr in each; two entries swapped in one table would
// still compile and bind scripts to the wrong functions.
static_assert(std::size(kNavMeshBindingNames) == std::size(kNavMeshBindingFunctions));
} // namespace

void Export_ZeltaEngineNavMesh()
{
    RegisterInternalCallTable(kNavMeshBindingNames, kNavMeshBindingFunctions);
}
