// The point functions' spreads over 100,000 draws each, judged by scipy's chi-square test.
#include "Runtime/Particles/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Utilities/RandomFunctions.h"

#include <cmath>

namespace
{
// Enough draws for 12,500 expected hits per octant and 25,000 per quadrant.
const int kPoints = 100000;

// Counts per octant (sign of x, y, z) or quadrant.
template <class Point> int Octant(const Point& p, int dimensions)
{
    // Each negative coordinate sets a bit, x the highest: signs (-, +, -) give binary 101, index
    // 5. Zero counts as positive. The point only needs operator[], so a plain float pointer works
    // too.
    int index = 0;
    for (int i = 0; i < dimensions; ++i)
        index = index * 2 + (p[i] < 0 ? 1 : 0);
    return index;
}

std::string CountsLine(const std::vector<int>& counts)
{
    std::string line;
    for (int c : counts)
        line += std::to_string(c) + " ";
    return line + "\n";
}

TEST(RandomPointStatistics, PointsLieWhereTheyShouldAndSpreadEvenly)
{
    // The fixed seed makes the draws, and so the p-values, the same on each run.
    Rand rand(2024);
    std::vector<std::vector<int>> histograms;

    std::vector<int> inside(8), on(8), circle(4), onCircle(4), cube(8), triangle(4);
    int withinHalf = 0;
    for (int i = 0; i < kPoints; ++i)
    {
        const Vector3f p = RandomPointInsideUnitSphere(rand);
        ASSERT_LE(Magnitude(p), 1.0f + 1e-6f);
        // Octants only judge direction. Counting the points within half the radius also checks the
        // spread along the radius.
        withinHalf += Magnitude(p) < 0.5f ? 1 : 0;
        ++inside[Octant(p, 3)];

        const Vector3f s = RandomPointOnUnitSphere(rand);
        ASSERT_NEAR(Magnitude(s), 1.0f, 1e-6f);
        ++on[Octant(s, 3)];

        const Vector2f c = RandomPointInsideUnitCircle(rand);
        ASSERT_LE(std::sqrt(c.x * c.x + c.y * c.y), 1.0f + 1e-6f);
        // Passing the address of x relies on y following it directly in memory.
        ++circle[Octant(&c.x, 2)];

        const Vector2f oc = RandomPointOnUnitCircle(rand);
        ASSERT_NEAR(std::sqrt(oc.x * oc.x + oc.y * oc.y), 1.0f, 1e-6f);
        ++onCircle[Octant(&oc.x, 2)];

        const Vector3f b = RandomPointInsideCube(rand, Vector3f(1, 2, 3));
        ASSERT_TRUE(std::fabs(b.x) <= 1 && std::fabs(b.y) <= 2 && std::fabs(b.z) <= 3);
        ++cube[Octant(b, 3)];

        // Uniform over a triangle: its four sub-triangles cut at the edge midpoints are equally likely.
        const BarycentricWeights w = RandomBarycentric(rand);
        ASSERT_NEAR(w.a + w.b + w.c, 1.0f, 1e-6f);
        ASSERT_TRUE(w.a >= 0 && w.b >= 0 && w.c >= -1e-6f);
        // At most one weight can exceed 0.5, which picks that corner's sub-triangle; (0.4, 0.3,
        // 0.3) has none and lands in the middle one, index 3.
        triangle[w.a > 0.5f ? 0 : w.b > 0.5f ? 1 : w.c > 0.5f ? 2 : 3]++;
    }
    // An eighth of the volume lies within radius 0.5: 12,500 ± 4 standard deviations.
    const double sigma = std::sqrt(kPoints * (1.0 / 8) * (7.0 / 8));
    // Sigma is about 104.6, so counts from roughly 12,082 to 12,918 pass.
    EXPECT_NEAR(withinHalf, kPoints / 8.0, 4 * sigma);

    std::string input;
    for (const auto* h : {&inside, &on, &circle, &onCircle, &cube, &triangle})
        input += CountsLine(*h);
    // One p-value comes back per histogram line.
    const std::vector<std::string> pValues = RunParticleReference("chisquare", input);
    ASSERT_EQ(pValues.size(), 6u);
    for (const std::string& p : pValues)
        EXPECT_GT(std::stod(p), 0.001) << input;
}

TEST(RandomPointStatistics, EdgePointsReachAllThreeEdges)
{
    Rand rand(7);
    int onEdge[3] = {0, 0, 0};
    for (int i = 0; i < 3000; ++i)
    {
        const BarycentricWeights w = RandomBarycentricOnEdge(rand);
        ASSERT_NEAR(w.a + w.b + w.c, 1.0f, 1e-6f);
        const float weights[3] = {w.a, w.b, w.c};
        // A point lies on an edge when the opposite corner's weight is exactly 0, hence the
        // comparison without tolerance.
        for (int k = 0; k < 3; ++k)
            onEdge[k] += weights[k] == 0.0f ? 1 : 0;
    }
    // An even choice of edge gives about 1,000 hits each with a standard deviation near 26, so 800
    // leaves a wide margin while still catching a neglected edge.
    for (int k = 0; k < 3; ++k)
        EXPECT_GT(onEdge[k], 800) << k;
}
} // namespace
