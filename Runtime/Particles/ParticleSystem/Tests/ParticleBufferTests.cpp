/*
 * Checks the particle store that keeps one array per attribute, some of them present only once
 * enabled. Records made by MakeRecord go in through AddParticle or CopyFromScript and come back
 * through CopyToScript, and the tests then look at single slots of the arrays. Resizing, killing,
 * merging and swapping must keep the present arrays in step, since slot i of each describes the
 * same particle. Optional arrays are enabled before a block is sized or a pending buffer merged,
 * because both depend on which arrays exist.
 */
#include "Runtime/Particles/ParticleSystem/ParticleBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Most values derive from the tag, so a slot shows which particle it holds: tag 2 gives position z
// 4 and seed 14. The animated velocity and accumulators are nonzero on purpose, so that clearing
// them is visible.
ScriptParticle MakeRecord(float tag)
{
    ScriptParticle r{};
    r.position = Vector3f(tag, tag + 1, tag + 2);
    r.velocity = Vector3f(-tag, 0, 1);
    r.animatedVelocity = Vector3f(9, 9, 9);
    r.axisOfRotation = Vector3f(1, 0, 0);
    r.rotation = tag * 0.5f;
    r.angularVelocity = tag * 2;
    r.size = tag + 0.25f;
    r.color = ColorRGBA32(UInt8(tag), 2, 3, 4);
    r.randomSeed = UInt32(tag) * 7;
    r.lifetime = tag;
    r.startLifetime = tag + 1;
    r.emitAccumulator[0] = r.emitAccumulator[1] = 5;
    return r;
}

void Fill(ParticleBuffer& buffer, int count)
{
    for (int i = 0; i < count; ++i)
        buffer.AddParticle(MakeRecord(float(i)));
}

TEST(ParticleBuffer, OptionalArraysFollowTheCountOnlyOnceEnabled)
{
    ParticleBuffer buffer;
    buffer.Resize(5);
    EXPECT_EQ(buffer.angularVelocity.size(), 0u);
    EXPECT_EQ(buffer.axisOfRotation.size(), 0u);
    buffer.EnableAngularVelocity();
    buffer.EnableAxisOfRotation();
    buffer.Resize(40);
    ASSERT_EQ(buffer.angularVelocity.size(), 40u);
    ASSERT_EQ(buffer.axisOfRotation.size(), 40u);
    // Slots 3 and 4 existed before the arrays were enabled, so they show the fill values: no spin,
    // and an axis along y.
    EXPECT_EQ(buffer.angularVelocity[3], 0.0f);
    EXPECT_EQ(buffer.axisOfRotation[4].y, 1.0f);
    buffer.Resize(0);
    EXPECT_EQ(buffer.Count(), 0u);
    // Emptying the buffer keeps its memory, so particles can be added again without a new
    // allocation.
    EXPECT_GE(buffer.position.capacity(), 40u);
}

TEST(ParticleBuffer, AddParticleTakesTheRecordAndClearsTheStepState)
{
    ParticleBuffer buffer;
    buffer.SetEmitAccumulatorCount(1);
    Fill(buffer, 3);
    EXPECT_EQ(buffer.Count(), 3u);
    EXPECT_EQ(buffer.position[2].z, 4.0f);
    // The record carried 9 here and 5 in the accumulator; both start at zero in the buffer.
    EXPECT_EQ(buffer.animatedVelocity[2].x, 0.0f);
    EXPECT_EQ(buffer.emitAccumulator[0][2], 0.0f);
    EXPECT_EQ(buffer.randomSeed[2], 14u);
    EXPECT_EQ(buffer.startLifetime[1], 2.0f);
}

TEST(ParticleBuffer, CopyToScriptLeavesAngularVelocityWithoutTheArray)
{
    ParticleBuffer buffer;
    Fill(buffer, 2);
    // Enabled after the particles were added, so the axis read back below is the fill value (0, 1,
    // 0), not the record's (1, 0, 0).
    buffer.EnableAxisOfRotation();
    buffer.SetEmitAccumulatorCount(2);
    ScriptParticle records[2];
    // A marker value: it survives the copy because the buffer has no angular velocity array to
    // write from.
    records[0].angularVelocity = records[1].angularVelocity = -123.0f;
    buffer.CopyToScript(records, 2);
    EXPECT_EQ(records[1].angularVelocity, -123.0f);
    EXPECT_EQ(records[1].size, 1.25f);
    EXPECT_EQ(records[1].axisOfRotation.y, 1.0f);

    // The round trip through the records keeps every present attribute.
    ParticleBuffer copy;
    copy.EnableAxisOfRotation();
    copy.EnableAngularVelocity();
    copy.SetEmitAccumulatorCount(2);
    copy.Resize(2);
    records[1].angularVelocity = 3.0f;
    copy.CopyFromScript(records, 2);
    EXPECT_EQ(copy.angularVelocity[1], 3.0f);
    EXPECT_EQ(copy.color[1], ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(copy.lifetime[1], 1.0f);
}

TEST(ParticleBuffer, LoweredAccumulatorCountZeroFillsAgainWhenRaised)
{
    ParticleBuffer buffer;
    Fill(buffer, 3);
    buffer.SetEmitAccumulatorCount(2);
    buffer.emitAccumulator[1][2] = 7.0f;
    buffer.SetEmitAccumulatorCount(1);
    EXPECT_EQ(buffer.numEmitAccumulators, 1);
    buffer.SetEmitAccumulatorCount(2);
    EXPECT_EQ(buffer.emitAccumulator[1][2], 0.0f);
}

TEST(ParticleBuffer, ViewIsNeitherGrownNorFreed)
{
    ParticleBuffer buffer;
    buffer.EnableAngularVelocity();
    buffer.SetEmitAccumulatorCount(1);
    // BlockSize counts the arrays present now, so enabling another one after this would make the
    // block too small for the view.
    std::vector<char> block(buffer.BlockSize(8));
    buffer.MakeView(block.data(), 8);
    EXPECT_TRUE(buffer.position.IsView());
    EXPECT_EQ(static_cast<void*>(buffer.position.data()), static_cast<void*>(block.data()));
    // Packed in order: positions, velocities, animated velocities, rotations, angular velocities, ...
    EXPECT_EQ(reinterpret_cast<char*>(buffer.angularVelocity.data()) - block.data(), 8 * 36 + 8 * 4);
    // The accumulators come last: eight floats, so the array starts 32 bytes before the end of the
    // block.
    EXPECT_EQ(reinterpret_cast<char*>(buffer.emitAccumulator[0].data()) - block.data(),
              std::ptrdiff_t(block.size() - 8 * 4));
    // A view cannot move to a larger block, so the count stays at 8.
    buffer.Resize(100);
    EXPECT_EQ(buffer.Count(), 8u);
    buffer.Release(); // ASan reports a free of the vector's block
}

TEST(ParticleBuffer, KillingMovesTheLastParticleInAndExaminesTheSlotAgain)
{
    ParticleBuffer buffer;
    Fill(buffer, 5);
    // Kill the particles of odd lifetime: particle 4 moves into slot 1 and survives its second look,
    // then 3 (now last) is killed in place.
    for (size_t i = 0; i < buffer.Count();)
        if (int(buffer.lifetime[i]) % 2 == 1)
            buffer.KillParticle(i);
        else
            ++i;
    // Five less the two odd ones. Filling the gap from the end costs the order: lifetimes 0, 1, 2,
    // 3, 4 become 0, 4, 2.
    ASSERT_EQ(buffer.Count(), 3u);
    EXPECT_EQ(buffer.lifetime[0], 0.0f);
    EXPECT_EQ(buffer.lifetime[1], 4.0f);
    EXPECT_EQ(buffer.lifetime[2], 2.0f);
}

TEST(ParticleBuffer, MergingAppendsThePendingBuffer)
{
    ParticleBuffer live, pending;
    live.EnableAxisOfRotation();
    live.SetEmitAccumulatorCount(1);
    pending.EnableAxisOfRotation();
    pending.SetEmitAccumulatorCount(1);
    Fill(live, 2);
    Fill(pending, 3);
    // Set after Fill, so these values mark single pending particles: pending slot 2 becomes live
    // slot 4, and pending slot 1 becomes live slot 3.
    pending.axisOfRotation[2] = Vector3f(0, 0, 1);
    pending.emitAccumulator[0][1] = 0.5f;
    live.MergePending(pending);
    ASSERT_EQ(live.Count(), 5u);
    EXPECT_EQ(pending.Count(), 0u);
    EXPECT_EQ(live.lifetime[4], 2.0f);
    EXPECT_EQ(live.axisOfRotation[4].z, 1.0f);
    EXPECT_EQ(live.emitAccumulator[0][3], 0.5f);

    // The swap must carry the optional arrays too, or the axis would stay behind with the wrong
    // particle.
    live.SwapParticles(0, 4);
    EXPECT_EQ(live.lifetime[0], 2.0f);
    EXPECT_EQ(live.axisOfRotation[0].z, 1.0f);
}
} // namespace
