// The Projector class of the graphics group: its volume as scripts set it, and its material's queue.

#include "Runtime/Camera/Drawing/Projector.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"

namespace
{
// A script changes a native projector through the managed ProjectorFixture class, and the tests
// check the values it reads back and the render queue the projector is filed under. Each test
// starts with one new projector, and the queue checks rely on its being the only renderable
// registered. The test that destroys the object itself clears the pointer, so that tear-down does
// not destroy it again.
class ProjectorBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        EnsureManager(ManagerContext::kRenderManager, ClassID(RenderManager));
        m_Object = &CreateGameObjectWithHideFlags("Blob", true, 0, {"Transform", "Projector"});
        m_Projector = m_Object->QueryComponent<Projector>();
    }
    void TearDown() override
    {
        if (m_Object != nullptr)
            DestroyObjectHighLevel(m_Object);
        BindingTest::TearDown();
    }
    MonoObject* Wrapper() { return ObjectToScriptingObject(m_Projector); }
    static int QueueOfProjectors()
    {
        const RenderManager::QueueRenderables& renderables = GetRenderManager().GetQueueRenderables();
        // Gives -1 for no entry and also for more than one, so a projector left behind in its old
        // queue after a move fails the test.
        return renderables.size() == 1 ? renderables.begin()->first : -1;
    }

    GameObject* m_Object = nullptr;
    Projector* m_Projector = nullptr;
};

TEST_F(ProjectorBindings, SetValuesPassTheConsistencyRulesAndANegativeFieldOfViewStays)
{
    EXPECT_EQ(Call("ProjectorFixture", "Volume", {Wrapper()}), "0.01 60.01 -30 8");
    EXPECT_EQ(m_Projector->GetIgnoreLayers(), 8u);
}

TEST_F(ProjectorBindings, ANewMaterialMovesTheProjectorToItsQueue)
{
    // 2501 is the queue without a material, so it must come back once the material is set to null;
    // the Overlay tag stands for 4000.
    EXPECT_EQ(QueueOfProjectors(), 2501);
    Material* material = Material::CreateMaterialFromSource(
        R"(Shader "Test/Overlay" { SubShader { Tags { "Queue"="Overlay" } Pass { Color (1, 1, 1, 1) } } })", 0);
    EXPECT_EQ(Call("ProjectorFixture", "SetMaterial", {Wrapper(), ObjectToScriptingObject(material)}), "True");
    EXPECT_EQ(QueueOfProjectors(), 4000);
    EXPECT_EQ(Call("ProjectorFixture", "SetMaterial", {Wrapper(), nullptr}), "True");
    EXPECT_EQ(QueueOfProjectors(), 2501);
    // Fetched before the material goes, as the shader made along with it has to be destroyed
    // separately.
    Shader* shader = material->GetShader();
    DestroyObjectHighLevel(material);
    DestroyObjectHighLevel(shader);
}

TEST_F(ProjectorBindings, ADestroyedProjectorRaises)
{
    MonoObject* wrapper = Wrapper();
    DestroyObjectHighLevel(m_Object);
    m_Object = nullptr;
    // A search backwards from position 0 can match only at the start, so this checks the beginning
    // of the text and leaves the rest open.
    EXPECT_EQ(Call("ProjectorFixture", "Volume", {wrapper}).rfind("NullReferenceException", 0), 0u);
}
} // namespace
