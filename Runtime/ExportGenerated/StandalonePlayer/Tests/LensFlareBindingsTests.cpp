// The LensFlare class of the graphics group: what a script sets reaches the flare manager's record.

#include "Runtime/Camera/Drawing/Flare.h"
#include "Runtime/Camera/Drawing/FlareManager.h"
#include "Runtime/Camera/Drawing/LensFlare.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"

namespace
{
// Checks that what a script writes to a LensFlare component arrives in the record FlareManager
// keeps for it, and that a destroyed component raises. SetUp builds a game object with the
// component plus a separate Flare, and Wrapper() hands the component to the managed fixture. The
// component's flare handle is the index that leads from it to its record.
class LensFlareBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        m_Object = &CreateGameObjectWithHideFlags("Glare", true, 0, {"Transform", "LensFlare"});
        m_LensFlare = m_Object->QueryComponent<LensFlare>();
        m_Flare = static_cast<Flare*>(Object::Produce(ClassID(Flare)));
        m_Flare->Reset();
    }
    void TearDown() override
    {
        // Null means the test has already destroyed the object, which must not happen twice.
        if (m_Object != nullptr)
            DestroyObjectHighLevel(m_Object);
        DestroyObjectHighLevel(m_Flare);
        BindingTest::TearDown();
    }
    MonoObject* Wrapper() { return ObjectToScriptingObject(m_LensFlare); }

    GameObject* m_Object = nullptr;
    LensFlare* m_LensFlare = nullptr;
    Flare* m_Flare = nullptr;
};

TEST_F(LensFlareBindings, WhatAScriptSetsReachesTheManagersRecord)
{
    EXPECT_EQ(Call("LensFlareFixture", "Set", {Wrapper(), ObjectToScriptingObject(m_Flare)}), "True 2.5 0.5 0.25");
    // Stops the test on -1, which would otherwise be used as an index in the next line.
    ASSERT_NE(m_LensFlare->GetFlareHandle(), -1);
    const FlareManager::Record& record = FlareManager::Get().GetRecords()[m_LensFlare->GetFlareHandle()];
    EXPECT_EQ(record.flare.GetInstanceID(), m_Flare->GetInstanceID());
    EXPECT_EQ(record.brightness, 2.5f);
    EXPECT_EQ(record.color.b, 0.25f);
    // Passing no flare clears just the flare reference, which then has instance ID 0; the other
    // settings read back unchanged.
    EXPECT_EQ(Call("LensFlareFixture", "Set", {Wrapper(), nullptr}), "True 2.5 0.5 0.25");
    EXPECT_EQ(record.flare.GetInstanceID(), 0);
}

TEST_F(LensFlareBindings, ADestroyedLensFlareRaises)
{
    // The wrapper has to be fetched first, because m_LensFlare dangles once its object is
    // destroyed.
    MonoObject* wrapper = Wrapper();
    DestroyObjectHighLevel(m_Object);
    m_Object = nullptr;
    EXPECT_EQ(Call("LensFlareFixture", "Set", {wrapper, nullptr}).rfind("NullReferenceException", 0), 0u);
}
} // namespace
