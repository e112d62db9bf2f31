// Bindings of ZeltaEngine.NavMeshAgent: destinations and paths, motion, off-mesh links and the
// agent's settings. The operations that need the agent placed on a mesh log that themselves.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/NavigationBindings.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/Mono/ScriptFieldBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
// Raises when the wrapper has no agent behind it. Whether the agent stands on a mesh is not tested
// here, so the bindings stay plain forwards.
NavMeshAgent& Agent(MonoObject* self)
{
    return ResolveSelf<NavMeshAgent>(self);
}

// A path argument's record, taken before the agent is resolved: a null path raises first.
NavMeshPath& PathRecord(MonoObject* path)
{
    if (path == nullptr)
        RaiseNullException("%s", "(null)");
    // Yields the native record that the managed path object carries. It is a reference to that
    // record, so what the agent writes into it appears in the script's own path.
    return ResolveNativeRecordOrRaise<NavMeshPath>(path);
}

// Vectors come from the managed side by pointer, as in the other INTERNAL_ functions here. The
// result tells the script whether the agent took the destination.
bool NavMeshAgent_CUSTOM_INTERNAL_CALL_SetDestination(MonoObject* self, const Vector3f* target)
{
    return Agent(self).SetDestination(*target);
}

// The property form of SetDestination(): the same agent call, but a property assignment has no
// result, so the answer is dropped. Scripts that need to know call the method.
void NavMeshAgent_CUSTOM_INTERNAL_set_destination(MonoObject* self, const Vector3f* target)
{
    Agent(self).SetDestination(*target);
}

// Writes the result through the managed caller's pointer. If the agent can't be resolved, the
// raise comes before the write and the caller's vector is untouched.
void NavMeshAgent_CUSTOM_INTERNAL_get_destination(MonoObject* self, Vector3f* value)
{
    *value = Agent(self).GetDestination();
}

float NavMeshAgent_Get_remainingDistance(MonoObject* self)
{
    return Agent(self).GetRemainingDistance();
}

// To be read together with pathPending below: one tells whether the agent has a path, the other
// whether one is still being worked out.
bool NavMeshAgent_Get_hasPath(MonoObject* self)
{
    return Agent(self).HasPath();
}

bool NavMeshAgent_Get_pathPending(MonoObject* self)
{
    return Agent(self).PathPending();
}

bool NavMeshAgent_Get_isPathStale(MonoObject* self)
{
    return Agent(self).IsPathStale();
}

// The status crosses as a plain int, so the managed enum has to use the same numbers as the agent.
int NavMeshAgent_Get_pathStatus(MonoObject* self)
{
    return Agent(self).GetPathStatus();
}

// Can only be read: the end of the path changes through a new destination or path, and no setter
// is registered.
void NavMeshAgent_CUSTOM_INTERNAL_get_pathEndPosition(MonoObject* self, Vector3f* value)
{
    *value = Agent(self).GetPathEndPosition();
}

void NavMeshAgent_CUSTOM_ResetPath(MonoObject* self)
{
    Agent(self).ResetPath();
}

bool NavMeshAgent_CUSTOM_SetPath(MonoObject* self, MonoObject* path)
{
    // Keep this line ahead of resolving the agent: with both a null path and a dead agent, the
    // script sees the error for the path.
    NavMeshPath& record = PathRecord(path);
    return Agent(self).SetPath(record);
}

void NavMeshAgent_CUSTOM_CopyPathTo(MonoObject* self, MonoObject* path)
{
    NavMeshPath& record = PathRecord(path);
    // Fills the record of the path object that the script passed in; no new managed object is
    // made.
    Agent(self).CopyPathTo(record);
}

bool NavMeshAgent_CUSTOM_INTERNAL_CALL_CalculatePathInternal(MonoObject* self, const Vector3f* target, MonoObject* path)
{
    NavMeshPath& record = PathRecord(path);
    // The agent's answer is a number, and only a positive one counts as success: 2 gives true, 0
    // and -1 give false. The path found goes into the script's record.
    return Agent(self).CalculatePathInternal(*target, record) > 0;
}

// The hit is the caller's own struct, filled in by the agent through a reference. The pointer is
// dereferenced without a test, so it must not be null.
bool NavMeshAgent_CUSTOM_FindClosestEdge(MonoObject* self, NavMeshQueryHit* hit)
{
    return Agent(self).FindClosestEdge(*hit);
}

// Target and hit are both pointers, but only the hit is written. The returned bool is the agent's
// own, unchanged.
bool NavMeshAgent_CUSTOM_INTERNAL_CALL_Raycast(MonoObject* self, const Vector3f* target, NavMeshQueryHit* hit)
{
    return Agent(self).Raycast(*target, *hit);
}

bool NavMeshAgent_CUSTOM_SamplePathPosition(MonoObject* self, int mask, float maxDistance, NavMeshQueryHit* hit)
{
    // The conversion keeps the mask's bits, one per layer: a script's -1 becomes 0xFFFFFFFF, which
    // selects all 32 layers.
    return Agent(self).SamplePathPosition(UInt32(mask), maxDistance, *hit);
}

// Takes a layer's number, not a mask as SamplePathPosition does: layer 3 is passed as 3, not as 1
// << 3 = 8. The cost is set on this agent.
void NavMeshAgent_CUSTOM_SetLayerCost(MonoObject* self, int layer, float cost)
{
    Agent(self).SetLayerCost(layer, cost);
}

// Uses the same layer numbering as SetLayerCost, so a cost can be read back with the number it was
// set by.
float NavMeshAgent_CUSTOM_GetLayerCost(MonoObject* self, int layer)
{
    return Agent(self).GetLayerCost(layer);
}

void NavMeshAgent_CUSTOM_INTERNAL_get_velocity(MonoObject* self, Vector3f* value)
{
    *value = Agent(self).GetVelocity();
}

// Velocity can be both read and set, while desiredVelocity below has only a getter.
void NavMeshAgent_CUSTOM_INTERNAL_set_velocity(MonoObject* self, const Vector3f* value)
{
    Agent(self).SetVelocity(*value);
}

// The velocity the agent would like to have, kept apart from the one it moves with; a script can
// compare the two.
void NavMeshAgent_CUSTOM_INTERNAL_get_desiredVelocity(MonoObject* self, Vector3f* value)
{
    *value = Agent(self).GetDesiredVelocity();
}

void NavMeshAgent_CUSTOM_INTERNAL_get_nextPosition(MonoObject* self, Vector3f* value)
{
    *value = Agent(self).GetNextPosition();
}

// The counterpart of the nextPosition getter. It goes through SetNextPosition, which is a
// different agent operation from both Warp and Move.
void NavMeshAgent_CUSTOM_INTERNAL_set_nextPosition(MonoObject* self, const Vector3f* value)
{
    Agent(self).SetNextPosition(*value);
}

// Read-only, like pathEndPosition, but it concerns the point being steered towards now, not where
// the path ends.
void NavMeshAgent_CUSTOM_INTERNAL_get_steeringTarget(MonoObject* self, Vector3f* value)
{
    *value = Agent(self).GetSteeringTarget();
}

// Takes a position, where Move below takes an offset: for an agent at (1, 0, 0), Warp to (3, 0, 0)
// and Move by (2, 0, 0) aim at the same point. Only Warp reports whether it succeeded.
bool NavMeshAgent_CUSTOM_INTERNAL_CALL_Warp(MonoObject* self, const Vector3f* position)
{
    return Agent(self).Warp(*position);
}

void NavMeshAgent_CUSTOM_INTERNAL_CALL_Move(MonoObject* self, const Vector3f* offset)
{
    Agent(self).Move(*offset);
}

// The flag is passed on for the agent to interpret. Resume is the matching call and takes no flag.
void NavMeshAgent_CUSTOM_Stop(MonoObject* self, bool stopUpdates)
{
    Agent(self).Stop(stopUpdates);
}

void NavMeshAgent_CUSTOM_Resume(MonoObject* self)
{
    Agent(self).Resume();
}

// Lets a script find out that the agent is on a link before it asks for the link's data or
// completes it.
bool NavMeshAgent_Get_isOnOffMeshLink(MonoObject* self)
{
    return Agent(self).IsOnOffMeshLink();
}

// Acts on the link the agent is currently using, so the script passes only the new state and no
// link.
void NavMeshAgent_CUSTOM_ActivateCurrentOffMeshLink(MonoObject* self, bool activated)
{
    Agent(self).ActivateCurrentOffMeshLink(activated);
}

OffMeshLinkData NavMeshAgent_CUSTOM_GetCurrentOffMeshLinkDataInternal(MonoObject* self)
{
    // Zeroed first, so that any field the agent does not fill in reaches the script as zero and
    // not as leftover stack content.
    OffMeshLinkData data = {};
    Agent(self).GetCurrentOffMeshLinkData(data);
    // Returned by value, so the struct's layout must match the managed one exactly; it is not
    // passed through a pointer like the vectors above.
    return data;
}

OffMeshLinkData NavMeshAgent_CUSTOM_GetNextOffMeshLinkDataInternal(MonoObject* self)
{
    // Zeroed for the same reason as the current link's data. The two functions differ only in
    // which link the agent is asked about.
    OffMeshLinkData data = {};
    Agent(self).GetNextOffMeshLinkData(data);
    return data;
}

// Needed by scripts that move the agent over a link themselves; with autoTraverseOffMeshLink set,
// the agent does the crossing.
void NavMeshAgent_CUSTOM_CompleteOffMeshLink(MonoObject* self)
{
    Agent(self).CompleteOffMeshLink();
}

bool NavMeshAgent_Get_autoTraverseOffMeshLink(MonoObject* self)
{
    return Agent(self).GetAutoTraverseOffMeshLink();
}

void NavMeshAgent_Set_autoTraverseOffMeshLink(MonoObject* self, bool traverse)
{
    Agent(self).SetAutoTraverseOffMeshLink(traverse);
}

float NavMeshAgent_Get_stoppingDistance(MonoObject* self)
{
    // A const reference, here and in the getters that follow, lets the compiler reject any call
    // that could change the agent while a property is being read.
    const NavMeshAgent& agent = Agent(self);
    return agent.GetStoppingDistance();
}

// The number goes to the agent as given, as in the other setters below; nothing is clamped in this
// layer.
void NavMeshAgent_Set_stoppingDistance(MonoObject* self, float value)
{
    Agent(self).SetStoppingDistance(value);
}

float NavMeshAgent_Get_baseOffset(MonoObject* self)
{
    const NavMeshAgent& agent = Agent(self);
    return agent.GetBaseOffset();
}

void NavMeshAgent_Set_baseOffset(MonoObject* self, float value)
{
    Agent(self).SetBaseOffset(value);
}

// Braking and stoppingDistance are separate settings of the agent, and setting one through these
// bindings does not touch the other.
bool NavMeshAgent_Get_autoBraking(MonoObject* self)
{
    const NavMeshAgent& agent = Agent(self);
    return agent.GetAutoBraking();
}

void NavMeshAgent_Set_autoBraking(MonoObject* self, bool value)
{
    Agent(self).SetAutoBraking(value);
}

// Concerns the agent finding a new path by itself. A script that turns it off can watch
// isPathStale and ask for a path when it sees fit.
bool NavMeshAgent_Get_autoRepath(MonoObject* self)
{
    const NavMeshAgent& agent = Agent(self);
    return agent.GetAutoRepath();
}

void NavMeshAgent_Set_autoRepath(MonoObject* self, bool value)
{
    Agent(self).SetAutoRepath(value);
}

int NavMeshAgent_Get_walkableMask(MonoObject* self)
{
    const NavMeshAgent& agent = Agent(self);
    // The unsigned mask is handed out as the managed int, bit for bit: a mask with all 32 bits set
    // reads as -1 in a script.
    return int(agent.GetWalkableMask());
}

void NavMeshAgent_Set_walkableMask(MonoObject* self, int value)
{
    // The reverse conversion, which also keeps every bit, so a script can read the mask, change
    // one bit and write it back without disturbing the rest.
    Agent(self).SetWalkableMask(UInt32(value));
}

float NavMeshAgent_Get_speed(MonoObject* self)
{
    const NavMeshAgent& agent = Agent(self);
    return agent.GetSpeed();
}

void NavMeshAgent_Set_speed(MonoObject* self, float value)
{
    Agent(self).SetSpeed(value);
}

float NavMeshAgent_Get_angularSpeed(MonoObject* self)
{
    const NavMeshAgent& agent = Agent(self);
    return agent.GetAngularSpeed();
}

void NavMeshAgent_Set_angularSpeed(MonoObject* self, float value)
{
    Agent(self).SetAngularSpeed(value);
}

float NavMeshAgent_Get_acceleration(MonoObject* self)
{
    const NavMeshAgent& agent = Agent(self);
    return agent.GetAcceleration();
}

void NavMeshAgent_Set_acceleration(MonoObject* self, float value)
{
    Agent(self).SetAcceleration(value);
}

// Position and rotation have separate switches, so a script can take over one and leave the other
// to the agent.
bool NavMeshAgent_Get_updatePosition(MonoObject* self)
{
    const NavMeshAgent& agent = Agent(self);
    return agent.GetUpdatePosition();
}

void NavMeshAgent_Set_updatePosition(MonoObject* self, bool value)
{
    Agent(self).SetUpdatePosition(value);
}

bool NavMeshAgent_Get_updateRotation(MonoObject* self)
{
    const NavMeshAgent& agent = Agent(self);
    // Read straight from the agent's flag word, where the getters around it call an accessor. The
    // comparison with 0 makes the result a proper bool whichever bit kUpdateRotation is.
    return (agent.GetFlags() & NavMeshAgent::kUpdateRotation) != 0;
}

void NavMeshAgent_Set_updateRotation(MonoObject* self, bool value)
{
    Agent(self).SetUpdateRotation(value);
}

// Describes the agent's size together with height; each is read and set on its own.
float NavMeshAgent_Get_radius(MonoObject* self)
{
    const NavMeshAgent& agent = Agent(self);
    return agent.GetRadius();
}

void NavMeshAgent_Set_radius(MonoObject* self, float value)
{
    Agent(self).SetRadius(value);
}

float NavMeshAgent_Get_height(MonoObject* self)
{
    const NavMeshAgent& agent = Agent(self);
    return agent.GetHeight();
}

void NavMeshAgent_Set_height(MonoObject* self, float value)
{
    Agent(self).SetHeight(value);
}

// Passed as an int in both directions, so the managed enum and the engine have to number the types
// alike.
int NavMeshAgent_Get_obstacleAvoidanceType(MonoObject* self)
{
    const NavMeshAgent& agent = Agent(self);
    return agent.GetObstacleAvoidanceType();
}

void NavMeshAgent_Set_obstacleAvoidanceType(MonoObject* self, int value)
{
    Agent(self).SetObstacleAvoidanceType(value);
}

int NavMeshAgent_Get_avoidancePriority(MonoObject* self)
{
    const NavMeshAgent& agent = Agent(self);
    return agent.GetAvoidancePriority();
}

// The priority is a plain number to this layer, passed on without a range test.
void NavMeshAgent_Set_avoidancePriority(MonoObject* self, int value)
{
    Agent(self).SetAvoidancePriority(value);
}

// Matched as text against the managed declarations, so the prefixes count: destination needs its
// INTERNAL_ form because it passes a vector by pointer, while a float property such as speed uses
// plain get_ and set_.
const char* const kNavMeshAgentBindingNames[] = {
    "ZeltaEngine.NavMeshAgent::INTERNAL_CALL_SetDestination",
    "ZeltaEngine.NavMeshAgent::INTERNAL_set_destination",
    "ZeltaEngine.NavMeshAgent::INTERNAL_get_destination",
    "ZeltaEngine.NavMeshAgent::get_remainingDistance",
    "ZeltaEngine.NavMeshAgent::get_hasPath",
    "ZeltaEngine.NavMeshAgent::get_pathPending",
    "ZeltaEngine.NavMeshAgent::get_isPathStale",
    "ZeltaEngine.NavMeshAgent::get_pathStatus",
    "ZeltaEngine.NavMeshAgent::INTERNAL_get_pathEndPosition",
    "ZeltaEngine.NavMeshAgent::ResetPath",
    "ZeltaEngine.NavMeshAgent::SetPath",
    "ZeltaEngine.NavMeshAgent::CopyPathTo",
    "ZeltaEngine.NavMeshAgent::INTERNAL_CALL_CalculatePathInternal",
    "ZeltaEngine.NavMeshAgent::FindClosestEdge",
    "ZeltaEngine.NavMeshAgent::INTERNAL_CALL_Raycast",
    "ZeltaEngine.NavMeshAgent::SamplePathPosition",
    "ZeltaEngine.NavMeshAgent::SetLayerCost",
    "ZeltaEngine.NavMeshAgent::GetLayerCost",
    "ZeltaEngine.NavMeshAgent::INTERNAL_get_velocity",
    "ZeltaEngine.NavMeshAgent::INTERNAL_set_velocity",
    "ZeltaEngine.NavMeshAgent::INTERNAL_get_desiredVelocity",
    "ZeltaEngine.NavMeshAgent::INTERNAL_get_nextPosition",
    "ZeltaEngine.NavMeshAgent::INTERNAL_set_nextPosition",
    "ZeltaEngine.NavMeshAgent::INTERNAL_get_steeringTarget",
    "ZeltaEngine.NavMeshAgent::INTERNAL_CALL_Warp",
    "ZeltaEngine.NavMeshAgent::INTERNAL_CALL_Move",
    "ZeltaEngine.NavMeshAgent::Stop",
    "ZeltaEngine.NavMeshAgent::Resume",
    "ZeltaEngine.NavMeshAgent::get_isOnOffMeshLink",
    "ZeltaEngine.NavMeshAgent::ActivateCurrentOffMeshLink",
    "ZeltaEngine.NavMeshAgent::GetCurrentOffMeshLinkDataInternal",
    "ZeltaEngine.NavMeshAgent::GetNextOffMeshLinkDataInternal",
    "ZeltaEngine.NavMeshAgent::CompleteOffMeshLink",
    "ZeltaEngine.NavMeshAgent::get_autoTraverseOffMeshLink",
    "ZeltaEngine.NavMeshAgent::set_autoTraverseOffMeshLink",
    "ZeltaEngine.NavMeshAgent::get_stoppingDistance",
    "ZeltaEngine.NavMeshAgent::set_stoppingDistance",
    "ZeltaEngine.NavMeshAgent::get_baseOffset",
    "ZeltaEngine.NavMeshAgent::set_baseOffset",
    "ZeltaEngine.NavMeshAgent::get_autoBraking",
    "ZeltaEngine.NavMeshAgent::set_autoBraking",
    "ZeltaEngine.NavMeshAgent::get_autoRepath",
    "ZeltaEngine.NavMeshAgent::set_autoRepath",
    "ZeltaEngine.NavMeshAgent::get_walkableMask",
    "ZeltaEngine.NavMeshAgent::set_walkableMask",
    "ZeltaEngine.NavMeshAgent::get_speed",
    "ZeltaEngine.NavMeshAgent::set_speed",
    "ZeltaEngine.NavMeshAgent::get_angularSpeed",
    "ZeltaEngine.NavMeshAgent::set_angularSpeed",
    "ZeltaEngine.NavMeshAgent::get_acceleration",
    "ZeltaEngine.NavMeshAgent::set_acceleration",
    "ZeltaEngine.NavMeshAgent::get_updatePosition",
    "ZeltaEngine.NavMeshAgent::set_updatePosition",
    "ZeltaEngine.NavMeshAgent::get_updateRotation",
    "ZeltaEngine.NavMeshAgent::set_updateRotation",
    "ZeltaEngine.NavMeshAgent::get_radius",
    "ZeltaEngine.NavMeshAgent::set_radius",
    "ZeltaEngine.NavMeshAgent::get_height",
    "ZeltaEngine.NavMeshAgent::set_height",
    "ZeltaEngine.NavMeshAgent::get_obstacleAvoidanceType",
    "ZeltaEngine.NavMeshAgent::set_obstacleAvoidanceType",
    "ZeltaEngine.NavMeshAgent::get_avoidancePriority",
    "ZeltaEngine.NavMeshAgent::set_avoidancePriority",
    nullptr,
};

// In the same order as the names. Many entries share a signature, the float getters for instance,
// so a swapped pair would still run and simply report the wrong property.
const void* const kNavMeshAgentBindingFunctions[] = {
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_INTERNAL_CALL_SetDestination),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_INTERNAL_set_destination),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_INTERNAL_get_destination),
    BINDING_FUNCTION(NavMeshAgent_Get_remainingDistance),
    BINDING_FUNCTION(NavMeshAgent_Get_hasPath),
    BINDING_FUNCTION(NavMeshAgent_Get_pathPending),
    BINDING_FUNCTION(NavMeshAgent_Get_isPathStale),
    BINDING_FUNCTION(NavMeshAgent_Get_pathStatus),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_INTERNAL_get_pathEndPosition),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_ResetPath),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_SetPath),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_CopyPathTo),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_INTERNAL_CALL_CalculatePathInternal),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_FindClosestEdge),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_INTERNAL_CALL_Raycast),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_SamplePathPosition),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_SetLayerCost),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_GetLayerCost),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_INTERNAL_get_velocity),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_INTERNAL_set_velocity),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_INTERNAL_get_desiredVelocity),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_INTERNAL_get_nextPosition),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_INTERNAL_set_nextPosition),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_INTERNAL_get_steeringTarget),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_INTERNAL_CALL_Warp),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_INTERNAL_CALL_Move),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_Stop),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_Resume),
    BINDING_FUNCTION(NavMeshAgent_Get_isOnOffMeshLink),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_ActivateCurrentOffMeshLink),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_GetCurrentOffMeshLinkDataInternal),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_GetNextOffMeshLinkDataInternal),
    BINDING_FUNCTION(NavMeshAgent_CUSTOM_CompleteOffMeshLink),
    BINDING_FUNCTION(NavMeshAgent_Get_autoTraverseOffMeshLink),
    BINDING_FUNCTION(NavMeshAgent_Set_autoTraverseOffMeshLink),
    BINDING_FUNCTION(NavMeshAgent_Get_stoppingDistance),
    BINDING_FUNCTION(NavMeshAgent_Set_stoppingDistance),
    BINDING_FUNCTION(NavMeshAgent_Get_baseOffset),
    BINDING_FUNCTION(NavMeshAgent_Set_baseOffset),
    BINDING_FUNCTION(NavMeshAgent_Get_autoBraking),
    BINDING_FUNCTION(NavMeshAgent_Set_autoBraking),
    BINDING_FUNCTION(NavMeshAgent_Get_autoRepath),
    BINDING_FUNCTION(NavMeshAgent_Set_autoRepath),
    BINDING_FUNCTION(NavMeshAgent_Get_walkableMask),
    BINDING_FUNCTION(NavMeshAgent_Set_walkableMask),
    BINDING_FUNCTION(NavMeshAgent_Get_speed),
    BINDING_FUNCTION(NavMeshAgent_Set_speed),
    BINDING_FUNCTION(NavMeshAgent_Get_angularSpeed),
    BINDING_FUNCTION(NavMeshAgent_Set_angularSpeed),
    BINDING_FUNCTION(NavMeshAgent_Get_acceleration),
    BINDING_FUNCTION(NavMeshAgent_Set_acceleration),
    BINDING_FUNCTION(NavMeshAgent_Get_updatePosition),
    BINDING_FUNCTION(NavMeshAgent_Set_updatePosition),
    BINDING_FUNCTION(NavMeshAgent_Get_updateRotation),
    BINDING_FUNCTION(NavMeshAgent_Set_updateRotation),
    BINDING_FUNCTION(NavMeshAgent_Get_radius),
    BINDING_FUNCTION(NavMeshAgent_Set_radius),
    BINDING_FUNCTION(NavMeshAgent_Get_height),
    BINDING_FUNCTION(NavMeshAgent_Set_height),
    BINDING_FUNCTION(NavMeshAgent_Get_obstacleAvoidanceType),
    BINDING_FUNCTION(NavMeshAgent_Set_obstacleAvoidanceType),
    BINDING_FUNCTION(NavMeshAgent_Get_avoidancePriority),
    BINDING_FUNCTION(NavMeshAgent_Set_avoidancePriority),
    nullptr,
};
// 63 bindings and a null on each side. The check covers the number of entries, not their pairing.
static_assert(std::size(kNavMeshAgentBindingNames) == std::size(kNavMeshAgentBindingFunctions));
} // namespace

// Has to run before a script first touches a NavMeshAgent, as until then its internal calls have
// no functions behind them.
void Export_ZeltaEngineNavMeshAgent()
{
    RegisterInternalCallTable(kNavMeshAgentBindingNames, kNavMeshAgentBindingFunctions);
}
