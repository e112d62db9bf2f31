// The LightmapSettings and LightProbes classes of the graphics group: the scene's lightmaps from C#,
// cleared by a null array, and a null element refused with the script's null-reference exception; the
// scene's light probes read, blended, re-lit and cleared, and coefficient arrays of the wrong size refused
// with the argument exception.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Lighting/Tests/LightProbesTestSupport.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

namespace
{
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
    EXPECT_EQ(static_cast<LightmapSettings*>(m_Settings)->GetLightmapsMode(), 1);
}

TEST_F(LightmapSettingsBindings, ANullElementRaises)
{
    EXPECT_EQ(Call("LightmapSettingsFixture", "NullElement"), "NullReferenceException: (null)");
}

TEST_F(LightmapSettingsBindings, ScriptsReadBlendAndReLightTheScenesProbes)
{
    LightProbes& probes = MakeOneCellLightProbes();
    ASSERT_TRUE(probes.IsUsable());
    LightmapSettings& settings = *static_cast<LightmapSettings*>(m_Settings);
    settings.SetLightProbesInstanceID(probes.GetInstanceID());
    ScopedGameObjects objects;
    Renderer& renderer =
        *static_cast<Renderer*>(AddComponent(objects.Make("Probe Lit").GetGameObject(), ClassID(MeshRenderer)));
    ASSERT_EQ(renderer.GetLastLightProbeTetIndex(), -1);

    // Weights at (0.1, 0.2, 0.3): 0.1, 0.2, 0.3 for the axis probes and 0.4 for the origin's.
    EXPECT_EQ(Call("LightProbesFixture", "Read", {ObjectToScriptingObject(&renderer)}),
              "4 1 0,1,0 108 0.10 0.20 0.30 0.40");
    EXPECT_EQ(renderer.GetLastLightProbeTetIndex(), 0);

    MonoObject* wrapper = ObjectToScriptingObject(&probes);
    int tooFew = 26;
    EXPECT_EQ(Call("LightProbesFixture", "Blend", {wrapper, &tooFew}),
              "ArgumentException: Coefficients array must have 9*3 elements");
    int perProbe = 27;
    EXPECT_EQ(Call("LightProbesFixture", "SetCoefficients", {wrapper, &perProbe}),
              "ArgumentException: Coefficients array must have probeCount*9*3 elements");
    int all = 4 * 27;
    EXPECT_EQ(Call("LightProbesFixture", "SetCoefficients", {wrapper, &all}), "108 107");
    EXPECT_EQ(probes.GetCoefficients()[3].sh[26], 107.0f);

    EXPECT_EQ(Call("LightProbesFixture", "SetScenesProbes", {nullptr}), "none");
    EXPECT_EQ(settings.GetLightProbesInstanceID(), 0);
    EXPECT_EQ(Call("LightProbesFixture", "SetScenesProbes", {wrapper}), "4");
    EXPECT_EQ(settings.GetLightProbesInstanceID(), probes.GetInstanceID());

    settings.SetLightProbesInstanceID(0);
    DestroyObjectHighLevel(&probes);
    EXPECT_EQ(Call("LightProbesFixture", "Blend", {wrapper, &perProbe}), "NullReferenceException: ");
}
} // namespace
