// Type trees: generated layouts against hand-written tables, equality, paths, copying, stored trees in
// every file version and byte order with their depth and child-count limits, and generation through
// an object's own transfer redirection.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Tests/TestClassRegistry.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/Tests/SerializedFileTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace
{
// Compares type trees with expected tables, with each other and with what storing and reading them
// gives back. Sample and the smaller structs describe their fields through Transfer;
// GenerateValueTree and GenerateStoredTree run that description over a live value, and
// GenerateTypeTree does the same for a produced object. Flatten then turns a tree into Rows,
// parents before children, so one comparison covers a whole layout. A Row leaves out the node's
// version, byte offset, direct pointer and father, which the tests check separately where they
// matter.
struct Row
{
    int depth;
    std::string type;
    std::string name;
    int byteSize;
    int index;
    int isArray;
    int metaFlag;
    bool operator==(const Row& o) const
    {
        return depth == o.depth && type == o.type && name == o.name && byteSize == o.byteSize &&
               index == o.index && isArray == o.isArray && metaFlag == o.metaFlag;
    }
};

// gtest prints Rows through this operator when two lists differ. Meta flags come out in hex, like
// the expected table. The switch back to std::dec matters because std::hex sticks to the stream
// and would turn the numbers of the next Row into hex too.
std::ostream& operator<<(std::ostream& out, const Row& r)
{
    return out << "{" << r.depth << " " << r.type << " " << r.name << " " << r.byteSize << " " << r.index
               << " " << r.isArray << " 0x" << std::hex << r.metaFlag << std::dec << "}";
}

// Appends the node first and then each subtree, so rows stand in pre-order. In a tree where every
// node is counted, a row's position is therefore also its m_Index.
void Flatten(const TypeTree& node, int depth, std::vector<Row>& rows)
{
    rows.push_back(
        {depth, node.m_Type, node.m_Name, node.m_ByteSize, node.m_Index, node.m_IsArray, node.m_MetaFlag});
    for (const TypeTree& child : node.m_Children)
        Flatten(child, depth + 1, rows);
}

std::vector<Row> Flatten(const TypeTree& tree)
{
    std::vector<Row> rows;
    Flatten(tree, 0, rows);
    return rows;
}

// A value's tree as a class root ("Base", the value's type name) with the given options.
template <class T> TypeTree GenerateValueTree(T& value, int flags)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, flags, &value, int(sizeof(T)));
    // The root node has to be opened and closed by hand, since value.Transfer only describes the
    // fields. Fields transferred between this call and EndTransfer become the root's children.
    proxy.BeginTransfer("Base", T::GetTypeString(), reinterpret_cast<char*>(&value), kNoTransferFlags);
    value.Transfer(proxy);
    proxy.EndTransfer();
    return tree;
}

// Takes 3 bytes in a tree (1 + 2), fewer than the struct takes in memory, where y is padded to an
// even address. The table below expects the 3.
struct Small
{
    UInt8 x = 0;
    UInt16 y = 0;
    static const char* GetTypeString() { return "Small"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
    }
};

// One field for each kind of node: plain number, aligned bool, string, vector, reference, nested
// struct, map and typeless bytes. Changing the order or the kinds here moves the rows and indices
// in the expected table and the paths used by later tests.
struct Sample
{
    SInt32 m_Int = 0;
    bool m_Flag = false;
    std::string m_Name;
    std::vector<float> m_List;
    PPtr<Object> m_Ref;
    Small m_Small;
    std::map<SInt32, UInt8> m_Map;
    std::vector<UInt8> m_Blob;
    static const char* GetTypeString() { return "Sample"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Ends up in the root's m_Version, which a Row does not show, so the layout test asks for
        // it on its own.
        transfer.SetVersion(3);
        TRANSFER(m_Int);
        TRANSFER(m_Flag);
        // Alignment belongs to the field just transferred: it sets 0x4000 on m_Flag and adds no
        // node of its own.
        transfer.Align();
        TRANSFER(m_Name);
        TRANSFER(m_List);
        // The flag passed here shows up as 0x40 on m_Ref and is handed down to m_FileID and
        // m_PathID, which carry 0x41.
        transfer.Transfer(m_Ref, "m_Ref", kMetaStrongReference);
        TRANSFER(m_Small);
        TRANSFER(m_Map);
        // Only the shape of the data is wanted, so a count of 0 and a null pointer are enough. The
        // tree still gets the m_Blob node with its size and data children.
        UInt32 count = 0;
        transfer.TransferTypeless(&count, "m_Blob");
        transfer.TransferTypelessData(count, nullptr);
    }
};
} // namespace

TEST(TypeTreeGeneration, NodeLayoutMatchesTheTable)
{
    Sample sample;
    const TypeTree tree = GenerateStoredTree(sample);
    // Columns are depth, type, name, byte size, index, array flag and meta flags. A size of -1
    // means the node's length varies, and it spreads upwards: m_Name has it because of its Array,
    // and Base because of m_Name. Fixed sizes are sums, such as 4 + 1 = 5 for the map's pair and 4
    // + 4 = 8 for the reference. Nodes with an aligned child (0x4000) carry 0x8000, as m_Name does
    // above its Array.
    const std::vector<Row> expected = {
        {0, "Sample", "Base", -1, 0, 0, 0x8000},   {1, "SInt32", "m_Int", 4, 1, 0, 0},
        {1, "bool", "m_Flag", 1, 2, 0, 0x4000},    {1, "string", "m_Name", -1, 3, 0, 0x8000},
        {2, "Array", "Array", -1, 4, 1, 0x4001},   {3, "SInt32", "size", 4, 5, 0, 0x1},
        {3, "char", "data", 1, 6, 0, 0x1},         {1, "vector", "m_List", -1, 7, 0, 0},
        {2, "Array", "Array", -1, 8, 1, 0},        {3, "SInt32", "size", 4, 9, 0, 0},
        {3, "float", "data", 4, 10, 0, 0},         {1, "PPtr<Object>", "m_Ref", 8, 11, 0, 0x40},
        {2, "SInt32", "m_FileID", 4, 12, 0, 0x41}, {2, "SInt32", "m_PathID", 4, 13, 0, 0x41},
        {1, "Small", "m_Small", 3, 14, 0, 0},      {2, "UInt8", "x", 1, 15, 0, 0},
        {2, "UInt16", "y", 2, 16, 0, 0},           {1, "map", "m_Map", -1, 17, 0, 0},
        {2, "Array", "Array", -1, 18, 1, 0},       {3, "SInt32", "size", 4, 19, 0, 0},
        {3, "pair", "data", 5, 20, 0, 0},          {4, "SInt32", "first", 4, 21, 0, 0},
        {4, "UInt8", "second", 1, 22, 0, 0},       {1, "TypelessData", "m_Blob", -1, 23, 1, 0x4000},
        {2, "SInt32", "size", 4, 24, 0, 0},        {2, "UInt8", "data", 1, 25, 0, 0},
    };
    EXPECT_EQ(Flatten(tree), expected) << TypeTreeToString(tree);
    EXPECT_EQ(tree.m_Version, 3);
    EXPECT_EQ(tree.m_Father, nullptr);
    // Looks at the first level only; the copy test walks the fathers of a whole tree.
    for (const TypeTree& child : tree.m_Children)
        EXPECT_EQ(child.m_Father, &tree);
}

namespace
{
struct OnlyBasics
{
    SInt32 a = 0;
    UInt8 b = 0;
    double c = 0;
    static const char* GetTypeString() { return "OnlyBasics"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(a);
        TRANSFER(b);
        transfer.Align();
        TRANSFER(c);
    }
};

// Places a flagged struct with two children between two plain fields, so the index given to b
// tells whether the struct was counted.
struct Skipping
{
    SInt32 a = 0;
    Small hidden;
    SInt32 b = 0;
    static const char* GetTypeString() { return "Skipping"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(a);
        transfer.Transfer(hidden, "hidden", kMetaSkipIndex);
        TRANSFER(b);
    }
};
} // namespace

TEST(TypeTreeGeneration, FixedSizeClassSumsItsFieldsAndRecordsOffsets)
{
    OnlyBasics value;
    const TypeTree tree = GenerateStoredTree(value);
    // 4 + 1 + 8 = 13. The padding that Align asks for after b is not part of the size, nor is any
    // padding of the struct in memory.
    EXPECT_EQ(tree.m_ByteSize, 13);
    EXPECT_EQ(tree.m_ByteOffset, 0);
    const TypeTree* c = FindByPath(tree, "c");
    ASSERT_NE(c, nullptr);
    // The offset is the position in memory, not the sum of the sizes before it: c follows 5 bytes
    // of fields, but the compiler puts it at a later, aligned address.
    EXPECT_EQ(c->m_ByteOffset, int(offsetof(OnlyBasics, c)));
    // The direct pointer refers to the value the tree was made from, so it is of use only while
    // that value lives.
    EXPECT_EQ(c->m_DirectPtr, &value.c);
}

TEST(TypeTreeGeneration, FlaggedNodesAreNotCountedOnlyWhenAsked)
{
    Skipping value;
    std::vector<int> indices;
    for (const Row& row : Flatten(GenerateValueTree(value, kTransferSkipFlaggedIndex)))
        indices.push_back(row.index);
    // Rows are Base, a, hidden, x, y, b. The flagged node and both of its children get -1 and use
    // up no numbers, so b follows a with 2.
    EXPECT_EQ(indices, (std::vector<int>{0, 1, -1, -1, -1, 2}));
    indices.clear();
    for (const Row& row : Flatten(GenerateStoredTree(value)))
        indices.push_back(row.index);
    // Without the option the same flag has no effect on numbering, and b gets 5.
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(TypeTreeGeneration, NonCriticalMetaFlagsFollowTheOption)
{
    TypeTree tree;
    // A null object of size 0 will do, because only the option is asked for and nothing is
    // transferred.
    EXPECT_TRUE(ProxyTransfer(tree, 0, nullptr, 0).NeedNonCriticalMetaFlags());
    EXPECT_FALSE(ProxyTransfer(tree, kTransferNoNonCriticalMetaFlags, nullptr, 0).NeedNonCriticalMetaFlags());
}

// ---- equality, paths, copies ---------------------------------------------------------------------------

TEST(TypeTreeEquality, ComparesLayoutNotBookkeeping)
{
    Sample sample;
    const TypeTree base = GenerateStoredTree(sample);
    // The path picks a node in a fresh copy, change alters it, and equal says whether the copy
    // must still compare equal to the untouched tree. The lambdas capture nothing, which is what
    // lets them convert to plain function pointers.
    struct Case
    {
        const char* path;
        void (*change)(TypeTree&);
        bool equal;
    };
    // Index, array flag, offset, direct pointer and meta bits other than alignment may differ
    // between equal trees. Name, type, byte size, version, the align bit and the children may not.
    // The align bit is tried both ways: m_Int starts without it and m_Flag starts with it, so each
    // change is a real one.
    const Case cases[] = {
        {"m_Int", [](TypeTree& n) { n.m_Index = 99; }, true},
        {"m_Name.Array", [](TypeTree& n) { n.m_IsArray = 0; }, true},
        {"m_Int", [](TypeTree& n) { n.m_MetaFlag |= 0x1 | 0x40 | kMetaChildAlignBytes; }, true},
        {"m_Int", [](TypeTree& n) { n.m_ByteOffset = 1234; }, true},
        {"m_Int", [](TypeTree& n) { n.m_DirectPtr = &n; }, true},
        {"m_Int", [](TypeTree& n) { n.m_MetaFlag |= kMetaAlignBytes; }, false},
        {"m_Flag", [](TypeTree& n) { n.m_MetaFlag &= ~kMetaAlignBytes; }, false},
        {"m_Int", [](TypeTree& n) { n.m_Name = "m_Other"; }, false},
        {"m_Int", [](TypeTree& n) { n.m_Type = "UInt32"; }, false},
        {"m_Int", [](TypeTree& n) { n.m_ByteSize = 8; }, false},
        {"m_Small", [](TypeTree& n) { n.m_Version = 2; }, false},
        {"m_Small", [](TypeTree& n) { n.AddChild(); }, false},
        {"m_Small.y", [](TypeTree& n) { n.m_Father->m_Children.pop_back(); }, false},
    };
    for (const Case& c : cases)
    {
        // Every case starts from a new copy, so no change carries over into the next.
        TypeTree changed = base;
        TypeTree* node = FindByPath(changed, c.path);
        ASSERT_NE(node, nullptr) << c.path;
        // The last case removes the very node it is given, through that node's father, so node
        // must not be used after this call.
        c.change(*node);
        EXPECT_EQ(changed == base, c.equal) << c.path;
    }
}

TEST(TypeTreePaths, FindByPathWalksFieldNamesFromTheRootsChildren)
{
    Sample sample;
    const TypeTree tree = GenerateStoredTree(sample);
    ASSERT_NE(FindByPath(tree, "m_Int"), nullptr);
    EXPECT_EQ(FindByPath(tree, "m_Int")->m_Type, "SInt32");
    ASSERT_NE(FindByPath(tree, "m_Small.y"), nullptr);
    EXPECT_EQ(FindByPath(tree, "m_Small.y")->m_Type, "UInt16");
    // The nodes inside a string are reached by their own names, so a path spells out Array and
    // data.
    EXPECT_EQ(FindByPath(tree, "m_Name.Array.data")->m_Type, "char");
    EXPECT_EQ(FindByPath(tree, "m_Small.z"), nullptr);
    // Nodes named Array exist deeper down, but the first segment is looked up among the root's
    // children only. For the same reason the root's own name, Base, finds nothing.
    EXPECT_EQ(FindByPath(tree, "Array"), nullptr);
    EXPECT_EQ(FindByPath(tree, "m_In"), nullptr) << "segments compare by length too";
    EXPECT_EQ(FindByPath(tree, "Base"), nullptr);
}

namespace
{
// Walks the whole tree comparing addresses. A copy that took over father pointers unchanged would
// still point into its source and fail here.
void ExpectFathersPointAtParents(const TypeTree& node)
{
    for (const TypeTree& child : node.m_Children)
    {
        EXPECT_EQ(child.m_Father, &node);
        ExpectFathersPointAtParents(child);
    }
}
} // namespace

TEST(TypeTreeCopy, CopiesAreDeepAndAssignmentKeepsTheTargetsPlaceInItsObject)
{
    Sample sample;
    const TypeTree base = GenerateStoredTree(sample);
    const TypeTree copy(base);
    EXPECT_TRUE(copy == base);
    EXPECT_EQ(Flatten(copy), Flatten(base));
    ExpectFathersPointAtParents(copy);
    // Rows do not show offsets, so this is checked apart: construction copies the offset, while
    // the assignment below leaves the target's own in place.
    EXPECT_EQ(FindByPath(copy, "m_Int")->m_ByteOffset, FindByPath(base, "m_Int")->m_ByteOffset);

    TypeTree target;
    target.m_ByteOffset = 16;
    int marker = 0;
    target.m_DirectPtr = &marker;
    // Takes over names, types, sizes and children from base, but not the root's offset and direct
    // pointer. Both were set to recognisable values beforehand so that overwriting them would
    // show.
    target = base;
    EXPECT_EQ(Flatten(target), Flatten(base));
    ExpectFathersPointAtParents(target);
    EXPECT_EQ(target.m_ByteOffset, 16);
    EXPECT_EQ(target.m_DirectPtr, &marker);
}

// ---- stored trees ----------------------------------------------------------------------------------------

TEST(StoredTypeTree, RoundTripsInEveryVersionAndByteOrder)
{
    Sample sample;
    const TypeTree generated = GenerateStoredTree(sample);
    for (int version : {2, 3, 4, 5, 9})
        for (bool swap : {false, true})
        {
            dynamic_array<UInt8> bytes;
            WriteTypeTree(generated, bytes, version, swap);
            TypeTree read;
            const UInt8* iterator = bytes.data();
            ASSERT_TRUE(ReadTypeTree(read, iterator, bytes.data() + bytes.size(), version, swap));
            // The reader must stop exactly where the writer did. A field that only one side
            // handles for some version would leave the iterator short of the end.
            EXPECT_EQ(iterator, bytes.data() + bytes.size());
            // Expected values come from the generated tree. For version 3 they are reset to -1 and
            // 0, which is what a node shows when the file holds nothing for these fields.
            std::vector<Row> expected = Flatten(generated);
            if (version == 3) // neither index nor meta flags are stored
                for (Row& row : expected)
                    row.index = -1, row.metaFlag = 0;
            EXPECT_EQ(Flatten(read), expected) << "version " << version << " swap " << swap;
            ExpectFathersPointAtParents(read);
        }
}

TEST(StoredTypeTree, NodeLayoutIsByteExact)
{
    TypeTree root;
    root.m_Type = "T";
    root.m_Name = "Base";
    root.m_ByteSize = 4;
    root.m_Index = 0;
    root.m_MetaFlag = 0x4000;
    dynamic_array<UInt8> v9, v2, v3;
    WriteTypeTree(root, v9, 9, true);
    WriteTypeTree(root, v2, 2, false);
    WriteTypeTree(root, v3, 3, false);
    // Two strings with their terminators take 2 + 5 = 7 bytes, then come six big-endian words:
    // byte size 4, zeros for index and array flag, version 1, meta flags 0x4000 and child count 0,
    // 31 bytes in all. Version is 1 although root never sets it, because a new node starts with
    // that.
    const std::vector<int> expected9 = {'T', 0, 'B', 'a', 's', 'e', 0, 0, 0, 0,    4, 0, 0, 0, 0, 0,
                                        0,   0, 0,   0,   0,   0,   1, 0, 0, 0x40, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<int>(v9.begin(), v9.end()), expected9);
    // Seven words instead of six: 7 + 28 = 35 bytes. Version 3 drops two of the six and takes 7 +
    // 16 = 23.
    EXPECT_EQ(v2.size(), 7u + 4 * 7) << "version 2 has a reserved word";
    EXPECT_EQ(v3.size(), 7u + 4 * 4) << "version 3 has neither index nor meta flags";
}

namespace
{
// The root counts as a level, so the loop starts at 1: Chain(50) has 50 nodes, one below the
// other, and Chain(1) is a lone root.
TypeTree Chain(int levels)
{
    TypeTree root;
    TypeTree* node = &root;
    for (int i = 1; i < levels; ++i)
        node = &node->AddChild();
    return root;
}

// Here the root is not counted: Wide(5000) has 5001 nodes, and Wide(0) is a lone root.
TypeTree Wide(int children)
{
    TypeTree root;
    for (int i = 0; i < children; ++i)
        root.AddChild();
    return root;
}

// Writes and reads with the same version and byte order. A cut moves the end given to the reader
// back by that many bytes, so the block seems to stop early.
bool ReadBack(const TypeTree& tree, int version = 9, size_t cut = 0)
{
    dynamic_array<UInt8> bytes;
    WriteTypeTree(tree, bytes, version, false);
    TypeTree read;
    const UInt8* iterator = bytes.data();
    return ReadTypeTree(read, iterator, bytes.data() + bytes.size() - cut, version, false);
}
} // namespace

TEST(StoredTypeTree, DepthAndChildCountLimits)
{
    {
        // The largest depth and child count that are still accepted, which must also pass without
        // a message.
        ScopedLogCatcher log;
        EXPECT_TRUE(ReadBack(Chain(50)));
        EXPECT_TRUE(ReadBack(Wide(5000)));
        EXPECT_EQ(log.Count(), 0u);
    }
    // One past each limit. Each tree gets its own log catcher, so the message has to come from
    // that tree.
    for (const TypeTree& tree : {Chain(51), Wide(5001)})
    {
        ScopedLogCatcher log;
        EXPECT_FALSE(ReadBack(tree));
        EXPECT_TRUE(log.Contains("Fatal error while reading file. Header is invalid!"));
    }
    // A negative child count fails the unsigned comparison.
    dynamic_array<UInt8> bytes;
    WriteTypeTree(Wide(0), bytes, 9, false);
    // A node's last word is its child count. These bytes turn the 0 into -1, which is 4294967295
    // when compared as unsigned and so far above 5000.
    std::memset(bytes.data() + bytes.size() - 4, 0xFF, 4);
    TypeTree read;
    const UInt8* iterator = bytes.data();
    ScopedLogCatcher log;
    EXPECT_FALSE(ReadTypeTree(read, iterator, bytes.data() + bytes.size(), 9, false));
    EXPECT_TRUE(log.Contains("Header is invalid!"));
}

TEST(StoredTypeTree, BlockEndingInsideAFieldIsRefused)
{
    Sample sample;
    const TypeTree tree = GenerateStoredTree(sample);
    // Cuts of 1 and 3 end inside the last node's child count, and 4 removes it entirely. 30
    // removes all six words (24 bytes) and 6 bytes of the strings before them.
    for (size_t cut : {size_t(1), size_t(3), size_t(4), size_t(30)})
        EXPECT_FALSE(ReadBack(tree, 9, cut)) << cut;
    // Strings without a terminator end at the block's end, and the fields after them are missing.
    const UInt8 unterminated[] = {'a', 'b', 'c'};
    const UInt8* iterator = unterminated;
    TypeTree read;
    EXPECT_FALSE(ReadTypeTree(read, iterator, unterminated + 3, 9, false));
}

// ---- generation through an object ------------------------------------------------------------------------

namespace
{
enum
{
    CLASS_TransferTreeObject = 1020
};

class TransferTreeObject : public Object
{
    REGISTER_DERIVED_CLASS(TransferTreeObject, Object)
    DECLARE_OBJECT_SERIALIZE()
public:
    TransferTreeObject(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    SInt32 m_Int = 0;
    std::string m_Text;
    PPtr<Object> m_Ref;

protected:
    // Being protected, this rules out plain delete and objects on the stack; the test below frees
    // its object through DeleteObjectInternal.
    ~TransferTreeObject() override = default;
};

template <class TransferFunction> void TransferTreeObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Int);
    TRANSFER(m_Text);
    TRANSFER(m_Ref);
}
} // namespace

IMPLEMENT_CLASS(TransferTreeObject)
IMPLEMENT_OBJECT_SERIALIZE(TransferTreeObject)

namespace
{
void RecordTypeTreeTestClasses()
{
    RegisterClass_TransferTreeObject();
}
RECORD_TEST_CLASSES(RecordTypeTreeTestClasses);
} // namespace

TEST(TypeTreeGeneration, ObjectRootIsBaseWithTheRegisteredNameAndOffsetsInsideTheObject)
{
    // Has to come before Produce, which needs the class to be registered.
    InitializeSerializeTestClasses();
    TransferTreeObject* object = Object::Produce<TransferTreeObject>();
    ASSERT_NE(object, nullptr);
    TypeTree tree;
    tree.m_ByteOffset = 5; // generation starts from a new node
    GenerateTypeTree(*object, tree, 0);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "TransferTreeObject");
    // m_Text varies in length, so the whole object has no fixed size.
    EXPECT_EQ(tree.m_ByteSize, -1);
    // Assigning a tree keeps the target's offset, as the copy test shows, so the 5 set above would
    // survive a plain assignment. Generation must put it back to 0.
    EXPECT_EQ(tree.m_ByteOffset, 0);
    const char* base = reinterpret_cast<const char*>(object);
    // Offsets count from the start of the object, so they include whatever Object itself holds
    // before the first field.
    EXPECT_EQ(FindByPath(tree, "m_Int")->m_ByteOffset,
              int(reinterpret_cast<const char*>(&object->m_Int) - base));
    EXPECT_EQ(FindByPath(tree, "m_Ref")->m_ByteOffset,
              int(reinterpret_cast<const char*>(&object->m_Ref) - base));
    EXPECT_EQ(FindByPath(tree, "m_Ref.m_FileID")->m_ByteOffset, -1) << "a temporary lies outside the object";
    // The same flags as the Array of Sample's m_Name: a string has the same layout whether it is
    // reached through an object or through a plain value.
    EXPECT_EQ(FindByPath(tree, "m_Text.Array")->m_MetaFlag, 0x4001);
    DeleteObjectInternal(object);
}
