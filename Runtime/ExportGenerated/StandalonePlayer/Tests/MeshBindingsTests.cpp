// The Mesh, MeshFilter and CombineInstance bindings as scripts use them: meshes built from arrays, the
// access rule of unreadable meshes, sub-mesh indices and their refusals, the filter's own copy, and a
// skinned renderer's settings.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"

namespace
{
class MeshBindings : public BindingTest
{
protected:
    static Mesh* Quad() { return ResolveScriptingWrapper<Mesh>(Invoke("MeshFixture", "Quad", {})); }
};

TEST_F(MeshBindings, AScriptBuildsAMeshAndReadsItBack)
{
    Mesh* mesh = Quad();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 4u);
    EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
    // No colour channel: empty colour arrays, as for normals, weights and poses.
    EXPECT_EQ(Call("MeshFixture", "ReadBack"), "4 1,1 1 0 0 0 0 0 [0,1,2,0,2,3] Triangles");
    // Three sub-meshes, the second set; the whole-mesh triangles leave one.
    EXPECT_EQ(Call("MeshFixture", "TrianglesLeaveOneSubMesh"), "3 [0,1,2] 1 [0,2,3]");
    EXPECT_EQ(Call("MeshFixture", "Strips"), "[0,1,3,3,1,2] 4");
}

TEST_F(MeshBindings, BadIndicesAreLoggedAndMissingMeshesRaise)
{
    LogModeRecorder log;
    const std::vector<std::string> expected = {
        "Triangles", "Triangles", // topology 0 for indices out of range both ways
        "ok", "1",                // a negative count changes nothing
        "0", "0",            // indices of sub-meshes that do not exist
        "ok", "ok", "ok", "ok", "0", "ok",
        "NullReferenceException: ", "NullReferenceException: ", "NullReferenceException: ",
    };
    std::vector<std::string> outcomes = CallStrings("MeshFixture", "Hostile");
    for (std::string& outcome : outcomes)
        if (outcome.rfind("NullReferenceException: ", 0) == 0)
            outcome = "NullReferenceException: ";
    EXPECT_EQ(outcomes, expected);
    EXPECT_EQ(LogModeRecorder::Count("Failed getting topology. Submesh index is out of bounds."), 2);
    EXPECT_EQ(LogModeRecorder::Count("subMeshCount can't be set to negative value"), 1);
}

TEST_F(MeshBindings, AnUnreadableMeshLogsEachRefusalAndGivesEmptyArrays)
{
    Mesh* mesh = Quad();
    mesh->SetIsReadable(false);
    LogModeRecorder log;
    const std::vector<std::string> expected = {"0", "0", "0", "4", "False"};
    EXPECT_EQ(CallStrings("MeshFixture", "Unreadable", {ObjectToScriptingObject(mesh)}), expected);
    EXPECT_EQ(LogModeRecorder::Count("Not allowed to access vertices on mesh 'Quad'"), 1);
    EXPECT_EQ(LogModeRecorder::Count("Not allowed to access triangles on mesh 'Quad'"), 1);
    EXPECT_EQ(LogModeRecorder::Count("Not allowed to access colors on mesh 'Quad'"), 1);
    EXPECT_EQ(LogModeRecorder::Entries().size(), 3u); // MarkDynamic is silent
}

// A data folder's slip: the filter's stored mesh is an object of another class. The script reads null,
// with an error naming the field; and an object of another class handed to a mesh binding is refused as a
// missing mesh, never read as one.
TEST_F(MeshBindings, AMeshOfAnotherClassReadsAsNullAndIsRefused)
{
    GameObject& holder = NewGameObject("Holder");
    MeshFilter& filter = *static_cast<MeshFilter*>(AddComponent(holder, ClassID(MeshFilter)));
    filter.SetSharedMesh(PPtr<Mesh>::FromInstanceID(holder.GetInstanceID()));
    LogModeRecorder log;
    EXPECT_EQ(Call("MeshFixture", "SharedMesh", {ObjectToScriptingObject(&filter)}), "null");
    EXPECT_EQ(LogModeRecorder::Count(
                  "The reference in m_Mesh leads to GameObject \"Holder\", which is not of class "
                  "Mesh: it reads as null."),
              1);
    const std::string outcome = Call("MeshFixture", "SetTriangles", {ObjectToScriptingObject(&holder)});
    EXPECT_EQ(outcome.rfind("NullReferenceException", 0), 0u) << outcome;
    DestroyObjectHighLevel(&holder);
}

TEST_F(MeshBindings, AFiltersOwnCopyIsMadeOnceUnderTheInstanceName)
{
    Mesh* shared = Quad();
    GameObject& holder = NewGameObject("Holder");
    MeshFilter& filter = *static_cast<MeshFilter*>(AddComponent(holder, ClassID(MeshFilter)));
    filter.SetSharedMesh(PPtr<Mesh>(shared));
    EXPECT_EQ(Call("MeshFixture", "FilterCopy", {ObjectToScriptingObject(&filter)}), "Quad Instance True True");
    EXPECT_NE(filter.GetSharedMesh(), shared);
    Mesh* copy = filter.GetSharedMesh();
    DestroyObjectHighLevel(&holder);
    DestroyObjectHighLevel(copy);
    DestroyObjectHighLevel(shared);
}

TEST_F(MeshBindings, AScriptSetsASkinnedRenderersBonesMeshAndBounds)
{
    Mesh* mesh = Quad();
    GameObject& holder = NewGameObject("Skinned");
    SkinnedMeshRenderer& skin =
        *static_cast<SkinnedMeshRenderer*>(AddComponent(holder, ClassID(SkinnedMeshRenderer)));
    Transform& bone = holder.GetComponent<Transform>();
    EXPECT_EQ(Call("MeshFixture", "Skin",
                   {ObjectToScriptingObject(&skin), ObjectToScriptingObject(&bone), ObjectToScriptingObject(mesh)}),
              "2 True True True Bone2 True True");
    ASSERT_EQ(skin.GetBones().size(), 2u);
    EXPECT_EQ(skin.GetBones()[1].GetInstanceID(), 0);
    EXPECT_EQ(skin.GetQuality(), 2);
    EXPECT_EQ(skin.GetMesh(), mesh);
    DestroyObjectHighLevel(&holder);
    DestroyObjectHighLevel(mesh);
}

TEST_F(MeshBindings, ACombineInstanceFindsOnlyMeshes)
{
    Mesh* mesh = Quad();
    GameObject& other = NewGameObject("NotAMesh");
    int otherID = other.GetInstanceID();
    EXPECT_EQ(Call("MeshFixture", "CombineLookup", {ObjectToScriptingObject(mesh), &otherID}), "True True True");
    DestroyObjectHighLevel(&other);
}
} // namespace

// Combining from C#: merged into one sub-mesh (missing normals up, missing colours white, the mirrored
// quad's triangles reversed and moved past the first quad's vertices), or one sub-mesh per instance
// with an empty one for a bad sub-mesh index; null meshes and objects that are no mesh are skipped with
// a warning, and unreadable meshes refuse the whole combination.
TEST_F(MeshBindings, ScriptsCombineMeshes)
{
    EXPECT_EQ(Call("CombineFixture", "Merged"), "Target 8 1 1 -1 2 0 255 [0,1,2,0,2,3,7,6,4,6,5,4]");
    LogModeRecorder log;
    EXPECT_EQ(Call("CombineFixture", "Separate"), "8 3 [0,1,2,0,2,3] [] [4,5,6,4,6,7]");
    EXPECT_EQ(LogModeRecorder::Count("Submesh index 5 is invalid for mesh Quad."), 1);

    Mesh* unreadable = Quad();
    unreadable->SetName("Locked");
    unreadable->SetIsReadable(false);
    GameObject& other = NewGameObject("NotAMesh");
    int otherID = other.GetInstanceID();
    EXPECT_EQ(Call("CombineFixture", "Refusals", {ObjectToScriptingObject(unreadable), &otherID}), "4 4 4 0");
    EXPECT_EQ(LogModeRecorder::Count("Combine mesh instance 0 is null."), 1);
    EXPECT_EQ(LogModeRecorder::Count("Combine mesh instance 1 is null."), 1);
    EXPECT_EQ(LogModeRecorder::Count("Cannot combine mesh that does not allow access: Locked"), 1);
    EXPECT_EQ(LogModeRecorder::Count("Cannot combine into mesh that does not allow access: Locked"), 1);
    DestroyObjectHighLevel(&other);
}
