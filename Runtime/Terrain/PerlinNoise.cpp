/*
 * Computes smooth, repeatable noise from a fixed table, without any changing state. PerlinNoise
 * makes both coordinates positive, splits each into a lattice cell and a fraction, hashes the
 * cell's four corners through Permutation, evaluates Gradient at the offset from each corner and
 * blends the four results by the faded fractions. The pattern is therefore mirrored at both axes,
 * repeats every 256 units of |x| and |y|, and is 0 where both coordinates are whole numbers.
 */
#include "Runtime/Terrain/PerlinNoise.h"

#include <cmath>

namespace
{
// The reference permutation of improved noise; indices run up to 511 through the wrap below.
const unsigned char kPerlinPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

int Permutation(int index)
{
    // The wrap closes the lattice: the corner to the right of cell 255 is 256, which reads entry
    // 0, the same one cell 0 uses.
    return kPerlinPermutation[index & 255];
}

float Fade(float t)
{
    // Maps 0, 0.5 and 1 to themselves, with zero slope at both ends, so that neighbouring cells
    // meet without a visible crease.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float NoiseLerp(float t, float a, float b)
{
    return a + t * (b - a);
}

// The reference gradient of the hash with z = 0.
float Gradient(int hash, float x, float y)
{
    // The low four bits pick the direction: 0 gives x + y, 1 gives -x + y, 4 gives x alone and 8
    // gives y alone.
    const int h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0f);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}
} // namespace

float PerlinNoise(float x, float y)
{
    // Infinity and not-a-number have no lattice cell.
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0.0f;
    x = std::fabs(x);
    y = std::fabs(y);
    // The cell modulo 256 without converting values beyond the int range.
    const int X = int(std::fmod(std::trunc(x), 256.0f));
    const int Y = int(std::fmod(std::trunc(y), 256.0f));
    // The cells must be taken before this, because x and y keep only their fractions from here on:
    // 300.25 has given cell 44 and leaves 0.25.
    x -= std::floor(x);
    y -= std::floor(y);
    const float u = Fade(x);
    const float v = Fade(y);
    const int A = Permutation(X) + Y;
    const int B = Permutation(X + 1) + Y;
    // Each corner is given its own offset, hence the - 1.0f on the far sides. The second table
    // lookup is the hash step for the third coordinate, which is fixed at 0.
    const float bottom = NoiseLerp(u, Gradient(Permutation(Permutation(A)), x, y),
                              Gradient(Permutation(Permutation(B)), x - 1.0f, y));
    const float top = NoiseLerp(u, Gradient(Permutation(Permutation(A + 1)), x, y - 1.0f),
                           Gradient(Permutation(Permutation(B + 1)), x - 1.0f, y - 1.0f));
    return NoiseLerp(v, bottom, top);
}
