// The Mesh, MeshFilter and CombineInstance bindings as scripts use them: meshes built from arrays, the
// access rule of unreadable meshes, sub-mesh indices and their refusals, and the filter's own copy.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"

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

TEST_F(MeshBindings, ACombineInstanceFindsOnlyMeshes)
{
    Mesh* mesh = Quad();
    GameObject& other = NewGameObject("NotAMesh");
    int otherID = other.GetInstanceID();
    EXPECT_EQ(Call("MeshFixture", "CombineLookup", {ObjectToScriptingObject(mesh), &otherID}), "True True True");
    DestroyObjectHighLevel(&other);
}
} // namespace
