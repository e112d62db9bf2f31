// The serialized layouts of the renderer base, the pipeline component and the level-of-detail group:
// generated type trees node by node, the renderer's byte stream and round trips.

#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Renderer/Tests/RendererTestSupport.h"

namespace
{
Rows ExpectedRenderer()
{
    // The root's size is -1 because the vectors below give a renderer no fixed length; the
    // pipeline component holds none and can state its 8 bytes. Rows stand in stream order, so a
    // field moved here also moves the offsets in RendererRoundTripAndByteLayout.
    Rows rows{Row(0, "Base", "Renderer", -1, 0x8000)};
    AppendComponentFields(rows);
    rows.push_back(Row(1, "m_Enabled", "bool", 1, 0x1));
    rows.push_back(Row(1, "m_CastShadows", "bool", 1, 0));
    rows.push_back(Row(1, "m_ReceiveShadows", "bool", 1, 0));
    rows.push_back(Row(1, "m_LightmapIndex", "UInt8", 1, 0x1));
    AppendFloats(rows, 1, "m_LightmapTilingOffset", "Vector4f", {"x", "y", "z", "w"}, 0x1);
    // A vector head at depth 1 puts its elements at depth 3, as the next row and the subset
    // indices show; in ExpectedLODGroup the nested list at depth 4 has its elements at 6.
    AppendVectorHead(rows, 1, "m_Materials", 0);
    AppendPPtr(rows, 3, "data", "PPtr<Material>", 0);
    AppendVectorHead(rows, 1, "m_SubsetIndices", 0x1);
    rows.push_back(Row(3, "data", "UInt32", 4, 0x1));
    AppendPPtr(rows, 1, "m_StaticBatchRoot", "PPtr<Transform>", 0x1);
    // In the byte test this bool lies at 68 with three zero bytes after it, so the anchor starts
    // at 72. The four one-byte fields further up fill bytes 8 to 11 together and need no padding.
    rows.push_back(Row(1, "m_UseLightProbes", "bool", 1, 0x4000));
    AppendPPtr(rows, 1, "m_LightProbeAnchor", "PPtr<Transform>", 0);
    return rows;
}

Rows ExpectedLODGroup()
{
    Rows rows{Row(0, "Base", "LODGroup", -1, 0)};
    AppendComponentFields(rows);
    AppendFloats(rows, 1, "m_LocalReferencePoint", "Vector3f", {"x", "y", "z"}, 0);
    rows.push_back(Row(1, "m_Size", "float", 4, 0));
    rows.push_back(Row(1, "m_ScreenRelativeTransitionHeight", "float", 4, 0));
    AppendVectorHead(rows, 1, "m_LODs", 0);
    rows.push_back(Row(3, "data", "LOD", -1, 0));
    rows.push_back(Row(4, "screenRelativeHeight", "float", 4, 0));
    AppendVectorHead(rows, 4, "renderers", 0);
    rows.push_back(Row(6, "data", "LODRenderer", 8, 0));
    AppendPPtr(rows, 7, "renderer", "PPtr<Renderer>", 0);
    // The enabled byte comes last here, while a renderer has it right after the component fields,
    // so the group's stream ends on a single unpadded byte.
    rows.push_back(Row(1, "m_Enabled", "bool", 1, 0x1));
    return rows;
}

Rows ExpectedComponentOnly()
{
    Rows rows{Row(0, "Base", "Pipeline", 8, 0)};
    AppendComponentFields(rows);
    return rows;
}

TEST(RendererTransfer, GeneratedTypeTreesFollowTheSerializedLayouts)
{
    InitializeRendererTests();
    const TreeCase cases[] = {
        {"renderer (a concrete renderer without fields of its own)", ClassID(TestRenderer),
         &ExpectedRenderer},
        {"LODGroup", ClassID(LODGroup), &ExpectedLODGroup},
        {"Pipeline", ClassID(Pipeline), &ExpectedComponentOnly},
    };
    ExpectGeneratedTrees(cases);
}

TEST(RendererTransfer, RendererRoundTripAndByteLayout)
{
    InitializeRendererTests();
    ScopedGameObjects objects;
    Transform& root = objects.Make("root");
    Transform& anchor = objects.Make("anchor");
    GameObject& gameObject = root.GetGameObject();
    Renderer& source = static_cast<Renderer&>(*AddComponent(gameObject, ClassID(TestRenderer)));
    // Opposite values for the two shadow flags make a swap of the fields visible in bytes 9 and
    // 10.
    source.SetCastShadows(false);
    source.SetReceiveShadows(true);
    source.SetLightmapIndex(3);
    source.SetLightmapST(Vector4f(1, 2, 3, 4));
    source.SetMaterialCount(2);
    source.SetMaterial(PPtr<Material>::FromInstanceID(1234), 0);
    source.SetMaterial(PPtr<Material>::FromInstanceID(-5678), 1);
    source.SetSubsetIndex(0, 7);
    source.SetSubsetIndex(1, 8);
    source.SetStaticBatchRoot(&root);
    source.SetUseLightProbes(true);
    source.SetLightProbeAnchor(&anchor);

    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(source, &data);
    // reference, 4 bytes, 4 floats, 2 materials, 2 subsets, root, light-probe byte + padding, anchor
    ASSERT_EQ(data.size(), size_t(8 + 4 + 16 + 4 + 16 + 4 + 8 + 8 + 4 + 8));
    // The offsets follow from the sum above: the reference fills 0 to 7, the four single bytes 8
    // to 11 and the vector 12 to 27, which puts the material count at 28.
    EXPECT_EQ(data[8], 1);  // enabled
    EXPECT_EQ(data[9], 0);  // cast shadows
    EXPECT_EQ(data[10], 1); // receive shadows
    EXPECT_EQ(data[11], 3); // lightmap index, the raw byte
    EXPECT_EQ(ReadWord<SInt32>(data, 28), 2);
    EXPECT_EQ(ReadWord<SInt32>(data, 32), 1234);
    // A material handle takes 8 bytes with the instance ID in the first 4, so the second one lies
    // at 32 + 8 = 40 and the list ends at 48, where the subset count starts.
    EXPECT_EQ(ReadWord<SInt32>(data, 40), -5678);
    EXPECT_EQ(ReadWord<SInt32>(data, 48), 2);
    EXPECT_EQ(ReadWord<UInt32>(data, 56), 8u);
    EXPECT_EQ(ReadWord<SInt32>(data, 60), root.GetInstanceID());
    EXPECT_EQ(data[68], 1);
    // The OR is 0 only if all three padding bytes are 0, so leftover memory in the padding fails
    // the test.
    EXPECT_EQ(data[69] | data[70] | data[71], 0);
    EXPECT_EQ(ReadWord<SInt32>(data, 72), anchor.GetInstanceID());

    ScopedObject copy(Object::Produce(ClassID(TestRenderer)));
    Renderer& target = static_cast<Renderer&>(*copy);
    ReadObjectFromVector(&target, data);
    EXPECT_TRUE(target.GetEnabled());
    EXPECT_FALSE(target.GetCastShadows());
    EXPECT_TRUE(target.GetReceiveShadows());
    EXPECT_EQ(target.GetLightmapIndex(), 3);
    EXPECT_EQ(target.GetLightmapST(), Vector4f(1, 2, 3, 4));
    ASSERT_EQ(target.GetMaterialCount(), 2);
    EXPECT_EQ(target.GetMaterial(1).GetInstanceID(), -5678);
    // A capacity equal to the count shows that reading allocates for exactly the elements it
    // finds, without slack for growth.
    EXPECT_EQ(target.GetMaterialArray().capacity(), 2u);
    EXPECT_EQ(target.GetSubsetIndices(), (std::vector<UInt32>{7, 8}));
    EXPECT_EQ(target.GetSubsetIndices().capacity(), 2u);
    EXPECT_EQ(target.GetStaticBatchRoot().GetInstanceID(), root.GetInstanceID());
    EXPECT_TRUE(target.GetUseLightProbes());
    EXPECT_EQ(target.GetLightProbeAnchor().GetInstanceID(), anchor.GetInstanceID());
    // The stream starts with the source's GameObject reference, so the copy now refers to an
    // object it was never added to. The link is cleared before the scoped copy is destroyed at the
    // end of the test.
    target.SetGameObjectInternal(nullptr);
}

TEST(RendererTransfer, LODGroupRoundTrip)
{
    InitializeRendererTests();
    ScopedObject source(Object::Produce(ClassID(LODGroup)));
    LODGroup& group = static_cast<LODGroup&>(*source);
    LODGroup::LODArray lods(2);
    lods[0].screenRelativeHeight = 0.5f;
    lods[0].renderers.resize(2);
    lods[0].renderers[0].renderer = PPtr<Renderer>::FromInstanceID(42);
    lods[0].renderers[1].renderer = PPtr<Renderer>::FromInstanceID(44);
    // This level gets no renderers, which covers a nested list of count 0: it takes 4 bytes for
    // the height and 4 for the count.
    lods[1].screenRelativeHeight = 0.1f;
    group.SetLODs(lods);
    group.SetSize(3.0f);
    group.SetLocalReferencePoint(Vector3f(1, 0, -1));

    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(group, &data);
    // reference, point, size, band, level count, (height, count, 2 handles), (height, count), enabled
    EXPECT_EQ(data.size(), size_t(8 + 12 + 4 + 4 + 4 + (4 + 4 + 16) + (4 + 4) + 1));

    ScopedObject copy(Object::Produce(ClassID(LODGroup)));
    ReadObjectFromVector(copy.get(), data);
    const LODGroup& target = static_cast<LODGroup&>(*copy);
    EXPECT_EQ(target.GetSize(), 3.0f);
    EXPECT_EQ(target.GetLocalReferencePoint(), Vector3f(1, 0, -1));
    ASSERT_EQ(target.GetLODCount(), 2);
    EXPECT_EQ(target.GetLODs()[0].screenRelativeHeight, 0.5f);
    ASSERT_EQ(target.GetLODs()[0].renderers.size(), 2u);
    EXPECT_EQ(target.GetLODs()[0].renderers[1].renderer.GetInstanceID(), 44);
    EXPECT_TRUE(target.GetLODs()[1].renderers.empty());
}

} // namespace
