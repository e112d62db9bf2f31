// The level-of-detail, gradient, gizmo, light probe group and text asset tables as scripts use them:
// levels checked and converted as a whole, gradients clamped in time and refusing bad key arrays,
// gizmos that draw nothing, probe positions that are not kept, and a text with a zero byte in it.

#include "Runtime/BaseClasses/TextAsset.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Renderer/LODGroup.h"

namespace
{
class SmallTableBindings : public BindingTest
{
};

TEST_F(SmallTableBindings, LevelsOfDetailAreCheckedAsAWhole)
{
    GameObject& holder = NewGameObject("Levels");
    LODGroup& group = *static_cast<LODGroup*>(AddComponent(holder, ClassID(LODGroup)));
    MonoObject* wrapper = ObjectToScriptingObject(&group);
    LogModeRecorder log;
    EXPECT_EQ(Call("SmallTableFixture", "SetLevels", {wrapper}), "8 8 2");
    EXPECT_EQ(LogModeRecorder::Count("SetLODs: Attempting to set more then the maximum number of LODS (8) clamping"), 1);
    EXPECT_EQ(LogModeRecorder::Count("SetLODs: Attempting to set LOD where the screen relative size is greater then "
                                     "or equal to a higher detail LOD level."),
              1);
    EXPECT_EQ(group.GetLODs()[0].screenRelativeHeight, 1.0f);
    EXPECT_EQ(group.GetLODs()[1].screenRelativeHeight, 0.5f);

    // A wrapper naming a game object (no renderer) by its instance ID stores 0, as a null one does.
    GameObject& drawn = NewGameObject("Drawn");
    Object* renderer = AddComponent(drawn, ClassID(MeshRenderer));
    MonoObject* notARenderer = WrapperWithInstanceIDOnly("Renderer", drawn.GetInstanceID());
    EXPECT_EQ(Call("SmallTableFixture", "LevelsWithRenderers", {wrapper, ObjectToScriptingObject(renderer), notARenderer}),
              "ok");
    ASSERT_EQ(group.GetLODs()[0].renderers.size(), 3u);
    EXPECT_EQ(group.GetLODs()[0].renderers[0].renderer.GetInstanceID(), renderer->GetInstanceID());
    EXPECT_EQ(group.GetLODs()[0].renderers[1].renderer.GetInstanceID(), 0);
    EXPECT_EQ(group.GetLODs()[0].renderers[2].renderer.GetInstanceID(), 0);

    DestroyObjectHighLevel(&holder);
    EXPECT_EQ(Call("SmallTableFixture", "LevelsOfDestroyedGroup", {wrapper}), "NullReferenceException: ");
    DestroyObjectHighLevel(&drawn);
}

TEST_F(SmallTableBindings, GradientsGizmosProbesAndTexts)
{
    LogModeRecorder log;
    // Red at -3 as at 0; nine colour keys and null arrays change nothing, so 2 still reads blue.
    EXPECT_EQ(Call("SmallTableFixture", "Gradients"), "1,0,0,1 1,0,0,1 0,0,1,1");
    EXPECT_EQ(LogModeRecorder::Count("Max number of color keys is 8 (given 9)"), 1);
    EXPECT_EQ(LogModeRecorder::Count("SetKeys: Invalid input ColorKey array"), 1);
    EXPECT_EQ(LogModeRecorder::Count("SetKeys: Invalid input AlphaKey array"), 1);

    EXPECT_EQ(Call("SmallTableFixture", "Gizmo"), "1,1,1,1 1 0");

    GameObject& holder = NewGameObject("Probes");
    Object* probes = AddComponent(holder, ClassID(LightProbeGroup));
    EXPECT_EQ(Call("SmallTableFixture", "Probes", {ObjectToScriptingObject(probes)}), "0");
    DestroyObjectHighLevel(&holder);

    TextAsset* asset = Object::Produce<TextAsset>();
    asset->AssignScriptText(std::string("ab\0cd", 5));
    EXPECT_EQ(Call("SmallTableFixture", "Texts", {ObjectToScriptingObject(asset)}), "ab 5 100");
    DestroyObjectHighLevel(asset);
}
} // namespace
