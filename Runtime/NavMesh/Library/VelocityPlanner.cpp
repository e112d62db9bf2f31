/*
 * Picks a velocity for an agent by scoring candidate velocities against nearby circles and line
 * segments and keeping the one with the lowest penalty. Init sizes the obstacle arrays; then, for
 * each agent, Reset empties them, the obstacles are added, and SampleGrid or SampleAdaptive runs.
 * Both samplers begin with BeginSampling, which settles the trivial cases and stores per-obstacle
 * values, parameters and scales in the planner for ScoreSample to read. Obstacles must therefore
 * be in place before sampling starts, and one planner cannot serve two sampling calls at once.
 */
#include "Runtime/NavMesh/Library/VelocityPlanner.h"

#include "Runtime/NavMesh/Library/NavMeshAllocator.h"
#include "Runtime/NavMesh/Library/NavMeshGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
// The adaptive pattern is one centre point plus up to 32 points on each of 4 rings, 129 in all.
// SampleAdaptive sizes a stack array with this and clamps its parameters to the same limits.
enum
{
    kMaxAdaptiveDivisions = 32,
    kMaxAdaptiveRings = 4,
    kMaxPatternPoints = 1 + kMaxAdaptiveDivisions * kMaxAdaptiveRings
};

// Uses x and z only; height plays no part.
inline float Dot2D(const float* a, const float* b)
{
    return a[0] * b[0] + a[2] * b[2];
}

inline float Length2D(float x, float z)
{
    return std::sqrt(x * x + z * z);
}

// Times (t0, t1) along vab at which the agent touches the circle; false when it never does or barely
// moves.
bool SweepCircleCircle(const float* vab, const PlannerCircle& c, float& t0, float& t1)
{
    // Solves a*t*t - 2*b*t + clearanceSq = 0 for the times when the centres are one radius sum
    // apart. With offset (5, 0), radius sum 1 and vab (2, 0), a is 4, b is 10 and clearanceSq is
    // 24, so the root is 2 and contact lasts from t0 = 2 to t1 = 3.
    const float a = Dot2D(vab, vab);
    if (a < 0.0001f)
        return false;
    const float b = vab[0] * c.offset[0] + vab[2] * c.offset[1];
    const float disc = b * b - a * c.clearanceSq;
    if (disc < 0.0f)
        return false;
    const float root = std::sqrt(disc);
    t0 = (b - root) / a;
    t1 = (b + root) / a;
    return true;
}

// Whether the ray from p along v crosses the segment start–end; t is the parameter the time of
// impact is derived from.
bool IntersectRaySegment(const float* start, const float* v, const float* end, const float* p, float& t)
{
    const float ex = end[0] - start[0], ez = end[2] - start[2];
    // A value near zero means that the ray and the segment are parallel, or that one of them has
    // almost no length.
    const float den = v[2] * ex - v[0] * ez;
    if (std::fabs(den) < 0.000001f)
        return false;
    const float wx = p[0] - start[0], wz = p[2] - start[2];
    // Here t runs along v from p, and s along the segment. From the origin with v (2, 0), a
    // segment at x = 1 from z = -1 to 1 gives t = 0.5 and s = 0.5. Since t may not exceed 1, hits
    // more than one time unit ahead are not reported.
    t = (ez * wx - ex * wz) / den;
    const float s = (wx * v[2] - wz * v[0]) / den;
    return t >= 0.0f && t <= 1.0f && s >= 0.0f && s <= 1.0f;
}

// Without a recorder, or with a full one, the sample is skipped and scoring goes on. The target
// term has no array of its own, so the recorded parts can add up to less than the penalty.
void AppendDebugSample(PlannerDebugSamples* debug, const float* candidate, float sampleSize, float penalty,
                       float desiredPenalty, float currentPenalty, float sidePenalty, float impactPenalty)
{
    if (debug == nullptr || debug->count >= debug->capacity)
        return;
    const int i = debug->count++;
    NavVCopy(&debug->velocities[i * 3], candidate);
    debug->sampleSizes[i] = sampleSize;
    debug->penalties[i] = penalty;
    debug->desiredVelocityPenalties[i] = desiredPenalty;
    debug->currentVelocityPenalties[i] = currentPenalty;
    debug->sidePenalties[i] = sidePenalty;
    debug->timeOfImpactPenalties[i] = impactPenalty;
}
} // namespace

// --- Debug samples ---

PlannerDebugSamples* PlannerDebugSamples::Create(int capacity)
{
    void* block = NavMeshAllocate(sizeof(PlannerDebugSamples));
    if (block == nullptr)
        return nullptr;
    PlannerDebugSamples* debug = new (block) PlannerDebugSamples();
    std::memset(debug, 0, sizeof(*debug));
    // A negative capacity counts as zero.
    const size_t n = size_t(std::max(capacity, 0));
    debug->velocities = static_cast<float*>(NavMeshAllocate(sizeof(float) * 3 * n));
    float** arrays[] = {&debug->sampleSizes,
                        &debug->penalties,
                        &debug->desiredVelocityPenalties,
                        &debug->currentVelocityPenalties,
                        &debug->sidePenalties,
                        &debug->timeOfImpactPenalties};
    bool ok = debug->velocities != nullptr;
    // The loop carries on after a failure; ok remembers it, and a single Destroy then gives back
    // whatever was obtained.
    for (float** array : arrays)
    {
        *array = static_cast<float*>(NavMeshAllocate(sizeof(float) * n));
        ok = ok && *array != nullptr;
    }
    if (!ok)
    {
        debug->Destroy();
        return nullptr;
    }
    // Capacity stays 0 until every array exists.
    debug->capacity = int(n);
    return debug;
}

// Each array is stretched over its own range, so afterwards the parts no longer add up to the
// penalty and cannot be compared with one another. Velocities and sample sizes keep their values.
void PlannerDebugSamples::Normalize()
{
    NormalizeSamples(penalties, count);
    NormalizeSamples(desiredVelocityPenalties, count);
    NormalizeSamples(currentVelocityPenalties, count);
    NormalizeSamples(sidePenalties, count);
    NormalizeSamples(timeOfImpactPenalties, count);
}

// The object frees its own block last, because the array pointers are read from it; the pointer is
// dead after this call.
void PlannerDebugSamples::Destroy()
{
    NavMeshFree(velocities);
    NavMeshFree(sampleSizes);
    NavMeshFree(penalties);
    NavMeshFree(desiredVelocityPenalties);
    NavMeshFree(currentVelocityPenalties);
    NavMeshFree(sidePenalties);
    NavMeshFree(timeOfImpactPenalties);
    NavMeshFree(this);
}

void NormalizeSamples(float* values, int n)
{
    if (n <= 0)
        return;
    float lo = values[0], hi = values[0];
    for (int i = 1; i < n; i++)
    {
        lo = std::min(lo, values[i]);
        hi = std::max(hi, values[i]);
    }
    const float range = hi - lo;
    // Values 2, 4 and 6 become 0, 0.5 and 1. When they are nearly equal the scale stays 1, which
    // avoids dividing by zero and leaves them all close to 0.
    const float s = range > 0.001f ? 1.0f / range : 1.0f;
    for (int i = 0; i < n; i++)
        values[i] = NavClamp((values[i] - lo) * s, 0.0f, 1.0f);
}

// --- Lifecycle and inputs ---

VelocityPlanner* VelocityPlanner::Create()
{
    void* block = NavMeshAllocate(sizeof(VelocityPlanner));
    return block != nullptr ? new (block) VelocityPlanner() : nullptr;
}

void VelocityPlanner::Destroy(VelocityPlanner* planner)
{
    if (planner == nullptr)
        return;
    // Create built the object inside a raw block, so the teardown is done by hand: first the
    // arrays, then the destructor, then the block.
    planner->Release();
    planner->~VelocityPlanner();
    NavMeshFree(planner);
}

void VelocityPlanner::Release()
{
    NavMeshFree(m_Circles);
    NavMeshFree(m_Segments);
    m_Circles = nullptr;
    m_Segments = nullptr;
    m_MaxCircles = m_MaxSegments = m_CircleCount = m_SegmentCount = 0;
}

// May be called again to change the sizes; the old arrays and obstacles are dropped first. The
// sizes must not be negative, as size_t would turn them into huge ones. On failure the planner is
// left empty with limits of 0, so added obstacles are ignored.
bool VelocityPlanner::Init(int maxCircles, int maxSegments)
{
    Release();
    m_Circles = static_cast<PlannerCircle*>(NavMeshAllocate(sizeof(PlannerCircle) * size_t(maxCircles)));
    m_Segments = static_cast<PlannerSegment*>(NavMeshAllocate(sizeof(PlannerSegment) * size_t(maxSegments)));
    if (m_Circles == nullptr || m_Segments == nullptr)
    {
        Release();
        return false;
    }
    std::memset(m_Circles, 0, sizeof(PlannerCircle) * size_t(maxCircles));
    std::memset(m_Segments, 0, sizeof(PlannerSegment) * size_t(maxSegments));
    m_MaxCircles = maxCircles;
    m_MaxSegments = maxSegments;
    return true;
}

// Only the counts are cleared; the arrays keep their size and old entries are overwritten by the
// next ones.
void VelocityPlanner::Reset()
{
    m_CircleCount = 0;
    m_SegmentCount = 0;
}

void VelocityPlanner::AddCircle(const float* position, float radius, float weight, const float* velocity,
                                const float* desiredVelocity)
{
    // Once the array is full further circles are ignored, so the order of adding decides which
    // ones count.
    if (m_CircleCount >= m_MaxCircles)
        return;
    PlannerCircle& c = m_Circles[m_CircleCount++];
    NavVCopy(c.position, position);
    c.radius = radius;
    c.weight = weight;
    NavVCopy(c.velocity, velocity);
    NavVCopy(c.desiredVelocity, desiredVelocity);
}

// The order of start and end matters: ScoreSample derives the blocked side of a touched segment
// from it.
void VelocityPlanner::AddSegment(const float* start, const float* end, UInt8 wall)
{
    if (m_SegmentCount >= m_MaxSegments)
        return;
    PlannerSegment& s = m_Segments[m_SegmentCount++];
    NavVCopy(s.start, start);
    NavVCopy(s.end, end);
    s.wall = wall;
    s.touching = 0;
}

// --- Scoring ---

void VelocityPlanner::Prepare(const float* position, float radius, const float* velocity,
                              const float* desiredVelocity)
{
    // Works out everything that does not depend on the candidate, once per sampling call. Circles
    // or segments added later would be scored with stale values.
    for (int i = 0; i < m_CircleCount; i++)
    {
        PlannerCircle& c = m_Circles[i];
        NavVSub(c.dp, c.position, position);
        float lengthSq = c.dp[0] * c.dp[0] + c.dp[1] * c.dp[1] + c.dp[2] * c.dp[2];
        // When the centres coincide there is no direction to normalise, so the x axis is used
        // instead of dividing by zero.
        if (lengthSq < 0.00001f)
        {
            c.dp[0] = 1.0f;
            lengthSq = c.dp[0] * c.dp[0] + c.dp[1] * c.dp[1] + c.dp[2] * c.dp[2];
        }
        const float inv = 1.0f / std::sqrt(lengthSq);
        c.dp[0] *= inv;
        c.dp[1] *= inv;
        c.dp[2] *= inv;
        const float dvx = c.desiredVelocity[0] - desiredVelocity[0];
        const float dvz = c.desiredVelocity[2] - desiredVelocity[2];
        // The sign tells to which side the relative desired motion goes. For dp (1, 0, 0) and a
        // relative motion of +z, a is -1 and np points to +z, the direction ScoreSample then
        // charges for. Two agents meeting head-on both get a = 0 and opposite np, which steers
        // them to opposite sides.
        const float a = c.dp[2] * dvx - c.dp[0] * dvz;
        // Pass on the side the circle's relative desired motion leaves open.
        c.np[0] = a < 0.01f ? -c.dp[2] : c.dp[2];
        c.np[1] = 0.0f;
        c.np[2] = a < 0.01f ? c.dp[0] : -c.dp[0];
        // The same operations the sweep made per candidate, so every candidate scores as before.
        c.judgedVelocity[0] = velocity[0] + c.weight * (c.velocity[0] - velocity[0]);
        // Index 1 holds z. A weight of 1 judges the candidate against the circle's full velocity,
        // 0.5 against the average of both: own speed 2 and circle speed -1 give 0.5.
        c.judgedVelocity[1] = velocity[2] + c.weight * (c.velocity[2] - velocity[2]);
        c.offset[0] = c.position[0] - position[0];
        c.offset[1] = c.position[2] - position[2];
        const float rr = radius + c.radius;
        // Negative when the two already overlap, which makes the first contact time in
        // SweepCircleCircle negative.
        c.clearanceSq = (c.offset[0] * c.offset[0] + c.offset[1] * c.offset[1]) - rr * rr;
    }
    for (int i = 0; i < m_SegmentCount; i++)
    {
        PlannerSegment& s = m_Segments[i];
        float t;
        // The limit is a squared distance, so touching means that the agent's centre is within
        // 0.01 of the segment; its radius is not counted.
        s.touching = NavDistancePtSegSqr2D(position, s.start, s.end, t) < 0.0001f ? 1 : 0;
    }
}

float VelocityPlanner::ScoreSample(const float* v, float sampleSize, const float* p, float /*r: prepared*/,
                                   const float* vel, const float* dvel, const float* target,
                                   PlannerDebugSamples* debug) const
{
    const float horizon = m_Params.horizonTime;
    // Starting at the horizon means that later impacts do not matter and a free candidate gets the
    // smallest impact penalty.
    float tmin = horizon;
    float side = 0.0f;
    for (int i = 0; i < m_CircleCount; i++)
    {
        const PlannerCircle& c = m_Circles[i];
        const float vab[3] = {v[0] - c.judgedVelocity[0], 0.0f, v[2] - c.judgedVelocity[1]};
        // A candidate pays only if it both closes in on the circle and leans towards np, because
        // the smaller term counts. Dot products of 1 with dp and 0.25 with np give min(1, 0.5) =
        // 0.5; moving quickly away gives 0.
        side += NavClamp(std::min(0.5f + 0.5f * Dot2D(vab, c.dp), 2.0f * Dot2D(vab, c.np)), 0.0f, 1.0f);
        float t0, t1;
        if (!SweepCircleCircle(vab, c, t0, t1))
            continue;
        // Already overlapping: the time to get out counts, halved, as the time of impact.
        if (t0 < 0.0f && t1 > 0.0f)
            t0 = -t0 * 0.5f;
        // An overlap that began 2 time units ago at this relative velocity now counts as an impact
        // at 1. Contacts that lie wholly in the past are still negative and are skipped.
        if (t0 >= 0.0f && t0 < tmin)
            tmin = t0;
    }
    // Averaging keeps the side penalty from growing with the number of circles.
    if (m_CircleCount > 0)
        side /= float(m_CircleCount);
    for (int i = 0; i < m_SegmentCount; i++)
    {
        const PlannerSegment& s = m_Segments[i];
        if (s.touching)
        {
            // At no distance the ray test says little, so the side decides. For a segment running
            // along +x, any candidate with z of 0 or more, standing still included, counts as an
            // immediate impact.
            const float d = v[0] * -(s.end[2] - s.start[2]) + v[2] * (s.end[0] - s.start[0]);
            if (d >= 0.0f)
                tmin = 0.0f;
            continue;
        }
        float t;
        // The doubled time makes segments less urgent than circles: a hit at 0.5 counts as 1.
        if (IntersectRaySegment(s.start, v, s.end, p, t))
            tmin = std::min(tmin, 2.0f * t);
    }

    float targetTerm = 0.0f;
    if (m_Params.targetWeight > 0.0f)
    {
        const float S = std::sqrt(dvel[0] * dvel[0] + dvel[1] * dvel[1] + dvel[2] * dvel[2]);
        const float D = NavVDist2D(p, target);
        // The term applies only if the target is out of reach within the horizon at the desired
        // speed. This also keeps S and D away from zero in the divisions below.
        if (S > 0.001f && S * horizon < D)
        {
            const float k = 1.0f / (S * S);
            const float A = (k * (v[0] * v[0] + v[2] * v[2]) + 1.0f) * horizon;
            const float ahead[3] = {p[0] + horizon * v[0], p[1], p[2] + horizon * v[2]};
            const float E = NavVDist2D(ahead, target);
            // Apart from rounding k2 is 2. With desired speed 1, distance 10 and horizon 2, going
            // straight at the target gives E = 8 and A = 4, so (16 + 4) / 20 = 1 times the weight.
            // Standing still gives (20 + 2) / 20 = 1.1.
            const float k2 = k * S * S + 1.0f;
            targetTerm = ((E / S) * k2 + A) * m_Params.targetWeight / (k2 * (D / S));
        }
    }

    // Dividing by the top speed keeps the weights independent of how fast the agent is: a
    // deviation as large as the top speed costs the full weight.
    const float desiredPenalty =
        m_Params.desiredVelocityWeight * Length2D(v[0] - dvel[0], v[2] - dvel[2]) * m_InvMaxSpeed;
    const float currentPenalty =
        m_Params.currentVelocityWeight * Length2D(v[0] - vel[0], v[2] - vel[2]) * m_InvMaxSpeed;
    const float sidePenalty = m_Params.sideWeight * side;
    // The 0.1 keeps the divisor above zero. An immediate impact costs 10 times the weight, none
    // within the horizon about 0.91 times.
    const float impactPenalty = m_Params.timeOfImpactWeight / (tmin * m_InvHorizonTime + 0.1f);
    const float penalty = targetTerm + impactPenalty + sidePenalty + desiredPenalty + currentPenalty;
    AppendDebugSample(debug, v, sampleSize, penalty, desiredPenalty, currentPenalty, sidePenalty,
                      impactPenalty);
    return penalty;
}

// --- Samplers ---

bool VelocityPlanner::BeginSampling(const float* position, float radius, float maxSpeed,
                                    const float* velocity, const float* desiredVelocity, float* result,
                                    const VelocityPlannerParams& params, PlannerDebugSamples* debug,
                                    int* scored)
{
    *scored = 0;
    // With no obstacles the desired velocity is returned as it is, without a check against
    // maxSpeed, and no sample is scored.
    if (m_CircleCount == 0 && m_SegmentCount == 0)
    {
        NavVCopy(result, desiredVelocity);
        return false;
    }
    // Zero is the answer for an agent that cannot move, and also what SampleGrid leaves if no
    // candidate is accepted.
    result[0] = result[1] = result[2] = 0.0f;
    if (maxSpeed < 0.00001f)
        return false;
    Prepare(position, radius, velocity, desiredVelocity);
    m_Params = params;
    // The horizon time must not be zero.
    m_InvHorizonTime = 1.0f / params.horizonTime;
    m_InvMaxSpeed = 1.0f / maxSpeed;
    // Cleared only when sampling really starts; after an early return the recorder still holds its
    // earlier samples.
    if (debug != nullptr)
        debug->count = 0;
    return true;
}

int VelocityPlanner::SampleGrid(const float* position, float radius, float maxSpeed, const float* velocity,
                                const float* desiredVelocity, const float* target, float* result,
                                const VelocityPlannerParams& params, PlannerDebugSamples* debug)
{
    int scored;
    if (!BeginSampling(position, radius, maxSpeed, velocity, desiredVelocity, result, params, debug, &scored))
        return scored;
    const int gs = params.gridSize;
    const float bias = params.velocityBias;
    const float cx = desiredVelocity[0] * bias, cz = desiredVelocity[2] * bias;
    // The bias moves the grid towards the desired velocity and shrinks it. With maxSpeed 2, bias
    // 0.5 and gridSize 5 the step is 0.5 and the grid reaches 1 to each side of half the desired
    // velocity. The grid size must be at least 2, since gs - 1 is a divisor.
    const float cs = 2.0f * maxSpeed * (1.0f - bias) / float(gs - 1);
    const float half = float(gs - 1) * cs * 0.5f;
    // Half a step of slack keeps grid points just beyond the speed circle, so a result can be
    // slightly faster than maxSpeed.
    const float limit = (maxSpeed + cs * 0.5f) * (maxSpeed + cs * 0.5f);
    float best = FLT_MAX;
    for (int y = 0; y < gs; y++)
    {
        for (int x = 0; x < gs; x++)
        {
            const float candidate[3] = {cx + float(x) * cs - half, 0.0f, cz + float(y) * cs - half};
            if (candidate[0] * candidate[0] + candidate[2] * candidate[2] > limit)
                continue;
            const float penalty =
                ScoreSample(candidate, cs, position, radius, velocity, desiredVelocity, target, debug);
            scored++;
            if (penalty < best)
            {
                best = penalty;
                NavVCopy(result, candidate);
            }
        }
    }
    return scored;
}

int VelocityPlanner::SampleAdaptive(const float* position, float radius, float maxSpeed,
                                    const float* velocity, const float* desiredVelocity, const float* target,
                                    float* result, const VelocityPlannerParams& params,
                                    PlannerDebugSamples* debug)
{
    int scored;
    if (!BeginSampling(position, radius, maxSpeed, velocity, desiredVelocity, result, params, debug, &scored))
        return scored;
    // The clamping keeps the points inside the pattern array whatever the parameters say.
    const int divisions = std::clamp<int>(params.adaptiveDivisions, 1, kMaxAdaptiveDivisions);
    const int rings = std::clamp<int>(params.adaptiveRings, 1, kMaxAdaptiveRings);
    const float da = 2.0f * 3.14159265f / float(divisions);
    // Turning the pattern this way puts the first point of the outer ring exactly in the desired
    // direction.
    const float baseAngle = std::atan2(desiredVelocity[2], desiredVelocity[0]);

    float pattern[kMaxPatternPoints * 2];
    int points = 1;
    pattern[0] = pattern[1] = 0.0f;
    for (int j = 0; j < rings; j++)
    {
        // Rings run from the outside in: two rings have radii 1 and 0.5. Odd rings are turned by
        // half a step so that their points fall between those of their neighbours.
        const float ringRadius = float(rings - j) / float(rings);
        float angle = baseAngle + ((j & 1) ? da * 0.5f : 0.0f);
        for (int i = 0; i < divisions; i++)
        {
            pattern[points * 2 + 0] = std::cos(angle) * ringRadius;
            pattern[points * 2 + 1] = std::sin(angle) * ringRadius;
            points++;
            angle += da;
        }
    }

    // The first search circle has this radius around the biased desired velocity: maxSpeed 2 and
    // bias 0.4 give 1.2, then 0.6 and 0.3 on the next levels. With a depth of 0 the biased
    // velocity itself is returned.
    float cr = maxSpeed * (1.0f - params.velocityBias);
    float centre[3] = {desiredVelocity[0] * params.velocityBias, 0.0f,
                       desiredVelocity[2] * params.velocityBias};
    const float limit = (maxSpeed + 0.001f) * (maxSpeed + 0.001f);
    for (int level = 0; level < params.adaptiveDepth; level++)
    {
        float best = FLT_MAX;
        // Stays zero if every candidate of the level is over the speed limit.
        float bestVelocity[3] = {0.0f, 0.0f, 0.0f};
        for (int i = 0; i < points; i++)
        {
            const float candidate[3] = {centre[0] + pattern[i * 2 + 0] * cr, 0.0f,
                                        centre[2] + pattern[i * 2 + 1] * cr};
            if (candidate[0] * candidate[0] + candidate[2] * candidate[2] > limit)
                continue;
            // The sample size, here a tenth of the search radius, only goes to the debug record
            // and does not affect the penalty.
            const float penalty = ScoreSample(candidate, cr / 10.0f, position, radius, velocity,
                                              desiredVelocity, target, debug);
            scored++;
            if (penalty < best)
            {
                best = penalty;
                NavVCopy(bestVelocity, candidate);
            }
        }
        // The best candidate becomes the next centre. As the pattern includes its centre, that
        // candidate is scored again, so a finer level cannot end with a worse one; the repeats
        // count in scored.
        NavVCopy(centre, bestVelocity);
        cr *= 0.5f;
    }
    NavVCopy(result, centre);
    return scored;
}
