// The LightmapSettings class of the graphics group: the scene's lightmaps from C#, cleared by a null
// array, and a null element refused with the script's null-reference exception.

#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"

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
} // namespace
