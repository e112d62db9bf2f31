// OcclusionArea and OcclusionPortal of the graphics group: the area's box without further effect, the
// portal's flag passed on through SetOpen.

#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"

namespace
{
// Checks that values set by a script on an occlusion area and a portal reach the native
// components. One object carries both; the fixture keeps it in a member so that TearDown destroys
// it even when a check fails.
class OcclusionBindings : public BindingTest
{
protected:
    void TearDown() override
    {
        if (m_Object != nullptr)
            DestroyObjectHighLevel(m_Object);
        BindingTest::TearDown();
    }
    GameObject* m_Object = nullptr;
};

TEST_F(OcclusionBindings, AnAreasBoxAndAPortalsFlag)
{
    m_Object = &CreateGameObjectWithHideFlags("Rooms", true, 0, {"Transform", "OcclusionArea", "OcclusionPortal"});
    OcclusionArea* area = m_Object->QueryComponent<OcclusionArea>();
    OcclusionPortal* portal = m_Object->QueryComponent<OcclusionPortal>();
    float x = 1.5f, y = 2.0f, z = 3.0f;
    EXPECT_EQ(Call("OcclusionComponentFixture", "SetBox", {ObjectToScriptingObject(area), &x, &y, &z}), "1.5 3");
    EXPECT_EQ(area->GetCenter(), Vector3f(1.5f, 2.0f, 3.0f));
    // The size is the centre's numbers in reverse order, so swapped axes or mixed-up properties
    // would show.
    EXPECT_EQ(area->GetSize(), Vector3f(3.0f, 2.0f, 1.5f));
    ScriptingBool closed = 0, open = 1;
    EXPECT_EQ(Call("OcclusionComponentFixture", "SetOpen", {ObjectToScriptingObject(portal), &closed}), "False");
    EXPECT_FALSE(portal->GetOpen());
    // A null portal must raise; only the start of the text is compared, so the message after the
    // exception's name may vary.
    EXPECT_EQ(Call("OcclusionComponentFixture", "SetOpen", {nullptr, &open}).rfind("NullReferenceException", 0), 0u);
}
} // namespace
