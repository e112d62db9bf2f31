// The modules' serialized records: fields in order, round trips, defaults and the fixes made on reading.
#include "Runtime/Particles/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/ColorModules.h"
#include "Runtime/Particles/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/RotationModules.h"
#include "Runtime/Particles/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/SizeModules.h"
#include "Runtime/Particles/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/Tests/ModuleTestSupport.h"

namespace
{
// Pins down the stored form of the particle modules: field names, types and order, the bytes after
// a round trip, the defaults, and the corrections made on reading. Field lists are compared as
// "name:type" rows, while the round trips write a changed record, read it into a fresh one and
// compare bytes or single values. The two kinds of round trip depend on each other: values used
// for byte comparison must lie within the limits that the correction test exercises, or reading
// would change them and the bytes would differ. Settings are not stored here; their consistency
// check is called directly.
typedef std::vector<std::string> Rows;

// Any renamed, retyped, added or moved field fails here, which guards data that was stored with
// the present layout. A curve or gradient shows up as a single row, so the fields inside those two
// types are checked separately at the end.
TEST(ParticleModuleRecords, FieldsInTheirStoredOrder)
{
    InitialModule initial;
    EXPECT_EQ(RecordFields(initial),
              (Rows{"enabled:bool", "startLifetime:MinMaxCurve", "startSpeed:MinMaxCurve",
                    "startColor:MinMaxGradient", "startSize:MinMaxCurve", "startRotation:MinMaxCurve",
                    "gravityModifier:float", "inheritVelocity:float", "maxNumParticles:int"}));
    EmissionModule emission;
    // The burst arrays are stored as separate numbered fields, with all four counts before all
    // four times, not as pairs.
    EXPECT_EQ(RecordFields(emission),
              (Rows{"enabled:bool", "m_Type:int", "rate:MinMaxCurve", "cnt0:UInt16", "cnt1:UInt16", "cnt2:UInt16",
                    "cnt3:UInt16", "time0:float", "time1:float", "time2:float", "time3:float",
                    "m_BurstCount:UInt8"}));
    ShapeModule shape;
    EXPECT_EQ(RecordFields(shape),
              (Rows{"enabled:bool", "type:int", "radius:float", "angle:float", "length:float", "boxX:float",
                    "boxY:float", "boxZ:float", "placementMode:int", "m_Mesh:PPtr<Mesh>", "randomDirection:bool"}));
    // The version matters on reading: cones stored as version 1 are treated differently, as the
    // correction test shows.
    EXPECT_EQ(GenerateStoredTree(shape).m_Version, 2);
    VelocityModule velocity;
    EXPECT_EQ(RecordFields(velocity), (Rows{"enabled:bool", "x:MinMaxCurve", "y:MinMaxCurve", "z:MinMaxCurve",
                                            "inWorldSpace:bool"}));
    ForceModule force;
    EXPECT_EQ(RecordFields(force), (Rows{"enabled:bool", "x:MinMaxCurve", "y:MinMaxCurve", "z:MinMaxCurve",
                                         "inWorldSpace:bool", "randomizePerFrame:bool"}));
    ClampVelocityModule clamp;
    // The axis curves and the magnitude curve are both stored, whichever of them separateAxis
    // selects.
    EXPECT_EQ(RecordFields(clamp), (Rows{"enabled:bool", "x:MinMaxCurve", "y:MinMaxCurve", "z:MinMaxCurve",
                                         "magnitude:MinMaxCurve", "separateAxis:bool", "inWorldSpace:bool",
                                         "dampen:float"}));
    RotationModule rotation;
    EXPECT_EQ(RecordFields(rotation), (Rows{"enabled:bool", "curve:MinMaxCurve"}));
    RotationBySpeedModule bySpeed;
    EXPECT_EQ(RecordFields(bySpeed), (Rows{"enabled:bool", "curve:MinMaxCurve", "range:Vector2f"}));
    ExternalForcesModule external;
    EXPECT_EQ(RecordFields(external), (Rows{"enabled:bool", "multiplier:float"}));
    SizeModule size;
    EXPECT_EQ(RecordFields(size), (Rows{"enabled:bool", "curve:MinMaxCurve"}));
    SizeBySpeedModule sizeBySpeed;
    EXPECT_EQ(RecordFields(sizeBySpeed), (Rows{"enabled:bool", "curve:MinMaxCurve", "range:Vector2f"}));
    ColorModule color;
    EXPECT_EQ(RecordFields(color), (Rows{"enabled:bool", "gradient:MinMaxGradient"}));
    ColorBySpeedModule colorBySpeed;
    EXPECT_EQ(RecordFields(colorBySpeed), (Rows{"enabled:bool", "gradient:MinMaxGradient", "range:Vector2f"}));
    UVModule uv;
    EXPECT_EQ(RecordFields(uv), (Rows{"enabled:bool", "frameOverTime:MinMaxCurve", "tilesX:int", "tilesY:int",
                                      "animationType:int", "rowIndex:int", "cycles:float", "randomRow:bool"}));

    MinMaxCurve curve;
    // The curve's isOptimized flag has no row: it is not part of the stored record.
    EXPECT_EQ(RecordFields(curve),
              (Rows{"scalar:float", "maxCurve:AnimationCurve", "minCurve:AnimationCurve", "minMaxState:SInt16"}));
    MinMaxGradient gradient;
    // The order is not uniform: the gradients go maximum first, the colours minimum first.
    EXPECT_EQ(RecordFields(gradient), (Rows{"maxGradient:GradientNEW", "minGradient:GradientNEW",
                                            "minColor:ColorRGBA", "maxColor:ColorRGBA", "minMaxState:SInt16"}));
}

// A record full of non-default values reads back into the same bytes, natively and byte-swapped.
template <class T> void ExpectStableRoundTrip(T& record, const char* name)
{
    const dynamic_array<UInt8> written = RecordBytes(record);
    // Both targets start from defaults, so a field that reading misses keeps its default and shows
    // up as a byte difference if the record had changed it.
    T native, swapped;
    ReadBack(record, native);
    // Reads the same record in swapped byte order; the result is written natively again, so it
    // must match the first bytes exactly.
    ReadBack(record, swapped, true);
    const dynamic_array<UInt8> again = RecordBytes(native);
    const dynamic_array<UInt8> fromSwapped = RecordBytes(swapped);
    // The sizes have to be asserted first, because std::equal with three iterators would run past
    // the end of a shorter second range. A failed assert leaves only this helper, so the calling
    // test goes on with its next record.
    ASSERT_EQ(written.size(), again.size()) << name;
    EXPECT_TRUE(std::equal(written.begin(), written.end(), again.begin())) << name;
    ASSERT_EQ(written.size(), fromSwapped.size()) << name;
    EXPECT_TRUE(std::equal(written.begin(), written.end(), fromSwapped.begin())) << name;
}

// Gives a curve that differs from the default in both key curves, the state and, for a scalar
// other than 1, the scalar. Indexing keys 0 and 1 relies on a default curve having two keys.
MinMaxCurve SomeCurve(float scalar)
{
    MinMaxCurve curve;
    curve.scalar = scalar;
    curve.minMaxState = kMinMaxTwoCurves;
    curve.maxCurve.GetKeys()[1].value = 3.5f;
    curve.minCurve.GetKeys()[0].outSlope = -2.0f;
    return curve;
}

// Each record gets values that differ from its defaults yet need no correction on reading. Keep
// both properties when changing a value: a default would hide a field that is not read, and a
// value out of range would come back altered.
TEST(ParticleModuleRecords, WriteThenReadIsByteIdenticalAndSwappedReadsAgree)
{
    InitialModule initial;
    initial.startLifetime = SomeCurve(3);
    initial.startColor.minMaxState = kMinMaxGradientTwoColors;
    initial.startColor.minColor = ColorRGBA32(1, 2, 3, 4);
    initial.gravityModifier = 0.5f;
    initial.maxNumParticles = 77;
    ExpectStableRoundTrip(initial, "initial");

    EmissionModule emission;
    emission.m_Type = 1;
    emission.rate = SomeCurve(10);
    emission.time[2] = 1.5f;
    // The fourth count lies beyond the three bursts in use, so this also shows that unused entries
    // are stored and kept.
    emission.cnt[3] = 999;
    emission.m_BurstCount = 3;
    ExpectStableRoundTrip(emission, "emission");

    ShapeModule shape;
    shape.type = kShapeBox;
    shape.boxY = 4;
    shape.randomDirection = true;
    ExpectStableRoundTrip(shape, "shape");

    VelocityModule velocity;
    // A negative scalar survives here, unlike the emission rate, which reading raises to 0.
    velocity.y = SomeCurve(-2);
    velocity.inWorldSpace = true;
    ExpectStableRoundTrip(velocity, "velocity");

    ForceModule force;
    force.z = SomeCurve(4);
    force.randomizePerFrame = true;
    ExpectStableRoundTrip(force, "force");

    ClampVelocityModule clamp;
    clamp.magnitude = SomeCurve(2);
    clamp.separateAxis = true;
    clamp.dampen = 0.25f;
    ExpectStableRoundTrip(clamp, "clamp");

    RotationBySpeedModule bySpeed;
    bySpeed.curve = SomeCurve(6);
    // The lower end is below the upper one, so reading leaves the range alone.
    bySpeed.range = Vector2f(1, 4);
    ExpectStableRoundTrip(bySpeed, "rotation by speed");

    ExternalForcesModule external;
    external.enabled = true;
    external.multiplier = 2.5f;
    ExpectStableRoundTrip(external, "external forces");

    SizeBySpeedModule sizeBySpeed;
    sizeBySpeed.curve = SomeCurve(2);
    sizeBySpeed.range = Vector2f(1, 3);
    ExpectStableRoundTrip(sizeBySpeed, "size by speed");

    ColorBySpeedModule colorBySpeed;
    colorBySpeed.gradient.minMaxState = kMinMaxGradientTwoColors;
    colorBySpeed.gradient.minColor = ColorRGBA32(9, 8, 7, 6);
    colorBySpeed.range = Vector2f(2, 6);
    ExpectStableRoundTrip(colorBySpeed, "color by speed");

    UVModule uv;
    uv.tilesX = 4;
    uv.tilesY = 2;
    uv.animationType = UVModule::kSingleRow;
    // Row 1 is the last of the two rows, and the cycles below are a whole number, so neither is
    // corrected.
    uv.rowIndex = 1;
    uv.cycles = 3;
    // The default is true, so only false can show that this field is really read.
    uv.randomRow = false;
    ExpectStableRoundTrip(uv, "uv");
}

// Checks modules nobody has configured. Initial, emission and shape start enabled; the others
// whose flag is checked here start disabled.
TEST(ParticleModuleRecords, Defaults)
{
    InitialModule initial;
    EXPECT_TRUE(initial.enabled);
    EXPECT_EQ(initial.startLifetime.scalar, 1.0f);
    EXPECT_EQ(initial.startLifetime.minMaxState, kMinMaxScalar);
    EXPECT_EQ(initial.startColor.maxColor, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(initial.maxNumParticles, 1000);
    // Before AwakeFromLoad seeds it, the generator has a fixed state, so an unseeded module
    // produces the same sequence on each run.
    EXPECT_EQ(initial.random.w, 0x714ACB3Fu);
    EmissionModule emission;
    EXPECT_TRUE(emission.enabled);
    // Counts of 30 are preset, but with a burst count of 0 none of them is used.
    EXPECT_EQ(emission.cnt[2], 30);
    EXPECT_EQ(emission.m_BurstCount, 0);
    ShapeModule shape;
    EXPECT_TRUE(shape.enabled);
    EXPECT_EQ(shape.type, kShapeCone);
    EXPECT_EQ(shape.angle, 25.0f);
    EXPECT_EQ(shape.length, 5.0f);
    EXPECT_FALSE(VelocityModule().enabled);
    EXPECT_FALSE(ForceModule().enabled);
    ClampVelocityModule clamp;
    EXPECT_FALSE(clamp.enabled);
    EXPECT_EQ(clamp.dampen, 1.0f);
    EXPECT_FALSE(RotationModule().enabled);
    EXPECT_EQ(RotationBySpeedModule().range.y, 1.0f);
    ExternalForcesModule external;
    EXPECT_FALSE(external.enabled);
    EXPECT_EQ(external.multiplier, 1.0f);
    EXPECT_FALSE(SizeModule().enabled);
    EXPECT_EQ(SizeModule().curve.scalar, 1.0f);
    EXPECT_EQ(SizeBySpeedModule().range.y, 1.0f);
    ColorModule color;
    EXPECT_FALSE(color.enabled);
    EXPECT_EQ(color.gradient.maxColor, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(ColorBySpeedModule().range.x, 0.0f);
    UVModule uv;
    EXPECT_FALSE(uv.enabled);
    EXPECT_EQ(uv.tilesX, 1);
    EXPECT_EQ(uv.tilesY, 1);
    EXPECT_EQ(uv.cycles, 1.0f);
    EXPECT_TRUE(uv.randomRow);
    MinMaxCurve curve;
    EXPECT_FALSE(curve.isOptimized);
    EXPECT_EQ(curve.maxCurve.GetKeyCount(), 2);
    EXPECT_EQ(curve.minCurve.GetKey(1).value, 0.0f);
}

TEST(ParticleModuleRecords, ReadingFixesStoredValues)
{
    // A stored false reads true.
    auto readInitial = [&](auto change)
    {
        InitialModule written;
        written.enabled = false;
        change(written);
        StoredData stored = WriteStoredData(written);
        InitialModule read;
        // A new module is already enabled, so this is cleared first; a true afterwards can only
        // come from reading.
        read.enabled = false;
        SafeReadStoredData(stored.tree, stored.bytes, read);
        return read;
    };
    EXPECT_TRUE(readInitial([](InitialModule&) {}).enabled);
    // A start lifetime is held between 0.05 and 1e8: 0.01 is raised to the lower limit, and 1e9 in
    // the next check is cut to the upper one.
    EXPECT_EQ(readInitial([](InitialModule& m) { m.startLifetime.scalar = 0.01f; }).startLifetime.scalar, 0.05f);
    EXPECT_EQ(readInitial([](InitialModule& m) { m.startLifetime.scalar = 1e9f; }).startLifetime.scalar, 1e8f);
    EXPECT_EQ(readInitial([](InitialModule& m) { m.startSize.scalar = -1; }).startSize.scalar, 0.0f);
    EXPECT_EQ(readInitial([](InitialModule& m) { m.maxNumParticles = -5; }).maxNumParticles, 0);

    EmissionModule emission;
    emission.rate.scalar = -2;
    emission.time[0] = -1;
    emission.m_BurstCount = 1;
    EmissionModule readEmission = RoundTrip(emission);
    EXPECT_EQ(readEmission.rate.scalar, 0.0f);
    EXPECT_EQ(readEmission.time[0], 0.0f);
    emission.m_BurstCount = 9; // more bursts than there are
    // Four is the number of stored entries, so a larger count would lead past the end of the time
    // and count arrays.
    EXPECT_EQ(RoundTrip(emission).m_BurstCount, 4);

    // Pairs a change made before writing with a check made after reading. Both are plain function
    // pointers, so the lambdas in the table cannot capture anything.
    struct ShapeCase
    {
        void (*change)(ShapeModule&);
        bool (*check)(const ShapeModule&);
    };
    // Each value is one step or more outside its range and must land on the nearest limit: type 12
    // becomes 9, angle 100 becomes 90, a radius of 0 becomes 0.01.
    const ShapeCase shapeCases[] = {
        {[](ShapeModule& m) { m.type = 12; }, [](const ShapeModule& m) { return m.type == 9; }},
        {[](ShapeModule& m) { m.angle = 100; }, [](const ShapeModule& m) { return m.angle == 90.0f; }},
        {[](ShapeModule& m) { m.radius = 0; }, [](const ShapeModule& m) { return m.radius == 0.01f; }},
        {[](ShapeModule& m) { m.boxX = -3; }, [](const ShapeModule& m) { return m.boxX == 0.0f; }},
        {[](ShapeModule& m) { m.placementMode = 7; }, [](const ShapeModule& m) { return m.placementMode == 2; }},
    };
    for (const ShapeCase& c : shapeCases)
    {
        ShapeModule written, read;
        c.change(written);
        ReadBack(written, read);
        EXPECT_TRUE(c.check(read));
    }
    // A version-1 cone reads with a random direction; a version-1 box and a version-2 cone do not.
    ShapeModule cone, oldCone, newCone, box, oldBox;
    // The last argument is the version the data is read as. The default shape is a cone with
    // randomDirection false, so a true here is set by the reader and not taken from the data.
    ReadBack(cone, oldCone, false, 1);
    EXPECT_TRUE(oldCone.randomDirection);
    ReadBack(cone, newCone);
    EXPECT_FALSE(newCone.randomDirection);
    box.type = kShapeBox;
    ReadBack(box, oldBox, false, 1);
    EXPECT_FALSE(oldBox.randomDirection);

    ClampVelocityModule clamp;
    clamp.dampen = 2;
    clamp.magnitude.scalar = -1;
    const ClampVelocityModule readClamp = RoundTrip(clamp);
    EXPECT_EQ(readClamp.dampen, 1.0f);
    EXPECT_EQ(readClamp.magnitude.scalar, 0.0f);

    RotationBySpeedModule bySpeed;
    bySpeed.range = Vector2f(5, 5);
    // An empty range is widened by 0.001 at its upper end, and the lower end stays where it was.
    const Vector2f range = RoundTrip(bySpeed).range;
    EXPECT_EQ(range.x, 5.0f);
    EXPECT_EQ(range.y, 5.001f);

    // The speed ranges of the appearance modules move their lower end instead.
    SizeBySpeedModule sizeBySpeed;
    sizeBySpeed.range = Vector2f(5, 5);
    EXPECT_EQ(RoundTrip(sizeBySpeed).range.x, 4.999f);
    EXPECT_EQ(RoundTrip(sizeBySpeed).range.y, 5.0f);
    ColorBySpeedModule colorBySpeed;
    // Here the range is reversed, not just empty. The upper end of 1 is kept and the lower end
    // drops from 3 to 1 - 0.001 = 0.999.
    colorBySpeed.range = Vector2f(3, 1);
    EXPECT_EQ(RoundTrip(colorBySpeed).range.x, 0.999f);

    // The first five values are written, the last five are expected after reading, in the same
    // order.
    struct UVCase
    {
        int tilesY, rowIndex, animationType;
        float cycles, scalar;
        int wantTilesY, wantRowIndex, wantAnimationType;
        float wantCycles, wantScalar;
    };
    // The row limit depends on the corrected number of rows. In the first case 0 rows become 1,
    // and only then is row 3 limited to 1 - 1 = 0; limiting the row first would use -1. Cycles
    // lose their fraction and are at least 1, so 2.7 gives 2, while both 0 and 0.5 give 1. The
    // scalar is held to 0..1.
    const UVCase uvCases[] = {
        {0, 3, 0, 1, 1, 1, 0, 0, 1, 1},   // no rows: one row, the first
        {4, 3, 5, 0, 1, 4, 3, 1, 1, 1},   // type beyond the last, no cycles
        {4, 9, -1, 2.7f, 2, 4, 3, 0, 2, 1}, // row beyond the last, fractional cycles, scalar above 1
        {2, -1, 1, 0.5f, -1, 2, 0, 1, 1, 0},
    };
    for (const UVCase& c : uvCases)
    {
        UVModule written;
        written.tilesY = c.tilesY;
        written.rowIndex = c.rowIndex;
        written.animationType = c.animationType;
        written.cycles = c.cycles;
        written.frameOverTime.scalar = c.scalar;
        const UVModule read = RoundTrip(written);
        EXPECT_EQ(read.tilesY, c.wantTilesY);
        EXPECT_EQ(read.rowIndex, c.wantRowIndex);
        EXPECT_EQ(read.animationType, c.wantAnimationType);
        EXPECT_EQ(read.cycles, c.wantCycles);
        EXPECT_EQ(read.frameOverTime.scalar, c.wantScalar);
    }

    ParticleSystemSettings settings;
    settings.lengthInSec = 0;
    settings.startDelay = -1;
    settings.speed = -3;
    // Nothing is written or read here: the method corrects the settings in place. The length is
    // raised to 0.1, so it cannot stay at zero, whereas delay and speed may be exactly 0.
    settings.CheckConsistency();
    EXPECT_EQ(settings.lengthInSec, 0.1f);
    EXPECT_EQ(settings.startDelay, 0.0f);
    EXPECT_EQ(settings.speed, 0.0f);
}
} // namespace
