// The Skybox class of the graphics group: the camera's own skybox material.

#include "Runtime/Camera/Drawing/Skybox.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Shaders/Materials/Material.h"

namespace
{
// Sets the skybox material from a script and checks what the native component then holds. Each
// test gets a game object with a Skybox component, and TearDown destroys it unless the test has
// already done so and nulled m_Object. The single test walks one component through a valid
// material, a wrapper of the wrong class, null, and finally its own destruction.
class SkyboxBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        m_Object = &CreateGameObjectWithHideFlags("Sky", true, 0, {"Transform", "Skybox"});
        m_Skybox = m_Object->QueryComponent<Skybox>();
    }
    void TearDown() override
    {
        if (m_Object != nullptr)
            DestroyObjectHighLevel(m_Object);
        BindingTest::TearDown();
    }
    MonoObject* Wrapper() { return ObjectToScriptingObject(m_Skybox); }

    GameObject* m_Object = nullptr;
    Skybox* m_Skybox = nullptr;
};

TEST_F(SkyboxBindings, AMaterialIsStoredAndAnythingElseClearsIt)
{
    Material* material = Object::Produce<Material>();
    EXPECT_EQ(Call("SkyboxComponentFixture", "SetMaterial", {Wrapper(), ObjectToScriptingObject(material)}), "True");
    EXPECT_EQ(m_Skybox->GetMaterial(), material);
    // A wrapper naming an object of another class stands for no material.
    MonoObject* notAMaterial = WrapperWithInstanceIDOnly("Material", m_Object->GetInstanceID());
    EXPECT_EQ(Call("SkyboxComponentFixture", "SetMaterial", {Wrapper(), notAMaterial}), "null");
    EXPECT_EQ(m_Skybox->GetMaterial(), nullptr);
    // Stores the material again, so that the null passed next has something to clear.
    EXPECT_EQ(Call("SkyboxComponentFixture", "SetMaterial", {Wrapper(), ObjectToScriptingObject(material)}), "True");
    EXPECT_EQ(Call("SkyboxComponentFixture", "SetMaterial", {Wrapper(), nullptr}), "null");
    // The skybox's wrapper, taken while the skybox lives, outlives it.
    MonoObject* wrapper = Wrapper();
    DestroyObjectHighLevel(material);
    DestroyObjectHighLevel(m_Object);
    // Both pointers dangle after the destroy; the nulled m_Object also tells TearDown that there
    // is nothing left to destroy.
    m_Object = nullptr;
    m_Skybox = nullptr;
    EXPECT_EQ(Call("SkyboxComponentFixture", "SetMaterial", {wrapper, nullptr}).rfind("NullReferenceException", 0), 0u);
}
} // namespace
