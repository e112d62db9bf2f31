/*
 * Tests the conversion between triangle strips and triangle lists in both directions. Strips are
 * expanded from one shared case table, with 16 and 32 bit indices, into raw memory and onto the
 * end of a vector. Strips built from lists are mostly checked by expanding them again and
 * comparing both lists through SortedTriangles, which ignores triangle order and starting corner
 * but not winding. Those round trips therefore lean on AppendStripAsTriangles being right, which
 * the table cases check.
 */
#include "Runtime/Geometry/TriangleStrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

namespace
{
typedef std::array<UInt32, 3> Tri;

// A triangle rotated to start at its smallest index: same triangle, same winding, comparable.
Tri Canonical(UInt32 a, UInt32 b, UInt32 c)
{
    // (5, 2, 9) becomes (2, 9, 5), while the flipped (2, 5, 9) stays as it is, so opposite
    // windings remain different.
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

std::vector<Tri> SortedTriangles(const std::vector<UInt32>& list)
{
    std::vector<Tri> tris;
    // Adding to i rather than subtracting from the unsigned size keeps an empty list from wrapping
    // around; a trailing partial triangle is dropped.
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        tris.push_back(Canonical(list[i], list[i + 1], list[i + 2]));
    // Sorting makes plain vector equality independent of order, yet a lost or doubled triangle
    // still shows.
    std::sort(tris.begin(), tris.end());
    return tris;
}

struct StripCase
{
    const char* name;
    std::vector<UInt16> strip;
    std::vector<UInt16> triangles;
};

// Position i of a strip uses indices i to i + 2, with the first two swapped when i is odd.
// Triangles with a repeated index yield nothing but still advance the position: in 0 1 2 2 3 4 the
// positions 1 and 2 are degenerate, and position 3 turns 2 3 4 into 3 2 4.
const StripCase kStripCases[] = {
    {"quad", {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
    {"joint by a repeated index", {0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
    {"joint leaving the next triangle at an odd position", {0, 1, 2, 2, 5, 5, 6, 7}, {0, 1, 2, 6, 5, 7}},
    {"all degenerate", {4, 4, 4, 4}, {}},
    {"two indices", {0, 1}, {}},
    {"empty", {}, {}},
};
} // namespace

TEST(TriangleStrips, StripToTriangleListInAllWidths)
{
    for (const StripCase& c : kStripCases)
    {
        SCOPED_TRACE(c.name);
        const int count = static_cast<int>(c.strip.size());
        const std::vector<UInt32> strip32(c.strip.begin(), c.strip.end());
        const std::vector<UInt32> expected32(c.triangles.begin(), c.triangles.end());
        const int triangles = static_cast<int>(c.triangles.size() / 3);
        EXPECT_EQ(triangles, CountTrianglesInStrip(c.strip.data(), count));
        EXPECT_EQ(triangles, CountTrianglesInStrip(strip32.data(), count));

        // The extra slot gives a write past the last triangle a place to land where it can be
        // seen.
        std::vector<UInt16> out16(c.triangles.size() + 1, 0xBEEF);
        // The returned pointer is one past the last index written, so it also tells the output
        // length.
        EXPECT_EQ(out16.data() + c.triangles.size(),
                  StripToTriangleList(c.strip.data(), count, out16.data()));
        EXPECT_EQ(0xBEEF, out16.back()); // nothing past the end
        out16.pop_back();
        EXPECT_EQ(c.triangles, out16);

        std::vector<UInt32> out32(c.triangles.size());
        EXPECT_EQ(out32.data() + out32.size(), StripToTriangleList(c.strip.data(), count, out32.data()));
        EXPECT_EQ(expected32, out32);
        EXPECT_EQ(out32.data() + out32.size(), StripToTriangleList(strip32.data(), count, out32.data()));
        EXPECT_EQ(expected32, out32);
    }
}

TEST(TriangleStrips, AppendKeepsWhatTheOutputHeld)
{
    for (const StripCase& c : kStripCases)
    {
        SCOPED_TRACE(c.name);
        const int count = static_cast<int>(c.strip.size());
        const std::vector<UInt32> strip32(c.strip.begin(), c.strip.end());

        std::vector<UInt16> expected16 = {9, 8, 7};
        expected16.insert(expected16.end(), c.triangles.begin(), c.triangles.end());
        const std::vector<UInt32> expected32(expected16.begin(), expected16.end());

        std::vector<UInt16> out16 = {9, 8, 7};
        AppendStripAsTriangles(c.strip.data(), count, out16);
        EXPECT_EQ(expected16, out16);

        std::vector<UInt32> out32 = {9, 8, 7};
        AppendStripAsTriangles(c.strip.data(), count, out32);
        EXPECT_EQ(expected32, out32);

        // Reset first, because another append would go after the triangles already there.
        out32 = {9, 8, 7};
        AppendStripAsTriangles(strip32.data(), count, out32);
        EXPECT_EQ(expected32, out32);
    }
}

TEST(TriangleStrips, StripifyResults)
{
    struct Case
    {
        const char* name;
        std::vector<UInt32> list;
        int count; // indices handed over
        bool ok;
        size_t stripLength; // when ok
    };
    // The strip lengths show the saving and the cost: a shared edge needs 4 indices instead of 6,
    // while two separate triangles need 9, their own 6 and 3 repeats.
    const Case cases[] = {
        {"single triangle", {4, 5, 6}, 3, true, 3},
        {"two triangles sharing an edge", {0, 1, 2, 2, 1, 3}, 6, true, 4},
        {"trailing partial triangle ignored", {0, 1, 2, 2, 1}, 5, true, 3},
        {"two separate triangles joined by repeated vertices", {0, 1, 2, 3, 4, 5}, 6, true, 9},
        {"edge shared by three triangles (a non-manifold fan)", {0, 1, 2, 1, 0, 3, 0, 1, 4}, 9, false, 0},
        {"no indices", {0, 1, 2}, 0, false, 0},
        {"no whole triangle", {0, 1}, 2, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<UInt32> out = {77, 77}; // cleared in every case
        EXPECT_EQ(c.ok, StripifyTriangleList(c.list.data(), c.count, out));
        EXPECT_EQ(c.stripLength, out.size());
        if (!c.ok)
            continue;
        // The strip draws the same triangles facing the same way.
        std::vector<UInt32> relisted;
        AppendStripAsTriangles(out.data(), static_cast<int>(out.size()), relisted);
        // Integer division drops the partial triangle: 5 indices give 5 / 3 * 3 = 3.
        std::vector<UInt32> whole(c.list.begin(), c.list.begin() + c.count / 3 * 3);
        EXPECT_EQ(SortedTriangles(whole), SortedTriangles(relisted));
    }
}

TEST(TriangleStrips, LongStripRoundTripKeepsTrianglesAndWinding)
{
    std::vector<UInt32> strip;
    // Without repeated indices no triangle is degenerate, so 40 indices give 38 triangles.
    for (UInt32 i = 0; i < 40; ++i)
        strip.push_back(i);
    std::vector<UInt32> list;
    AppendStripAsTriangles(strip.data(), static_cast<int>(strip.size()), list);
    ASSERT_EQ(38u * 3u, list.size());

    std::vector<UInt32> rebuilt;
    ASSERT_TRUE(StripifyTriangleList(list.data(), static_cast<int>(list.size()), rebuilt));
    std::vector<UInt32> relisted;
    AppendStripAsTriangles(rebuilt.data(), static_cast<int>(rebuilt.size()), relisted);
    // Only the triangles are compared; the rebuilt strip itself may start elsewhere.
    EXPECT_EQ(SortedTriangles(list), SortedTriangles(relisted));
}

// Pins the exact index order, which the round trips leave open; a change in the choice of starting
// corner or in the joining shows up here.
TEST(TriangleStrips, StripifyExactStrips)
{
    std::vector<UInt32> out;
    const UInt32 single[] = {4, 5, 6};
    ASSERT_TRUE(StripifyTriangleList(single, 3, out));
    EXPECT_EQ((std::vector<UInt32>{6, 4, 5}), out);

    // The third 5 is there for the winding: it puts 5 3 4 at position 6, an even one. With two 5s
    // it would sit at position 5 and come out flipped.
    const UInt32 separate[] = {0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(StripifyTriangleList(separate, 6, out));
    EXPECT_EQ((std::vector<UInt32>{2, 0, 1, 1, 5, 5, 5, 3, 4}), out);
}

namespace
{
// A closed torus of rows x columns quads, two triangles each, wound outwards.
std::vector<UInt32> MakeTorus(UInt32 rows, UInt32 columns)
{
    std::vector<UInt32> list;
    // The remainders join the last row and column to the first, so the surface has no border and
    // each edge belongs to two triangles.
    auto at = [&](UInt32 r, UInt32 c) { return (r % rows) * columns + (c % columns); };
    for (UInt32 r = 0; r < rows; ++r)
        for (UInt32 c = 0; c < columns; ++c)
            list.insert(list.end(), {at(r, c), at(r + 1, c), at(r + 1, c + 1), at(r, c), at(r + 1, c + 1),
                                     at(r, c + 1)});
    return list;
}
} // namespace

TEST(TriangleStrips, RandomClosedMeshesUnrollToTheSameTriangles)
{
    std::mt19937 random(125);
    for (int round = 0; round < 20; ++round)
    {
        // Sizes run from 3 to 11. With only 2 rows or columns the wrap would put the same edge
        // into more than two triangles, and stripifying would fail.
        std::vector<UInt32> list = MakeTorus(3 + random() % 9, 3 + random() % 9);
        // Shuffle the triangles and rotate each one: the same surface, another order.
        std::vector<std::array<UInt32, 3>> triangles;
        for (size_t i = 0; i < list.size(); i += 3)
        {
            const int turn = int(random() % 3);
            // A cyclic turn keeps the winding: with turn 1, a b c becomes b c a.
            triangles.push_back({list[i + turn], list[i + (turn + 1) % 3], list[i + (turn + 2) % 3]});
        }
        std::shuffle(triangles.begin(), triangles.end(), random);
        list.clear();
        for (const auto& t : triangles)
            list.insert(list.end(), t.begin(), t.end());

        std::vector<UInt32> strip;
        ASSERT_TRUE(StripifyTriangleList(list.data(), int(list.size()), strip));
        std::vector<UInt32> relisted;
        AppendStripAsTriangles(strip.data(), int(strip.size()), relisted);
        EXPECT_EQ(SortedTriangles(list), SortedTriangles(relisted)) << round;
    }
}
