// Lines, trails and legacy particles as scripts drive them: points, widths, colours and space of a line
// with its refused count and index in the log, a trail's settings, a destroyed line, and the emitter,
// animator and renderer of legacy particles.

#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/LineRenderer.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/TrailRenderer.h"

namespace
{
// Lets scripts drive a LineRenderer, a TrailRenderer and the legacy particle components, then
// compares the returned text with the native state. The line lives on an object made in SetUp,
// while the trail and particle tests create and destroy objects of their own. Misuse of a line is
// reported in the log rather than raised, so that test also searches the script log.
class LineTrailBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        m_Object = &NewGameObject("Ribbons");
        m_Line = static_cast<LineRenderer*>(AddComponent(*m_Object, ClassID(LineRenderer)));
    }
    void TearDown() override { DestroyObjectHighLevel(m_Object); }

    GameObject* m_Object = nullptr;
    LineRenderer* m_Line = nullptr;
};
} // namespace

TEST_F(LineTrailBindings, AScriptShapesALineAndMisuseIsLogged)
{
    // Searches start from this mark, so messages logged before the test cannot satisfy them. One
    // mark serves all three checks because their texts differ.
    const size_t mark = ScriptTestLog::Mark();
    EXPECT_EQ(Call("LineTrailFixture", "ShapeLine", {ObjectToScriptingObject(m_Line)}), "False");
    // Ends the test on a wrong count, since the next line reads index 2, the last of three points.
    ASSERT_EQ(m_Line->GetPositions().size(), 3u);
    EXPECT_EQ(m_Line->GetPositions()[2], Vector3f(1, 2, 3));
    EXPECT_EQ(m_Line->GetParameters().endWidth, 2.0f);
    EXPECT_EQ(m_Line->GetParameters().m_EndColor, ColorRGBA32(0, 0, 255, 128));
    EXPECT_FALSE(m_Line->GetUseWorldSpace());
    EXPECT_TRUE(ScriptTestLog::Contains("LineRenderer.SetPosition index out of bounds!", mark));
    // A refused count does not raise: the script runs on to "done", the log holds the reason and
    // the line has no points.
    EXPECT_EQ(Call("LineTrailFixture", "RefuseNegativeCount", {ObjectToScriptingObject(m_Line)}), "done");
    EXPECT_TRUE(ScriptTestLog::Contains("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!", mark));
    EXPECT_TRUE(m_Line->GetPositions().empty());
    // The limit is 1048576, which is 2 to the power 20; a refusal above it also leaves the line
    // empty.
    EXPECT_EQ(Call("LineTrailFixture", "RefuseHugeCount", {ObjectToScriptingObject(m_Line)}), "done");
    EXPECT_TRUE(ScriptTestLog::Contains(
        "LineRenderer.SetVertexCount: Vertex count can't be set above 1048576", mark));
    EXPECT_TRUE(m_Line->GetPositions().empty());
}

TEST_F(LineTrailBindings, ATrailsSettingsAreStoredAsGiven)
{
    // The trail has its own object because TearDown destroys just m_Object.
    GameObject& other = NewGameObject("Trail");
    TrailRenderer* trail = static_cast<TrailRenderer*>(AddComponent(other, ClassID(TrailRenderer)));
    EXPECT_EQ(Call("LineTrailFixture", "Trail", {ObjectToScriptingObject(trail)}), "2.5 0.25 0.75 True");
    EXPECT_EQ(trail->GetTime(), 2.5f);
    EXPECT_TRUE(trail->GetAutodestruct());
    DestroyObjectHighLevel(&other);
}

TEST_F(LineTrailBindings, ADestroyedLineRaisesNullReference)
{
    MonoObject* wrapper = ObjectToScriptingObject(m_Line);
    // Only the component goes; its game object stays for TearDown to destroy. The wrapper is taken
    // beforehand, while m_Line is still valid.
    DestroyObjectHighLevel(m_Line);
    EXPECT_EQ(Call("LineTrailFixture", "Destroyed", {wrapper}), "NullReferenceException");
}

// In the emitter's result, 0.5019608 is 128 / 255, a fraction that has been through an 8-bit
// value.
TEST_F(LineTrailBindings, LegacyParticleComponentsAsScriptsDriveThem)
{
    GameObject& sparks = NewGameObject("Sparks");
    auto* emitter = static_cast<ParticleEmitter*>(AddComponent(sparks, ClassID(EllipsoidParticleEmitter)));
    auto* animator = static_cast<ParticleAnimator*>(AddComponent(sparks, ClassID(ParticleAnimator)));
    auto* renderer = static_cast<ParticleRenderer*>(AddComponent(sparks, ClassID(ParticleRenderer)));
    // The second record has no energy and is dropped; a particle emitted with explicit values is added.
    EXPECT_EQ(Call("LegacyParticleFixture", "Emitter", {ObjectToScriptingObject(emitter)}), "0 0 0 -4 2 2 90 0.5019608 3");
    // The text between the brackets is the refusal of a colour array that does not hold exactly
    // five entries.
    EXPECT_EQ(Call("LegacyParticleFixture", "Animator", {ObjectToScriptingObject(animator)}),
              "5 1 [ Array needs to contain exactly 5 Colors for colorAnimation.] (null) 0 True");
    EXPECT_EQ(Call("LegacyParticleFixture", "Renderer", {ObjectToScriptingObject(renderer)}), "1 0 8 0 0");
    // Destroying the object takes its three components with it, so they are not destroyed one by
    // one.
    DestroyObjectHighLevel(&sparks);
}
