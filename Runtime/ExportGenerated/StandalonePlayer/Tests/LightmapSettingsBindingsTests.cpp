// The LightmapSettings class of the graphics group: the scene's lightmaps from C#, cleared by a null
// array, and a null element refused with the script's null-reference exception; the scene's light probes
// and their size checks.

#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
// Checks the scene's lightmaps and light probes as scripts set and read them, including the
// exceptions for a null element and for arrays of the wrong size. SetUp produces a
// LightmapSettings object and installs it in the manager context, so script calls act on the same
// object the tests inspect. Two textures serve as the lightmap images.
class LightmapSettingsBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        m_Settings = Object::Produce(ClassID(LightmapSettings));
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_Settings);
        for (Texture2D*& texture : m_Textures)
            texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    }
    void TearDown() override
    {
        // The context slot is emptied before the object is deleted, so it never points at freed
        // memory.
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        DeleteObjectInternal(m_Settings);
        for (Texture2D* texture : m_Textures)
            DestroyObjectHighLevel(texture);
        BindingTest::TearDown();
    }

    Object* m_Settings = nullptr;
    Texture2D* m_Textures[2] = {};
};

TEST_F(LightmapSettingsBindings, ScriptsSetReadAndClearTheLightmaps)
{
    EXPECT_EQ(Call("LightmapSettingsFixture", "SetAndRead",
                   {ObjectToScriptingObject(m_Textures[0]), ObjectToScriptingObject(m_Textures[1])}),
              "2 True True True Dual 0");
    // The mode that scripts read as Dual is stored natively as 1.
    EXPECT_EQ(static_cast<LightmapSettings*>(m_Settings)->GetLightmapsMode(), 1);
}

TEST_F(LightmapSettingsBindings, ANullElementRaises)
{
    EXPECT_EQ(Call("LightmapSettingsFixture", "NullElement"), "NullReferenceException: (null)");
}
TEST_F(LightmapSettingsBindings, ScriptsReachTheScenesProbesAndTheirSizesAreChecked)
{
    LightProbes* probes = static_cast<LightProbes*>(Object::Produce(ClassID(LightProbes)));
    // Two positions need two coefficient sets. Each set has 9*3 = 27 floats, which gives the 54 in
    // the result below.
    probes->SetData({Vector3f(0, 0, 0), Vector3f(1, 2, 3)}, std::vector<LightProbeCoefficients>(2), {}, {});
    MonoObject* wrapper = ObjectToScriptingObject(probes);
    EXPECT_EQ(Call("LightmapSettingsFixture", "Probes", {wrapper}), "True 2 0 54 True True");
    EXPECT_EQ(static_cast<LightmapSettings*>(m_Settings)->GetLightProbesInstanceID(), probes->GetInstanceID());
    // SetData was given zero-argument coefficients, so the 0.5 in the second probe shows that the
    // script's write reached the native data.
    EXPECT_EQ(probes->GetCoefficients()[1].sh[1], 0.5f);
    // The three outcomes are joined with bars: a wrong array for all probes, a wrong array for a
    // single probe, then a call that is accepted.
    EXPECT_EQ(Call("LightmapSettingsFixture", "ProbeSizes", {wrapper}),
              "ArgumentException: Coefficients array must have probeCount*9*3 elements | "
              "ArgumentException: Coefficients array must have 9*3 elements | ok");
    DestroyObjectHighLevel(probes);
}
} // namespace
