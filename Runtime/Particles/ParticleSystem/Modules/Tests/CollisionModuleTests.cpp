// The Collision module against planes: where particles end up after a hit, which plane acts, and which
// particles die.
#include "Runtime/Particles/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/Tests/ModuleTestSupport.h"

#include <vector>

namespace
{
// Feeds hand-placed particles to CollisionModule::Update and checks the velocity, position,
// reported hits and deaths that follow. Drop holds one falling particle, a ground plane and the
// module; its Step runs one update and hands the module callbacks built by CallbacksOf, which
// write into this recorder. A kill is carried out by the callback itself, so the buffer pointer
// has to be set before the first step. Tests change a fresh Drop before stepping it, which keeps
// cases independent. The stored fields and their limits are checked on a bare module.
struct Recorder
{
    ParticleBuffer* buffer;
    std::vector<size_t> collided;
    int killed = 0;
};

// The lambdas capture nothing and reach the recorder through the context pointer, so the recorder
// must outlive the update that uses them.
ParticleCollisionCallbacks CallbacksOf(Recorder& recorder)
{
    return ParticleCollisionCallbacks{&recorder,
                                      [](void* c, size_t i) { static_cast<Recorder*>(c)->collided.push_back(i); },
                                      [](void* c, size_t i)
                                      {
                                          Recorder& self = *static_cast<Recorder*>(c);
                                          ++self.killed;
                                          self.buffer->KillParticle(i);
                                      }};
}

// One particle that has just moved from (0, 0.05, 0) down to (0, -0.05, 0) at 1 unit a second, at an
// angle: velocity (1, -1, 0) over a step of 0.05.
struct Drop
{
    Drop()
    {
        FillAged(buffer, 1, 10.0f);
        // This is the position after the move: taking back the velocity times 0.05 gives (0, 0,
        // 0), so the step ends 0.05 below the ground.
        buffer.position[0] = Vector3f(0.05f, -0.05f, 0);
        buffer.velocity[0] = Vector3f(1, -1, 0);
        // The recorder points into this same object, so a copied Drop would still kill particles
        // in the buffer of the one it was copied from.
        recorder.buffer = &buffer;
        // Points on the plane satisfy dot(normal, p) + offset = 0, which is why an offset of -1 in
        // a later test means the higher plane y = 1.
        state.collisionPlanes.push_back(ParticleCollisionPlane{Vector3f(0, 1, 0), 0.0f}); // the ground y = 0
        collision.enabled = true;
    }
    void Step() { collision.Update(settings, state, buffer, 0, 0.05f, CallbacksOf(recorder)); }

    ParticleSystemSettings settings;
    ParticleSystemRuntimeState state;
    ParticleBuffer buffer;
    CollisionModule collision;
    Recorder recorder;
};

TEST(CollisionModule, BounceAndDampenShapeTheResponse)
{
    struct Case
    {
        float bounce, dampen;
        Vector3f velocity;
    };
    // The particle arrives with (1, -1, 0) and the normal is y. Bounce scales the y that comes
    // back, so 0.5 gives 0.5, while x stays 1; a dampen of 1 takes away both parts.
    const Case cases[] = {
        {1, 0, Vector3f(1, 1, 0)},     // a mirror
        {0, 0, Vector3f(1, 0, 0)},     // sliding along
        {1, 1, Vector3f(0, 0, 0)},     // stopped
        {0.5f, 0, Vector3f(1, 0.5f, 0)},
    };
    for (const Case& c : cases)
    {
        Drop drop;
        drop.collision.bounce = c.bounce;
        drop.collision.dampen = c.dampen;
        drop.Step();
        ASSERT_EQ(drop.buffer.Count(), 1u);
        EXPECT_NEAR(drop.buffer.velocity[0].x, c.velocity.x, 1e-5f) << c.bounce << " " << c.dampen;
        EXPECT_NEAR(drop.buffer.velocity[0].y, c.velocity.y, 1e-5f) << c.bounce << " " << c.dampen;
        // Never left below the ground (keeping the particle's radius where it bounces).
        EXPECT_GE(drop.buffer.position[0].y, -1e-6f);
        EXPECT_EQ(drop.recorder.collided, std::vector<size_t>{0});
    }
}

TEST(CollisionModule, TheFirstTouchedPlaneActsAndParallelMotionIsSkipped)
{
    Drop drop;
    // A second, higher plane listed after the ground: the ground acts.
    drop.state.collisionPlanes.push_back(ParticleCollisionPlane{Vector3f(0, 1, 0), -1.0f});
    drop.Step();
    EXPECT_NEAR(drop.buffer.velocity[0].y, 1.0f, 1e-5f);
    // Both planes have the same normal, so the velocity cannot tell which one acted. The height
    // can: the upper plane would have put the particle near y = 1.
    EXPECT_LT(drop.buffer.position[0].y, 0.5f);

    // Exactly the radius above the plane moving toward it: touching. Moving along it: skipped.
    Drop touching;
    touching.buffer.position[0] = Vector3f(0, 0.01f, 0);
    touching.Step();
    EXPECT_EQ(touching.recorder.collided.size(), 1u);
    Drop parallel;
    // Well within the radius of 0.01, so only the direction of motion can be the reason for the
    // skip.
    parallel.buffer.position[0] = Vector3f(0, 0.005f, 0);
    parallel.buffer.velocity[0] = Vector3f(1, 0, 0);
    parallel.Step();
    EXPECT_TRUE(parallel.recorder.collided.empty());
    EXPECT_EQ(parallel.buffer.velocity[0], Vector3f(1, 0, 0));

    // No planes: nothing collides.
    Drop none;
    none.state.collisionPlanes.clear();
    none.Step();
    EXPECT_TRUE(none.recorder.collided.empty());
}

TEST(CollisionModule, LifetimeLossAndSlowParticlesKill)
{
    Drop lossy;
    lossy.collision.energyLossOnCollision = 1;
    lossy.buffer.lifetime[0] = 9.0f;
    lossy.Step();
    EXPECT_EQ(lossy.recorder.killed, 1);
    EXPECT_EQ(lossy.buffer.Count(), 0u);

    Drop slow;
    // The particle arrives at a speed of about 1.41, above the limit of 1. Only the speed after
    // the hit, about 0.14 once 0.9 is taken off, is below it, so the limit is compared with the
    // outgoing speed.
    slow.collision.dampen = 0.9f;
    slow.collision.minKillSpeed = 1.0f;
    slow.Step();
    EXPECT_EQ(slow.recorder.killed, 1);

    Drop never;
    // Full dampening leaves a speed of exactly 0, which must not count as below a limit of 0.
    never.collision.dampen = 1;
    never.Step();
    EXPECT_EQ(never.recorder.killed, 0); // minKillSpeed 0 kills nobody by speed
}

TEST(CollisionModule, StoredFieldsAndFixes)
{
    CollisionModule collision;
    EXPECT_EQ(RecordFields(collision),
              (std::vector<std::string>{"enabled:bool", "type:int", "plane0:PPtr<Transform>", "plane1:PPtr<Transform>",
                                        "plane2:PPtr<Transform>", "plane3:PPtr<Transform>", "plane4:PPtr<Transform>",
                                        "plane5:PPtr<Transform>", "dampen:float", "bounce:float",
                                        "energyLossOnCollision:float", "minKillSpeed:float", "particleRadius:float",
                                        "collidesWith:BitField", "quality:int", "voxelSize:float"}));
    EXPECT_EQ(collision.collidesWith.m_Bits, 0xFFFFFFFFu);
    collision.dampen = 2;
    collision.bounce = 3;
    collision.energyLossOnCollision = -1;
    collision.particleRadius = 0;
    CollisionModule read;
    // Reading brings each value to its nearest limit: dampen 2 to 1, bounce 3 to 2, loss -1 to 0
    // and radius 0 to 0.01. Bounce may exceed 1, dampen may not.
    ReadBack(collision, read);
    EXPECT_EQ(read.dampen, 1.0f);
    EXPECT_EQ(read.bounce, 2.0f);
    EXPECT_EQ(read.energyLossOnCollision, 0.0f);
    EXPECT_EQ(read.particleRadius, 0.01f);
}
} // namespace
