// The line strip builder: tangents, side vectors in the view plane, widths, the start-to-end colours and
// the five-entry gradient (packed blends against a per-channel reference), red and blue swapped for
// devices that want it, and bounds of the points alone.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Particles/LineBuilder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
struct Strip
{
    std::vector<LineVertex> vertices;
    MinMaxAABB bounds;
};

Strip Build(LineParameters parameters, const std::vector<Vector3f>& points)
{
    Strip strip;
    strip.vertices.resize(2 * points.size());
    parameters.outVertices = strip.vertices.data();
    parameters.outBounds = &strip.bounds;
    BuildLineStrip(parameters, points.data(), int(points.size()));
    return strip;
}

LineParameters Opaque(ColorRGBA32 start, ColorRGBA32 end, float startWidth = 1, float endWidth = 1)
{
    LineParameters parameters;
    parameters.m_StartColor = start;
    parameters.m_EndColor = end;
    parameters.startWidth = startWidth;
    parameters.endWidth = endWidth;
    return parameters;
}

void ExpectVector(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}

TEST(LineStripTest, TwoPointsMakeFourVerticesPushedSidewaysInTheViewPlane)
{
    // Along x in front of the camera, widths 2 to 4, the camera moved 1 to the left.
    LineParameters parameters = Opaque(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255), 2, 4);
    parameters.worldToCamera.SetTranslate(Vector3f(1, 0, 0));
    const Strip strip = Build(parameters, {Vector3f(0, 0, 5), Vector3f(2, 0, 5)});
    ASSERT_EQ(strip.vertices.size(), 4u);
    // View points (1, 0, 5) and (3, 0, 5); tangent (−2, 0, 0) for both; V × d has (0, −10) → side (0, −1).
    ExpectVector(Vector3f(1, 1, 5), strip.vertices[0].position, "first, minus side");
    ExpectVector(Vector3f(1, -1, 5), strip.vertices[1].position, "first, plus side");
    ExpectVector(Vector3f(3, 2, 5), strip.vertices[2].position, "last, half of width 4");
    ExpectVector(Vector3f(3, -2, 5), strip.vertices[3].position, "last, plus side");
    EXPECT_EQ(strip.vertices[0].uv, Vector2f(0, 1));
    EXPECT_EQ(strip.vertices[1].uv, Vector2f(0, 0));
    EXPECT_EQ(strip.vertices[3].uv, Vector2f(1, 0));
    EXPECT_EQ(strip.vertices[0].color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(strip.vertices[3].color, ColorRGBA32(0, 0, 255, 255));
    // The bounds are the points themselves: not moved into view space, no width.
    ExpectVector(Vector3f(0, 0, 5), strip.bounds.m_Min, "bounds min");
    ExpectVector(Vector3f(2, 0, 5), strip.bounds.m_Max, "bounds max");
}

TEST(LineStripTest, ASegmentAtTheCameraAndCoincidentPointsHaveNoWidth)
{
    // Point 0 → 1 runs along the line of sight; point 1 and 2 coincide.
    const Strip strip = Build(Opaque(ColorRGBA32(0, 0, 0, 255), ColorRGBA32(0, 0, 0, 255)),
                              {Vector3f(0, 0, 2), Vector3f(0, 0, 4), Vector3f(0, 0, 4), Vector3f(1, 0, 4)});
    ExpectVector(strip.vertices[0].position, strip.vertices[1].position, "towards the camera");
    ExpectVector(strip.vertices[2].position, strip.vertices[3].position, "coincident with the next");
    EXPECT_NE(strip.vertices[4].position.y, strip.vertices[5].position.y);
    // The last point keeps the tangent before it.
    ExpectVector(Vector3f(1, 0.5f, 4), strip.vertices[6].position, "last");
}

TEST(LineStripTest, ZeroWidthKeepsThePointsBounds)
{
    const Strip strip = Build(Opaque(ColorRGBA32(0, 0, 0, 255), ColorRGBA32(0, 0, 0, 255), 0, 0),
                              {Vector3f(-1, 2, 3), Vector3f(4, -5, 6)});
    ExpectVector(strip.vertices[0].position, strip.vertices[1].position, "no width");
    ExpectVector(Vector3f(-1, -5, 3), strip.bounds.m_Min, "bounds min");
    ExpectVector(Vector3f(4, 2, 6), strip.bounds.m_Max, "bounds max");
}

TEST(LineStripTest, GradientEntriesSpreadOverTheStrip)
{
    const ColorRGBA32 grey(100, 100, 100, 100);
    ColorRGBA32 gradient[5] = {grey, grey, grey, grey, grey};
    LineParameters parameters;
    parameters.gradient = gradient;
    std::vector<Vector3f> points;
    for (int i = 0; i <= 16; ++i)
        points.push_back(Vector3f(float(i), 0, 5));
    Strip strip = Build(parameters, points);
    for (const LineVertex& vertex : strip.vertices)
        EXPECT_EQ(vertex.color, grey);

    // Only the last entry differs: the colour changes only past t = 0.75 (point 12 of 16).
    gradient[4] = ColorRGBA32(200, 0, 255, 0);
    strip = Build(parameters, points);
    for (int i = 0; i <= 12; ++i)
        EXPECT_EQ(strip.vertices[2 * i].color, grey) << i;
    EXPECT_NE(strip.vertices[26].color, grey);
    // t = 1: entry 3 moved 255/256 towards entry 4, rounded down per channel.
    EXPECT_EQ(strip.vertices[32].color, ColorRGBA32(100 + 100 * 255 / 256, 100 - (100 * 255 + 255) / 256,
                                                    100 + 155 * 255 / 256, 100 - (100 * 255 + 255) / 256));
}

TEST(LineStripTest, PackedBlendsEqualAPerChannelReference)
{
    std::mt19937 random(7);
    for (int i = 0; i < 10000; ++i)
    {
        const UInt32 a = UInt32(random()), b = UInt32(random()), weight = UInt32(random()) & 255;
        UInt32 expected = 0;
        for (int c = 0; c < 4; ++c)
        {
            const int ca = int((a >> (8 * c)) & 255), cb = int((b >> (8 * c)) & 255);
            // Rounded down, negative differences too.
            const int difference = (cb - ca) * int(weight);
            const int blended = ca + (difference >= 0 ? difference / 256 : -((-difference + 255) / 256));
            expected |= UInt32(blended) << (8 * c);
        }
        ASSERT_EQ(BlendPackedColors(a, b, weight), expected) << std::hex << a << " " << b << " " << weight;
    }
}

TEST(LineStripTest, DevicesWantingBlueFirstGetRedAndBlueSwapped)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool saved = caps.usesBGRAVertexColors;
    caps.usesBGRAVertexColors = true;
    const ColorRGBA32 red(255, 0, 0, 255);
    const Strip strip = Build(Opaque(red, red), {Vector3f(0, 0, 1), Vector3f(1, 0, 1)});
    caps.usesBGRAVertexColors = saved;
    for (const LineVertex& vertex : strip.vertices)
        EXPECT_EQ(vertex.color, ColorRGBA32(0, 0, 255, 255));
}

TEST(LineStripTest, NormalizeSafe2DOfZeroIsZero)
{
    EXPECT_EQ(NormalizeSafe2D(Vector2f(0, 0)), Vector2f(0, 0));
    const Vector2f unit = NormalizeSafe2D(Vector2f(3, -4));
    EXPECT_NEAR(unit.x, 0.6f, 1e-6f);
    EXPECT_NEAR(unit.y, -0.8f, 1e-6f);
}
} // namespace
