// The Renderer class of the graphics group: materials, switches, property blocks and immediate drawing.

#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Renderer/BaseRenderer.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Shaders/Materials/Material.h"

namespace
{
// Exercises the Renderer bindings through managed fixture methods and checks the outcome twice: in
// the text the script returns and in the state of the native renderer. Each test gets a new game
// object with a MeshRenderer, whose wrapper is made on demand. Materials made through the helper
// are remembered natively and destroyed in TearDown after the game object. A test that destroys
// the object itself has to null m_Object, or TearDown would destroy it a second time.
class RendererBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        m_Object = &CreateGameObjectWithHideFlags("Drawn", true, 0, {"Transform", "MeshRenderer"});
        m_Renderer = m_Object->QueryComponent<Renderer>();
    }
    void TearDown() override
    {
        if (m_Object != nullptr)
            DestroyObjectHighLevel(m_Object);
        for (Material* material : m_Materials)
            DestroyObjectHighLevel(material);
        // The base goes last, mirroring SetUp, so the objects above are destroyed while its set-up
        // still stands.
        BindingTest::TearDown();
    }
    MonoObject* Wrapper() { return ObjectToScriptingObject(m_Renderer); }
    MonoObject* NewMaterial()
    {
        m_Materials.push_back(Object::Produce<Material>());
        return ObjectToScriptingObject(m_Materials.back());
    }

    GameObject* m_Object = nullptr;
    Renderer* m_Renderer = nullptr;
    std::vector<Material*> m_Materials;
};

TEST_F(RendererBindings, MaterialArraysKeepEmptySlotsAndANullArrayRaises)
{
    m_Renderer->SetMaterialCount(0);
    EXPECT_EQ(Call("RendererFixture", "WithoutMaterials", {Wrapper()}), "True True 0");
    EXPECT_EQ(m_Renderer->GetMaterialCount(), 0) << "no copy was made";
    EXPECT_EQ(Call("RendererFixture", "ThreeWithNullMiddle", {Wrapper(), NewMaterial(), NewMaterial()}),
              "3 True True True");
    // The null element keeps its slot as instance ID 0, so the material after it stays at index 2
    // and the count at 3.
    EXPECT_EQ(m_Renderer->GetMaterial(1).GetInstanceID(), 0);
    EXPECT_EQ(Call("RendererFixture", "NullArray", {Wrapper()}), "NullReferenceException: material array is null");
    // The refused null array leaves the three slots of the earlier call in place.
    EXPECT_EQ(m_Renderer->GetMaterialCount(), 3);
}

TEST_F(RendererBindings, SubsetIndexGrowsTheMaterialList)
{
    Call("RendererFixture", "ThreeWithNullMiddle", {Wrapper(), NewMaterial(), NewMaterial()});
    // Cutting the list to two puts index 4 past its end. Writing subset 2 there grows the list to
    // five: slots 2 and 3 are filled with their own index, and slot 4 takes the 2.
    m_Renderer->SetMaterialCount(2);
    int index = 4, subset = 2;
    EXPECT_EQ(Call("RendererFixture", "SubsetIndex", {Wrapper(), &index, &subset}), "5");
    const std::vector<UInt32> expected = {0, 1, 2, 3, 2};
    EXPECT_EQ(m_Renderer->GetSubsetIndices(), expected);
}

TEST_F(RendererBindings, SwitchesAndPropertyBlockReachTheRenderer)
{
    EXPECT_EQ(Call("RendererFixture", "Switches", {Wrapper()}), "False False 3 0.5");
    EXPECT_FALSE(m_Renderer->GetEnabled());
    bool set = true;
    Invoke("RendererFixture", "PropertyBlock", {Wrapper(), &set});
    EXPECT_NE(m_Renderer->GetCustomProperties(), nullptr);
    set = false;
    Invoke("RendererFixture", "PropertyBlock", {Wrapper(), &set});
    EXPECT_EQ(m_Renderer->GetCustomProperties(), nullptr);
}

TEST_F(RendererBindings, RenderWithoutAPassLogsAndADestroyedRendererRaises)
{
    // Starts from a fresh immediate state, so a pass set by an earlier test can't suppress the
    // expected log.
    GetScriptingImmediateState() = ScriptingImmediateState();
    // Taken while the renderer lives, because m_Renderer dangles once the game object is destroyed
    // below.
    MonoObject* wrapper = Wrapper();
    {
        LogModeRecorder log;
        EXPECT_EQ(Call("RendererFixture", "RenderNow", {wrapper}), "ok");
        EXPECT_EQ(LogModeRecorder::Count("Render requires material.SetPass before!"), 1);
    }
    DestroyObjectHighLevel(m_Object);
    m_Object = nullptr;
    // Finding the name at position 0 is a prefix test, which leaves the rest of the exception text
    // open.
    EXPECT_EQ(Call("RendererFixture", "Enabled", {wrapper}).rfind("NullReferenceException", 0), 0u);
}
} // namespace
