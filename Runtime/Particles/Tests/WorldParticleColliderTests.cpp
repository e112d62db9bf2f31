// The world particle collider against a wall of the physics scene: a head-on bounce reversed exactly, a
// stopping bounce removing the particle with a kill speed, a thin wall crossed within the frame putting
// the particle back in front of it, tiny moves never colliding, energy loss at a bounce.
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Tests/LegacyParticleTestSupport.h"
#include "Runtime/Particles/WorldParticleCollider.h"

enum
{
    CLASS_CollisionMessageRecorder = 14 // an ID the player leaves free
};

// Counts "OnParticleCollision" messages and remembers the game object the last one named.
class CollisionMessageRecorder : public Zelta::Component
{
    REGISTER_DERIVED_CLASS(CollisionMessageRecorder, Zelta::Component)
public:
    CollisionMessageRecorder(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        GameObject::RegisterMessageHandler(
            ClassID(CollisionMessageRecorder), kOnParticleCollision,
            [](void* receiver, int, MessageData& data) {
                CollisionMessageRecorder& self = *static_cast<CollisionMessageRecorder*>(receiver);
                ++self.m_Received;
                self.m_Other = data.GetPointer<GameObject>();
            },
            kOnParticleCollision.argumentType);
    }

    int m_Received = 0;
    GameObject* m_Other = nullptr;
};

IMPLEMENT_CLASS_WITH_CALLBACKS(CollisionMessageRecorder, &CollisionMessageRecorder::InitializeClass, nullptr, nullptr)

namespace
{
void RecordColliderTestClasses()
{
    RegisterClass_CollisionMessageRecorder();
}
RECORD_TEST_CLASSES(RecordColliderTestClasses);

class WorldParticleColliderTest : public LegacyParticleTest
{
protected:
    void SetUp() override
    {
        LegacyParticleTest::SetUp();
        m_Physics = Object::Produce(ClassID(PhysicsManager));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Physics);
        // A thin wall across x = 5.
        Transform& wall = m_Objects->Make("Wall");
        wall.SetPosition(Vector3f(5, 0, 0));
        static_cast<BoxCollider*>(AddComponent(wall.GetGameObject(), ClassID(BoxCollider)))->SetSize(Vector3f(0.1f, 10, 10));
        m_Wall = &wall.GetGameObject();
        m_Emitter = &Add<EllipsoidParticleEmitter>("Sparks");
        m_Collider = &Add<WorldParticleCollider>("Sparks");
    }
    void TearDown() override
    {
        m_Objects.reset();
        DeleteObjectInternal(m_Physics);
        LegacyParticleTest::TearDown();
    }
    // One particle of size 0.2 at x moving along x, collided over dt.
    LegacyParticle* Collide(float x, float speed, float dt = 0.05f)
    {
        m_Emitter->ClearParticles();
        m_Emitter->EmitParticle(Vector3f(x, 0, 0), Vector3f(speed, 0, 0), 0.2f, 1, ColorRGBA32(255, 255, 255, 255), 0, 0);
        m_Collider->Update(m_Emitter->GetParticles(), m_Emitter->GetInfo(), dt);
        return m_Emitter->GetParticleCount() > 0 ? &m_Emitter->GetParticles()[0] : nullptr;
    }

    Object* m_Physics = nullptr;
    GameObject* m_Wall = nullptr;
    EllipsoidParticleEmitter* m_Emitter = nullptr;
    WorldParticleCollider* m_Collider = nullptr;
};

TEST_F(WorldParticleColliderTest, AHeadOnBounceOfOneReversesTheVelocityInFrontOfTheWall)
{
    m_Collider->m_BounceFactor = 1;
    // Moved from 4.6 to 5.1 in the frame: through the whole wall (4.95 to 5.05).
    const LegacyParticle* particle = Collide(5.1f, 10);
    ASSERT_NE(particle, nullptr);
    EXPECT_NEAR(particle->velocity.x, -10.0f, 1e-4f);
    EXPECT_NEAR(particle->position.x, 4.95f - 0.2f * 0.51f, 1e-4f);
}

TEST_F(WorldParticleColliderTest, AStoppingBounceRemovesTheParticleWithAKillSpeed)
{
    m_Collider->m_BounceFactor = 0;
    EXPECT_NE(Collide(5.0f, 10), nullptr) << "no kill speed: it stays, stopped";
    EXPECT_EQ(m_Emitter->GetParticles()[0].velocity, Vector3f(0, 0, 0));
    m_Collider->m_MinKillVelocity = 0.1f;
    EXPECT_EQ(Collide(5.0f, 10), nullptr);
}

TEST_F(WorldParticleColliderTest, TinyMovesNeverCollideAndLostEnergyRemoves)
{
    EXPECT_EQ(Collide(4.95f, 0.0001f)->position.x, 4.95f);
    m_Collider->m_CollisionEnergyLoss = 2;
    EXPECT_EQ(Collide(5.1f, 10), nullptr);
    EXPECT_NE(Collide(3.0f, 10), nullptr) << "far from the wall: no bounce, no loss";
}
TEST_F(WorldParticleColliderTest, BothGameObjectsHearOfEachBounceWhenAsked)
{
    auto* sparks = static_cast<CollisionMessageRecorder*>(AddComponent(*m_GameObject, ClassID(CollisionMessageRecorder)));
    auto* wall = static_cast<CollisionMessageRecorder*>(AddComponent(*m_Wall, ClassID(CollisionMessageRecorder)));
    Collide(5.1f, 10);
    EXPECT_EQ(sparks->m_Received, 0) << "not asked";
    m_Collider->m_SendCollisionMessage = true;
    Collide(5.1f, 10);
    EXPECT_EQ(sparks->m_Received, 1);
    EXPECT_EQ(sparks->m_Other, m_Wall);
    EXPECT_EQ(wall->m_Received, 1);
    EXPECT_EQ(wall->m_Other, m_GameObject);
}
} // namespace
