// The particle group as scripts use it: particle arrays in and out, lifetimes of handed-in particles,
// settings and playback of a system built natively, and a destroyed system.

#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemRenderer.h"

namespace
{
// Each test hands a natively built particle system to the managed ParticleFixture class and
// compares the string that comes back; several then read the native objects, so that a value has
// to arrive on that side too. The object and its system are rebuilt for each test. The system is
// stopped and cleared first, so that particles of its own do not disturb the counts.
class ParticleBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        m_Object = &NewGameObject("Particles");
        m_System = static_cast<ParticleSystem*>(AddComponent(*m_Object, ClassID(ParticleSystem)));
        m_System->Stop();
        m_System->Clear();
    }
    void TearDown() override { DestroyObjectHighLevel(m_Object); }
    MonoObject* System() { return ObjectToScriptingObject(m_System); }

    GameObject* m_Object = nullptr;
    ParticleSystem* m_System = nullptr;
};
} // namespace

TEST_F(ParticleBindings, ParticleArraysTakeTheirSizesAsAsked)
{
    EXPECT_EQ(Call("ParticleFixture", "ArraySizes", {System()}), "3 3 2 null 2 2 3 3 null");
}

TEST_F(ParticleBindings, HandedInParticlesLiveAtMostTheirStartLifetime)
{
    // Cut to 2, dead at once, kept; an emitted particle with no lifetime adds nothing, a live one plays.
    EXPECT_EQ(Call("ParticleFixture", "Lifetimes", {System()}), "2 2 2 3 True");
    // Particles set from outside no longer follow from the closed form, so the system must have
    // given it up.
    EXPECT_TRUE(m_System->GetData().state.proceduralInvalid);
}

TEST_F(ParticleBindings, SettingsAndPlaybackReachTheSystemAndRenderer)
{
    ParticleSystemRenderer* renderer = m_Object->QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(renderer, nullptr);
    m_System->GetData().state.proceduralInvalid = false;
    EXPECT_EQ(Call("ParticleFixture", "Settings", {System(), ObjectToScriptingObject(renderer)}),
              "7 True True 4 2.5 1 0 False True 0 Stretch 3 True");
    // Read natively as well: the 4 in the string alone would only show that the script gets back
    // what it wrote.
    EXPECT_EQ(m_System->GetData().modules.initial.startSpeed.scalar, 4.0f);
    EXPECT_EQ(renderer->GetRenderMode(), 1);
}

TEST_F(ParticleBindings, OnlyChangesToMotionOrEmissionEndTheClosedFormSimulation)
{
    const struct
    {
        const char* property;
        bool invalidates;
    } cases[] = {{"startSize", false}, {"startRotation", false}, {"emissionRate", true}, {"startSpeed", true},
                 {"startLifetime", true}, {"gravityModifier", true}, {"enableEmission", true}};
    for (const auto& c : cases)
    {
        // Reset for each case, since the flag would otherwise stay set from emissionRate on and
        // the later cases would pass whatever they did.
        m_System->GetData().state.proceduralInvalid = false;
        MonoString* property = Text(c.property);
        EXPECT_EQ(Call("ParticleFixture", "SetOne", {System(), property}), "set") << c.property;
        EXPECT_EQ(m_System->GetData().state.proceduralInvalid, c.invalidates) << c.property;
    }
}

TEST_F(ParticleBindings, ADestroyedSystemRaisesNullReference)
{
    MonoObject* wrapper = System();
    // Only the component goes; the game object is left for TearDown. The wrapper has to be taken
    // before this, while m_System still points to a live object.
    DestroyObjectHighLevel(m_System);
    EXPECT_EQ(Call("ParticleFixture", "Destroyed", {wrapper}), "NullReferenceException");
}
