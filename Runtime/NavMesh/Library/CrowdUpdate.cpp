/*
 * Advances all active agents by one time step. Update gathers them into the active list, whose
 * positions serve as neighbour ids for that step, and runs the stages as separate passes:
 * neighbours and walls, corners and links, desired velocity, planned velocity, then movement and
 * collisions. A later pass can therefore rely on what earlier ones stored for other agents too,
 * such as their desired velocities. Agents on an off-mesh link leave most passes and are moved
 * along the link instead. At the end positions are fitted back to the corridors, and the velocity
 * really achieved is measured.
 */
#include "Runtime/NavMesh/Library/CrowdSim.h"

#include "Runtime/NavMesh/Library/NavMeshGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

// One crowd step. Sections: free helpers · neighbourhood (grid, neighbours, walls) · corners,
// validity and links · steering · planning · integration and collisions · link animation · Update.

namespace
{
// Grid ids are 16 bits wide, which sets the limit on agents and obstacle slots together. The
// obstacle priority takes part in ShareOf during collisions, where an agent of priority 50 takes
// the whole correction against an obstacle.
enum
{
    kMaxGridQuery = 64,
    kMaxGridIds = 65535,
    kCollisionIterations = 4,
    kObstaclePriority = 255
};

const float kTopologyInterval = 0.5f; // seconds between a corridor's topology optimisations

// Reports a phase to the timer only while its second flag byte is set.
class PhaseScope
{
public:
    PhaseScope(CrowdTimer& timer, int phase) : m_Timer(timer), m_Phase(phase)
    {
        if (m_Timer.flags[1])
            m_Timer.Begin(m_Phase);
    }
    // The flag is read a second time, so it must not change during a phase if Begin and End are to
    // pair up.
    ~PhaseScope()
    {
        if (m_Timer.flags[1])
            m_Timer.End(m_Phase);
    }
    // A copy would report the end of the same phase twice.
    PhaseScope(const PhaseScope&) = delete;
    PhaseScope& operator=(const PhaseScope&) = delete;

private:
    CrowdTimer& m_Timer;
    int m_Phase;
};

inline float GroundLengthSqr(const float* v)
{
    return v[0] * v[0] + v[2] * v[2];
}

// Normalises in the ground plane; a zero vector stays zero.
void NormaliseGround(float* v)
{
    const float lengthSq = GroundLengthSqr(v);
    if (lengthSq > 0.0f)
    {
        const float inv = 1.0f / std::sqrt(lengthSq);
        v[0] *= inv;
        v[2] *= inv;
    }
    v[1] = 0.0f;
}

bool IsEndCorner(const SimAgent& agent, int i)
{
    return (agent.cornerFlags[i] & kStraightPathEnd) != 0;
}

bool IsLinkCorner(const SimAgent& agent, int i)
{
    return (agent.cornerFlags[i] & kStraightPathOffMeshConnection) != 0;
}
} // namespace

// --- Free helpers ---

void AgentQueryBounds(const float* velocity, const float* position, float radius, float* box)
{
    // The box spans the present position and the one 2 seconds ahead, widened by the radius. At x
    // = 1 with velocity 3 and radius 0.5 it runs from 0.5 to 7.5.
    const float ahead[2] = {position[0] + 2.0f * velocity[0], position[2] + 2.0f * velocity[2]};
    box[0] = std::min(position[0], ahead[0]) - radius;
    box[1] = std::min(position[2], ahead[1]) - radius;
    box[2] = std::max(position[0], ahead[0]) + radius;
    box[3] = std::max(position[2], ahead[1]) + radius;
}

// Straight-line ground distance to the end of the path, capped at range. A result equal to range
// means the goal is at least that far or not in sight: with two or more corners, the last must be
// the path's end to be measured.
float DistanceToGoal(const SimAgent& agent, float range)
{
    if (agent.cornerCount < 2)
        return std::min(range, NavVDist2D(agent.position, agent.corridor.GetTarget()));
    const int last = agent.cornerCount - 1;
    if (IsEndCorner(agent, last))
        return std::min(range, NavVDist2D(agent.position, &agent.cornerPoints[last * 3]));
    return range;
}

// Steers slightly wide of the first corner to prepare for the turn to the second. With the agent
// at the origin and corners at (4, 0) and (4, 3), half of 4 times (0.8, 0.6) is taken from (4, 0),
// leaving (2.4, -1.2) before normalising. With one corner both offsets agree and the result points
// straight at it.
void SmoothSteerDirection(const SimAgent& agent, float* direction)
{
    direction[0] = direction[1] = direction[2] = 0.0f;
    if (agent.cornerCount == 0)
        return;
    const float* p0 = &agent.cornerPoints[0];
    const float* p1 = &agent.cornerPoints[std::min(1, agent.cornerCount - 1) * 3];
    float d0[3] = {p0[0] - agent.position[0], 0.0f, p0[2] - agent.position[2]};
    float d1[3] = {p1[0] - agent.position[0], 0.0f, p1[2] - agent.position[2]};
    const float l0 = std::sqrt(GroundLengthSqr(d0));
    // A second corner practically under the agent has no usable direction, so its tiny offset is
    // left as it is.
    if (std::sqrt(GroundLengthSqr(d1)) > 0.001f)
        NormaliseGround(d1);
    direction[0] = d0[0] - d1[0] * l0 * 0.5f;
    direction[2] = d0[2] - d1[2] * l0 * 0.5f;
    NormaliseGround(direction);
}

int InsertNeighbour(AgentNeighbour* list, int count, int id, float key, int max)
{
    int at;
    // A key equal to the last one goes straight to the end, which also settles runs of equal keys,
    // such as the 0 of touching neighbours, without a search.
    if (count > 0 && key == list[count - 1].key)
        at = count;
    else
    {
        at = 0;
        while (at < count && list[at].key < key)
            at++;
    }
    // The list is full and the new key is no better than its entries, so it is dropped.
    if (at >= max)
        return count;
    // In a full list the last entry falls out. With 8 of 8 used and an insertion at 3, min(8, 7) -
    // 3 = 4 entries move up and the old entry 7 is overwritten.
    const int moved = std::min(count, max - 1) - at;
    if (moved > 0)
        std::memmove(&list[at + 1], &list[at], sizeof(AgentNeighbour) * size_t(moved));
    list[at].id = id;
    list[at].key = key;
    return std::min(count + 1, max);
}

// --- Neighbourhood ---

float CrowdSim::ShareOf(const SimAgent& agent, SInt32 otherPriority) const
{
    if (agent.params.priority == otherPriority)
        return 0.5f;
    return agent.params.priority < otherPriority ? 1.0f : 0.0f;
}

const SimAgent* CrowdSim::NeighbourAgent(int id, int activeCount) const
{
    return id >= 0 && id < activeCount ? m_ActiveList[id] : nullptr;
}

// Ids from activeCount upwards address obstacle slots: with 3 active agents, id 5 is slot 2.
// GetObstacle gives null for a free or out-of-range slot, so an outdated id yields nothing.
const CrowdObstacle* CrowdSim::NeighbourObstacle(int id, int activeCount) const
{
    return id >= activeCount ? GetObstacle(id - activeCount) : nullptr;
}

// Refills the grid from the current positions and velocities. It must run before
// CollectNeighbours, and the ids it stores are valid for this step's active list alone.
void CrowdSim::FillGrid(int activeCount)
{
    const int agents = std::min(activeCount, int(kMaxGridIds));
    // Obstacle ids follow the agents' ids, so obstacles get what is left of the 16-bit range. A
    // negative result simply skips the loops.
    const int obstacles = std::min(m_ObstacleCapacity, int(kMaxGridIds) - activeCount);
    float sizeX = 0.0f, sizeZ = 0.0f;
    for (int i = 0; i < agents; i++)
    {
        const SimAgent& a = *m_ActiveList[i];
        // This is the width of the box from AgentQueryBounds: velocity 3 and radius 0.5 give 7.
        // The largest width on each axis is needed before the first item can be added.
        sizeX = std::max(sizeX, 2.0f * std::fabs(a.velocity[0]) + 2.0f * a.params.radius);
        sizeZ = std::max(sizeZ, 2.0f * std::fabs(a.velocity[2]) + 2.0f * a.params.radius);
    }
    for (int j = 0; j < obstacles; j++)
    {
        if (!m_ObstacleUsed[j])
            continue;
        const CrowdObstacle& o = m_Obstacles[j];
        sizeX = std::max(sizeX, 2.0f * std::fabs(o.velocity[0]) + 2.0f * o.radius);
        sizeZ = std::max(sizeZ, 2.0f * std::fabs(o.velocity[2]) + 2.0f * o.radius);
    }
    m_Grid->Clear(sizeX, sizeZ);
    float box[4];
    for (int i = 0; i < agents; i++)
    {
        const SimAgent& a = *m_ActiveList[i];
        AgentQueryBounds(a.velocity, a.position, a.params.radius, box);
        m_Grid->AddItem(UInt16(i), box[0], box[1], box[2], box[3]);
    }
    for (int j = 0; j < obstacles; j++)
    {
        if (!m_ObstacleUsed[j])
            continue;
        const CrowdObstacle& o = m_Obstacles[j];
        AgentQueryBounds(o.velocity, o.position, o.radius, box);
        m_Grid->AddItem(UInt16(activeCount + j), box[0], box[1], box[2], box[3]);
    }
}

// Picks the neighbours that matter within the next 2 seconds and sorts them by time to contact,
// with the nearest in time first. At most kMaxGridQuery candidates are looked at and
// kMaxNeighbours kept.
void CrowdSim::CollectNeighbours(SimAgent& agent, int activeIndex, int activeCount)
{
    float box[4];
    AgentQueryBounds(agent.velocity, agent.position, agent.params.radius, box);
    UInt16 ids[kMaxGridQuery];
    const int n = m_Grid->QueryItems(box[0], box[1], box[2], box[3], ids, kMaxGridQuery);
    agent.neighbourCount = 0;
    for (int k = 0; k < n; k++)
    {
        const int id = ids[k];
        const float *position, *velocity;
        float radius, height;
        if (const SimAgent* other = NeighbourAgent(id, activeCount))
        {
            // Agents of lower priority are ignored, since it is they who give way. Equal
            // priorities see each other.
            if (id == activeIndex || other->params.priority < agent.params.priority)
                continue;
            position = other->position;
            velocity = other->velocity;
            radius = other->params.radius;
            height = other->params.height;
        }
        else if (const CrowdObstacle* obstacle = NeighbourObstacle(id, activeCount))
        {
            position = obstacle->position;
            velocity = obstacle->velocity;
            radius = obstacle->radius;
            height = obstacle->height;
        }
        else
            continue;
        // No overlap in height, as on different floors, means no conflict however close the two
        // are on the ground.
        if (position[1] > agent.position[1] + agent.params.height || agent.position[1] > position[1] + height)
            continue;
        const float dist = NavVDist2D(agent.position, position);
        const float gap = dist - radius - agent.params.radius;
        float key = 0.0f;
        // Touching or overlapping bodies keep key 0 and come first, whichever way they are moving.
        if (gap >= 0.00001f)
        {
            // The relative velocity projected on the offset, still multiplied by dist, which the
            // next line cancels. For dist 5, radii 0.5 and 0.5 and a closing speed of 2, the gap
            // is 4, closing is 10 and the key is 4 * 5 / 10 = 2 seconds, just within the limit.
            const float closing = (agent.velocity[0] - velocity[0]) * (position[0] - agent.position[0]) +
                                  (agent.velocity[2] - velocity[2]) * (position[2] - agent.position[2]);
            key = gap * dist / closing; // seconds to contact
            // A pair moving apart gives a negative key and one keeping its distance an infinite
            // one. The negated form rejects NaN as well.
            if (!(key >= 0.0f && key <= 2.0f))
                continue;
        }
        agent.neighbourCount =
            InsertNeighbour(agent.neighbours, agent.neighbourCount, id, key, SimAgent::kMaxNeighbours);
    }
}

void CrowdSim::RefreshWalls(SimAgent& agent)
{
    const Corridor& corridor = agent.corridor;
    // Near the goal or a link the walls are dropped, so that Plan does not steer the agent away
    // from a point it has to reach. The corners tested here are those of the previous step,
    // because new ones are found later in Update.
    const bool atEnd = corridor.GetFirstPoly() == corridor.GetLastPoly() ||
                       (agent.cornerCount > 0 && (IsEndCorner(agent, 0) || IsLinkCorner(agent, 0)));
    if (atEnd)
    {
        agent.walls.Reset();
        return;
    }
    const float speed =
        std::sqrt(agent.velocity[0] * agent.velocity[0] + agent.velocity[1] * agent.velocity[1] +
                  agent.velocity[2] * agent.velocity[2]);
    const float range = 2.0f * speed + agent.params.radius;
    // The cached walls are reused until the agent has moved a quarter of the range from where they
    // were gathered. At speed 3 and radius 0.5 the range is 6.5 and the threshold 1.625.
    if (NavVDist2DSqr(agent.walls.GetCenter(), agent.position) >= (range * 0.25f) * (range * 0.25f))
        agent.walls.Update(corridor.GetFirstPoly(), agent.position, range, *m_Query,
                           AgentFilter(IndexOf(agent)));
}

// Optimises at most one corridor per step, which keeps the cost flat as the crowd grows. The agent
// that has waited longest past the interval is taken; the others keep their time and move up in
// later steps. Corridors of one or two polygons are passed over.
void CrowdSim::UpdateTopologyOptimisation(int activeCount, float dt)
{
    SimAgent* chosen = nullptr;
    for (int i = 0; i < activeCount; i++)
    {
        SimAgent& agent = *m_ActiveList[i];
        if (agent.state != kSimAgentWalking || !(agent.params.updateFlags & kAgentOptimiseTopology) ||
            agent.corridor.GetPathCount() <= 2)
            continue;
        agent.topologyTime += dt;
        if (agent.topologyTime >= kTopologyInterval &&
            (chosen == nullptr || agent.topologyTime > chosen->topologyTime))
            chosen = &agent;
    }
    if (chosen == nullptr)
        return;
    chosen->corridor.OptimiseTopology(*m_Query, AgentFilter(IndexOf(*chosen)));
    chosen->topologyTime = 0.0f;
}

// --- Corners, validity and off-mesh links ---

void CrowdSim::FindAgentCorners(SimAgent& agent)
{
    const LayerFilter& filter = AgentFilter(IndexOf(agent));
    Corridor& corridor = agent.corridor;
    agent.cornerCount = corridor.FindCorners(agent.cornerPoints, agent.cornerFlags, agent.cornerPolys,
                                             SimAgent::kMaxCorners, *m_Query);
    if (agent.cornerCount == 0 || !(agent.params.updateFlags & kAgentOptimiseVisibility))
        return;
    const float* c0 = &agent.cornerPoints[0];
    if (agent.cornerCount == 1)
    {
        corridor.OptimiseVisibility(c0, NavVDist2D(corridor.GetPosition(), c0), *m_Query, filter);
        return;
    }
    // Shortcut to the second corner only where it is unblocked and cheaper than going via the first.
    const float* c1 = &agent.cornerPoints[3];
    float t, normal[3], direct, viaFirst, fromFirst;
    UInt32 blocking;
    m_Query->CastRayCost(corridor.GetFirstPoly(), corridor.GetPosition(), c1, filter, &t, normal, &blocking,
                         &direct);
    // A t of 1 means the ray reached the second corner; anything else means it was blocked.
    if (t != 1.0f)
        return;
    // Layer costs can make the straight line dearer than the detour, so the two legs are priced as
    // well. A direct cost of 9 against 4 + 6 takes the shortcut, while equal costs keep the
    // corridor.
    m_Query->CastRayCost(corridor.GetFirstPoly(), corridor.GetPosition(), c0, filter, &t, normal, &blocking,
                         &viaFirst);
    m_Query->CastRayCost(agent.cornerPolys[0], c0, c1, filter, &t, normal, &blocking, &fromFirst);
    if (direct < viaFirst + fromFirst)
        corridor.OptimiseVisibility(c1, NavVDist2D(corridor.GetPosition(), c1), *m_Query, filter);
}

// Checks the corridor against the agent's current filter, but no further than the polygon of the
// first corner. With path A, B, C, D and the corner on C, a blocked D does not invalidate the path
// yet. An empty corridor keeps its old validity.
void CrowdSim::RefreshPathValidity(SimAgent& agent)
{
    const Corridor& corridor = agent.corridor;
    const int count = corridor.GetPathCount();
    if (count == 0)
        return;
    const PolyRef* path = corridor.GetPath();
    // Without a usable corner the check covers the current polygon and the next one.
    PolyRef target = path[std::min(1, count - 1)];
    if (agent.cornerCount > 0 && agent.cornerPolys[0] != 0)
        target = agent.cornerPolys[0];
    const LayerFilter& filter = AgentFilter(IndexOf(agent));
    bool valid = true;
    for (int i = 0; i < count && valid; i++)
    {
        valid = m_Query->PolygonPasses(path[i], filter);
        if (path[i] == target)
            break;
    }
    agent.corridor.SetValid(valid);
}

// Moves an agent from walking to waiting when it comes close to a link entry, and on to the link
// when that is free. A waiting agent retries in each step, and Steer holds it at zero speed
// meanwhile.
void CrowdSim::TriggerOffMeshLinks(SimAgent& agent)
{
    // A radius of 0.4 starts the wait within 0.9 of the link corner.
    const float trigger = 2.25f * agent.params.radius;
    const int last = agent.cornerCount - 1;
    if (last >= 0 && IsLinkCorner(agent, last) &&
        NavVDist2DSqr(&agent.cornerPoints[last * 3], agent.position) < trigger * trigger)
        agent.state = kSimAgentWaitingAtLink;
    else if (agent.state == kSimAgentWaitingAtLink)
        agent.state = kSimAgentWalking;
    if (agent.state != kSimAgentWaitingAtLink)
        return;
    // The waiting state has just been confirmed by the test on the last corner, so last is a valid
    // index here.
    const PolyRef link = agent.cornerPolys[last];
    UInt16 linkState = 0;
    if (NavMeshStatusFailed(m_Mesh->GetOffMeshLinkState(link, &linkState)) ||
        !(linkState & kOffMeshLinkActivated) || (linkState & kOffMeshLinkOccupied))
        return;
    const int index = IndexOf(agent);
    LinkTraversal& traversal = m_Traversals[index];
    // The corridor fills in the entry and exit points. If it fails, the link has not been claimed
    // and the agent goes on waiting.
    if (!agent.corridor.StartLinkTraversal(link, traversal.entryPoint, traversal.exitPoint, *m_Query))
        return;
    // Claimed at once, so that an agent handled later in this same pass finds the link occupied.
    // The claim is given back by AnimateLinkTraversal or CompleteLinkTraversal.
    m_Mesh->SetOffMeshLinkOccupied(link, true);
    NavVCopy(traversal.startPoint, agent.position);
    traversal.link = link;
    traversal.active = 1;
    traversal.elapsed = 0.0f;
    traversal.length = NavVDist2D(traversal.entryPoint, traversal.exitPoint);
    agent.state = kSimAgentOnLink;
    agent.cornerCount = 0;
    agent.neighbourCount = 0;
}

// --- Steering ---

void CrowdSim::Steer(SimAgent& agent, int activeCount, float dt)
{
    float direction[3] = {0.0f, 0.0f, 0.0f};
    if (agent.params.updateFlags & kAgentAnticipateTurns)
        SmoothSteerDirection(agent, direction);
    else if (agent.state == kSimAgentWalking)
    {
        const float* toward = nullptr;
        if (agent.cornerCount > 0)
            toward = &agent.cornerPoints[0];
        else if (agent.corridor.GetPathCount() > 0)
            toward = agent.corridor.GetTarget();
        if (toward != nullptr)
        {
            direction[0] = toward[0] - agent.position[0];
            direction[2] = toward[2] - agent.position[2];
            NormaliseGround(direction);
        }
    }
    float speed = agent.stopped || agent.state == kSimAgentWaitingAtLink ? 0.0f : agent.params.maxSpeed;

    if (agent.params.updateFlags & kAgentBraking)
    {
        // Braking begins within one agent diameter of the goal. The step is how far the current
        // velocity carries the agent in this frame.
        const float slowDistance = 2.0f * agent.params.radius;
        const float d = DistanceToGoal(agent, slowDistance);
        const float step =
            std::sqrt(agent.velocity[0] * agent.velocity[0] + agent.velocity[1] * agent.velocity[1] +
                      agent.velocity[2] * agent.velocity[2]) *
            dt;
        // Arrival: the goal lies within this frame's movement. The second test is for fast agents,
        // since d is capped at the slow distance: with a slow distance of 1, a step of 3 and the
        // goal 2.5 away, d is 1 and fails the first test, while measuring up to 3 finds the goal.
        if ((d < step + 0.0001f && d < slowDistance) ||
            (slowDistance < step && DistanceToGoal(agent, step) < step))
        {
            speed = 0.0f;
            // The agent is put on the corridor's end and its velocity cleared, so that it does not
            // overshoot and turn back.
            agent.corridor.SnapToEnd();
            NavVCopy(agent.position, agent.corridor.GetPosition());
            std::memset(agent.velocity, 0, sizeof(agent.velocity));
            agent.walls.Reset();
            agent.braking = 1;
        }
        else if (d < slowDistance)
        {
            // Full speed is kept down to a third of the slow distance, then falls in proportion:
            // with a slow distance of 1, d = 0.2 gives 0.6 of the speed. The braking mark makes
            // Integrate use this velocity directly.
            speed *= std::min(1.0f, 3.0f * d / slowDistance);
            agent.walls.Reset();
            agent.braking = 1;
        }
    }
    agent.desiredSpeed = speed;
    agent.desiredVelocity[0] = direction[0] * speed;
    agent.desiredVelocity[1] = 0.0f;
    agent.desiredVelocity[2] = direction[2] * speed;

    if (agent.params.updateFlags & kAgentSeparation)
        Separate(agent, activeCount);
}

// Pushes the desired velocity away from nearby agents; obstacles are skipped. The neighbour list
// is filled for agents with kAgentAvoidance, so without that flag separation has no effect.
void CrowdSim::Separate(SimAgent& agent, int activeCount)
{
    const float separation = 2.5f * agent.params.radius;
    agent.displacement[0] = agent.displacement[1] = agent.displacement[2] = 0.0f;
    float count = 0.0f;
    for (int k = 0; k < agent.neighbourCount; k++)
    {
        const SimAgent* other = NeighbourAgent(agent.neighbours[k].id, activeCount);
        if (other == nullptr)
            continue;
        const float diff[3] = {agent.position[0] - other->position[0], 0.0f,
                               agent.position[2] - other->position[2]};
        const float distSq = GroundLengthSqr(diff);
        // Beyond the separation distance there is no push, and at practically the same spot there
        // is no direction to push in, nor a distance to divide by.
        if (distSq < 0.00001f || distSq > separation * separation)
            continue;
        const float dist = std::sqrt(distSq);
        // The weight falls from 0.7 at contact of the centres to 0 at the separation distance. For
        // radius 0.5 that distance is 1.25, and a neighbour at 0.625 gets (1 - 0.25) * 0.7 =
        // 0.525.
        const float w = (1.0f - (dist / separation) * (dist / separation)) * 0.7f;
        // Dividing by dist makes diff a unit vector. The factor 2 cancels the half share of equal
        // priorities, so a pair of equals uses the full weight.
        const float k2 = 2.0f * ShareOf(agent, other->params.priority) * w / dist;
        agent.displacement[0] += diff[0] * k2;
        agent.displacement[2] += diff[2] * k2;
        count += 1.0f;
    }
    if (count <= 0.0001f)
        return;
    const float inv = 1.0f / count;
    agent.desiredVelocity[0] += agent.displacement[0] * inv;
    agent.desiredVelocity[2] += agent.displacement[2] * inv;
    const float lengthSq = GroundLengthSqr(agent.desiredVelocity);
    const float speedSq = agent.desiredSpeed * agent.desiredSpeed;
    if (lengthSq > speedSq)
    {
        const float scale = speedSq / lengthSq;
        agent.desiredVelocity[0] *= scale;
        agent.desiredVelocity[2] *= scale;
    }
}

// --- Planning ---

void CrowdSim::Plan(SimAgent& agent, int activeIndex, int activeCount, CrowdDebugInfo* debug,
                    CrowdTimer& timer)
{
    if (!(agent.params.updateFlags & kAgentAvoidance))
    {
        NavVCopy(agent.plannedVelocity, agent.desiredVelocity);
        return;
    }
    // One planner serves the whole crowd, so the circles and segments of the agent before must be
    // cleared.
    m_Planner->Reset();
    for (int k = 0; k < agent.neighbourCount; k++)
    {
        const int id = agent.neighbours[k].id;
        if (const SimAgent* other = NeighbourAgent(id, activeCount))
            m_Planner->AddCircle(other->position, other->params.radius,
                                 ShareOf(agent, other->params.priority), other->velocity,
                                 other->desiredVelocity);
        else if (const CrowdObstacle* obstacle = NeighbourObstacle(id, activeCount))
            m_Planner->AddCircle(obstacle->position, obstacle->radius, 1.0f, obstacle->velocity,
                                 obstacle->velocity);
    }
    const float* c = agent.position;
    for (int k = 0; k < agent.walls.GetSegmentCount(); k++)
    {
        const WallSegment& segment = agent.walls.GetSegment(k);
        const float* p = segment.start;
        const float* q = segment.end;
        // Only walls the agent faces from their front side.
        if ((p[2] - c[2]) * (q[0] - c[0]) - (q[2] - c[2]) * (p[0] - c[0]) >= 0.0f)
            m_Planner->AddSegment(p, q, segment.wall);
    }
    float target[3];
    AgentSteeringTarget(target, agent);
    // The modulo keeps an index above 7 inside the table; 9 reads set 1.
    const VelocityPlannerParams& params = m_PlannerParams[agent.params.plannerIndex % kMaxPlannerParams];
    PlannerDebugSamples* samples =
        debug != nullptr && debug->agentIndex == activeIndex ? debug->samples : nullptr;
    PhaseScope phase(timer, kCrowdPhasePlannerCall);
    if (params.gridSize != 0)
        m_VelocitySampleCount +=
            m_Planner->SampleGrid(agent.position, agent.params.radius, agent.desiredSpeed, agent.velocity,
                                  agent.desiredVelocity, target, agent.plannedVelocity, params, samples);
    else
        m_VelocitySampleCount +=
            m_Planner->SampleAdaptive(agent.position, agent.params.radius, agent.desiredSpeed, agent.velocity,
                                      agent.desiredVelocity, target, agent.plannedVelocity, params, samples);
}

// --- Integration and collisions ---

void CrowdSim::Integrate(SimAgent& agent, float dt)
{
    // The old position is parked here until the end of Update, where the real velocity is worked
    // out from it. Agents on a link need it too, so this comes before the early return.
    NavVCopy(agent.measuredVelocity, agent.position);
    if (agent.state == kSimAgentOnLink)
        return;
    if (agent.braking)
    {
        NavVCopy(agent.plannedVelocity, agent.desiredVelocity);
        NavVCopy(agent.velocity, agent.desiredVelocity);
    }
    for (int k = 0; k < 3; k++)
        agent.position[k] += agent.velocity[k] * dt;
    if (agent.braking)
        return;
    float change[3];
    NavVSub(change, agent.plannedVelocity, agent.velocity);
    const float length = std::sqrt(change[0] * change[0] + change[1] * change[1] + change[2] * change[2]);
    // An acceleration of 8 over 0.05 seconds allows a change of 0.4; a wanted change of 2 is
    // scaled by 0.2 and spread over several steps.
    const float maxChange = agent.params.maxAcceleration * dt;
    if (length > maxChange)
    {
        const float scale = maxChange / length;
        change[0] *= scale;
        change[1] *= scale;
        change[2] *= scale;
    }
    for (int k = 0; k < 3; k++)
        agent.velocity[k] += change[k];
}

// Pushes overlapping bodies apart in a few rounds. In each round all displacements are computed
// from the same positions and applied afterwards, so the result does not depend on the order of
// the agents within a round.
void CrowdSim::ResolveCollisions(int activeCount)
{
    for (int iteration = 0; iteration < kCollisionIterations; iteration++)
    {
        for (int i = 0; i < activeCount; i++)
        {
            SimAgent& agent = *m_ActiveList[i];
            if (agent.state == kSimAgentOnLink)
                continue;
            agent.displacement[0] = agent.displacement[1] = agent.displacement[2] = 0.0f;
            float count = 0.0f;
            for (int k = 0; k < agent.neighbourCount; k++)
            {
                const int id = agent.neighbours[k].id;
                const float* position;
                float radius;
                SInt32 priority;
                int index;
                if (const SimAgent* other = NeighbourAgent(id, activeCount))
                {
                    position = other->position;
                    radius = other->params.radius;
                    priority = other->params.priority;
                    index = IndexOf(*other);
                }
                else if (const CrowdObstacle* obstacle = NeighbourObstacle(id, activeCount))
                {
                    position = obstacle->position;
                    radius = obstacle->radius;
                    priority = kObstaclePriority;
                    index = activeCount;
                }
                else
                    continue;
                float diff[3] = {agent.position[0] - position[0], 0.0f, agent.position[2] - position[2]};
                const float reach = agent.params.radius + radius;
                const float distSq = GroundLengthSqr(diff);
                if (distSq > reach * reach)
                    continue;
                const float dist = std::sqrt(distSq);
                float k2;
                // Corrects 0.7 of the overlap per round, split by priority. With a reach of 1, a
                // distance of 0.8 and equal priorities, the agent moves 0.5 * 0.2 * 0.7 = 0.07.
                // The division by dist normalises diff.
                if (dist >= 0.0001f)
                    k2 = ShareOf(agent, priority) * (reach - dist) * 0.7f / dist;
                else
                {
                    // Coincident: part sideways to the desired velocity, each way decided by the indices.
                    const bool below = index < IndexOf(agent);
                    // For a desired velocity of (1, 0) on the ground, one index order gives (0, 1)
                    // and the other (0, -1), so two agents heading the same way part in opposite
                    // directions.
                    diff[0] = below ? -agent.desiredVelocity[2] : agent.desiredVelocity[2];
                    diff[2] = below ? agent.desiredVelocity[0] : -agent.desiredVelocity[0];
                    k2 = 0.01f;
                }
                agent.displacement[0] += diff[0] * k2;
                agent.displacement[2] += diff[2] * k2;
                count += 1.0f;
            }
            // The mean is used, so that an agent pressed from several sides does not add up the
            // corrections and jump too far.
            if (count > 0.0001f)
            {
                const float inv = 1.0f / count;
                agent.displacement[0] *= inv;
                agent.displacement[2] *= inv;
            }
        }
        for (int i = 0; i < activeCount; i++)
        {
            SimAgent& agent = *m_ActiveList[i];
            if (agent.state == kSimAgentOnLink)
                continue;
            agent.position[0] += agent.displacement[0];
            agent.position[2] += agent.displacement[2];
        }
    }
}

// --- Link animation ---

void CrowdSim::AnimateLinkTraversal(SimAgent& agent, float dt)
{
    LinkTraversal& traversal = m_Traversals[IndexOf(agent)];
    if (agent.stopped || !traversal.active || !(agent.params.updateFlags & kAgentTraverseLinks))
        return;
    // A distance, not a time: links are crossed at twice the agent's maximum speed.
    traversal.elapsed += 2.0f * agent.params.maxSpeed * dt;
    // The crossing is over, so the link is released for others. The position is still set below,
    // to the exit point, and the corridor pass in Update already treats the agent as walking.
    if (traversal.elapsed > traversal.length)
    {
        agent.state = kSimAgentWalking;
        m_Mesh->SetOffMeshLinkOccupied(traversal.link, false);
        traversal.active = 0;
    }
    // For radius 0.5 and length 4 the first leg covers min(1.125, 0.6) = 0.6. At elapsed 2.3 the
    // second leg has t = (2.3 - 0.6) / 3.4 = 0.5.
    const float approach = std::min(2.25f * agent.params.radius, 0.15f * traversal.length);
    if (traversal.elapsed >= approach)
    {
        // Clamped: past the end (or over a link of length 0) the agent stands on the exit point.
        const float span = traversal.length - approach;
        const float t = span > 0.0f ? std::min(1.0f, (traversal.elapsed - approach) / span) : 1.0f;
        NavVLerp(agent.position, traversal.entryPoint, traversal.exitPoint, t);
    }
    else
        NavVLerp(agent.position, traversal.startPoint, traversal.entryPoint, traversal.elapsed / approach);
}

// --- Update ---

void CrowdSim::Update(float dt, CrowdDebugInfo* debug, CrowdTimer& timer)
{
    // Cleared before the early return, so a step without active agents reports 0 samples.
    m_VelocitySampleCount = 0;
    int activeCount = 0;
    // Slots are visited in order, which gives the list positions that this step uses as ids.
    for (int i = 0; i < m_MaxAgents; i++)
    {
        if (m_Agents[i].active)
            m_ActiveList[activeCount++] = &m_Agents[i];
    }
    if (activeCount == 0)
        return;

    {
        PhaseScope phase(timer, kCrowdPhasePathRequests);
        // New paths have to be in the corridors before the topology pass and the corner search
        // read them.
        UpdatePathRequests();
        UpdateTopologyOptimisation(activeCount, dt);
    }
    {
        PhaseScope neighbourhood(timer, kCrowdPhaseNeighbourhood);
        {
            PhaseScope phase(timer, kCrowdPhaseGrid);
            FillGrid(activeCount);
        }
        PhaseScope phase(timer, kCrowdPhaseNeighboursAndWalls);
        for (int i = 0; i < activeCount; i++)
        {
            SimAgent& agent = *m_ActiveList[i];
            // A list not refilled this step would hold ids of an earlier step's active list.
            if (agent.state == kSimAgentOnLink || !(agent.params.updateFlags & kAgentAvoidance))
                agent.neighbourCount = 0;
            else
                CollectNeighbours(agent, i, activeCount);
        }
        // Walls come after all neighbour lists and read the corridor and corners as they stand
        // before this step's corner search.
        for (int i = 0; i < activeCount; i++)
        {
            SimAgent& agent = *m_ActiveList[i];
            if (agent.state != kSimAgentOnLink && (agent.params.updateFlags & kAgentAvoidance))
                RefreshWalls(agent);
        }
    }
    {
        PhaseScope phase(timer, kCrowdPhaseSteering);
        for (int i = 0; i < activeCount; i++)
        {
            if (m_ActiveList[i]->state == kSimAgentWalking)
                FindAgentCorners(*m_ActiveList[i]);
        }
        // Must follow the corner search, whose first corner polygon sets how far the check goes.
        // Idle agents are checked as well.
        for (int i = 0; i < activeCount; i++)
            RefreshPathValidity(*m_ActiveList[i]);
        for (int i = 0; i < activeCount; i++)
        {
            if (m_ActiveList[i]->state != kSimAgentOnLink)
                TriggerOffMeshLinks(*m_ActiveList[i]);
        }
        // Cleared for all agents, because Steer skips idle ones and an old mark would make
        // Integrate bypass the planner.
        for (int i = 0; i < activeCount; i++)
            m_ActiveList[i]->braking = 0;
        for (int i = 0; i < activeCount; i++)
        {
            SimAgent& agent = *m_ActiveList[i];
            if (agent.state != kSimAgentIdle && agent.state != kSimAgentOnLink)
                Steer(agent, activeCount, dt);
        }
    }
    {
        PhaseScope phase(timer, kCrowdPhasePlanning);
        for (int i = 0; i < activeCount; i++)
        {
            if (m_ActiveList[i]->state != kSimAgentOnLink)
                Plan(*m_ActiveList[i], i, activeCount, debug, timer);
        }
    }
    {
        PhaseScope phase(timer, kCrowdPhaseIntegration);
        for (int i = 0; i < activeCount; i++)
            Integrate(*m_ActiveList[i], dt);
        // Runs once all agents have moved, so overlaps are judged at the new positions.
        ResolveCollisions(activeCount);
    }
    PhaseScope phase(timer, kCrowdPhaseSteering);
    for (int i = 0; i < activeCount; i++)
        AnimateLinkTraversal(*m_ActiveList[i], dt);
    for (int i = 0; i < activeCount; i++)
    {
        SimAgent& agent = *m_ActiveList[i];
        if (agent.state == kSimAgentOnLink)
            continue;
        // Integration and collisions move agents freely; this brings them back to where their
        // corridor can follow. Agents on a link are left out, since the link animation sets their
        // position.
        agent.corridor.MovePosition(agent.position, *m_Query, AgentFilter(IndexOf(agent)));
        NavVCopy(agent.position, agent.corridor.GetPosition());
    }
    // Requires a dt other than zero.
    const float invDt = 1.0f / dt;
    for (int i = 0; i < activeCount; i++)
    {
        SimAgent& agent = *m_ActiveList[i];
        float moved[3];
        // The parked old position becomes a velocity here. It includes collision and corridor
        // corrections, so it can differ from the agent's own velocity, for instance when a wall
        // holds it back.
        NavVSub(moved, agent.position, agent.measuredVelocity);
        agent.measuredVelocity[0] = moved[0] * invDt;
        agent.measuredVelocity[1] = moved[1] * invDt;
        agent.measuredVelocity[2] = moved[2] * invDt;
    }
}
