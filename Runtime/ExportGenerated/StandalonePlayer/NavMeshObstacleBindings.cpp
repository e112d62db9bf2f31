// Bindings of ZeltaEngine.NavMeshObstacle: its size and velocity, passed on to the crowd's obstacle.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/NavigationBindings.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
// Finds the native obstacle behind self for each accessor here, so none of them keeps a pointer
// between calls.
NavMeshObstacle& Obstacle(MonoObject* self)
{
    return ResolveSelf<NavMeshObstacle>(self);
}

float NavMeshObstacle_Get_height(MonoObject* self)
{
    return Obstacle(self).GetHeight();
}

void NavMeshObstacle_Set_height(MonoObject* self, float height)
{
    Obstacle(self).SetHeight(height);
}

float NavMeshObstacle_Get_radius(MonoObject* self)
{
    return Obstacle(self).GetRadius();
}

void NavMeshObstacle_Set_radius(MonoObject* self, float radius)
{
    Obstacle(self).SetRadius(radius);
}

// The vector crosses the boundary by pointer rather than as a return value: the three floats are
// written straight into the caller's variable.
void NavMeshObstacle_CUSTOM_INTERNAL_get_velocity(MonoObject* self, Vector3f* value)
{
    *value = Obstacle(self).GetVelocity();
}

void NavMeshObstacle_CUSTOM_INTERNAL_set_velocity(MonoObject* self, const Vector3f* value)
{
    Obstacle(self).SetVelocity(*value);
}

// Paired by position with kNavMeshObstacleBindingFunctions: get_radius is the third name and its
// getter the third function.
const char* const kNavMeshObstacleBindingNames[] = {
    "ZeltaEngine.NavMeshObstacle::get_height",
    "ZeltaEngine.NavMeshObstacle::set_height",
    "ZeltaEngine.NavMeshObstacle::get_radius",
    "ZeltaEngine.NavMeshObstacle::set_radius",
    "ZeltaEngine.NavMeshObstacle::INTERNAL_get_velocity",
    "ZeltaEngine.NavMeshObstacle::INTERNAL_set_velocity",
    nullptr,
};

const void* const kNavMeshObstacleBindingFunctions[] = {
    BINDING_FUNCTION(NavMeshObstacle_Get_height),
    BINDING_FUNCTION(NavMeshObstacle_Set_height),
    BINDING_FUNCTION(NavMeshObstacle_Get_radius),
    BINDING_FUNCTION(NavMeshObstacle_Set_radius),
    BINDING_FUNCTION(NavMeshObstacle_CUSTOM_INTERNAL_get_velocity),
    BINDING_FUNCTION(NavMeshObstacle_CUSTOM_INTERNAL_set_velocity),
    nullptr,
};
// Both tables have 7 elements, counting the nullptr. A missing entry stops the build; a wrong
// order does not.
static_assert(std::size(kNavMeshObstacleBindingNames) == std::size(kNavMeshObstacleBindingFunctions));
} // namespace

// The last group in kNavigationBindingGroups, so its calls are registered after those of the mesh,
// path and agent.
void Export_ZeltaEngineNavMeshObstacle()
{
    RegisterInternalCallTable(kNavMeshObstacleBindingNames, kNavMeshObstacleBindingFunctions);
}
