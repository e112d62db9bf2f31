// The Collision module's world mode against colliders of the physics scene: particles dropped on a
// static box come to rest on its top or bounce off it, in world and local simulation, at every quality,
// and the job workers give the same particles as inline updates.
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Particles/ParticleSystem/Tests/ParticleSystemTestSupport.h"
#include "Runtime/Threads/JobScheduler.h"

#include <vector>

namespace
{
const float kBoxTop = 0.5f;

// World position, world velocity and age of one particle.
struct FallenParticle
{
    Vector3f position;
    Vector3f velocity;
    float age;
};

class WorldCollisionTest : public ParticleSystemTest
{
protected:
    void SetUp() override
    {
        ParticleSystemTest::SetUp();
        m_Physics = Object::Produce(ClassID(PhysicsManager));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Physics);
        m_Quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
        m_Quality->SetParticleRaycastBudget(1000);
        // A static 4 × 1 × 4 box whose top is at y = 0.5.
        Transform& ground = m_Objects->Make("Ground");
        static_cast<BoxCollider*>(AddComponent(ground.GetGameObject(), ClassID(BoxCollider)))
            ->SetSize(Vector3f(4, 1, 4));
    }
    void TearDown() override
    {
        m_Objects.reset();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        DestroyObjectHighLevel(m_Quality);
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        DestroyObjectHighLevel(m_Physics);
        ParticleSystemTest::TearDown();
    }

    // A system 2.5 above the box, its transform turned about z when it simulates in local space, that
    // drops 20 still particles a second for two seconds of 50 frames each, colliding with the world.
    std::vector<FallenParticle> Drop(bool local, int quality, float bounce)
    {
        ParticleSystem& system = MakeSystem(20);
        Transform& transform = *system.QueryComponent<Transform>();
        transform.SetPosition(Vector3f(0, 3, 0));
        if (local)
            transform.SetRotation(EulerToQuaternion(Vector3f(0, 0, 0.5f)));
        ParticleSimulationData& data = system.GetData();
        data.settings.moveWithTransform = local;
        data.modules.initial.startSpeed.scalar = 0;
        data.modules.initial.startLifetime.scalar = 100;
        data.modules.initial.gravityModifier = 1;
        CollisionModule& collision = data.modules.collision;
        collision.enabled = true;
        collision.type = CollisionModule::kCollideWorld;
        collision.quality = quality;
        collision.bounce = bounce;
        system.Stop();
        system.Clear();
        system.Play();
        for (int frame = 0; frame < 100; ++frame)
            Frame();
        std::vector<FallenParticle> fallen;
        const ParticleBuffer& particles = data.particles;
        for (size_t i = 0; i < particles.Count(); ++i)
        {
            const Vector3f p = particles.position[i], v = particles.velocity[i];
            fallen.push_back(FallenParticle{local ? transform.TransformPoint(p) : p,
                                            local ? transform.TransformDirection(v) : v,
                                            particles.startLifetime[i] - particles.lifetime[i]});
        }
        system.Stop();
        system.Clear();
        return fallen;
    }

    Object* m_Physics = nullptr;
    QualitySettings* m_Quality = nullptr;
};

TEST_F(WorldCollisionTest, DroppedParticlesRestOnTheBoxOrBounceOffIt)
{
    struct Case
    {
        bool local;
        int quality;
        float bounce;
    } const cases[] = {
        {false, 0, 0}, {true, 0, 0}, {false, 1, 0}, {false, 0, 1}, {true, 0, 1},
    };
    for (const Case& c : cases)
    {
        const std::vector<FallenParticle> fallen = Drop(c.local, c.quality, c.bounce);
        ASSERT_GT(fallen.size(), 30u);
        int landed = 0, rising = 0;
        for (const FallenParticle& particle : fallen)
        {
            // Never through the top.
            EXPECT_GE(particle.position.y, kBoxTop - 1e-4f) << c.local << c.quality << c.bounce;
            if (particle.age < 1.0f)
                continue; // still falling the 2.5 to the box (0.71 s)
            ++landed;
            rising += particle.velocity.y > 0.1f ? 1 : 0;
            if (c.bounce == 0)
            {
                EXPECT_NEAR(particle.position.y, kBoxTop, 1e-4f) << c.local << c.quality;
            }
        }
        EXPECT_GT(landed, 10) << c.local << c.quality << c.bounce;
        // Mirrored at the top, a particle climbs back up about as fast as it fell.
        if (c.bounce == 1)
            EXPECT_GT(rising, 0) << c.local;
        else
            EXPECT_EQ(rising, 0) << c.local << c.quality;
    }
}

TEST_F(WorldCollisionTest, FourWorkersCollideLikeInlineUpdates)
{
    const std::vector<FallenParticle> inline_ = Drop(false, 0, 0.5f);
    CreateJobScheduler(5);
    const std::vector<FallenParticle> workers = Drop(false, 0, 0.5f);
    DestroyJobScheduler();
    ASSERT_EQ(inline_.size(), workers.size());
    for (size_t i = 0; i < inline_.size(); ++i)
        EXPECT_EQ(inline_[i].position, workers[i].position) << i;
}
} // namespace
