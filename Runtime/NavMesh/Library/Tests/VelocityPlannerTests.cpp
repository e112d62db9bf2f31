/*
 * Checks how the planner scores candidate velocities against circles and wall segments, and how it
 * picks a result. A test adds obstacles, runs the grid or the adaptive search, and reads the
 * recorded penalties, sample sizes and velocities from PlannerDebugSamples. Expected impact
 * penalties follow 1 / (tmin / horizon + 0.1), with the 2 second horizon of kDefaults. Single
 * candidates are scored through ImpactPenalty, which relies on parameters left by an earlier
 * search on the same planner.
 */
#include "Runtime/NavMesh/Library/VelocityPlanner.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
const VelocityPlannerParams kDefaults = {0.7f, 0.2f, 0.1f, 0.8f, 1.0f, 0.0f, 2.0f, 0, 7, 3, 3};
const float kZero[3] = {0, 0, 0};

// The planner and its debug record are released through their own functions, so the smart pointers
// need these deleters instead of plain delete.
struct PlannerDeleter
{
    void operator()(VelocityPlanner* planner) const { VelocityPlanner::Destroy(planner); }
};
struct SamplesDeleter
{
    void operator()(PlannerDebugSamples* samples) const { samples->Destroy(); }
};
typedef std::unique_ptr<VelocityPlanner, PlannerDeleter> PlannerPtr;
typedef std::unique_ptr<PlannerDebugSamples, SamplesDeleter> SamplesPtr;

PlannerPtr MakePlanner()
{
    PlannerPtr planner(VelocityPlanner::Create());
    EXPECT_TRUE(planner->Init(8, 8));
    return planner;
}

// The time-of-impact penalty the planner gave candidate v, read from its debug record.
float ImpactPenalty(VelocityPlanner& planner, const float* v, const float* velocity)
{
    // Room for one record is enough, since one candidate is scored. A search must have run on this
    // planner before, because ScoreSample is not given the parameters.
    SamplesPtr samples(PlannerDebugSamples::Create(1));
    planner.ScoreSample(v, 0.1f, kZero, 0.5f, velocity, kZero, kZero, samples.get());
    EXPECT_EQ(1, samples->count);
    return samples->timeOfImpactPenalties[0];
}
} // namespace

TEST(VelocityPlanner, NothingToAvoidKeepsTheDesiredVelocity)
{
    PlannerPtr planner = MakePlanner();
    const float desired[3] = {1.0f, 0.0f, 2.0f};
    // Filled with 9 so that a result left unwritten would show.
    float result[3] = {9, 9, 9};
    EXPECT_EQ(0,
              planner->SampleAdaptive(kZero, 0.5f, 3.0f, kZero, desired, kZero, result, kDefaults, nullptr));
    EXPECT_EQ(2.0f, result[2]);
    EXPECT_EQ(1.0f, result[0]);
    // Something to avoid but no speed: a standstill, nothing scored.
    planner->AddCircle(desired, 0.5f, 0.5f, kZero, kZero);
    EXPECT_EQ(0, planner->SampleGrid(kZero, 0.5f, 0.0f, kZero, desired, kZero, result, kDefaults, nullptr));
    EXPECT_EQ(0.0f, result[0]);
}

TEST(VelocityPlanner, TouchedWallGivesTheLargestImpactPenaltyTowardIt)
{
    PlannerPtr planner = MakePlanner();
    // The wall runs along x through the agent's own position, so the agent with radius 0.5 touches
    // it from the start.
    const float a[3] = {-1, 0, 0}, b[3] = {1, 0, 0};
    planner->AddSegment(a, b, 1);
    VelocityPlannerParams params = kDefaults;
    params.gridSize = 5;
    const float desired[3] = {1, 0, 0};
    float result[3];
    SamplesPtr samples(PlannerDebugSamples::Create(64));
    const int scored =
        planner->SampleGrid(kZero, 0.5f, 1.0f, kZero, desired, kZero, result, params, samples.get());
    ASSERT_EQ(scored, samples->count);
    ASSERT_GT(scored, 0);
    EXPECT_EQ(1, planner->GetSegment(0).touching);
    for (int i = 0; i < samples->count; i++)
    {
        // Toward or along the wall the impact time is 0, giving 1 / 0.1 = 10. Moving away meets
        // nothing within the horizon, giving 1 / (2 / 2 + 0.1), about 0.91.
        if (samples->velocities[i * 3 + 2] >= 0.0f)
            EXPECT_FLOAT_EQ(1.0f / 0.1f, samples->timeOfImpactPenalties[i]) << i;
        else
            EXPECT_LT(samples->timeOfImpactPenalties[i], 1.0f) << i;
    }
    EXPECT_LT(result[2], 0.0f); // away from the wall
}

TEST(VelocityPlanner, CircleImpactTimesFollowTheAvoidanceShare)
{
    const float moving[3] = {1, 0, 0};
    struct Case
    {
        const char* name;
        float position[3];
        float weight;
        float velocity[3];
        float candidate[3];
        // Expected impact time in seconds; a circle that is not met counts as the full horizon of
        // 2. In the overlap case the radii sum to 1 and the distance is 0.5 + t, which equals 1 at
        // t = −1.5 and 0.5; the 0.75 is half of 1.5.
        float tmin;
    } cases[] = {
        // Overlapping: half the time to leave the overlap (t0 = −1.5).
        {"overlap", {0.5f, 0, 0}, 1.0f, {0, 0, 0}, {-1, 0, 0}, 0.75f},
        // Weight 1 judges against the circle's own velocity: moving along with it never meets it.
        {"share 1", {2, 0, 0}, 1.0f, {1, 0, 0}, {1, 0, 0}, 2.0f},
        // Weight 0 judges against the agent's velocity (here 0): it reaches the circle after 1 s.
        {"share 0", {2, 0, 0}, 0.0f, {1, 0, 0}, {1, 0, 0}, 1.0f},
    };
    for (const Case& c : cases)
    {
        PlannerPtr planner = MakePlanner();
        planner->AddCircle(c.position, 0.5f, c.weight, c.velocity, kZero);
        float result[3];
        VelocityPlannerParams params = kDefaults;
        params.adaptiveDepth = 0; // only to set the call's parameters
        planner->SampleAdaptive(kZero, 0.5f, 1.0f, kZero, moving, kZero, result, params, nullptr);
        // The times 0.75, 2 and 1 give penalties of about 2.11, 0.91 and 1.67.
        EXPECT_FLOAT_EQ(1.0f / (c.tmin / 2.0f + 0.1f), ImpactPenalty(*planner, c.candidate, kZero)) << c.name;
    }
}

TEST(VelocityPlanner, AdaptiveLevelsHalveTheRadiusAroundTheLastWinner)
{
    PlannerPtr planner = MakePlanner();
    const float far[3] = {10, 0, 10};
    // The circle is far away and only has to exist: with nothing to avoid, the search returns the
    // desired velocity without scoring.
    planner->AddCircle(far, 0.5f, 0.5f, kZero, kZero);
    const float desired[3] = {1, 0, 0};
    float result[3];
    SamplesPtr samples(PlannerDebugSamples::Create(200));
    const int scored =
        planner->SampleAdaptive(kZero, 0.5f, 1.0f, kZero, desired, kZero, result, kDefaults, samples.get());
    ASSERT_EQ(scored, samples->count);
    // Counts the leading samples of equal size, which is the first level: the centre plus 7 * 3
    // points around it, as set in kDefaults.
    ASSERT_EQ(22,
              [&]
              {
                  int n = 0;
                  while (n < samples->count && samples->sampleSizes[n] == samples->sampleSizes[0])
                      n++;
                  return n;
              }());
    // Top speed 1 and the 0.7 bias leave a search radius of 0.3, so the levels record sizes 0.03,
    // 0.015 and 0.0075.
    const float cr = 1.0f * (1.0f - 0.7f);
    EXPECT_FLOAT_EQ(cr / 10.0f, samples->sampleSizes[0]);
    // Each level starts at the previous level's winner (the pattern's first point is its centre).
    int start = 0;
    float size = cr / 10.0f;
    for (int level = 0; level < 3; level++)
    {
        int end = start;
        int best = start;
        // Halving a float of this size is exact, so the later levels can be told apart with a
        // plain comparison.
        while (end < samples->count && samples->sampleSizes[end] == size)
        {
            // The strict comparison keeps the earliest of equal penalties as the winner.
            if (samples->penalties[end] < samples->penalties[best])
                best = end;
            end++;
        }
        ASSERT_GT(end, start) << level;
        const float* winner = &samples->velocities[best * 3];
        if (end < samples->count)
        {
            EXPECT_FLOAT_EQ(size * 0.5f, samples->sampleSizes[end]);
            EXPECT_EQ(winner[0], samples->velocities[end * 3 + 0]);
            EXPECT_EQ(winner[2], samples->velocities[end * 3 + 2]);
        }
        else
        {
            EXPECT_EQ(winner[0], result[0]);
            EXPECT_EQ(winner[2], result[2]);
        }
        start = end;
        size *= 0.5f;
    }
    // Three levels must use up the whole record, with no samples left over.
    EXPECT_EQ(samples->count, start);

    // Runs last because it rewrites the penalties that the winners were chosen by.
    samples->Normalize();
    for (int i = 0; i < samples->count; i++)
    {
        EXPECT_GE(samples->penalties[i], 0.0f);
        EXPECT_LE(samples->penalties[i], 1.0f);
    }
}
