// The modules that change how particles look when drawn (Size, Size by speed, Color, Color by speed,
// texture-sheet animation) and the wind zones' push of the External Forces module.
#include "Runtime/Particles/ParticleSystem/Modules/ColorModules.h"
#include "Runtime/Particles/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/SizeModules.h"
#include "Runtime/Particles/ParticleSystem/Modules/Tests/ModuleTestSupport.h"
#include "Runtime/Particles/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Particles/ParticleSystem/Tests/ParticleTestSupport.h"

#include <cmath>
#include <vector>

namespace
{
std::vector<float> OnesFor(const ParticleBuffer& buffer)
{
    return std::vector<float>(buffer.Count(), 1.0f);
}

TEST(SizeModules, MultiplyTheCopiedSizesOnly)
{
    ParticleBuffer buffer;
    FillAged(buffer, 4, 2.0f);
    SizeModule size;
    const float scalars[][2] = {{2, 2}, {0, 0}, {-1, 0}};
    for (const auto& c : scalars)
    {
        size.curve.scalar = c[0];
        std::vector<float> sizes = OnesFor(buffer);
        size.Update(buffer, sizes.data(), 0, buffer.Count());
        for (float s : sizes)
            EXPECT_EQ(s, c[1]) << c[0];
    }
    EXPECT_EQ(buffer.size[0], 1.0f);

    // A linear curve over age: the particle at a quarter of its life is drawn at a quarter size.
    size.curve.minMaxState = kMinMaxCurve;
    size.curve.scalar = 1;
    size.curve.maxCurve = MakeCurve({{0, 0, 1}, {1, 1, 1}});
    for (bool optimized : {true, false})
    {
        size.curve.isOptimized = optimized && size.curve.BuildPolynomials(1);
        std::vector<float> sizes = OnesFor(buffer);
        size.Update(buffer, sizes.data(), 0, buffer.Count());
        EXPECT_NEAR(sizes[1], 0.25f, 1e-5f) << optimized;
        EXPECT_EQ(sizes[0], 0.0f) << optimized;
    }

    // Range (0, 10): at rest t = 0, at speed 10 and above t = 1.
    SizeBySpeedModule bySpeed;
    bySpeed.range = Vector2f(0, 10);
    bySpeed.curve.minMaxState = kMinMaxCurve;
    bySpeed.curve.maxCurve = MakeCurve({{0, 1, 1}, {1, 2, 1}});
    bySpeed.curve.isOptimized = bySpeed.curve.BuildPolynomials(1);
    FillAged(buffer, 3, 2.0f);
    buffer.velocity[1] = Vector3f(0, 6, 0);
    buffer.animatedVelocity[1] = Vector3f(0, 4, 0);
    buffer.velocity[2] = Vector3f(30, 0, 0);
    std::vector<float> sizes = OnesFor(buffer);
    bySpeed.Update(buffer, sizes.data(), 0, 3);
    EXPECT_NEAR(sizes[0], 1.0f, 1e-5f);
    EXPECT_NEAR(sizes[1], 2.0f, 1e-5f);
    EXPECT_NEAR(sizes[2], 2.0f, 1e-5f);
}

TEST(ColorModules, TintChannelByChannel)
{
    ParticleBuffer buffer;
    FillAged(buffer, 4, 2.0f);
    std::vector<ColorRGBA32> colors(4, ColorRGBA32(200, 100, 50, 255));
    ColorModule color;
    color.gradient.maxColor = ColorRGBA32(255, 0, 128, 255);
    color.Update(buffer, colors.data(), 0, 4);
    for (const ColorRGBA32& c : colors)
        EXPECT_EQ(c, ColorRGBA32(200, 0, 25, 255));

    // A gradient from white to black over age: half-way through life the colour is about halved.
    GradientNEW fade;
    const GradientColorKey keys[2] = {{ColorRGBAf(1, 1, 1, 1), 0.0f}, {ColorRGBAf(0, 0, 0, 1), 1.0f}};
    const GradientAlphaKey alphas[1] = {{1.0f, 0.0f}};
    fade.SetKeys(keys, 2, alphas, 1);
    color.gradient.maxGradient = fade;
    color.gradient.minMaxState = kMinMaxGradientGradient;
    std::fill(colors.begin(), colors.end(), ColorRGBA32(255, 255, 255, 255));
    color.Update(buffer, colors.data(), 0, 4);
    EXPECT_EQ(colors[0], ColorRGBA32(255, 255, 255, 255));
    EXPECT_NEAR(colors[2].r, 128, 1);

    // Two gradients: each particle keeps its blend for its whole life.
    color.gradient.minGradient = fade;
    color.gradient.minMaxState = kMinMaxGradientTwoColors;
    color.gradient.minColor = ColorRGBA32(0, 0, 0, 255);
    color.gradient.maxColor = ColorRGBA32(255, 255, 255, 255);
    std::vector<ColorRGBA32> first(4, ColorRGBA32(255, 255, 255, 255)), again = first;
    color.Update(buffer, first.data(), 0, 4);
    color.Update(buffer, again.data(), 0, 4);
    EXPECT_EQ(first, again);
    EXPECT_NE(first[0], first[1]);

    // Speeds at or below range.x take the gradient's start, at or above range.y its end.
    ColorBySpeedModule bySpeed;
    bySpeed.range = Vector2f(1, 3);
    bySpeed.gradient.maxGradient = fade;
    bySpeed.gradient.minMaxState = kMinMaxGradientGradient;
    FillAged(buffer, 2, 2.0f);
    buffer.velocity[0] = Vector3f(0.5f, 0, 0);
    buffer.velocity[1] = Vector3f(0, 0, 7);
    std::vector<ColorRGBA32> bySpeedColors(2, ColorRGBA32(255, 255, 255, 255));
    bySpeed.Update(buffer, bySpeedColors.data(), 0, 2);
    EXPECT_EQ(bySpeedColors[0], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(bySpeedColors[1], ColorRGBA32(0, 0, 0, 255));
}

TEST(UVModule, SheetPositions)
{
    ParticleBuffer buffer;
    FillAged(buffer, 4, 2.0f); // ages 0, 1/4, 1/2, 3/4 of life
    UVModule uv;
    uv.tilesX = uv.tilesY = 4;
    uv.frameOverTime.scalar = 0.5f;
    std::vector<float> positions(4, -1.0f);
    uv.Update(buffer, positions.data(), 0, 4);
    for (float p : positions)
        EXPECT_EQ(p, 0.5f);

    // A rising line run twice: at half the life the sheet starts again, at a quarter it is half-way.
    uv.frameOverTime.minMaxState = kMinMaxCurve;
    uv.frameOverTime.scalar = 1;
    uv.frameOverTime.maxCurve = MakeCurve({{0, 0, 1}, {1, 1, 1}});
    uv.frameOverTime.isOptimized = uv.frameOverTime.BuildPolynomials(1);
    uv.cycles = 2;
    uv.Update(buffer, positions.data(), 0, 4);
    EXPECT_NEAR(positions[1], 0.5f, 1e-5f);
    EXPECT_NEAR(positions[2], 0.0f, 1e-5f);

    // One fixed row of four: positions run over [0.5, 0.75].
    uv.animationType = UVModule::kSingleRow;
    uv.rowIndex = 2;
    uv.randomRow = false;
    uv.cycles = 1;
    uv.Update(buffer, positions.data(), 0, 4);
    EXPECT_NEAR(positions[0], 0.5f, 1e-6f);
    EXPECT_NEAR(positions[2], 0.625f, 1e-5f);
    // A random row stays a whole row for each particle.
    uv.randomRow = true;
    uv.Update(buffer, positions.data(), 0, 4);
    for (int i = 0; i < 4; ++i)
    {
        const float row = std::floor(positions[i] * 4.0f);
        EXPECT_NEAR(positions[i] - row * 0.25f, 0.25f * float(i) / 4.0f, 1e-5f) << i;
    }
}

WindZoneSnapshot Zone(int mode, const Vector3f& position, float radius, float strength)
{
    return WindZoneSnapshot{position, Vector3f(0, 0, 1), mode, radius, strength};
}

TEST(ExternalForcesModule, WindZonesPushParticles)
{
    ParticleSystemSettings settings;
    settings.moveWithTransform = false; // world space
    ParticleSystemRuntimeState state;
    state.bounds = MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    ExternalForcesModule external;
    ParticleBuffer buffer;
    FillAged(buffer, 3, 2.0f);
    external.Update(settings, state, buffer, 0, 3, 0.5f); // no zones
    EXPECT_EQ(buffer.velocity[0], Vector3f(0, 0, 0));

    // Directional: along the forward axis, strength × multiplier × dt.
    external.multiplier = 2;
    state.windZones.push_back(Zone(kWindZoneDirectional, Vector3f(50, 0, 0), 0, 3));
    external.Update(settings, state, buffer, 0, 3, 0.5f);
    EXPECT_EQ(buffer.velocity[2], Vector3f(0, 0, 3));
    external.multiplier = 0;
    external.Update(settings, state, buffer, 0, 3, 0.5f);
    EXPECT_EQ(buffer.velocity[2], Vector3f(0, 0, 3));

    // Spherical: towards the centre with falloff 1 − g², none at the centre or the radius.
    external.multiplier = 1;
    state.windZones.clear();
    state.windZones.push_back(Zone(kWindZoneSpherical, Vector3f(2, 0, 0), 4, 1));
    FillAged(buffer, 3, 2.0f);
    buffer.position[1] = Vector3f(2, 0, 0);
    buffer.position[2] = Vector3f(-2, 0, 0);
    external.Update(settings, state, buffer, 0, 3, 1.0f);
    EXPECT_NEAR(buffer.velocity[0].x, 0.75f, 1e-6f);
    EXPECT_EQ(buffer.velocity[1], Vector3f(0, 0, 0));
    EXPECT_EQ(buffer.velocity[2], Vector3f(0, 0, 0));

    // A sphere that misses the bounds pushes nobody, even a particle inside its radius.
    state.windZones[0] = Zone(kWindZoneSpherical, Vector3f(10, 0, 0), 4, 1);
    FillAged(buffer, 1, 2.0f);
    buffer.position[0] = Vector3f(8, 0, 0);
    external.Update(settings, state, buffer, 0, 1, 1.0f);
    EXPECT_EQ(buffer.velocity[0], Vector3f(0, 0, 0));
    // A zone of no radius pushes nobody, even at its centre.
    state.windZones[0] = Zone(kWindZoneSpherical, Vector3f(0, 0, 0), 0, 1);
    buffer.position[0] = Vector3f(0, 0, 0);
    external.Update(settings, state, buffer, 0, 1, 1.0f);
    EXPECT_EQ(buffer.velocity[0], Vector3f(0, 0, 0));

    EXPECT_EQ(WindZoneStrength(3, 0, 1, 12.5), 3.0f);
    EXPECT_NEAR(WindZoneStrength(1, 1, 1, 0.0), 1.999f, 1e-6f);
}
} // namespace
