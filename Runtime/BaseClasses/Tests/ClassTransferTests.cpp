// The serialized layouts of the object model's classes and maths types: each generated type tree node
// by node (name, type, byte size, meta flags, version), binary round trips of populated objects, the
// byte layout of one stream, and reading through a stored tree.

#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/BaseClasses/Tests/GameObjectTestClasses.h"

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <cstring>

namespace
{
// ---- expected trees --------------------------------------------------------------------------------------
// Rows "depth|name|type|byte size|meta flags[|vVersion][|array]", depth first from the root.

Rows ExpectedGameObject()
{
    // Byte size -1 marks a node of variable length, here because of the component vector and the
    // name. The last argument is the version, 4, which the reading test at the end lowers to 3 to
    // imitate older data.
    Rows rows{Row(0, "Base", "GameObject", -1, 0x8000, 4)};
    AppendVectorHead(rows, 1, "m_Component", 0x10041);
    // An element sits at depth 3, below the vector and its Array node. Its 12 bytes are the 4-byte
    // class ID plus an 8-byte reference.
    rows.push_back(Row(3, "data", "pair", 12, 0x10041));
    rows.push_back(Row(4, "first", "SInt32", 4, 0x10041));
    AppendPPtr(rows, 4, "second", "PPtr<Component>", 0x10041);
    rows.push_back(Row(1, "m_Layer", "UInt32", 4, 0));
    AppendString(rows, 1, "m_Name", 0);
    rows.push_back(Row(1, "m_Tag", "UInt16", 2, 0));
    rows.push_back(Row(1, "m_IsActive", "bool", 1, 0));
    return rows;
}

Rows ExpectedTransform()
{
    // The child vector makes the size -1. The flags stay 0 because no field brings an alignment
    // bit up to the root, so the stream of a transform has no padding.
    Rows rows{Row(0, "Base", "Transform", -1, 0)};
    AppendComponentFields(rows);
    // Rotation, position and scale take 16 + 12 + 12 = 40 bytes in this order; TransformByteLayout
    // relies on both the sum and the order.
    AppendFloats(rows, 1, "m_LocalRotation", "Quaternionf", {"x", "y", "z", "w"}, 0x800);
    AppendFloats(rows, 1, "m_LocalPosition", "Vector3f", {"x", "y", "z"}, 0x800);
    AppendFloats(rows, 1, "m_LocalScale", "Vector3f", {"x", "y", "z"}, 0x800);
    AppendVectorHead(rows, 1, "m_Children", 0x10041);
    AppendPPtr(rows, 3, "data", "PPtr<Transform>", 0x10041);
    AppendPPtr(rows, 1, "m_Father", "PPtr<Transform>", 0x10001);
    return rows;
}

// Covers the root, the tags vector and the first layer string only. The remaining layer fields are
// checked by the loop in TagManagerTreeNamesEveryLayerField, so these rows must stay a prefix of
// the flattened tree.
Rows ExpectedTagManagerHead()
{
    // The element strings align inside the vector, so the alignment bit climbs up to the root.
    Rows rows{Row(0, "Base", "TagManager", -1, 0x8000),
              Row(1, "tags", "vector", -1, 0x8800),
              Row(2, "Array", "Array", -1, 0x8800, 1, true),
              Row(3, "size", "SInt32", 4, 0x800),
              Row(3, "data", "string", -1, 0x8800),
              Row(4, "Array", "Array", -1, 0x4801, 1, true),
              Row(5, "size", "SInt32", 4, 0x801),
              Row(5, "data", "char", 1, 0x801)};
    AppendString(rows, 1, "Builtin Layer 0", 16);
    return rows;
}

// ---- generated trees -------------------------------------------------------------------------------------
Rows ExpectedBehaviourOnly()
{
    // The size 9 is the 8-byte game object reference plus the enabled byte. Padding is not counted
    // in a node's size, so the written stream is longer, 12 bytes. The root has 0x8000 because a
    // child below it aligns.
    Rows rows{Row(0, "Base", "Behaviour", 9, 0x8000)};
    AppendComponentFields(rows);
    // The 0x4000 within 0x4101 is the alignment bit: after this single byte the stream is padded
    // to a multiple of 4.
    rows.push_back(Row(1, "m_Enabled", "UInt8", 1, 0x4101));
    return rows;
}

Rows ExpectedNamedObject()
{
    Rows rows{Row(0, "Base", "NamedObject", -1, 0x8000)};
    AppendString(rows, 1, "m_Name", 0x1);
    return rows;
}

Rows ExpectedDelayedCallManager()
{
    // With no serialized fields the tree is the root alone, and its size is a true 0, not the -1
    // of a variable length.
    return Rows{Row(0, "Base", "DelayedCallManager", 0, 0)};
}

Rows ExpectedEditorExtension()
{
    return Rows{Row(0, "Base", "EditorExtension", 0, 0)};
}

Rows ExpectedGlobalManagerPlaceholder()
{
    // A manager whose class is not built yet has the empty tree of its built base.
    return Rows{Row(0, "Base", "GlobalGameManager", 0, 0)};
}

TEST(ClassTransfer, GeneratedTypeTreesFollowTheSerializedLayouts)
{
    InitializeGameObjectTests();
    // TagManager is absent from the table because its expected rows describe only the head of its
    // tree; it has a test of its own below.
    const TreeCase cases[] = {
        {"GameObject", ClassID(GameObject), &ExpectedGameObject},
        {"Transform", ClassID(Transform), &ExpectedTransform},
        {"behaviour (root named after its built base)", CLASS_TestBehaviour, &ExpectedBehaviourOnly},
        {"named object", CLASS_TestNamedObject, &ExpectedNamedObject},
        {"DelayedCallManager", ClassID(DelayedCallManager), &ExpectedDelayedCallManager},
        {"EditorExtension", ClassID(EditorExtension), &ExpectedEditorExtension},
        {"MasterServerInterface (placeholder)", ClassID(MasterServerInterface), &ExpectedGlobalManagerPlaceholder},
    };
    ExpectGeneratedTrees(cases);
}

TEST(ClassTransfer, TagManagerTreeNamesEveryLayerField)
{
    InitializeGameObjectTests();
    ScopedObject object(Object::Produce(ClassID(TagManager)));
    TypeTree tree;
    GenerateTypeTree(*object, tree);
    Rows rows = FlattenTree(tree);
    const Rows head = ExpectedTagManagerHead();
    // Must stop the test when the tree is too short, since the next line forms an iterator
    // head.size() rows past the beginning.
    ASSERT_GE(rows.size(), head.size());
    EXPECT_EQ(Rows(rows.begin(), rows.begin() + head.size()), head);

    // "tags", then one string per layer: flag 16 for the built-in ones, none for the user's.
    ASSERT_EQ(tree.m_Children.size(), 33u);
    // Child 0 is the tags vector, so the iterator starts at child 1 while the layer number starts
    // at 0: child n holds layer n - 1.
    int layer = 0;
    for (auto it = std::next(tree.m_Children.begin()); it != tree.m_Children.end(); ++it, ++layer)
    {
        EXPECT_EQ(it->m_Name, TagManager::GetLayerFieldName(layer));
        EXPECT_EQ(it->m_Type, "string");
        // Masking out 0xC000 removes both alignment bits, the node's own 0x4000 and the 0x8000
        // passed up from children, so that just the layer's own flag is compared: 16 for layers 0
        // to 7, 0 from layer 8 on.
        EXPECT_EQ(it->m_MetaFlag & ~0xC000, layer < 8 ? 16 : 0) << it->m_Name;
        // A layer string carries the alignment bit on its own node, unlike the strings inside the
        // tags vector, whose nodes show only the 0x8000 that climbed from their Array.
        EXPECT_NE(it->m_MetaFlag & 0x4000, 0) << it->m_Name;
    }
    // Layer 31 is child 32, the last of the 33, which pins the end of the numbering as well as its
    // start.
    EXPECT_EQ(tree.m_Children.back().m_Name, "User Layer 31");
}

// The maths types as fields of their own (the root is the field).
TEST(ClassTransfer, MathsTypeTrees)
{
    // The helpers append to the rows they are given, so the list is cleared before each further
    // type that reuses it.
    Rows rows;
    Vector2f v2{};
    AppendFloats(rows, 0, "v", "Vector2f", {"x", "y"}, 0);
    EXPECT_EQ(FieldTree(v2), rows);

    rows.clear();
    Rectf rect{};
    // The trailing 2 is the version of the Rectf node; the other float types here are expected
    // with the helper's default.
    AppendFloats(rows, 0, "v", "Rectf", {"x", "y", "width", "height"}, 0, 2);
    EXPECT_EQ(FieldTree(rect), rows);

    rows.clear();
    ColorRGBAf color{};
    AppendFloats(rows, 0, "v", "ColorRGBA", {"r", "g", "b", "a"}, 0);
    EXPECT_EQ(FieldTree(color), rows);

    ColorRGBA32 color32(1, 2, 3, 4);
    // The colour is stored as one packed 4-byte word, not as four byte fields, so the tree has a
    // single child.
    EXPECT_EQ(FieldTree(color32),
              (Rows{Row(0, "v", "ColorRGBA", 4, 0, 2), Row(1, "rgba", "UInt32", 4, 0x1)}));

    rows.clear();
    AABB box(Vector3f::zero, Vector3f::one);
    // Two vectors of three floats: 2 * 12 = 24 bytes, fixed, with nothing to align.
    rows.push_back(Row(0, "v", "AABB", 24, 0));
    AppendFloats(rows, 1, "m_Center", "Vector3f", {"x", "y", "z"}, 0);
    AppendFloats(rows, 1, "m_Extent", "Vector3f", {"x", "y", "z"}, 0);
    EXPECT_EQ(FieldTree(box), rows);

    rows.clear();
    Matrix4x4f matrix = Matrix4x4f::identity;
    // The names run row by row, e01 being row 0 and column 1, which differs from the order of the
    // matrix in memory. The byte test further down checks the values against this order.
    AppendFloats(rows, 0, "v", "Matrix4x4f",
                 {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13", "e20", "e21", "e22", "e23", "e30",
                  "e31", "e32", "e33"},
                 0);
    EXPECT_EQ(FieldTree(matrix), rows);
}

TEST(ClassTransfer, GradientTree)
{
    GradientNEW gradient;
    // The 66 bytes are 8 keys * 4, 16 times * 2 and 2 count bytes. The stream is 68 bytes long,
    // because the padding after the last count is not part of the size.
    Rows rows{Row(0, "v", "GradientNEW", 66, 0x8000)};
    for (int i = 0; i < 8; ++i)
    {
        const std::string name = "key" + std::to_string(i);
        rows.push_back(Row(1, name.c_str(), "ColorRGBA", 4, 0x1, 2));
        rows.push_back(Row(2, "rgba", "UInt32", 4, 0x1));
    }
    // All colour times come before all alpha times, at bytes 32 to 47 and 48 to 63, which leaves
    // the two counts at bytes 64 and 65. GradientReadRepairsKeyCounts patches those offsets
    // directly.
    for (const char* prefix : {"ctime", "atime"})
        for (int i = 0; i < 8; ++i)
            rows.push_back(Row(1, (prefix + std::to_string(i)).c_str(), "UInt16", 2, 0x1));
    rows.push_back(Row(1, "m_NumColorKeys", "UInt8", 1, 0x1));
    // The last field carries the alignment bit, 0x4000, which pads 66 bytes to 68 and gives the
    // root its 0x8000.
    rows.push_back(Row(1, "m_NumAlphaKeys", "UInt8", 1, 0x4001));
    EXPECT_EQ(FieldTree(gradient), rows);
}

// ---- binary round trips ----------------------------------------------------------------------------------
TEST(ClassTransfer, GameObjectRoundTripKeepsEveryField)
{
    InitializeGameObjectTests();
    ScopedGameObjects objects;
    Transform& transform = objects.Make("Source Object");
    GameObject& source = transform.GetGameObject();
    source.SetLayer(9);
    source.SetTag(kPlayerTag);
    Component* behaviour = AddLabelled(source, CLASS_TestBehaviour, "b");

    ScopedObject copy(Object::Produce(ClassID(GameObject)));
    GameObject& target = static_cast<GameObject&>(*copy);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(source, &data);
    ReadObjectFromVector(&target, data);

    EXPECT_STREQ(target.GetName(), "Source Object");
    EXPECT_EQ(target.GetLayer(), 9u);
    EXPECT_EQ(target.GetTag(), UInt32(kPlayerTag));
    EXPECT_TRUE(target.IsSelfActive());
    ASSERT_EQ(target.GetComponentCount(), 2);
    // The class ID comes from the first half of each stored pair, so it is known without resolving
    // the component.
    EXPECT_EQ(target.GetComponentClassIDAtIndex(0), ClassID(Transform));
    // The copy refers to the source's own components: a plain write and read carries instance IDs
    // over unchanged and redirects nothing, hence the comparison by ID.
    EXPECT_EQ(target.GetComponentContainerInternal()[0].component.GetInstanceID(), transform.GetInstanceID());
    EXPECT_EQ(target.GetComponentClassIDAtIndex(1), CLASS_TestBehaviour);
    EXPECT_EQ(target.GetComponentContainerInternal()[1].component.GetInstanceID(),
              behaviour->GetInstanceID());
    // The read list is left for the components to be resolved lazily; the copy is no owner of them.
    target.GetComponentContainerInternal().clear();
}

TEST(ClassTransfer, TransformRoundTripRecomputesTheTransformType)
{
    InitializeGameObjectTests();
    ScopedGameObjects objects;
    Transform& father = objects.Make("father");
    Transform& source = objects.Make("child", &father);
    Transform& grandChild = objects.Make("grandchild", &source);
    source.SetLocalPosition(Vector3f(1, 2, 3));
    // A unit quaternion, as 0.6 squared plus 0.8 squared is 1, with two different non-zero parts
    // so that swapped components would show.
    source.SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    source.SetLocalScale(Vector3f(2, 3, 4));

    ScopedObject copy(Object::Produce(ClassID(Transform)));
    Transform& target = static_cast<Transform&>(*copy);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(source, &data);
    ReadObjectFromVector(&target, data);

    EXPECT_EQ(target.GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(target.GetLocalRotation().y, 0.6f);
    EXPECT_EQ(target.GetLocalRotation().w, 0.8f);
    EXPECT_EQ(target.GetLocalScale(), Vector3f(2, 3, 4));
    // The transform type is not among the serialized fields, so it has to be worked out from the
    // scale after reading. The axes 2, 3 and 4 differ, which makes it non-uniform.
    EXPECT_EQ(target.GetInternalTransformType(), kNonUniformScaleTransform);
    EXPECT_EQ(target.GetGameObjectInstanceID(), source.GetGameObjectInstanceID());
    EXPECT_EQ(target.GetParentPtrInternal().GetInstanceID(), father.GetInstanceID());
    ASSERT_EQ(target.GetChildrenCount(), 1);
    EXPECT_EQ(target.GetChildrenInternal()[0].GetInstanceID(), grandChild.GetInstanceID());
    // Nothing in the hierarchy knows the copy; it lets go of what it read before it goes.
    target.GetChildrenInternal().clear();
    target.GetParentPtrInternal() = nullptr;
    target.SetGameObjectInternal(nullptr);
}

// The plain stream of a transform: the component's reference, 10 floats, the child count and handles,
// the father; with kTransferObjectCopy only the floats.
TEST(ClassTransfer, TransformByteLayout)
{
    InitializeGameObjectTests();
    ScopedGameObjects objects;
    Transform& father = objects.Make("father");
    Transform& source = objects.Make("child", &father);
    source.SetLocalPosition(Vector3f(5, 6, 7));

    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(source, &data);
    // Reference 8, ten floats 40, child count 4 and father 8 make 60 bytes; with no children, no
    // handles follow the count.
    ASSERT_EQ(data.size(), size_t(8 + 40 + 4 + 8));
    EXPECT_EQ(ReadWord<SInt32>(data, 0), source.GetGameObjectInstanceID());
    // A reference is two words. The instance ID is in the first, and the second is 0 here.
    EXPECT_EQ(ReadWord<SInt32>(data, 4), 0);
    // The floats start at byte 8, so the fourth one, the rotation's w, is at byte 20 and the
    // position's x follows at byte 24.
    EXPECT_EQ(ReadWord<float>(data, 8 + 12), 1.0f); // rotation (0, 0, 0, 1), then the position
    EXPECT_EQ(ReadWord<float>(data, 8 + 16), 5.0f);
    EXPECT_EQ(ReadWord<SInt32>(data, 48), 0);
    EXPECT_EQ(ReadWord<SInt32>(data, 52), father.GetInstanceID());

    // Reuses the filled vector: a size of 40, not 100, also shows that writing replaces the old
    // contents instead of appending to them.
    WriteObjectToVector(source, &data, kTransferObjectCopy);
    EXPECT_EQ(data.size(), size_t(40));
}

TEST(ClassTransfer, BehaviourAndNamedObjectRoundTrips)
{
    InitializeGameObjectTests();
    ScopedObject named(Object::Produce(CLASS_TestNamedObject));
    named->SetName("a name of seventeen");
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(*named, &data);
    EXPECT_EQ(data.size(), size_t(4 + 20)); // length, 19 bytes, padding to 4
    ScopedObject namedCopy(Object::Produce(CLASS_TestNamedObject));
    ReadObjectFromVector(namedCopy.get(), data);
    EXPECT_STREQ(namedCopy->GetName(), "a name of seventeen");

    ScopedObject behaviour(Object::Produce(CLASS_TestBehaviour));
    static_cast<Behaviour&>(*behaviour).SetEnabled(false);
    WriteObjectToVector(*behaviour, &data);
    // Three bytes longer than the 9 in the type tree, which does not count the padding after the
    // enabled byte.
    EXPECT_EQ(data.size(), size_t(8 + 4)); // reference, the byte and its padding
    ScopedObject behaviourCopy(Object::Produce(CLASS_TestBehaviour));
    ReadObjectFromVector(behaviourCopy.get(), data);
    EXPECT_FALSE(static_cast<Behaviour&>(*behaviourCopy).GetEnabled());
}

// Writing stores the user tags and one empty name; reading rebuilds the registries from them.
TEST(ClassTransfer, TagManagerRoundTripRebuildsTheRegistries)
{
    InitializeGameObjectTests();
    // The tag and layer registries are shared by the whole process, so the test starts from the
    // defaults and restores them at its end; otherwise "Enemy" and the layer names would leak into
    // other tests.
    RegisterDefaultTagsAndLayerMasks();
    RegisterTag("Enemy", kFirstUserTag);
    RegisterLayer(9, "Ground");
    RegisterLayer(4, "Water");

    ScopedObject manager(Object::Produce(ClassID(TagManager)));
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(*manager, &data);
    EXPECT_EQ(ReadWord<SInt32>(data, 0), 2); // "Enemy" and ""

    // Wipes the user entries between writing and reading. Without it the lookups below would
    // succeed even if the read did nothing.
    RegisterDefaultTagsAndLayerMasks();
    EXPECT_EQ(StringToTag("Enemy"), -1);
    ReadObjectFromVector(manager.get(), data);
    EXPECT_EQ(StringToTag("Enemy"), int(kFirstUserTag));
    // The empty name written after "Enemy" takes the next tag value.
    EXPECT_EQ(TagToString(kFirstUserTag + 1), "");
    EXPECT_EQ(StringToLayer("Ground"), 9);
    EXPECT_EQ(LayerToString(4), "Water");
    // "Player" is not among the two stored names, so the built-in tags have to survive the
    // rebuilding.
    EXPECT_EQ(StringToTag("Player"), int(kPlayerTag));
    RegisterDefaultTagsAndLayerMasks();
}

TEST(ClassTransfer, MathsTypesRoundTripThroughBothByteOrders)
{
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = float(i) + 0.5f;
    // Row by row: e01 (row 0, column 1) is element 4 of the column-major storage.
    dynamic_array<UInt8> bytes = WriteField(matrix, false);
    ASSERT_EQ(bytes.size(), 64u);
    // Byte 4 is the second float written, e01. Each element holds its index plus 0.5, so 4.5
    // proves it came from m_Data[4]; a plain copy of memory would give 1.5.
    EXPECT_EQ(ReadWord<float>(bytes, 4), 4.5f);
    EXPECT_EQ(ReadField<Matrix4x4f>(bytes, false).m_Data[4], 4.5f);

    ColorRGBA32 color(1, 2, 3, 4);
    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap ? "swapped" : "native");
        bytes = WriteField(color, swap);
        ASSERT_EQ(bytes.size(), 4u);
        // The bytes stay r, g, b, a in both byte orders.
        EXPECT_EQ(bytes[0], 1);
        EXPECT_EQ(bytes[3], 4);
        const ColorRGBA32 read = ReadField<ColorRGBA32>(bytes, swap);
        EXPECT_EQ(read.AsUInt32(), color.AsUInt32());

        const Rectf rect(1, 2, 3, 4);
        const Rectf readRect = ReadField<Rectf>(WriteField(rect, swap), swap);
        // The height is the last of the four floats, so it comes out right only if the three
        // before it took their proper space.
        EXPECT_EQ(readRect.height, 4.0f);
    }
    bytes = WriteField(Vector3f(1, 2, 3), true);
    EXPECT_EQ(bytes[0], 0x3F); // 1.0f big-endian: 3F 80 00 00
    EXPECT_EQ(bytes[3], 0x00);
}

// After a read, fewer than two keys of a kind become a constant of key 0 at times 0 and 1.
TEST(ClassTransfer, GradientReadRepairsKeyCounts)
{
    GradientNEW gradient;
    GradientColorKey colorKeys[3] = {
        {ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 1, 0, 1), 0.5f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    GradientAlphaKey alphaKeys[2] = {{0.2f, 0.0f}, {0.8f, 1.0f}};
    gradient.SetKeys(colorKeys, 3, alphaKeys, 2);
    dynamic_array<UInt8> bytes = WriteField(gradient, false);
    ASSERT_EQ(bytes.size(), 68u);

    GradientNEW read = ReadField<GradientNEW>(bytes, false);
    EXPECT_EQ(read.GetNumColorKeys(), 3);
    EXPECT_EQ(read.GetKey(1).g, 255);
    // Compared with the source's own stored time, not with 0.5, since times are kept as 16-bit
    // integers from 0 to 65535.
    EXPECT_EQ(read.GetColorTime(1), gradient.GetColorTime(1));

    // Overwrites the count bytes in the stream itself, leaving keys and times as they were. The
    // reader therefore still finds the green key 1 and its middle time, and must replace them.
    bytes[65] = 1; // one alpha key
    bytes[64] = 0; // no colour key
    read = ReadField<GradientNEW>(bytes, false);
    EXPECT_EQ(read.GetNumColorKeys(), 2);
    EXPECT_EQ(read.GetNumAlphaKeys(), 2);
    // Key 1 is now red like key 0. The stored green key would have given r = 0 and g = 255.
    EXPECT_EQ(read.GetKey(1).r, 255);
    EXPECT_EQ(read.GetKey(1).g, 0);
    EXPECT_EQ(read.GetKey(1).a, read.GetKey(0).a);
    EXPECT_EQ(read.GetColorTime(0), 0);
    // The full 16-bit range stands for time 1. The stored colour time was about half of it, so
    // this value can only come from the repair.
    EXPECT_EQ(read.GetColorTime(1), 65535);
    EXPECT_EQ(read.GetAlphaTime(1), 65535);
}

// ---- reading through a stored tree -----------------------------------------------------------------------
// The type-tree reader reads a transform by name; an old game object marks itself active.
TEST(ClassTransfer, SafeReadingThroughTheGeneratedTree)
{
    InitializeGameObjectTests();
    ScopedGameObjects objects;
    Transform& source = objects.Make("source");
    // Equal axes this time, so the type worked out after reading is the uniform one, in contrast
    // to the round trip above.
    source.SetLocalScale(Vector3f(2, 2, 2));
    source.SetLocalPosition(Vector3f(4, 5, 6));

    TypeTree tree;
    GenerateTypeTree(source, tree);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(source, &data);

    ScopedObject copy(Object::Produce(ClassID(Transform)));
    Transform& target = static_cast<Transform&>(*copy);
    SafeReadObject(target, tree, data, 0);
    EXPECT_EQ(target.GetLocalPosition(), Vector3f(4, 5, 6));
    EXPECT_EQ(target.GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_EQ(target.GetInternalTransformType(), kUniformScaleTransform);
    // The source has neither father nor children, so the game object is the one reference the copy
    // has to drop.
    target.SetGameObjectInternal(nullptr);

    // A game object stored as version 3, inactive, read into a persistent object comes out active.
    GameObject& gameObject = source.GetGameObject();
    gameObject.SetActiveBitInternal(false);
    TypeTree goTree;
    GenerateTypeTree(gameObject, goTree);
    // Only the version number changes; the fields still match the data written next, so any
    // difference in the result comes from the handling of old versions.
    goTree.m_Version = 3;
    WriteObjectToVector(gameObject, &data);
    // The bit was cleared just for writing; the source must be active again before its scope
    // cleans it up.
    gameObject.SetActiveBitInternal(true);

    ScopedObject goCopy(Object::Produce(ClassID(GameObject)));
    GameObject& goTarget = static_cast<GameObject&>(*goCopy);
    SafeReadObject(goTarget, goTree, data, 0);
    // For an object that is not persistent the stored inactive state is kept, even with the old
    // version. The second read changes nothing but the persistent flag.
    EXPECT_FALSE(goTarget.IsSelfActive());
    goTarget.SetIsPersistent(true);
    SafeReadObject(goTarget, goTree, data, 0);
    EXPECT_TRUE(goTarget.IsSelfActive());
    goTarget.SetIsPersistent(false);
    // The entries refer to the source's components, which the copy does not own, so they are
    // dropped before it is destroyed.
    goTarget.GetComponentContainerInternal().clear();
}
} // namespace
