/*
 * Ties a game object to one agent of the crowd simulation: settings go in, and the simulated
 * position and velocity come back out to the transform. AddToManager obtains the crowd index,
 * which is negative outside the crowd and through which later calls find the agent. Changed
 * settings are clamped and pushed as one parameter set. UpdateFromCrowd first settles stopping,
 * then replaces a path that no longer serves, and last writes position and rotation. The agent's
 * own transform writes are bracketed by m_WritingTransform, so that OnTransformChanged does not
 * send them back into the crowd.
 */
#include "Runtime/NavMesh/NavMeshAgent.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <algorithm>
#include <cmath>
#include <limits>

IMPLEMENT_CLASS_WITH_CALLBACKS(NavMeshAgent, &NavMeshAgent::InitializeClass, nullptr, nullptr)

namespace
{
// Floor for radius and height, which keeps both above zero even when the transform is scaled to
// nothing.
const float kMinimumAgentSize = 0.00001f;
const float kMaximumSpeed = 1e15f;
// Stands for "not known": a destination never set, a heading to be read from the transform, a
// remaining distance that cannot be told.
const float kAgentInfinity = std::numeric_limits<float>::infinity();
// All bits set, so it differs from 0, which the polygon queries give when they find nothing.
const PolyRef kNoTargetPoly = PolyRef(-1);
const float kAgentPi = 3.14159265358979f;

// Null as well when the manager exists but has no query. Methods fetch the crowd anew on each call
// instead of keeping the pointer.
CrowdSim* AgentCrowd()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr && manager->GetNavQuery() != nullptr ? manager->GetCrowd() : nullptr;
}

void HandleAgentTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<NavMeshAgent*>(receiver)->OnTransformChanged(data.GetInt());
}

// The mesh asset of the scene's settings, used for the mesh-level queries. It is looked up apart
// from the crowd, so being in the crowd does not prove it is there and callers test it.
const NavMesh* SceneNavMesh()
{
    const NavMeshSettings* settings = GetNavMeshSettingsPtr();
    return settings != nullptr ? settings->GetNavMesh() : nullptr;
}

Vector3f ToVector(const float* p)
{
    return Vector3f(p[0], p[1], p[2]);
}

float Distance3(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
} // namespace

void NavMeshAgent::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID(NavMeshAgent), kOnTransformChanged,
                                       &HandleAgentTransformChanged, kOnTransformChanged.argumentType);
}

// Starts outside the crowd, with no target and with the heading unset; AddToManager fills in the
// index, target and destination.
NavMeshAgent::NavMeshAgent(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Radius(0.5f), m_Speed(3.5f), m_Acceleration(8.0f), m_AvoidancePriority(50),
      m_AngularSpeed(120.0f), m_StoppingDistance(0.0f), m_AutoTraverseOffMeshLink(true), m_AutoBraking(true),
      m_AutoRepath(true), m_Height(2.0f), m_BaseOffset(0.0f), m_WalkableMask(0xFFFFFFFFu),
      m_ObstacleAvoidanceType(4), m_CrowdIndex(-1), m_TargetPoly(kNoTargetPoly),
      m_Destination(kAgentInfinity, kAgentInfinity, kAgentInfinity), m_Heading(kAgentInfinity),
      m_Flags(kUpdatePosition | kUpdateRotation), m_WritingTransform(false)
{
}

NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Speed = 3.5f;
    m_Acceleration = 8.0f;
    m_AvoidancePriority = 50;
    m_AngularSpeed = 120.0f;
    m_StoppingDistance = 0.0f;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_WalkableMask = 0xFFFFFFFFu;
    m_ObstacleAvoidanceType = 4;
    // Both update flags come back on and the hold on rotation is lifted, while the other flags
    // keep their state. The crowd index and target are not touched either, so an agent in the
    // crowd stays there and gets the defaults through the push below.
    m_Flags = UInt8((m_Flags | kUpdatePosition | kUpdateRotation) & ~kStoppedWithVelocityCleared);
    PushCrowdParams();
}

void NavMeshAgent::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (CalculateLocalAABB(GetGameObject(), &bounds))
    {
        // Uses the maximum corner alone, as if the bounds were centred on the pivot: a corner of
        // (0.4, 1, 0.3) gives radius 0.4, height 2 and base offset 1.
        const Vector3f corner = bounds.GetMax();
        SetRadius(std::max(corner.x, corner.z));
        SetHeight(2.0f * corner.y);
        SetBaseOffset(corner.y);
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
    SetBaseOffset(0.0f);
}

// Brings the settings into the ranges the crowd parameters rely on. It runs after loading and
// before each push made by a setter, so setters may store what they are given.
void NavMeshAgent::CheckConsistency()
{
    Super::CheckConsistency();
    // BuildCrowdParams subtracts this from 99, so the range keeps the result within 0..99 too.
    m_AvoidancePriority = std::clamp(m_AvoidancePriority, 0, 99);
    // Written as "not greater than" so that NaN settles at the limit too.
    m_Speed = !(m_Speed > 0.0f) ? 0.0f : std::min(m_Speed, kMaximumSpeed);
    m_StoppingDistance = !(m_StoppingDistance > 0.0f) ? 0.0f : m_StoppingDistance;
    m_Acceleration = !(m_Acceleration > 0.0f) ? 0.0f : m_Acceleration;
    m_AngularSpeed = !(m_AngularSpeed > 0.0f) ? 0.0f : m_AngularSpeed;
    // Unlike speed and acceleration, the sizes may not reach zero: a height of 0 or NaN becomes
    // the minimum.
    m_Height = !(m_Height > kMinimumAgentSize) ? kMinimumAgentSize : m_Height;
    m_Radius = !(m_Radius > kMinimumAgentSize) ? kMinimumAgentSize : m_Radius;
}

void NavMeshAgent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loaded values can lie outside the ranges, so they are clamped before the crowd can see them.
    // The push does nothing while the agent has no crowd index.
    CheckConsistency();
    PushCrowdParams();
}

SimAgentParams NavMeshAgent::BuildCrowdParams() const
{
    const Vector3f scale = GetGameObject().GetComponent<Transform>().GetWorldScaleLossy();
    // The larger horizontal scale wins, and its sign is dropped because a mirrored axis is
    // negative. With radius 0.5 and scale (2, 1, -3) the crowd gets a radius of 1.5.
    const float horizontal = std::max(std::fabs(scale.x), std::fabs(scale.z));
    SimAgentParams params = {};
    // The minimum is applied again because a zero scale would undo the clamp on m_Radius.
    params.radius = std::max(m_Radius * horizontal, kMinimumAgentSize);
    params.height = std::max(m_Height * std::fabs(scale.y), kMinimumAgentSize);
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    // The order is turned round for the crowd: 0 becomes 99, the default 50 becomes 49, and 99
    // becomes 0.
    params.priority = 99 - m_AvoidancePriority;
    params.plannerIndex = UInt8(m_ObstacleAvoidanceType);
    params.includeMask = m_WalkableMask;
    int flags = kAgentSeparation | kAgentOptimiseVisibility | kAgentOptimiseTopology;
    // Type 0 means no avoidance, so the flag stays off although the index above is still passed
    // on.
    if (m_ObstacleAvoidanceType != 0)
        flags |= kAgentAvoidance;
    if (m_AutoTraverseOffMeshLink)
        flags |= kAgentTraverseLinks;
    if (m_AutoBraking)
        flags |= kAgentBraking;
    params.updateFlags = UInt8(flags);
    // The pointer is stored as a CrowdAgentOwner and must be read back as that type. The
    // const_cast is needed because this method is const and the owner pointer is not.
    params.userData = static_cast<CrowdAgentOwner*>(const_cast<NavMeshAgent*>(this));
    return params;
}

// Sends the whole set, whichever setting changed; outside the crowd it does nothing, and AddAgent
// receives the current values later.
void NavMeshAgent::PushCrowdParams()
{
    CrowdSim* crowd = AgentCrowd();
    if (crowd != nullptr && m_CrowdIndex >= 0)
        crowd->SetAgentParams(m_CrowdIndex, BuildCrowdParams());
}

void NavMeshAgent::ParamChanged()
{
    CheckConsistency();
    PushCrowdParams();
}

// The test for being in the crowd used throughout: null without a crowd or without an index.
const SimAgent* NavMeshAgent::CrowdAgent() const
{
    CrowdSim* crowd = AgentCrowd();
    return crowd != nullptr && m_CrowdIndex >= 0 ? crowd->GetAgent(m_CrowdIndex) : nullptr;
}

// Once this has returned true, the caller may use AgentCrowd() and CrowdAgent() without testing
// them again.
bool NavMeshAgent::InCrowdOrLog(const char* operation, int line) const
{
    if (CrowdAgent() != nullptr)
        return true;
    const std::string message = std::string("\"") + operation +
                                "\" can only be called on an active agent that has been placed on a NavMesh.";
    DebugStringToFile(message.c_str(), 0, __FILE__, line, kError);
    return false;
}

// The world point under the object where the agent stands. The offset is in local space, so scale
// and rotation apply: with offset 1, a y scale of 2 and the upright object at height 5, the base
// is at height 3.
Vector3f NavMeshAgent::BasePoint() const
{
    return GetGameObject().GetComponent<Transform>().TransformPoint(Vector3f(0, -m_BaseOffset, 0));
}

// The reverse of BasePoint: moves the object so that its local point (0, -m_BaseOffset, 0) comes
// to lie on the simulated position.
void NavMeshAgent::PlaceTransformOverAgent()
{
    const SimAgent* agent = CrowdAgent();
    if (agent == nullptr)
        return;
    // Without this mark the move would come back through OnTransformChanged and set the crowd
    // agent's position again.
    m_WritingTransform = true;
    GetGameObject().GetComponent<Transform>().SetPositionWithLocalOffset(
        Vector3f(agent->position[0], agent->position[1], agent->position[2]), Vector3f(0, -m_BaseOffset, 0));
    m_WritingTransform = false;
}

void NavMeshAgent::AddToManager()
{
    if (!IsWorldPlaying())
        return;
    CrowdSim* crowd = AgentCrowd();
    if (crowd == nullptr)
    {
        DebugStringToFile("Failed to create agent because there is no valid NavMesh", 0, __FILE__, 563,
                          kWarning);
        return;
    }
    const Vector3f base = BasePoint();
    m_CrowdIndex = crowd->AddAgent(base.GetPtr(), BuildCrowdParams());
    // The index stays negative, and with it the other methods treat the agent as outside the
    // crowd.
    if (m_CrowdIndex < 0)
    {
        DebugStringToFile("Failed to create agent because it is not close enough to the NavMesh", 0, __FILE__,
                          576, kWarning, GetInstanceID());
        return;
    }
    const SimAgent& agent = *crowd->GetAgent(m_CrowdIndex);
    // The agent starts out targeting the polygon it stands on, so a first destination on that same
    // polygon goes through AdjustMoveTarget instead of a new request.
    m_TargetPoly = agent.corridor.GetFirstPoly();
    m_Destination = Vector3f(agent.position[0], agent.position[1], agent.position[2]);
    LayerFilter& filter = *crowd->GetAgentFilter(m_CrowdIndex);
    const NavMeshLayers* layers =
        static_cast<const NavMeshLayers*>(GetManagerPtrFromContext(ManagerContext::kNavMeshLayers));
    // The filter belongs to this crowd slot, so the project's layer costs are written into it each
    // time the agent joins. Costs set through SetLayerCost are therefore replaced when Warp adds
    // the agent again.
    if (layers != nullptr)
        for (int layer = 0; layer < kNavMeshLayerCount; ++layer)
            filter.SetLayerCost(layer, layers->GetLayerCost(layer));
    m_Heading = kAgentInfinity;
}

// Gives up the slot and the target but leaves the settings, flags and destination, so that
// AddToManager can put the same agent back, as Warp does.
void NavMeshAgent::RemoveFromManager()
{
    CrowdSim* crowd = AgentCrowd();
    if (crowd != nullptr && m_CrowdIndex >= 0)
        crowd->RemoveAgent(m_CrowdIndex);
    m_CrowdIndex = -1;
    m_TargetPoly = kNoTargetPoly;
}

void NavMeshAgent::OnTransformChanged(int mask)
{
    if (m_WritingTransform)
        return;
    CrowdSim* crowd = AgentCrowd();
    if ((mask & kPositionChanged) && crowd != nullptr && m_CrowdIndex >= 0)
        crowd->SetAgentPosition(m_CrowdIndex, BasePoint().GetPtr());
    // The cached heading no longer matches the transform, so it is unset and TurnTowardsVelocity
    // reads it afresh.
    if (mask & kRotationChanged)
        m_Heading = kAgentInfinity;
    // The crowd's radius and height are derived from the world scale and have to be built again.
    if (mask & kScaleChanged)
        ParamChanged();
}

float NavMeshAgent::GetRemainingDistance()
{
    if (!InCrowdOrLog("GetRemainingDistance", 616))
        return kAgentInfinity;
    const SimAgent& agent = *CrowdAgent();
    // Without corners the distance is known only when the corridor is a single polygon, where a
    // straight line to the target does. With more polygons the answer is infinity.
    if (agent.cornerCount == 0)
        return agent.corridor.GetPathCount() == 1 ? Distance3(agent.position, agent.corridor.GetTarget())
                                                  : kAgentInfinity;
    const int last = agent.cornerCount - 1;
    // If the last corner is not the end of the path, the corners cover just its nearer part and
    // the rest cannot be measured.
    if ((agent.cornerFlags[last] & kStraightPathEnd) == 0)
        return kAgentInfinity;
    // A straight line to the final corner, whatever corners lie between: from the origin with
    // corners (3, 0, 0) and (3, 0, 4) it gives 5.
    return Distance3(agent.position, &agent.cornerPoints[last * 3]);
}

bool NavMeshAgent::HasPath() const
{
    // A single-polygon corridor counts as a path only while it has corners; ResetPath makes the
    // answer false by clearing the target.
    const SimAgent* agent = CrowdAgent();
    return agent != nullptr && m_TargetPoly != kNoTargetPoly &&
           (agent->cornerCount > 0 || agent->corridor.GetPathCount() > 1);
}

bool NavMeshAgent::PathPending() const
{
    const SimAgent* agent = CrowdAgent();
    return agent != nullptr && agent->pendingRequest != 0;
}

int NavMeshAgent::GetPathStatus() const
{
    const SimAgent* agent = CrowdAgent();
    // The values are those of NavMeshPath::Status, so CopyPathTo can store them directly. An agent
    // outside the crowd reports invalid.
    if (agent == nullptr || (agent->corridor.GetFlags() & kCorridorValid) == 0)
        return 2;
    return (agent->corridor.GetFlags() & kCorridorPartial) != 0 ? 1 : 0;
}

void NavMeshAgent::UpdateFromCrowd(float dt)
{
    CrowdSim* crowd = AgentCrowd();
    if (crowd == nullptr || m_CrowdIndex < 0)
        return;
    const float remaining = GetRemainingDistance();
    // An infinite distance is never within reach, and because the comparison is strict a stopping
    // distance of 0 never stops the agent here.
    const bool within = m_StoppingDistance > remaining && HasPath();
    m_Flags = UInt8(within ? (m_Flags | kWithinStoppingDistance) : (m_Flags & ~kWithinStoppingDistance));
    // Resume, SetDestination and ResetPath clear just the script's stop; the mark that holds
    // rotation still falls here on the next update.
    if ((m_Flags & kStoppedByScript) == 0)
        m_Flags &= UInt8(~kStoppedWithVelocityCleared);
    // Either reason is enough to stop. The state is sent to the crowd on each update, so clearing
    // the flags is all it takes to move again.
    if (m_Flags & (kWithinStoppingDistance | kStoppedByScript))
        crowd->StopAgent(m_CrowdIndex);
    else
        crowd->ResumeAgent(m_CrowdIndex);

    const SimAgent& agent = *crowd->GetAgent(m_CrowdIndex);
    if (m_AutoRepath)
    {
        const UInt8 corridorFlags = agent.corridor.GetFlags();
        // A partial path is tried again only off a link, after the mesh has changed, and once the
        // agent is within its radius of the end. This avoids a new search on each update while it
        // is still walking.
        const bool partialAndStale = agent.state != kSimAgentOnLink &&
                                     (corridorFlags & kCorridorPartial) != 0 && IsPathStale() &&
                                     remaining <= agent.params.radius;
        if ((corridorFlags & kCorridorValid) == 0 || partialAndStale)
        {
            // Copied because SetDestination takes a reference and writes m_Destination itself.
            // ResetPath comes first to clear the target polygon, so that a new path is requested
            // instead of the old target being adjusted.
            const Vector3f destination = m_Destination;
            ResetPath();
            SetDestination(destination);
        }
    }

    if (m_Flags & kUpdatePosition)
        PlaceTransformOverAgent();
    if ((m_Flags & kUpdateRotation) && (m_Flags & kStoppedWithVelocityCleared) == 0)
        TurnTowardsVelocity(agent, dt);
}

void NavMeshAgent::TurnTowardsVelocity(const SimAgent& agent, float dt)
{
    Transform& transform = GetGameObject().GetComponent<Transform>();
    // Read from the transform once, then carried on in m_Heading until something unsets it.
    if (m_Heading == kAgentInfinity)
        m_Heading = QuaternionToEuler(transform.GetRotation()).y;
    const float vx = agent.velocity[0], vz = agent.velocity[2];
    const float speedSq = vx * vx + vz * vz;
    // Below a speed of about 0.03 the direction of the velocity says little, so the heading is
    // kept.
    if (speedSq > 0.001f)
    {
        // The angle is 0 along +z and grows towards +x. Taking the remainder picks the short way
        // round: from 170 to -170 degrees the plain difference is -340, which becomes +20.
        float delta = std::remainder(std::atan2(vx, vz) - m_Heading, 2.0f * kAgentPi);
        // The remainder can give either sign for a half turn; this settles on the positive one.
        if (delta <= -kAgentPi)
            delta += 2.0f * kAgentPi;
        // The first bound is the angular speed in radians, about 2.09 per second for 120 degrees.
        // The second eases the turn out as it closes: at speed 3 with 0.1 radians left it allows
        // 0.4 per second.
        const float rate = std::min(m_AngularSpeed / 360.0f * 2.0f * kAgentPi,
                                    (std::sqrt(speedSq) + 1.0f) * std::fabs(delta));
        // Capped at the angle left, so that a long time step does not overshoot.
        const float step = std::min(rate * dt, std::fabs(delta));
        m_Heading += delta < 0.0f ? -step : step;
    }
    m_WritingTransform = true;
    // Pitch and roll are written as zero, which keeps the object upright whatever tilt it had.
    transform.SetRotation(EulerToQuaternion(Vector3f(0, m_Heading, 0)));
    m_WritingTransform = false;
}

bool NavMeshAgent::SetDestination(const Vector3f& point)
{
    if (!InCrowdOrLog("SetDestination", 157))
        return false;
    CrowdSim& crowd = *AgentCrowd();
    PolyRef found = 0;
    float nearest[3];
    const NavMeshStatus status = crowd.GetQuery()->NearestPolygon(
        point.GetPtr(), crowd.GetQueryHalfExtents(), crowd.AgentFilter(m_CrowdIndex), &found, nearest);
    if (NavMeshStatusFailed(status) || found == 0)
        return false;
    // A different polygon needs a new path request; the same one needs just its target point
    // moved. m_TargetPoly changes only after the request is accepted.
    if (m_TargetPoly == kNoTargetPoly || found != m_TargetPoly)
    {
        if (!crowd.RequestMoveTarget(m_CrowdIndex, found, nearest))
            return false;
        m_TargetPoly = found;
    }
    else if (!crowd.AdjustMoveTarget(m_CrowdIndex, m_TargetPoly, nearest))
        return false;
    // Reached only on success, so a refused destination leaves a stopped agent stopped and the
    // former destination in place.
    m_Flags &= UInt8(~kStoppedByScript);
    // Remembers the point found on the mesh, which may differ from the one asked for.
    m_Destination = Vector3f(nearest[0], nearest[1], nearest[2]);
    return true;
}

void NavMeshAgent::ResetPath()
{
    if (!InCrowdOrLog("ResetPath", 701))
        return;
    AgentCrowd()->ResetAgentPath(m_CrowdIndex);
    m_Flags &= UInt8(~(kWithinStoppingDistance | kStoppedByScript));
    // With no target polygon the next SetDestination makes a full request. m_Destination keeps its
    // value.
    m_TargetPoly = kNoTargetPoly;
}

bool NavMeshAgent::SetPath(const NavMeshPath& path)
{
    if (!InCrowdOrLog("SetPath", 656))
        return false;
    // The current path goes first, so a path rejected below leaves the agent without one.
    ResetPath();
    if (path.status == NavMeshPath::kInvalid || path.polygonCount <= 0 ||
        path.polygonCount > NavMeshPath::kMaxPolygons)
        return false;
    CrowdSim& crowd = *AgentCrowd();
    crowd.SetAgentPath(m_CrowdIndex, path.start.GetPtr(), path.end.GetPtr(), path.polygons, path.polygonCount,
                       path.status == NavMeshPath::kPartial);
    const PolyRef last = path.polygons[path.polygonCount - 1];
    // Checks that the corridor really ends where the given path does. On a mismatch m_TargetPoly
    // stays unset and HasPath answers false.
    if (crowd.GetAgent(m_CrowdIndex)->corridor.GetLastPoly() != last)
        return false;
    m_TargetPoly = last;
    return true;
}

void NavMeshAgent::CopyPathTo(NavMeshPath& path) const
{
    const SimAgent* agent = CrowdAgent();
    if (agent == nullptr)
    {
        path.polygonCount = 0;
        path.status = NavMeshPath::kInvalid;
        return;
    }
    const Corridor& corridor = agent->corridor;
    // The corridor may be longer than the fixed array, so its tail is cut; the end point below is
    // still the corridor's target.
    path.polygonCount = std::min<int>(corridor.GetPathCount(), NavMeshPath::kMaxPolygons);
    std::copy(corridor.GetPath(), corridor.GetPath() + path.polygonCount, path.polygons);
    path.start = Vector3f(corridor.GetPosition()[0], corridor.GetPosition()[1], corridor.GetPosition()[2]);
    path.end = Vector3f(corridor.GetTarget()[0], corridor.GetTarget()[1], corridor.GetTarget()[2]);
    path.status = GetPathStatus();
}

int NavMeshAgent::CalculatePathInternal(const Vector3f& target, NavMeshPath& path)
{
    if (!InCrowdOrLog("CalculatePolygonPath", 646))
        return 0;
    const NavMesh* mesh = SceneNavMesh();
    if (mesh == nullptr)
        return 0;
    CrowdSim& crowd = *AgentCrowd();
    // The path starts at the corridor's position, which follows the simulation even when the
    // transform does not.
    const Vector3f start = ToVector(crowd.GetAgent(m_CrowdIndex)->corridor.GetPosition());
    return mesh->CalculatePolygonPath(start, target, crowd.AgentFilter(m_CrowdIndex), path);
}

bool NavMeshAgent::FindClosestEdge(NavMeshQueryHit& hit)
{
    if (!InCrowdOrLog("DistanceToEdge", 726))
        return false;
    const NavMesh* mesh = SceneNavMesh();
    if (mesh == nullptr)
        return false;
    CrowdSim& crowd = *AgentCrowd();
    return mesh->FindClosestEdge(ToVector(crowd.GetAgent(m_CrowdIndex)->corridor.GetPosition()), hit,
                                 crowd.AgentFilter(m_CrowdIndex));
}

bool NavMeshAgent::Raycast(const Vector3f& target, NavMeshQueryHit& hit)
{
    if (!InCrowdOrLog("Raycast", 737))
        return false;
    const NavMesh* mesh = SceneNavMesh();
    if (mesh == nullptr)
        return false;
    CrowdSim& crowd = *AgentCrowd();
    return mesh->Raycast(ToVector(crowd.GetAgent(m_CrowdIndex)->corridor.GetPosition()), target, hit,
                         crowd.AgentFilter(m_CrowdIndex));
}

// Gives 0 for a reference that the mesh no longer resolves, so a stale polygon reads as having no
// flags.
UInt32 NavMeshAgent::PolygonFlags(PolyRef ref) const
{
    const TiledNavMesh* mesh = GetNavMeshManagerPtr()->GetTiledNavMesh();
    const NavMeshTile* tile = nullptr;
    const NavMeshPoly* poly = nullptr;
    if (mesh == nullptr || NavMeshStatusFailed(mesh->GetTileAndPolyByRef(ref, &tile, &poly)))
        return 0;
    return poly->flags;
}

bool NavMeshAgent::SamplePathPosition(UInt32 mask, float maxDistance, NavMeshQueryHit& hit)
{
    if (!InCrowdOrLog("SamplePathPosition", 749))
        return false;
    CrowdSim& crowd = *AgentCrowd();
    LayerFilter filter = crowd.AgentFilter(m_CrowdIndex);
    // Narrows a local copy, leaving the agent's own filter as it is: the walk may cross what both
    // the agent and the caller's mask allow.
    filter.SetIncludeFlags(filter.GetIncludeFlags() & mask);
    const SimAgent& agent = *crowd.GetAgent(m_CrowdIndex);
    const Corridor& corridor = agent.corridor;
    const LinkTraversal* traversal = crowd.GetLinkTraversal(m_CrowdIndex);
    // On a link the agent is over the link's polygon and not over the first one of its corridor.
    const PolyRef under =
        agent.state == kSimAgentOnLink && traversal != nullptr ? traversal->link : corridor.GetFirstPoly();
    // Nothing to walk along: the answer is the agent's own position, and false for "not blocked".
    if (agent.cornerCount == 0 || maxDistance <= 0.0f)
    {
        hit = NavMeshQueryHit();
        hit.position = ToVector(agent.position);
        hit.mask = PolygonFlags(under);
        return false;
    }
    const NavQuery* query = crowd.GetQuery();
    // The agent already stands on a polygon the mask excludes, so the hit is right here at
    // distance 0.
    if (!query->PolygonPasses(corridor.GetFirstPoly(), filter))
    {
        hit = NavMeshQueryHit();
        hit.position = ToVector(corridor.GetPosition());
        hit.mask = PolygonFlags(under);
        hit.hit = 1;
        return true;
    }
    const NavMesh* mesh = SceneNavMesh();
    if (mesh == nullptr)
        return false;
    Vector3f current = ToVector(corridor.GetPosition());
    float walked = 0.0f;
    for (int i = 0; i < agent.cornerCount; ++i)
    {
        const Vector3f corner = ToVector(&agent.cornerPoints[i * 3]);
        // The ray measures from the current corner, so the distance already walked is added. A hit
        // beyond maxDistance is passed over, and the check below ends the walk first.
        if (mesh->Raycast(current, corner, hit, filter) && hit.distance + walked <= maxDistance)
        {
            hit.distance += walked;
            return true;
        }
        const float segment = Magnitude(corner - current);
        // Ends the walk inside this segment. With corners 4 and 10 along a line and maxDistance 6,
        // the first segment uses up 4 and the position is (6 - 4) / 6, a third of the way along
        // the second. The segment cannot be zero here, as walked never exceeds maxDistance.
        if (maxDistance < walked + segment)
        {
            hit = NavMeshQueryHit();
            hit.position = current + (corner - current) * ((maxDistance - walked) / segment);
            hit.distance = maxDistance;
            hit.mask = PolygonFlags(agent.cornerPolys[i]);
            return false;
        }
        current = corner;
        walked += segment;
    }
    return false;
}

// Marks the data valid without testing the lookups; the zeros set here stand for whatever one of
// them does not fill in.
void NavMeshAgent::FillLinkData(PolyRef link, OffMeshLinkData& data) const
{
    const TiledNavMesh* mesh = GetNavMeshManagerPtr()->GetTiledNavMesh();
    UInt16 state = 0, kind = 0;
    UInt32 userData = 0;
    mesh->GetOffMeshLinkState(link, &state);
    mesh->GetOffMeshLinkUserData(link, &userData);
    mesh->GetOffMeshLinkKind(link, &kind);
    data.valid = 1;
    data.activated = state & kOffMeshLinkActivated;
    data.userData = SInt32(userData);
    data.linkKind = kind;
}

bool NavMeshAgent::GetCurrentOffMeshLinkData(OffMeshLinkData& data) const
{
    // Cleared before the test, so that false comes with empty data and not with what the caller
    // had.
    data = OffMeshLinkData();
    if (!IsOnOffMeshLink())
        return false;
    const LinkTraversal& traversal = *AgentCrowd()->GetLinkTraversal(m_CrowdIndex);
    FillLinkData(traversal.link, data);
    data.startPosition = ToVector(traversal.entryPoint);
    data.endPosition = ToVector(traversal.exitPoint);
    return true;
}

bool NavMeshAgent::GetNextOffMeshLinkData(OffMeshLinkData& data) const
{
    data = OffMeshLinkData();
    const SimAgent* agent = CrowdAgent();
    if (agent == nullptr)
        return false;
    const TiledNavMesh* mesh = GetNavMeshManagerPtr()->GetTiledNavMesh();
    const PolyRef* path = agent->corridor.GetPath();
    // Starts at 1 because the polygon before a link is needed to tell its start from its end. The
    // first link ahead is taken, and references that do not resolve are skipped.
    for (int i = 1; i < agent->corridor.GetPathCount(); ++i)
    {
        const NavMeshTile* tile = nullptr;
        const NavMeshPoly* poly = nullptr;
        if (NavMeshStatusFailed(mesh->GetTileAndPolyByRef(path[i], &tile, &poly)) ||
            poly->GetType() != kNavMeshPolyTypeOffMesh)
            continue;
        float start[3], end[3];
        if (NavMeshStatusFailed(mesh->GetOffMeshConnectionEndPoints(path[i - 1], path[i], start, end)))
            return false;
        FillLinkData(path[i], data);
        data.startPosition = ToVector(start);
        data.endPosition = ToVector(end);
        return true;
    }
    return false;
}

void NavMeshAgent::ActivateCurrentOffMeshLink(bool activated)
{
    if (!IsOnOffMeshLink())
        return;
    const PolyRef link = AgentCrowd()->GetLinkTraversal(m_CrowdIndex)->link;
    UInt16 state = 0;
    GetNavMeshManagerPtr()->GetTiledNavMesh()->GetOffMeshLinkState(link, &state);
    // A link with user data belongs to an OffMeshLink component whose instance ID it holds, so the
    // change goes through that component. If that object is gone, nothing changes. A link without
    // user data is switched in the scene settings.
    if (state & kOffMeshLinkUserDataSet)
    {
        UInt32 userData = 0;
        GetNavMeshManagerPtr()->GetTiledNavMesh()->GetOffMeshLinkUserData(link, &userData);
        Object* owner = Object::IDToPointer(SInt32(userData));
        if (owner != nullptr && owner->IsDerivedFrom<OffMeshLink>())
            static_cast<OffMeshLink*>(owner)->SetActivated(activated);
        return;
    }
    if (NavMeshSettings* settings = GetNavMeshSettingsPtr())
        settings->SetOffMeshLinkActivated(link, activated);
}

void NavMeshAgent::CompleteOffMeshLink()
{
    if (InCrowdOrLog("CompleteOffMeshLink", 864))
        AgentCrowd()->CompleteLinkTraversal(m_CrowdIndex);
}

Vector3f NavMeshAgent::GetDestination() const
{
    const SimAgent* agent = CrowdAgent();
    // While a request is pending the corridor need not lead to the new target yet, so the
    // remembered destination is the answer.
    if (agent == nullptr || m_TargetPoly == kNoTargetPoly || !HasPath() || agent->pendingRequest != 0)
        return m_Destination;
    const float* target = agent->corridor.GetTarget();
    return Vector3f(target[0], target[1], target[2]);
}

Vector3f NavMeshAgent::GetPathEndPosition() const
{
    const SimAgent* agent = CrowdAgent();
    if (agent == nullptr)
        return GetGameObject().GetComponent<Transform>().GetPosition();
    const float* target = agent->corridor.GetTarget();
    return Vector3f(target[0], target[1], target[2]);
}

Vector3f NavMeshAgent::GetSteeringTarget() const
{
    const SimAgent* agent = CrowdAgent();
    if (agent == nullptr)
        return GetGameObject().GetComponent<Transform>().GetPosition();
    float target[3];
    AgentCrowd()->AgentSteeringTarget(target, *agent);
    return Vector3f(target[0], target[1], target[2]);
}

Vector3f NavMeshAgent::GetDesiredVelocity() const
{
    const SimAgent* agent = CrowdAgent();
    // What the crowd planned for the agent, as opposed to GetVelocity, which gives the velocity it
    // has.
    return agent != nullptr
               ? Vector3f(agent->plannedVelocity[0], agent->plannedVelocity[1], agent->plannedVelocity[2])
               : Vector3f(0, 0, 0);
}

bool NavMeshAgent::IsOnOffMeshLink() const
{
    const SimAgent* agent = CrowdAgent();
    return agent != nullptr && agent->state == kSimAgentOnLink;
}

bool NavMeshAgent::IsPathStale() const
{
    const SimAgent* agent = CrowdAgent();
    if (agent == nullptr)
        return false;
    const TiledNavMesh* mesh = GetNavMeshManagerPtr()->GetTiledNavMesh();
    const UInt32 stamp = agent->corridor.GetMeshStamp();
    // A stamp of 0 counts as stale, and so does any difference from the mesh's counter, whichever
    // of the two is larger.
    return stamp == 0 || mesh == nullptr || stamp != mesh->GetChangeCounter();
}

void NavMeshAgent::Stop(bool clearVelocity)
{
    if (!InCrowdOrLog("Stop", 843))
        return;
    // Only noted here; UpdateFromCrowd passes the stop on to the crowd. Without clearVelocity the
    // transform keeps following the agent.
    m_Flags |= kStoppedByScript;
    if (!clearVelocity)
        return;
    const float zero[3] = {0, 0, 0};
    AgentCrowd()->SetAgentVelocity(m_CrowdIndex, zero);
    // Detaches the transform's position, while the second flag holds its rotation. Resume attaches
    // the position again.
    m_Flags = UInt8((m_Flags & ~kUpdatePosition) | kStoppedWithVelocityCleared);
}

void NavMeshAgent::Resume()
{
    if (!InCrowdOrLog("Resume", 856))
        return;
    m_Flags &= UInt8(~kStoppedByScript);
    // SetUpdatePosition also moves the crowd agent to where the transform is now, so the object
    // does not jump.
    if ((m_Flags & kUpdatePosition) == 0)
        SetUpdatePosition(true);
}

// A position or offset a script passes that is not finite would carry into the crowd and the transform.
bool NavMeshAgent::FiniteOrLog(const char* operation, const Vector3f& value, int line) const
{
    if (IsFinite(value))
        return true;
    const std::string message = std::string("\"") + operation + "\" needs finite coordinates; the agent is left as it was.";
    DebugStringToFile(message.c_str(), 0, __FILE__, line, kError, GetInstanceID());
    return false;
}

void NavMeshAgent::Move(const Vector3f& offset)
{
    if (!InCrowdOrLog("Move", 829) || !FiniteOrLog("Move", offset, __LINE__))
        return;
    CrowdSim& crowd = *AgentCrowd();
    const float* position = crowd.GetAgent(m_CrowdIndex)->position;
    // The offset is added to the simulated position, not to the transform, which may be detached
    // from it.
    const float target[3] = {position[0] + offset.x, position[1] + offset.y, position[2] + offset.z};
    crowd.MoveAgentPosition(m_CrowdIndex, target);
    // The transform takes whatever position the crowd settled on, which need not be the one asked
    // for.
    if (m_Flags & kUpdatePosition)
        PlaceTransformOverAgent();
}

bool NavMeshAgent::Warp(const Vector3f& position)
{
    if (!FiniteOrLog("Warp", position, __LINE__))
        return false;
    // Leaving and joining again gives the agent a fresh placement at the new point, at the price
    // of its path and target.
    RemoveFromManager();
    m_WritingTransform = true;
    GetGameObject().GetComponent<Transform>().SetPosition(position);
    m_WritingTransform = false;
    AddToManager();
    // On false the object has still been moved, but its agent is outside the crowd.
    return m_CrowdIndex >= 0;
}

void NavMeshAgent::SetLayerCost(int layer, float cost)
{
    if (!InCrowdOrLog("SetLayerCost", 906))
        return;
    // The unsigned comparison covers both ends: a layer of -1 becomes a huge number and fails too.
    if (UInt32(layer) >= UInt32(kNavMeshLayerCount))
    {
        DebugStringToFile("Index out of bounds", 0, __FILE__, 910, kError);
        return;
    }
    CrowdSim& crowd = *AgentCrowd();
    LayerFilter& filter = *crowd.GetAgentFilter(m_CrowdIndex);
    // Setting the cost it already has ends here, which spares the path from being dropped for
    // nothing.
    if (filter.GetLayerCost(layer) == cost ||
        !CheckLayerCost("NavMeshAgent.SetLayerCost", layer, cost, filter.GetLayerCost(layer)))
        return;
    filter.SetLayerCost(layer, cost);
    // The present path was chosen by the old costs, so it has to be found again.
    crowd.InvalidateAgentPath(m_CrowdIndex);
}

float NavMeshAgent::GetLayerCost(int layer)
{
    if (!InCrowdOrLog("GetLayerCost", 924))
        return 0.0f;
    if (UInt32(layer) >= UInt32(kNavMeshLayerCount))
    {
        DebugStringToFile("Index out of bounds", 0, __FILE__, 928, kError);
        return 0.0f;
    }
    return AgentCrowd()->GetAgentFilter(m_CrowdIndex)->GetLayerCost(layer);
}

Vector3f NavMeshAgent::GetVelocity() const
{
    const SimAgent* agent = CrowdAgent();
    return agent != nullptr ? Vector3f(agent->velocity[0], agent->velocity[1], agent->velocity[2])
                            : Vector3f(0, 0, 0);
}

void NavMeshAgent::SetVelocity(const Vector3f& velocity)
{
    if (CrowdAgent() != nullptr)
        AgentCrowd()->SetAgentVelocity(m_CrowdIndex, velocity.GetPtr());
}

Vector3f NavMeshAgent::GetNextPosition() const
{
    const Transform& transform = GetGameObject().GetComponent<Transform>();
    const SimAgent* agent = CrowdAgent();
    if (agent == nullptr)
        return transform.GetPosition();
    // Where the pivot would be if the object were placed over the agent now, which is useful while
    // the transform is not following.
    return transform.TransformPointWithLocalOffset(
        Vector3f(agent->position[0], agent->position[1], agent->position[2]), Vector3f(0, -m_BaseOffset, 0));
}

void NavMeshAgent::SetNextPosition(const Vector3f& position)
{
    if (CrowdAgent() == nullptr)
        return;
    const Transform& transform = GetGameObject().GetComponent<Transform>();
    // Adds the world-space way from pivot to base, since the crowd works with base points: with
    // offset 1 and no scale or rotation, a height of 5 becomes 4.
    const Vector3f base =
        position + (transform.TransformPoint(Vector3f(0, -m_BaseOffset, 0)) - transform.GetPosition());
    AgentCrowd()->MoveAgentPosition(m_CrowdIndex, base.GetPtr());
}

void NavMeshAgent::SetUpdatePosition(bool update)
{
    m_Flags = UInt8(update ? (m_Flags | kUpdatePosition) : (m_Flags & ~kUpdatePosition));
    // The agent may have moved away while detached. Bringing it to the transform keeps the next
    // update from pulling the object to the agent.
    if (update && CrowdAgent() != nullptr)
        AgentCrowd()->SetAgentPosition(m_CrowdIndex, BasePoint().GetPtr());
}

void NavMeshAgent::SetUpdateRotation(bool update)
{
    m_Flags = UInt8(update ? (m_Flags | kUpdateRotation) : (m_Flags & ~kUpdateRotation));
    // Turning starts from the rotation the object has now, not from a heading kept since before
    // updates were switched off.
    if (update)
        m_Heading = QuaternionToEuler(GetGameObject().GetComponent<Transform>().GetRotation()).y;
}

void NavMeshAgent::SetSpeed(float speed)
{
    // The raw value is stored and ParamChanged clamps it before it is pushed; the setters that
    // follow work the same way up to the avoidance type.
    m_Speed = speed;
    ParamChanged();
}

void NavMeshAgent::SetAcceleration(float acceleration)
{
    m_Acceleration = acceleration;
    ParamChanged();
}

void NavMeshAgent::SetAngularSpeed(float angularSpeed)
{
    m_AngularSpeed = angularSpeed;
    ParamChanged();
}

void NavMeshAgent::SetRadius(float radius)
{
    m_Radius = radius;
    ParamChanged();
}

void NavMeshAgent::SetHeight(float height)
{
    m_Height = height;
    ParamChanged();
}

void NavMeshAgent::SetAvoidancePriority(int priority)
{
    m_AvoidancePriority = priority;
    ParamChanged();
}

void NavMeshAgent::SetAutoTraverseOffMeshLink(bool traverse)
{
    m_AutoTraverseOffMeshLink = traverse;
    ParamChanged();
}

void NavMeshAgent::SetAutoBraking(bool braking)
{
    m_AutoBraking = braking;
    ParamChanged();
}

void NavMeshAgent::SetObstacleAvoidanceType(int type)
{
    m_ObstacleAvoidanceType = type;
    ParamChanged();
}

void NavMeshAgent::SetBaseOffset(float offset)
{
    m_BaseOffset = offset;
    // The offset is not among the crowd parameters, so the object is moved over its agent instead
    // of a push.
    if (m_Flags & kUpdatePosition)
        PlaceTransformOverAgent();
}

void NavMeshAgent::SetWalkableMask(UInt32 mask)
{
    if (mask == m_WalkableMask)
        return;
    m_WalkableMask = mask;
    if (const SimAgent* agent = CrowdAgent())
    {
        // An existing path may cross polygons the new mask excludes, and a partial one may now be
        // able to reach its target, so either is dropped. An agent merely standing keeps its
        // corridor.
        const bool followsPath = m_TargetPoly != kNoTargetPoly && HasPath();
        if (followsPath || (agent->corridor.GetFlags() & kCorridorPartial) != 0)
            AgentCrowd()->InvalidateAgentPath(m_CrowdIndex);
    }
    ParamChanged();
}

template <class TransferFunction> void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Acceleration, "m_Acceleration");
    // Stored under a name without the prefix the other fields carry; the names are part of the
    // saved data and must not change with the members.
    transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
    transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
    transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
    transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
    transfer.Transfer(m_AutoBraking, "m_AutoBraking");
    transfer.Transfer(m_AutoRepath, "m_AutoRepath");
    // Three bools come before this, so the stream is realigned for the fields that follow. The
    // flags, the crowd index and the destination are run-time state and are not saved.
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_BaseOffset, "m_BaseOffset");
    transfer.Transfer(m_WalkableMask, "m_WalkableMask");
    transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(NavMeshAgent)
