#pragma once
// Chooses one agent's velocity for the step: candidates around its desired velocity are scored
// against nearby moving circles (agents, obstacles) and wall segments, and the cheapest wins. Two
// samplers: a regular grid, or rings of points refined over several levels around the previous
// level's winner. Everything happens in the ground plane (x, z). Nothing allocates after Init.

#include "Runtime/NavMesh/Library/NavMeshStatus.h"

struct VelocityPlannerParams
{
    float velocityBias; // share of the desired velocity the sample pattern is centred on
    float desiredVelocityWeight;
    float currentVelocityWeight;
    float sideWeight;
    float timeOfImpactWeight;
    float targetWeight; // 0 turns the steering-target term off
    float horizonTime;  // seconds
    UInt8 gridSize;     // 0: adaptive sampler; otherwise samples per axis of the grid sampler
    UInt8 adaptiveDivisions;
    UInt8 adaptiveRings;
    UInt8 adaptiveDepth;
};

struct PlannerCircle
{
    float position[3];
    float velocity[3];
    float radius;
    float weight; // the agent's share of the avoidance, 0..1
    float desiredVelocity[3];
    float dp[3]; // unit direction from the agent to the circle
    float np[3]; // side normal; x and z only
    // Terms of the sweep that no candidate changes, set with dp and np for one sampling call.
    float judgedVelocity[2]; // x, z: what a candidate is judged against, vel + weight × (velocity − vel)
    float offset[2];         // x, z: circle position − agent position
    float clearanceSq;       // |offset|² − (agent radius + radius)²
};

struct PlannerSegment
{
    float start[3];
    float end[3];
    UInt8 wall;     // 1: an edge without neighbour
    UInt8 touching; // the agent stands on it
};

// Scored candidates of one call, for debugging views.
struct PlannerDebugSamples
{
    int count;
    int capacity;
    float* velocities; // 3 floats each
    float* sampleSizes;
    float* penalties;
    float* desiredVelocityPenalties;
    float* currentVelocityPenalties;
    float* sidePenalties;
    float* timeOfImpactPenalties;

    // Null when an allocation fails.
    static PlannerDebugSamples* Create(int capacity);
    void Normalize();
    void Destroy();
};

void NormalizeSamples(float* values, int n);

class VelocityPlanner
{
public:
    static VelocityPlanner* Create();
    static void Destroy(VelocityPlanner* planner);
    bool Init(int maxCircles, int maxSegments);

    void Reset();
    void AddCircle(const float* position, float radius, float weight, const float* velocity,
                   const float* desiredVelocity);
    void AddSegment(const float* start, const float* end, UInt8 wall);

    int SampleGrid(const float* position, float radius, float maxSpeed, const float* velocity,
                   const float* desiredVelocity, const float* target, float* result,
                   const VelocityPlannerParams& params, PlannerDebugSamples* debug);
    int SampleAdaptive(const float* position, float radius, float maxSpeed, const float* velocity,
                       const float* desiredVelocity, const float* target, float* result,
                       const VelocityPlannerParams& params, PlannerDebugSamples* debug);
    // Reads the circle terms the last sampling call derived from its position, radius and velocity:
    // those arguments must be the same.
    float ScoreSample(const float* candidate, float sampleSize, const float* position, float radius,
                      const float* velocity, const float* desiredVelocity, const float* target,
                      PlannerDebugSamples* debug) const;

    int GetCircleCount() const { return m_CircleCount; }
    const PlannerCircle& GetCircle(int i) const { return m_Circles[i]; }
    int GetSegmentCount() const { return m_SegmentCount; }
    const PlannerSegment& GetSegment(int i) const { return m_Segments[i]; }

private:
    VelocityPlanner() = default;
    void Release();
    // Shared start of both samplers; false when the result is already decided.
    bool BeginSampling(const float* position, float radius, float maxSpeed, const float* velocity,
                       const float* desiredVelocity, float* result, const VelocityPlannerParams& params,
                       PlannerDebugSamples* debug, int* scored);
    void Prepare(const float* position, float radius, const float* velocity, const float* desiredVelocity);

    VelocityPlannerParams m_Params = {};
    float m_InvHorizonTime = 0.0f;
    float m_InvMaxSpeed = 0.0f;
    int m_MaxCircles = 0;
    PlannerCircle* m_Circles = nullptr;
    int m_CircleCount = 0;
    int m_MaxSegments = 0;
    PlannerSegment* m_Segments = nullptr;
    int m_SegmentCount = 0;
};
