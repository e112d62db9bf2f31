// libFuzzer target for the particle system's records: arbitrary bytes read against a module record's
// (or a MinMaxCurve's or MinMaxGradient's) type tree through the safe reader, then evaluated the way
// the simulation does (curves at several times, their ranges and integrals, one module step over a few
// particles), must end in the reader's error at worst, never in a crash, a hang or a huge allocation.
//
// Input: one mode byte (bit 0x01 reads the bytes as big-endian; the bits above choose the record), then
// the record's bytes.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment the target first writes every record with
// its defaults into that folder (a seed corpus).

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
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Testing/FuzzerStartup.h"

#include <string>

namespace
{
// Must equal the number of cases in Exercise, counting the default as kind 13; TestOneInput
// reduces its mode byte by this number.
const int kRecordKinds = 14;
const size_t kParticles = 4;

// Gives every input the same starting particles, so a result depends on the input bytes alone. The
// loop writes angularVelocity, so that array has to be enabled and sized first.
void FillBuffer(ParticleBuffer& buffer)
{
    buffer.EnableAngularVelocity();
    buffer.EnableAxisOfRotation();
    buffer.Resize(kParticles);
    for (size_t i = 0; i < kParticles; ++i)
    {
        buffer.position[i] = buffer.velocity[i] = buffer.animatedVelocity[i] = Vector3f(0, 0, 1);
        buffer.rotation[i] = buffer.angularVelocity[i] = 0.0f;
        buffer.size[i] = 1.0f;
        buffer.color[i] = ColorRGBA32(255, 255, 255, 255);
        // Seeds 0, 977, 1954 and 2931 differ between particles but not between runs, so a failing
        // input fails again.
        buffer.randomSeed[i] = UInt32(i) * 977u;
        buffer.startLifetime[i] = 1.0f;
        // With a start lifetime of 1 the particles have 1.0, 0.7, 0.4 and 0.1 left, which spreads
        // them over the whole life while none has run out.
        buffer.lifetime[i] = 1.0f - 0.3f * float(i);
    }
}

// The returned values are dropped: what counts is that each call comes back for any curve the
// reader lets through. The times include both ends of the range.
void EvaluateCurve(const MinMaxCurve& curve)
{
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
        curve.Evaluate(t, 0.5f);
    curve.GetRange();
    curve.GetIntegralRange();
    curve.GetDoubleIntegralRange();
    curve.IsProceduralCompatible();
}

// Builds the tree from a default record on first use and keeps one per type for the life of the
// process, so later inputs do not pay for it and the returned reference stays valid.
template <class T> const TypeTree& TreeOf()
{
    static const TypeTree s_Tree = []
    {
        T record;
        return GenerateStoredTree(record);
    }();
    return s_Tree;
}

// No outcome is examined here, so Exercise goes on with whatever the record holds after the read,
// including one the reader gave up on.
template <class T> void Read(T& record, const dynamic_array<UInt8>& bytes, bool swap)
{
    SafeReadStoredData(TreeOf<T>(), bytes, record, swap ? kTransferSwapEndian : 0);
}

// Buffer, settings and state are created anew for each call, so nothing carries over from one
// input to the next. The kind numbers are part of the input format: renumbering them changes the
// meaning of existing corpus files.
void Exercise(int kind, const dynamic_array<UInt8>& bytes, bool swap)
{
    const ParticleSystemSettings settings;
    const ParticleSystemRuntimeState state;
    ParticleBuffer buffer;
    FillBuffer(buffer);
    switch (kind)
    {
    case 0:
    {
        InitialModule initial;
        Read(initial, bytes, swap);
        initial.Start(settings, state, buffer, Matrix4x4f::identity, 0, 1.0f);
        initial.Update(settings, state, buffer, 0, kParticles, 0.1f);
        break;
    }
    case 1:
    {
        EmissionModule emission;
        Read(emission, bytes, swap);
        // A fresh carry for each input, so emission left over from an earlier one cannot affect
        // the count.
        ParticleEmissionState carry;
        emission.EmissionCount(carry, Vector3f(1, 0, 0), 4.5f, 0.5f, 1.0f, settings.lengthInSec);
        break;
    }
    case 2:
    {
        ShapeModule shape;
        Read(shape, bytes, swap);
        shape.Start(settings, state, buffer, Matrix4x4f::identity, 0, 0.0f);
        MinMaxAABB box;
        shape.GetBounds(box, Vector3f(1, 1, 1), 0.5f, 2.0f);
        break;
    }
    case 3:
    {
        VelocityModule velocity;
        Read(velocity, bytes, swap);
        velocity.Update(settings, state, buffer, 0, kParticles);
        // Called without asking whether the curves suit the procedural path, so this path meets
        // the same arbitrary curves as Update.
        velocity.UpdateProcedural(settings, state, buffer);
        MinMaxAABB box;
        velocity.CalculateProceduralBounds(box, Matrix4x4f::identity, 2.0f);
        break;
    }
    case 4:
    {
        ForceModule force;
        Read(force, bytes, swap);
        force.Update(settings, state, buffer, 0, kParticles, 0.1f);
        force.UpdateProcedural(settings, state, buffer);
        MinMaxAABB box;
        force.GetDisplacementBounds(box, Matrix4x4f::identity, 2.0f);
        break;
    }
    case 5:
    {
        ClampVelocityModule clamp;
        Read(clamp, bytes, swap);
        clamp.Update(settings, state, buffer, 0, kParticles);
        // Flipping the flag runs both forms of the clamp on one input, whichever the bytes
        // selected. The second pass starts from the velocities the first one left.
        clamp.separateAxis = !clamp.separateAxis;
        clamp.Update(settings, state, buffer, 0, kParticles);
        break;
    }
    case 6:
    {
        RotationModule rotation;
        Read(rotation, bytes, swap);
        rotation.Update(buffer, 0, kParticles);
        rotation.UpdateProcedural(buffer);
        break;
    }
    case 7:
    {
        RotationBySpeedModule bySpeed;
        Read(bySpeed, bytes, swap);
        bySpeed.Update(buffer, 0, kParticles);
        break;
    }
    // A bare curve rather than a module, which lets the fuzzer reach the curve code without first
    // getting through a module's other fields.
    case 8:
    {
        MinMaxCurve curve;
        Read(curve, bytes, swap);
        EvaluateCurve(curve);
        break;
    }
    case 9:
    {
        SizeBySpeedModule bySpeed;
        Read(bySpeed, bytes, swap);
        // One output slot per particle, as Update is given the range up to kParticles; the colour
        // and UV cases below follow the same pattern.
        float sizes[kParticles] = {};
        bySpeed.Update(buffer, sizes, 0, kParticles);
        break;
    }
    case 10:
    {
        ColorBySpeedModule bySpeed;
        Read(bySpeed, bytes, swap);
        ColorRGBA32 colors[kParticles] = {};
        bySpeed.Update(buffer, colors, 0, kParticles);
        break;
    }
    case 11:
    {
        UVModule uv;
        Read(uv, bytes, swap);
        float positions[kParticles] = {};
        uv.Update(buffer, positions, 0, kParticles);
        break;
    }
    case 12:
    {
        ExternalForcesModule external;
        Read(external, bytes, swap);
        external.Update(settings, state, buffer, 0, kParticles, 0.1f);
        break;
    }
    default:
    {
        MinMaxGradient gradient;
        Read(gradient, bytes, swap);
        OptimizedMinMaxGradient optimized;
        // Has to follow the read, since the optimized form is built from the gradient's contents.
        // Both forms are then evaluated at the same times.
        gradient.BuildOptimized(optimized);
        for (float t : {0.0f, 0.4f, 1.0f})
        {
            gradient.Evaluate(t, 100);
            optimized.EvaluateGradient(t);
            // The lower form is built in the two-gradient state only.
            if (gradient.minMaxState == kMinMaxGradientTwoGradients)
                optimized.EvaluateTwoGradients(t, 100);
        }
        break;
    }
    }
}

// Shifting the kind by one leaves bit 0 clear, which marks the bytes as not swapped. Kind 13 gives
// mode byte 26, and TestOneInput turns that back into 26 >> 1 = 13.
template <class T> void WriteSeed(const std::string& folder, int kind, const char* name)
{
    T record;
    const StoredData stored = WriteStoredData(record);
    WriteFuzzerSeed(folder, name, UInt8(kind << 1), stored.bytes.data(), stored.bytes.size());
}

// Each number must be the case in Exercise that reads the same type; otherwise the seed's bytes
// would be read against another record's tree.
void WriteRecordSeeds(const std::string& folder)
{
    WriteSeed<InitialModule>(folder, 0, "initial");
    WriteSeed<EmissionModule>(folder, 1, "emission");
    WriteSeed<ShapeModule>(folder, 2, "shape");
    WriteSeed<VelocityModule>(folder, 3, "velocity");
    WriteSeed<ForceModule>(folder, 4, "force");
    WriteSeed<ClampVelocityModule>(folder, 5, "clamp");
    WriteSeed<RotationModule>(folder, 6, "rotation");
    WriteSeed<RotationBySpeedModule>(folder, 7, "rotation-by-speed");
    WriteSeed<MinMaxCurve>(folder, 8, "curve");
    WriteSeed<SizeBySpeedModule>(folder, 9, "size-by-speed");
    WriteSeed<ColorBySpeedModule>(folder, 10, "color-by-speed");
    WriteSeed<UVModule>(folder, 11, "uv");
    WriteSeed<ExternalForcesModule>(folder, 12, "external-forces");
    WriteSeed<MinMaxGradient>(folder, 13, "gradient");
}

// Passes the seed writer on as a callback; the command line is left unused.
int InitializeTarget(int*, char***)
{
    StartFuzzerProcess(WriteRecordSeeds);
    return 0;
}

int TestOneInput(const UInt8* data, size_t size)
{
    // An input needs at least its mode byte. The shift binds tighter than the comparison, so the
    // limit is 65,536 bytes, of which up to 65,535 belong to the record.
    if (size < 1 || size > 1 << 16)
        return 0;
    dynamic_array<UInt8> bytes;
    bytes.assign(data + 1, data + size);
    // Mode byte 0x1D, for example, gives 29 >> 1 = 14, and 14 % 14 selects kind 0 with swapping
    // on. The modulo gives every byte value a kind, so no input is wasted on an unknown one.
    Exercise((data[0] >> 1) % kRecordKinds, bytes, (data[0] & 1) != 0);
    return 0;
}

// The two functions are reached only through the pointers handed over here, under this target
// name.
const FuzzTargetRegistration s_Registration("ParticleRecordFuzzer", InitializeTarget, TestOneInput);
} // namespace
