// The mesh filter and mesh renderer: the filter's stored form, the mesh hand-over, bounds, the scaled
// copy, and batch drawing checked on the recording device.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace
{
// Hands out fences as a threaded device does and logs them, so a test sees which fence a mesh waits on.
class MeshFenceDevice : public RecordingGfxDevice
{
public:
    // Tells the number the next insert will hand out without using it up. The counter starts at 0,
    // so the first fence of a test is 1.
    UInt32 GetNextCPUFence() override { return m_Fence + 1; }
    UInt32 InsertCPUFence() override
    {
        // The counter is raised before it is logged, so the logged number is also the returned
        // one, and later waits can be matched to it by number.
        Log("InsertCPUFence() = " + std::to_string(++m_Fence));
        return m_Fence;
    }
    void WaitOnCPUFence(UInt32 fence) override { Log("WaitOnCPUFence(" + std::to_string(fence) + ")"); }

private:
    UInt32 m_Fence = 0;
};

// What a pass reads: position, normal and uv, plus colour when asked.
ChannelAssigns PassChannels(bool withColor)
{
    // The number of bound channels matters to the batching tests: three without colour, four with
    // it.
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    if (withColor)
        channels.Bind(kShaderChannelColor, kVertexCompColor);
    return channels;
}

// A fan of count vertices with normals and uvs; triangles as given (repeated fans) when more are asked.
void MakeLitFan(Mesh& mesh, UInt32 count, UInt32 repeats = 1)
{
    // MakeFan comes first because it sets the vertex count that the normals and uvs have to match.
    // Its single fan of indices is replaced by the SetIndices call at the end.
    MakeFan(mesh, count);
    std::vector<Vector3f> normals(count, Vector3f(0, 0, 1));
    std::vector<Vector2f> uvs(count, Vector2f(0.5f, 0.5f));
    mesh.SetNormals(normals.data(), count);
    mesh.SetUv(0, uvs.data(), count);
    std::vector<UInt32> indices;
    for (UInt32 r = 0; r < repeats; ++r)
        for (UInt32 i = 1; i + 1 < count; ++i)
            indices.insert(indices.end(), {0, i, i + 1});
    // The buffer holds repeats * (count - 2) * 3 indices. For example, 9 repeats over 300 vertices
    // give 9 * 298 * 3 = 8046, which raises the index count without touching the vertex count.
    mesh.SetIndices(indices.data(), UInt32(indices.size()), 0, kPrimitiveTriangles);
}

// How one RenderMultiple call was split up. Comparing all three numbers at once shows that
// instances went down the expected path and also that none went down another.
struct DrawCounts
{
    int dynamicBatches;
    int staticBatches;
    int singles;
    bool operator==(const DrawCounts& o) const
    {
        return dynamicBatches == o.dynamicBatches && staticBatches == o.staticBatches && singles == o.singles;
    }
};

// Lets a failed comparison print the three counts by name where gtest would otherwise dump the raw
// bytes.
std::ostream& operator<<(std::ostream& out, const DrawCounts& c)
{
    return out << "{dynamic " << c.dynamicBatches << ", static " << c.staticBatches << ", singles "
               << c.singles << "}";
}

// Runs renderers against the fencing device, with a build settings object registered as manager.
// The device is a member and so outlives TearDown, which lets objects destroyed there still call
// it.
class MeshRendererTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        SetGfxDevice(&m_Device);
        m_Objects.reset(new ScopedGameObjects);
        m_BuildSettings = Object::Produce(ClassID(BuildSettings));
        // With this manager in place dynamic batching is on; a test turns it off by putting null
        // in its place.
        SetManagerPtrInContext(ManagerContext::kBuildSettings, m_BuildSettings);
    }
    void TearDown() override
    {
        // The context lets go of the settings before they are deleted, so it holds no dangling
        // pointer. Deletion goes through m_BuildSettings and therefore works even when a test has
        // already nulled the manager.
        SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
        DeleteObjectInternal(m_BuildSettings);
        // The capabilities are global state. Resetting the flag here keeps a test that set it from
        // changing the tests after it, even if that test failed halfway.
        GetGraphicsCaps().disableDynamicBatchingWithTangents = false;
        m_Objects.reset(); // the renderers' scaled copies free their buffers through the device
        SetGfxDevice(nullptr);
    }

    // A game object with a filter showing mesh and a renderer with one material slot.
    MeshRenderer& MakeRenderer(Mesh* mesh, const char* name = "Shown")
    {
        // The filter gets its mesh before the renderer exists, so the renderer has to pick the
        // mesh up while it is being added. The game object belongs to m_Objects, and the returned
        // reference is good until that is reset.
        Transform& transform = m_Objects->Make(name);
        MeshFilter& filter =
            *static_cast<MeshFilter*>(AddComponent(transform.GetGameObject(), ClassID(MeshFilter)));
        filter.SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer& renderer =
            *static_cast<MeshRenderer*>(AddComponent(transform.GetGameObject(), ClassID(MeshRenderer)));
        renderer.SetMaterialCount(1);
        return renderer;
    }

    // Describes one draw of sub-mesh 0. Different x values give instances different matrices, so
    // the log can tell whose matrix was used.
    static BatchInstance Instance(MeshRenderer& renderer, int transformType = 0, float x = 0.0f)
    {
        BatchInstance instance;
        instance.worldMatrix.SetTranslate(Vector3f(x, 0, 0));
        instance.renderer = &renderer;
        instance.subsetIndex = 0;
        instance.transformType = transformType;
        return instance;
    }

    // Sorts the draws by the call that made them: a dynamic batch ends in dynvbo.DrawChunk, a
    // static batch in DrawCustomIndexed and a single draw in DrawVBO. The log is cleared first and
    // left filled afterwards, so a test can go on to check arguments and order.
    DrawCounts Draw(const std::vector<BatchInstance>& instances, const ChannelAssigns& channels)
    {
        m_Device.ClearLog();
        MeshRenderer::RenderMultiple(instances.data(), instances.size(), channels);
        int singles = 0;
        for (const std::string& line : m_Device.GetLog())
            if (line.find(".DrawVBO(") != std::string::npos)
                ++singles;
        return DrawCounts{m_Device.CountCalls("dynvbo.DrawChunk"), CountContaining(".DrawCustomIndexed("),
                          singles};
    }

    // Searches the whole line, so a pattern that starts with a dot matches whichever buffer name
    // stands before it.
    int CountContaining(const char* text) const
    {
        int count = 0;
        for (const std::string& line : m_Device.GetLog())
            if (line.find(text) != std::string::npos)
                ++count;
        return count;
    }

    MeshFenceDevice m_Device;
    std::unique_ptr<ScopedGameObjects> m_Objects;
    Object* m_BuildSettings = nullptr;
};
} // namespace

TEST_F(MeshRendererTests, FilterStoredFormRoundTripsAndReadsTheOldMeshName)
{
    ScopedMesh mesh;
    ScopedObject object(Object::Produce(ClassID(MeshFilter)));
    MeshFilter& filter = static_cast<MeshFilter&>(*object);
    filter.SetSharedMesh(PPtr<Mesh>(&*mesh));

    TypeTree tree;
    GenerateTypeTree(filter, tree);
    Rows expected{Row(0, "Base", "MeshFilter", 16, 0)};
    AppendComponentFields(expected);
    AppendPPtr(expected, 1, "m_Mesh", "PPtr<Mesh>", 0x800);
    EXPECT_EQ(FlattenTree(tree), expected);

    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(filter, &data);
    ScopedObject swappedCopy(Object::Produce(ClassID(MeshFilter)));
    // The copy is read from swapped bytes and then written natively. Equal bytes at the end show
    // that the byte order was undone and that no field was lost on the way.
    ReadSwappedObject(*swappedCopy, WriteSwappedObject(filter));
    EXPECT_EQ(static_cast<MeshFilter&>(*swappedCopy).GetSharedMesh(), &*mesh);
    dynamic_array<UInt8> again(kMemDynamicArray);
    WriteObjectToVector(*swappedCopy, &again);
    EXPECT_EQ(std::vector<UInt8>(again.begin(), again.end()), std::vector<UInt8>(data.begin(), data.end()));

    // Files from before the rename store "m_LodMesh" of type "PPtr<LodMesh>".
    TypeTree& meshField = tree.m_Children.back();
    meshField.m_Name = "m_LodMesh";
    meshField.m_Type = "PPtr<LodMesh>";
    ScopedObject copyObject(Object::Produce(ClassID(MeshFilter)));
    SafeReadObject(*copyObject, tree, data, 0);
    EXPECT_EQ(static_cast<MeshFilter&>(*copyObject).GetSharedMesh(), &*mesh);
}

TEST_F(MeshRendererTests, FilterHandsItsMeshToTheRendererWhicheverComesFirst)
{
    ScopedMesh mesh;
    MakeFan(*mesh, 4);
    ScopedMesh other;
    MakeFan(*other, 3);

    // The renderer added after the filter gets the mesh through "OnDidAddComponent".
    MeshRenderer& renderer = MakeRenderer(&*mesh);
    EXPECT_EQ(renderer.GetCachedMesh(), &*mesh);
    EXPECT_EQ(renderer.GetWorldAABB().GetCenter(), mesh->GetBounds().GetCenter());

    // Replacing the mesh takes the renderer out of its static batch; deleting it drops the pointer only.
    renderer.SetSubsetIndex(0, 0);
    MeshFilter& filter = renderer.GetGameObject().GetComponent<MeshFilter>();
    filter.SetSharedMesh(PPtr<Mesh>(&*other));
    EXPECT_EQ(renderer.GetCachedMesh(), &*other);
    EXPECT_FALSE(renderer.IsPartOfStaticBatch());
    EXPECT_EQ(renderer.GetWorldAABB().GetCenter(), other->GetBounds().GetCenter());

    // The filter's own copy becomes the shared mesh of both.
    Mesh* instance = filter.GetInstantiatedMesh();
    EXPECT_NE(instance, &*other);
    EXPECT_EQ(renderer.GetCachedMesh(), instance);
    // A second call must return the same copy; copying again would swap the mesh under the
    // renderer on each access.
    EXPECT_EQ(filter.GetInstantiatedMesh(), instance);
    // The copy is destroyed without telling the filter or the renderer through their own setters,
    // and both renderer getters must then give null.
    DestroyObjectHighLevel(instance, true);
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer.GetMeshUsedForRendering(), nullptr);
}

TEST_F(MeshRendererTests, NonUniformScaleDrawsAScaledCopyFreedWhenTheScaleIsUniform)
{
    ScopedMesh mesh;
    MakeFan(*mesh, 3);
    MeshRenderer& renderer = MakeRenderer(&*mesh);
    Transform& transform = renderer.GetGameObject().GetComponent<Transform>();
    transform.SetLocalScale(Vector3f(1, 2, 3));

    Mesh* scaled = renderer.GetMeshUsedForRendering();
    ASSERT_NE(scaled, &*mesh);
    EXPECT_EQ(scaled->GetHideFlags(), int(Object::kHideAndDontSave));
    // CopyVertices writes through a bare pointer, so the vector needs room for all three vertices
    // beforehand.
    std::vector<Vector3f> vertices(3);
    scaled->CopyVertices(vertices.data());
    EXPECT_EQ(vertices[2], Vector3f(2, 8, -6));            // (2, 4, -2) scaled by (1, 2, 3)
    EXPECT_EQ(renderer.GetMeshUsedForRendering(), scaled); // kept while nothing changes
    // The ID is taken while the copy is alive. After the scale changes, the pointer may no longer
    // be followed, but looking up the ID still tells whether the object exists.
    const int scaledID = scaled->GetInstanceID();

    // A scale equal on all axes needs no copy, so the renderer goes back to the shared mesh.
    transform.SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(renderer.GetMeshUsedForRendering(), &*mesh);
    EXPECT_EQ(Object::IDToPointer(scaledID), nullptr);
}

TEST_F(MeshRendererTests, DynamicBatchingTakesSmallMeshesOfOneTransformType)
{
    struct Case
    {
        const char* label;
        UInt32 vertices;
        bool withColor;         // a fourth channel read by the pass
        std::vector<int> types; // transform type of each instance
        bool dynamicBatching;
        DrawCounts expected;
    };
    // The first three cases bracket the size limit, as vertices times channels read: 300 * 3 = 900
    // is batched, while 301 * 3 = 903 and 300 * 4 = 1200 are not. The others keep the accepted
    // size and change one other condition each.
    const Case cases[] = {
        {"300 vertices x 3 channels", 300, false, {0, 0}, true, {1, 0, 0}},
        {"301 vertices", 301, false, {0, 0}, true, {0, 0, 2}},
        {"300 vertices x 4 channels", 300, true, {0, 0}, true, {0, 0, 2}},
        {"a lone instance", 300, false, {0}, true, {0, 0, 1}},
        {"mixed transform types", 300, false, {0, 1}, true, {0, 0, 2}},
        {"dynamic batching off", 300, false, {0, 0}, false, {0, 0, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ScopedMesh mesh;
        MakeLitFan(*mesh, c.vertices);
        std::vector<BatchInstance> instances;
        // The size is read before the new element is added, so the instances stand at x = 0, 1 and
        // so on.
        for (int type : c.types)
            instances.push_back(Instance(MakeRenderer(&*mesh), type, float(instances.size())));
        // Set anew for each case, because the previous one may have left the manager null.
        SetManagerPtrInContext(ManagerContext::kBuildSettings, c.dynamicBatching ? m_BuildSettings : nullptr);
        EXPECT_EQ(Draw(instances, PassChannels(c.withColor)), c.expected);
    }
}

TEST_F(MeshRendererTests, DynamicRunsStopBeforeThirtyTwoThousandIndicesAndFenceTheirMeshes)
{
    // 9 fans of 298 triangles: 8046 indices a mesh, so the fourth would pass 32000.
    ScopedMesh mesh;
    MakeLitFan(*mesh, 300, 9);
    std::vector<BatchInstance> instances;
    for (int i = 0; i < 5; ++i)
        instances.push_back(Instance(MakeRenderer(&*mesh), 0, float(i)));
    // Three meshes give 3 * 8046 = 24138 indices, and a fourth would make 32184. The five
    // instances therefore split into runs of three and two, with 900 and 600 vertices.
    EXPECT_EQ(Draw(instances, PassChannels(false)), (DrawCounts{2, 0, 0}));
    EXPECT_EQ(m_Device.CountCalls("dynvbo.DrawChunk(vertices 900, indices 24138)"), 1);
    EXPECT_EQ(m_Device.CountCalls("dynvbo.DrawChunk(vertices 600, indices 16092)"), 1);

    // The meshes wait for the last batch's fence before their data changes.
    m_Device.ClearLog();
    // The two batches handed out fences 1 and 2, and the same mesh was in both. Waiting on 1 would
    // let the data change while the second batch may still read it.
    const std::vector<Vector3f> positions = MakePositions(300);
    mesh->SetVertices(positions.data(), 300);
    EXPECT_EQ(m_Device.CountCalls("WaitOnCPUFence(2)"), 1);

    // A device that cannot batch tangents draws passes reading them singly.
    ScopedMesh small;
    MakeLitFan(*small, 10);
    const std::vector<BatchInstance> pair = {Instance(MakeRenderer(&*small)),
                                             Instance(MakeRenderer(&*small))};
    // What counts is that the pass reads tangents, not that the mesh has them: this fan stores
    // none. Ten vertices keep the pair far below the size limit, so size cannot be what stops the
    // batching.
    ChannelAssigns withTangents = PassChannels(false);
    withTangents.Bind(kShaderChannelTangent, VertexComponent(kVertexCompTexCoord0 + 2));
    EXPECT_EQ(Draw(pair, withTangents), (DrawCounts{1, 0, 0}));
    GetGraphicsCaps().disableDynamicBatchingWithTangents = true;
    EXPECT_EQ(Draw(pair, withTangents), (DrawCounts{0, 0, 2}));
    // With the flag still set, a pass that reads no tangents is batched as before.
    EXPECT_EQ(Draw(pair, PassChannels(false)), (DrawCounts{1, 0, 0}));
}

TEST_F(MeshRendererTests, StaticRunDrawsOnceWithTheFirstMatrixAndFencesItsMesh)
{
    // A combined mesh of three sub-meshes, one for each renderer.
    ScopedMesh combined;
    MakeLitFan(*combined, 12);
    combined->SetSubMeshCount(3);
    for (UInt32 s = 0; s < 3; ++s)
    {
        // Sub-mesh 2, for example, gets vertices 8, 9 and 10. Together the three triangles use
        // vertices from 0 to 10 and leave out 3, 7 and 11.
        const UInt32 triangle[3] = {4 * s, 4 * s + 1, 4 * s + 2};
        combined->SetIndices(triangle, 3, s, kPrimitiveTriangles);
    }
    std::vector<BatchInstance> instances;
    for (int s = 0; s < 3; ++s)
    {
        MeshRenderer& renderer = MakeRenderer(&*combined);
        renderer.SetSubsetIndex(0, s);
        // x starts at 1, so even the first matrix differs from identity and can be recognised in
        // the log.
        instances.push_back(Instance(renderer, 0, float(s + 1)));
        instances.back().subsetIndex = renderer.GetSubsetIndex(0); // the render loops pass the sub-mesh
    }
    EXPECT_EQ(Draw(instances, PassChannels(false)), (DrawCounts{0, 1, 0}));
    const std::vector<std::string> log = m_Device.GetLog();
    const Matrix4x4f& firstMatrix = instances[0].worldMatrix;
    EXPECT_EQ(m_Device.CountCalls(
                  ("SetWorldMatrix(" + RecordingGfxDevice::FormatMatrix(firstMatrix.GetPtr())).c_str()),
              1);
    // Together with the check above, this shows that the one matrix set is the first instance's
    // and that the other two are not used.
    EXPECT_EQ(m_Device.CountCalls("SetWorldMatrix("), 1);
    // Three triangles in a row make the 9 indices, and the vertex range 0 to 10 makes the 11.
    EXPECT_EQ(CountContaining(".DrawCustomIndexed(9, 0, 0, 11, 9)"), 1);
    // The fence has to follow the draw, since a fence put in earlier would not cover it.
    EXPECT_EQ(log.back(), "InsertCPUFence() = 1");

    m_Device.ClearLog();
    const std::vector<Vector3f> positions = MakePositions(12);
    combined->SetVertices(positions.data(), 12);
    EXPECT_EQ(m_Device.CountCalls("WaitOnCPUFence(1)"), 1);
}

TEST_F(MeshRendererTests, StaticallyBatchedBoundsUseTheSubMeshesDrawingPicks)
{
    ScopedMesh combined;
    MakeFan(*combined, 8);
    combined->SetSubMeshCount(2);
    const UInt32 first[3] = {0, 1, 2};
    const UInt32 last[3] = {5, 6, 7};
    combined->SetIndices(first, 3, 0, kPrimitiveTriangles);
    combined->SetIndices(last, 3, 1, kPrimitiveTriangles);

    // Slot 1 names sub-mesh 5 of a mesh of two: like drawing, the bounds take the last sub-mesh.
    MeshRenderer& renderer = MakeRenderer(&*combined);
    renderer.SetMaterialCount(2);
    // Both slots end up at sub-mesh 1, whose vertices 5 to 7 span (5, 10, -7) to (7, 14, -5). Had
    // slot 1 fallen back to sub-mesh 0, the box would reach down to the origin.
    renderer.SetSubsetIndex(0, 1);
    renderer.SetSubsetIndex(1, 5);
    // The returned box is dropped; the call comes first so that the local bounds read next are up
    // to date.
    renderer.GetWorldAABB();
    const AABB& bounds = renderer.GetTransformInfo().localAABB;
    EXPECT_EQ(bounds.GetCenter(), combined->GetSubMesh(1).localAABB.GetCenter());
    EXPECT_EQ(bounds.GetExtent(), combined->GetSubMesh(1).localAABB.GetExtent());
}
