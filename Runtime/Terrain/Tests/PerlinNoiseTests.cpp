// The engine's noise against the three-dimensional reference algorithm of improved noise taken at z = 0.

#include "Runtime/Terrain/PerlinNoise.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The reference algorithm as published (doubles, three dimensions, a 512-entry table).
class ReferenceImprovedNoise
{
public:
    ReferenceImprovedNoise()
    {
        static const int kPermutation[256] = {
            151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
            69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
            94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
            171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
            60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
            1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
            164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
            255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
            119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
            19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
            238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
            181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
            222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};
        // The second half repeats the first so that sums need no wrapping. A hash and a cell
        // coordinate are each at most 255, so the largest index, such as A + 1 or AA + 1, is 511.
        for (int i = 0; i < 256; ++i)
            m_P[i] = m_P[256 + i] = kPermutation[i];
    }

    // Hashes the eight corners of the cell around the point, takes each corner's gradient value
    // and blends them along x, then y, then z. At z = 0 the weight w is 0, so the result is the
    // blend of the four corners of the lower plane alone.
    double Noise(double x, double y, double z) const
    {
        // The mask repeats the noise every 256 cells and also brings negative cells into the
        // table: -1 becomes 255.
        const int X = int(std::floor(x)) & 255, Y = int(std::floor(y)) & 255, Z = int(std::floor(z)) & 255;
        x -= std::floor(x);
        y -= std::floor(y);
        z -= std::floor(z);
        const double u = Fade(x), v = Fade(y), w = Fade(z);
        const int A = m_P[X] + Y, AA = m_P[A] + Z, AB = m_P[A + 1] + Z;
        const int B = m_P[X + 1] + Y, BA = m_P[B] + Z, BB = m_P[B + 1] + Z;
        return Lerp(w,
                    Lerp(v, Lerp(u, Grad(m_P[AA], x, y, z), Grad(m_P[BA], x - 1, y, z)),
                         Lerp(u, Grad(m_P[AB], x, y - 1, z), Grad(m_P[BB], x - 1, y - 1, z))),
                    Lerp(v, Lerp(u, Grad(m_P[AA + 1], x, y, z - 1), Grad(m_P[BA + 1], x - 1, y, z - 1)),
                         Lerp(u, Grad(m_P[AB + 1], x, y - 1, z - 1), Grad(m_P[BB + 1], x - 1, y - 1, z - 1))));
    }

private:
    // Runs from 0 at t = 0 through 0.5 at t = 0.5 to 1 at t = 1, with zero slope at both ends, so
    // neighbouring cells join smoothly.
    static double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
    static double Lerp(double t, double a, double b) { return a + t * (b - a); }
    // The low four hash bits pick two of the coordinates and their signs: h = 0 gives x + y, h =
    // 14 gives y - x.
    static double Grad(int hash, double x, double y, double z)
    {
        const int h = hash & 15;
        const double u = h < 8 ? x : y;
        const double v = h < 4 ? y : h == 12 || h == 14 ? x : z;
        return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
    }
    int m_P[512];
};

TEST(PerlinNoise, MatchesTheReferenceAtZeroDepthAndIsMirroredAboutBothAxes)
{
    const ReferenceImprovedNoise reference;
    for (int i = 0; i < 2000; ++i)
    {
        // The remainders scatter the samples over many cells, x up to about 27 and y up to about
        // 52. Both stay non-negative, since the reference is not mirrored about the axes and could
        // not be compared below zero.
        const float x = 0.0137f * float(i * 7 % 1999) + 0.01f * float(i % 13);
        const float y = 0.0291f * float(i * 11 % 1777);
        const float noise = PerlinNoise(x, y);
        // The tolerance covers single against double precision; the float arguments convert to
        // double exactly, so both sides see the same point.
        EXPECT_NEAR(noise, reference.Noise(x, y, 0.0), 2e-5) << x << ", " << y;
        // Exact equality: flipping a sign may not change even the last bit.
        EXPECT_EQ(PerlinNoise(-x, -y), noise);
        EXPECT_EQ(PerlinNoise(-x, y), noise);
    }
    // On the lattice the noise is 0; beyond the table it wraps.
    EXPECT_EQ(PerlinNoise(3.0f, 5.0f), 0.0f);
    // 256.5 + 3.25 is 259.75, exact in a float, so it lies 256 cells past 3.75 with the same
    // fraction.
    EXPECT_FLOAT_EQ(PerlinNoise(256.5f + 3.25f, 1.5f), PerlinNoise(3.75f, 1.5f));
}

TEST(PerlinNoise, ValuesBeyondTheIntegerRangeAndNonFiniteOnesAreQuiet)
{
    // 3e38 is still a finite float but far past any int, so a direct conversion of its cell number
    // would be undefined.
    EXPECT_TRUE(std::isfinite(PerlinNoise(3e38f, -3e38f)));
    // Infinity minus its floor is NaN, which would spread through the blend; the expected answer
    // is a plain 0.
    EXPECT_EQ(PerlinNoise(INFINITY, 1.0f), 0.0f);
    EXPECT_EQ(PerlinNoise(1.0f, NAN), 0.0f);
}
} // namespace
