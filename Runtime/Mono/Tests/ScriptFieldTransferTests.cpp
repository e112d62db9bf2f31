// The fields of script instances in every transfer pass: the nodes they declare, their streamed
// bytes in both byte orders, safe reading of an older layout, which fields are chosen, nesting, and a
// behaviour written and read back whole.

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/Tests/ScriptFieldsUnderTest.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptTestSupport.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/Tests/TestMemoryBlocks.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <algorithm>

namespace
{
// Answers where the read ended.
template <bool kSwap> size_t StreamedReadStoredData(const dynamic_array<UInt8>& bytes, ScriptFieldsUnderTest& fields)
{
    MemoryCacherVectorRead cacher(bytes);
    StreamedBinaryRead<kSwap> reader;
    CachedReader& cache = reader.Init(0);
    cache.InitRead(cacher, 0, UInt32(bytes.size()));
    fields.Transfer(reader);
    // The position can be compared with the size of the data: equal values show that the fields
    // took every byte and no more.
    return cache.End();
}

// "name type size flags" of every node below the root, depth-first, indented by depth.
void AppendNodes(const TypeTree& node, int depth, std::string& text)
{
    // The loop starts at the children, so the root's own name and type never get into the text and
    // the expectations need not mention them.
    for (const TypeTree& child : node.m_Children)
    {
        // The version is appended only when it is not 1, which is why some expected nodes end in "
        // v2". A size of -1 belongs to nodes whose length depends on their content.
        text += std::string(size_t(depth) * 2, ' ') + child.m_Name + " " + child.m_Type + " " +
                std::to_string(child.m_ByteSize) + " " + std::string(Format("0x%x", unsigned(child.m_MetaFlag)).c_str()) +
                (child.m_Version != 1 ? " v" + std::to_string(child.m_Version) : "") + "\n";
        AppendNodes(child, depth + 1, text);
    }
}

class ScriptFieldTest : public ScriptRuntimeTest
{
protected:
    static ScriptFieldsUnderTest New(const char* className)
    {
        MonoClass* klass = GameClass(className);
        // An EXPECT, because an ASSERT can be used only in functions that return nothing.
        EXPECT_NE(klass, nullptr) << className;
        return {NewConstructedScriptObject(klass), klass};
    }
    static std::string Describe(MonoObject* object)
    {
        void* arguments[] = {object};
        MonoObject* result = nullptr;
        // The dump is made by managed code in the test assembly, so it sees fields that the
        // transfer passes over as well. Two instances are compared by comparing their texts.
        EXPECT_TRUE(InvokeManagedStaticMethod(kTestGameAssembly, "TestGame", "FieldDump", "Describe", arguments, 1,
                                              &result));
        return ScriptingStringToCpp(reinterpret_cast<MonoString*>(result));
    }
    static void Call(MonoObject* object, const char* method)
    {
        MonoMethod* found = mono_class_get_method_from_name(mono_object_get_class(object), method, 0);
        // A failed ASSERT leaves this helper alone and the calling test goes on, so what follows
        // in the test may then show the unchanged object.
        ASSERT_NE(found, nullptr) << method;
        MonoObject* exception = nullptr;
        mono_runtime_invoke(found, object, nullptr, &exception);
        ASSERT_EQ(exception, nullptr);
    }
    static MonoClassField* Field(const ScriptFieldsUnderTest& fields, const char* name)
    {
        return mono_class_get_field_from_name(fields.klass, name);
    }
    template <class T> static T Get(const ScriptFieldsUnderTest& fields, const char* name)
    {
        T value{};
        // The runtime copies the field's raw content into value, so T has to have the size of the
        // field: int for an int, an object pointer for a reference.
        mono_field_get_value(fields.instance, Field(fields, name), &value);
        return value;
    }
    // Value types by address, references as the object itself (the runtime's convention).
    template <class T> static void Set(const ScriptFieldsUnderTest& fields, const char* name, T value)
    {
        if constexpr (std::is_pointer_v<T>)
            mono_field_set_value(fields.instance, Field(fields, name), value);
        else
            mono_field_set_value(fields.instance, Field(fields, name), &value);
    }
    // The source written and read into a new instance of the class: pass 0 by the streamed reader, 1 by
    // the safe reader, 2 from a byte-swapped stream.
    static ScriptFieldsUnderTest ReadBack(ScriptFieldsUnderTest& source, const char* className, int pass)
    {
        // The swapped writer is used for pass 2 alone; passes 0 and 1 read the same native bytes.
        const StoredData stored = pass == 2 ? StoredDataWriter<true>::Write(source) : WriteStoredData(source);
        // Reading goes into a newly constructed object, so values that the caller changed in the
        // source can get there only through the stored bytes.
        ScriptFieldsUnderTest read = New(className);
        // The native pass also checks that the read ends exactly at the end of the data.
        if (pass == 0)
            EXPECT_EQ(StreamedReadStoredData<false>(stored.bytes, read), stored.bytes.size());
        else if (pass == 1)
            SafeReadStoredData(stored.tree, stored.bytes, read);
        else
            StreamedReadStoredData<true>(stored.bytes, read);
        return read;
    }
    static std::string Nodes(const char* className)
    {
        ScriptFieldsUnderTest fields = New(className);
        std::string text;
        AppendNodes(GenerateStoredTree(fields), 0, text);
        return text;
    }
};

TEST_F(ScriptFieldTest, NodesOfBoolsBytesAndEngineValueTypes)
{
    // A bool is declared as a UInt8 of size 1. The bytes that pad it are not a node of their own;
    // they show up only in the length of the stored data.
    EXPECT_EQ(Nodes("BoolThenInt"), "a UInt8 1 0x4900\n"
                                    "b int 4 0x800\n");
    EXPECT_EQ(Nodes("TwoBytes"), "first UInt8 1 0x4800\n"
                                 "second UInt8 1 0x4800\n");
    // The fields are searched for one by one, so the test fixes each node with its flags and
    // leading children, but not the order of the fields.
    const std::string values = Nodes("ValueFields");
    for (const char* expected : {"byteEnum UInt8 1 0x4800\n", "intEnum int 4 0x800\n", "precise double 8 0x800\n",
                                 "mask BitField 4 0x800 v2\n  m_Bits UInt32 4 0x400801\n",
                                 "color32 ColorRGBA 4 0x800 v2\n  rgba UInt32 4 0x801\n",
                                 "bounds AABB 24 0x800\n  m_Center Vector3f 12 0x800\n",
                                 "area Rectf 16 0x800 v2\n", "matrix Matrix4x4f 64 0x800\n",
                                 "position Vector3f 12 0x800\n", "text string -1 0x8800\n  Array Array -1 0x4801\n"})
        EXPECT_NE(values.find(expected), std::string::npos) << expected << "in\n" << values;
}

TEST_F(ScriptFieldTest, BoolIsOneBytePaddedToFourAndEachByteIsPadded)
{
    ScriptFieldsUnderTest boolThenInt = New("BoolThenInt");
    const StoredData stored = WriteStoredData(boolThenInt);
    // The bool gives 1 and three bytes of padding; then comes the int with its lowest byte first,
    // so 4, 3, 2, 1 is the value 0x01020304.
    EXPECT_EQ(std::vector<UInt8>(stored.bytes.begin(), stored.bytes.end()),
              (std::vector<UInt8>{1, 0, 0, 0, 4, 3, 2, 1}));
    ScriptFieldsUnderTest twoBytes = New("TwoBytes");
    // Two neighbouring bytes are not packed together: each one is padded to four, which makes 2 x
    // 4 = 8.
    EXPECT_EQ(WriteStoredData(twoBytes).bytes.size(), 8u);
}

TEST_F(ScriptFieldTest, EveryValueFieldRoundTripsInNativeAndSwappedStreams)
{
    ScriptFieldsUnderTest source = New("ValueFields");
    Call(source.instance, "Scramble");
    const std::string expected = Describe(source.instance);
    // Were the changed object equal to a new one, a pass that read nothing at all would still give
    // the expected text.
    ASSERT_NE(expected, Describe(New("ValueFields").instance));

    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(Describe(ReadBack(source, "ValueFields", pass).instance), expected) << pass;
}

TEST_F(ScriptFieldTest, ASwappedStreamReversesAllEightBytesOfADoubleAndKeepsColor32ByteOrder)
{
    ScriptFieldsUnderTest source = New("DoubleAndColor32");
    const dynamic_array<UInt8> native = WriteStoredData(source).bytes;
    const dynamic_array<UInt8> swapped = StoredDataWriter<true>::Write(source).bytes;
    // Eight bytes of double and four of colour, with no padding between them.
    ASSERT_EQ(native.size(), 12u);
    ASSERT_EQ(swapped.size(), 12u);
    // The reverse iterator starts at byte 7 of the swapped data and walks down to byte 0. Swapping
    // each half of the double by itself would leave the halves in the wrong places and fail here.
    EXPECT_TRUE(std::equal(native.begin(), native.begin() + 8, std::reverse_iterator(swapped.begin() + 8)));
    // The node of a Color32 holds one UInt32, yet its bytes are not reversed: they are four
    // channels and keep their order in either stream.
    EXPECT_EQ(std::vector<UInt8>(swapped.begin() + 8, swapped.end()), (std::vector<UInt8>{1, 2, 3, 4}));

    ScriptFieldsUnderTest read = New("DoubleAndColor32");
    // A new instance starts with the same double as the source. Clearing it first makes sure that
    // the value compared below has come from the stream.
    Set(read, "precise", 0.0);
    StreamedReadStoredData<true>(swapped, read);
    EXPECT_EQ(Describe(read.instance), Describe(source.instance));
}

TEST_F(ScriptFieldTest, AnOlderLayoutKeepsMissingFieldsConvertsIntToFloatAndGivesAnEmptyString)
{
    // The stored int can be read into the float field only through a conversion, and the safe
    // reader finds those among the registered ones.
    RegisterStandardConversions();
    ScriptFieldsUnderTest older = New("OlderFields");
    const StoredData stored = WriteStoredData(older);
    ScriptFieldsUnderTest newer = New("NewerFields");
    SafeReadStoredData(stored.tree, stored.bytes, newer);
    EXPECT_EQ(Get<float>(newer, "widened"), 42.0f);
    EXPECT_EQ(Get<int>(newer, "kept"), 5);
    // The older data has no such field, so the value given by the constructor stays.
    EXPECT_EQ(Get<int>(newer, "added"), 77);
    MonoString* absent = Get<MonoString*>(newer, "absent");
    // Unlike the int above, a string field without stored data does not stay as it was: it ends up
    // as an empty string, never null.
    ASSERT_NE(absent, nullptr);
    EXPECT_EQ(ScriptingStringToCpp(absent), "");
}

// Strings are immutable: a field already holding the text read keeps its string; other text and a null
// field get a new one.
TEST_F(ScriptFieldTest, AStringFieldHoldingTheTextReadKeepsItsString)
{
    ScriptFieldsUnderTest source = New("ValueFields");
    Set(source, "text", ScriptingStringNew("plain"));
    const StoredData stored = WriteStoredData(source);
    ScriptFieldsUnderTest same = New("ValueFields");
    // A second string object with the same text as the source's, so the comparison at the end can
    // tell a kept object from an equal new one.
    MonoString* held = ScriptingStringNew("plain");
    Set(same, "text", held);
    ScriptFieldsUnderTest other = New("ValueFields");
    for (const ScriptFieldsUnderTest* read : {&same, &other})
    {
        // The copy holds the same object and class pointers, so the read still changes the managed
        // object that same or other refers to.
        ScriptFieldsUnderTest target = *read;
        EXPECT_EQ(StreamedReadStoredData<false>(stored.bytes, target), stored.bytes.size());
        EXPECT_EQ(ScriptingStringToCpp(Get<MonoString*>(target, "text")), "plain");
        // This field is null in the source. The stream has no way to say null for a string, so it
        // is stored with length 0 and comes back empty.
        MonoString* nothing = Get<MonoString*>(target, "nothing");
        ASSERT_NE(nothing, nullptr);
        EXPECT_EQ(ScriptingStringToCpp(nothing), "");
    }
    // Pointers are compared, not texts: the field has to hold the original object still.
    EXPECT_EQ(Get<MonoString*>(same, "text"), held);
}

TEST_F(ScriptFieldTest, ATruncatedStringLengthMakesNoManagedString)
{
    ScriptFieldsUnderTest source = New("ValueFields");
    dynamic_array<UInt8> bytes = WriteStoredData(source).bytes;
    // The text's length sits after the five scalars (1 + 3, 1 + 3, 4, 4, 8 bytes).
    const UInt32 huge = 0x7FFFFFF0u;
    std::memcpy(bytes.data() + 24, &huge, sizeof(huge));
    ScriptFieldsUnderTest read = New("ValueFields");
    StreamedReadStoredData<false>(bytes, read);
    // The field is set to an empty string and does not keep the text it was constructed with.
    EXPECT_EQ(ScriptingStringToCpp(Get<MonoString*>(read, "text")), "");
}

TEST_F(ScriptFieldTest, FieldSelectionFollowsAccessAttributesAndTypes)
{
    const size_t mark = ScriptTestLog::Mark();
    // A field of the script's own class is a reference like any other script field.
    EXPECT_EQ(Nodes("Selection"), "visible int 4 0x800\n"
                                  "marked int 4 0x800\n"
                                  "self PPtr<$Selection> 8 0x800\n"
                                  "  m_FileID SInt32 4 0x801\n"
                                  "  m_PathID SInt32 4 0x801\n"
                                  "precise double 8 0x800\n");
    // The enum field is left out of the nodes and named in the log, once for this walk.
    EXPECT_EQ(ScriptTestLog::Count("Unsupported enum type: longEnum", mark), 1);
    // A later walk goes over the class's kept layout: the same fields, and the enum logged again.
    const std::string again = Nodes("Selection");
    // The text is cut before self, so this compares just the two leading fields of the second
    // walk.
    EXPECT_EQ(again.substr(0, again.find("self ")), "visible int 4 0x800\nmarked int 4 0x800\n");
    EXPECT_EQ(ScriptTestLog::Count("Unsupported enum type: longEnum", mark), 2);
    // The class whose fields are walked decides whether its private fields count.
    EXPECT_EQ(Nodes("PlainDerived"), "basePrivate int 4 0x800\n"
                                     "derivedPublic int 4 0x800\n");
    // In both classes the base's fields come before the derived ones. This order is also the order
    // of the bytes, and the streamed reader has no names to go by, so changing it would break data
    // already written.
    EXPECT_EQ(Nodes("PrivateDerived"), "basePublic int 4 0x800\n"
                                       "derivedPrivate int 4 0x800\n");
}

TEST_F(ScriptFieldTest, NestedSerializableClassesAreWalkedAndOthersSkipped)
{
    ScriptFieldsUnderTest outer = New("Outer");
    // The field has to be null at the start, or the object found after the walk would prove
    // nothing.
    EXPECT_EQ(Get<MonoObject*>(outer, "inner"), nullptr);
    TypeTree tree = GenerateStoredTree(outer);
    std::string nodes;
    AppendNodes(tree, 0, nodes);
    // The walk goes into the nested class and lists its count and label. The dumps of the same
    // class in the array tests also show again and secret, which have no node here and so are not
    // stored.
    EXPECT_EQ(nodes, "inner Inner -1 0x8800\n"
                     "  count int 4 0x800\n"
                     "  label string -1 0x8800\n"
                     "    Array Array -1 0x4801\n"
                     "      size SInt32 4 0x801\n"
                     "      data char 1 0x801\n");
    // Building the tree gave the null field a constructed object.
    MonoObject* inner = Get<MonoObject*>(outer, "inner");
    ASSERT_NE(inner, nullptr);
    // Zeroed memory would give a count of 0; the 3 shows that the constructor of the nested class
    // has run.
    EXPECT_NE(Describe(inner).find("count=3;"), std::string::npos);
}

TEST_F(ScriptFieldTest, ATenLevelChainStopsAtLevelEightInEveryPass)
{
    ScriptFieldsUnderTest chain = New("Chain");
    std::string nodes;
    AppendNodes(GenerateStoredTree(chain), 0, nodes);
    int values = 0, afters = 0;
    // The space after the name is the one AppendNodes puts behind it, so each match is one node.
    // The search goes on one character after the last match.
    for (size_t at = nodes.find("value "); at != std::string::npos; at = nodes.find("value ", at + 1))
        ++values;
    for (size_t at = nodes.find("after "); at != std::string::npos; at = nodes.find("after ", at + 1))
        ++afters;
    // The eighth level still gives its value but no longer its after, hence eight of the one and
    // seven of the other.
    EXPECT_EQ(values, 8);
    EXPECT_EQ(afters, 7);

    const StoredData stored = WriteStoredData(chain);
    // Eight values and seven afters make 15 ints of four bytes. The writer therefore stops at the
    // same place as the declared nodes.
    EXPECT_EQ(stored.bytes.size(), 15u * 4u);
    ScriptFieldsUnderTest read = New("Chain");
    // Reading has to stop at this place too: going one level further would ask for bytes that were
    // never written.
    EXPECT_EQ(StreamedReadStoredData<false>(stored.bytes, read), stored.bytes.size());
    EXPECT_EQ(Describe(read.instance), Describe(chain.instance));
}

TEST_F(ScriptFieldTest, ABehaviourWritesAndReadsItsScriptFieldsAfterItsEngineFields)
{
    MonoScript* script = Object::Produce<MonoScript>();
    script->SetNames("ValueFields", "TestGame", kTestGameAssembly);
    script->AwakeFromLoad(kDefaultAwakeFromLoad);
    MonoScriptManager::RegisterRuntimeScript(*script);
    MonoBehaviour* source = Object::Produce<MonoBehaviour>();
    source->SetScript(script);
    // Giving the behaviour its script creates the managed instance; without it there would be
    // nothing to change or to write.
    ASSERT_NE(source->GetInstance(), nullptr);
    Call(source->GetInstance(), "Scramble");

    TypeTree tree;
    GenerateTypeTree(*source, tree);
    // One tree holds both parts: m_Name is a field of the engine's, mask one of the script class.
    EXPECT_NE(FindByPath(tree, "m_Name"), nullptr);
    EXPECT_NE(FindByPath(tree, "mask.m_Bits"), nullptr);

    dynamic_array<UInt8> bytes(kMemDynamicArray);
    WriteObjectToVector(*source, &bytes);
    MonoBehaviour* read = Object::Produce<MonoBehaviour>();
    // The behaviour starts without a script. The handle to it is among the engine fields, and only
    // once that is read is there an instance whose fields can be filled, so the script fields have
    // to come after the engine fields in the data.
    ReadObjectFromVector(read, bytes);
    ASSERT_NE(read->GetInstance(), nullptr);
    EXPECT_EQ(read->GetScript(), script);
    EXPECT_EQ(Describe(read->GetInstance()), Describe(source->GetInstance()));
    // Both behaviours are destroyed before the script they use.
    DestroyObjectHighLevel(read);
    DestroyObjectHighLevel(source);
    DestroyObjectHighLevel(script);
}

TEST_F(ScriptFieldTest, AStoredLayoutOfAnotherLengthIsReportedForScriptBehaviours)
{
    MonoScript* script = Object::Produce<MonoScript>();
    script->SetNames("ValueFields", "TestGame", kTestGameAssembly);
    script->AwakeFromLoad(kDefaultAwakeFromLoad);
    MonoScriptManager::RegisterRuntimeScript(*script);
    MonoBehaviour* source = Object::Produce<MonoBehaviour>();
    source->SetScript(script);

    // A file without type trees whose behaviour holds more bytes than the class reads.
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(*source, &data);
    const size_t readSize = data.size();
    // The stored object is now four bytes longer than what the class itself wrote.
    data.resize(readSize + 4, 0);
    SerializedFileWriter::Settings settings;
    // Without type trees the reader cannot match fields by name. It reads straight through, and
    // the length is the one thing left that can tell it the layouts differ.
    settings.typeTrees = false;
    SerializedFileWriter writer(settings);
    // The object is stored under ID 1, the ID that ReadObject asks for below.
    ASSERT_TRUE(writer.AddObjectData(1, ClassID(MonoBehaviour), ClassID(MonoBehaviour), data.data(),
                                     UInt32(data.size()), nullptr));
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    ASSERT_TRUE(writer.Finish(bytes));

    TestMemoryBlocks blocks(bytes);
    SerializedFile file;
    ASSERT_TRUE(file.InitializeMemory("memory file", blocks.Blocks(), blocks.Size(), 0, 0));
    MonoBehaviour* read = Object::Produce<MonoBehaviour>();
    // ReadObject is given the existing behaviour, so it fills this one and the test still has it
    // to destroy.
    Object* object = read;
    // Marked just before the read, so messages from making the scripts and the file do not get
    // into the text.
    const size_t mark = ScriptTestLog::Mark();
    file.ReadObject(1, 0, kCreateObjectDefault, false, nullptr, nullptr, &object);
    // The script handle does not resolve in this file, so the read stops after the engine fields.
    const std::string text = ScriptTestLog::Text(mark);
    // The number of bytes read is left open on purpose in this comparison, since it depends on how
    // long the engine fields are.
    EXPECT_NE(text.find("A script behaviour has a different serialization layout when loading. (Read "),
              std::string::npos)
        << text;
    // The expected length is the whole stored size, with the four added bytes.
    EXPECT_NE(text.find(" bytes but expected " + std::to_string(readSize + 4) + " bytes)"), std::string::npos)
        << text;
    DestroyObjectHighLevel(read);
    DestroyObjectHighLevel(source);
    DestroyObjectHighLevel(script);
}
} // namespace

namespace
{
class ScriptArrayFieldTest : public ScriptFieldTest
{
protected:
    // Asks the managed holder for its list as "count/capacity", such as "3/8". A managed exception
    // becomes the text "threw", which matches none of the expected shapes.
    static std::string Shape(MonoObject* holder)
    {
        MonoMethod* shape = mono_class_get_method_from_name(mono_object_get_class(holder), "Shape", 0);
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(shape, holder, nullptr, &exception);
        return exception == nullptr ? ScriptingStringToCpp(reinterpret_cast<MonoString*>(result)) : "threw";
    }
    static ScriptFieldsUnderTest ListHolder(int count, int capacity)
    {
        ScriptFieldsUnderTest holder = New("ListHolder");
        // The runtime takes value arguments by address, so the two ints are passed as pointers to
        // the parameters, which live until the call returns.
        void* arguments[] = {&count, &capacity};
        MonoMethod* fill = mono_class_get_method_from_name(holder.klass, "Fill", 2);
        MonoObject* exception = nullptr;
        mono_runtime_invoke(fill, holder.instance, arguments, &exception);
        EXPECT_EQ(exception, nullptr);
        return holder;
    }
};

TEST_F(ScriptArrayFieldTest, ArrayNodesByElementFamily)
{
    const size_t mark = ScriptTestLog::Mark();
    // An array of plain elements is a vector node with an Array below it, made of its size and one
    // data node for the element. An array of a serializable class carries the class name at the
    // top, Inner, while its element is named Generic Mono.
    const std::string nodes = Nodes("ArrayFields");
    for (const char* expected :
         {"numbers vector -1 0x800\n  Array Array -1 0x800\n    size SInt32 4 0x800\n    data int 4 0x800\n",
          "bytes vector -1 0x4800\n  Array Array -1 0x800\n    size SInt32 4 0x800\n    data UInt8 1 0x800\n",
          "flags vector -1 0x4900\n  Array Array -1 0x900\n    size SInt32 4 0x900\n    data UInt8 1 0x900\n",
          "byteEnums vector -1 0x4800\n", "intEnums vector -1 0x800\n", "    data string -1 0x8800\n",
          "colors vector -1 0x800\n  Array Array -1 0x800\n    size SInt32 4 0x800\n    data ColorRGBA 4 0x800 v2\n",
          "masks vector -1 0x800\n  Array Array -1 0x800\n    size SInt32 4 0x800\n    data BitField 4 0x800 v2\n",
          "list vector -1 0x800\n  Array Array -1 0x800\n    size SInt32 4 0x800\n    data int 4 0x800\n",
          "inners Inner -1 0x8800\n  Array Array -1 0x8800\n    size SInt32 4 0x800\n    data Generic Mono -1 0x8800\n"
          "      count int 4 0x800\n",
          "innerArray Inner -1 0x8800\n"})
        EXPECT_NE(nodes.find(expected), std::string::npos) << expected << "in\n" << nodes;
    // The space ends the name, as AppendNodes writes it, so a longer name beginning the same way
    // would not count as a match.
    for (const char* skipped : {"boxes", "doubles", "table", "longEnums"})
        EXPECT_EQ(nodes.find(std::string(skipped) + " "), std::string::npos) << skipped;
    EXPECT_EQ(ScriptTestLog::Count("Unsupported enum type: longEnums", mark), 1);
}

TEST_F(ScriptArrayFieldTest, ArraysAndListsRoundTripInEveryReadingPass)
{
    // The three reading passes below all start from this one object, changed by its own method so
    // that it no longer holds the constructor's values.
    ScriptFieldsUnderTest source = New("ArrayFields");
    Call(source.instance, "Scramble");
    const StoredData stored = WriteStoredData(source);
    // Writing filled the null list element with a constructed object.
    const std::string expected = Describe(source.instance);
    EXPECT_NE(expected.find("inners={_items=[{count=10;label=\"ten\";again=null;secret=4;},{count=3;label=\"inner\";again=null;secret=4;},"),
              std::string::npos)
        << expected;

    ScriptFieldsUnderTest native = New("ArrayFields");
    EXPECT_EQ(StreamedReadStoredData<false>(stored.bytes, native), stored.bytes.size());
    ScriptFieldsUnderTest swapped = New("ArrayFields");
    StreamedReadStoredData<true>(StoredDataWriter<true>::Write(source).bytes, swapped);
    ScriptFieldsUnderTest safe = New("ArrayFields");
    SafeReadStoredData(stored.tree, stored.bytes, safe);
    // Lists compare by their elements in use: a read list's backing array has exactly that many.
    for (ScriptFieldsUnderTest* read : {&native, &swapped, &safe})
    {
        // An array has no spare elements, so here the two dumps can be compared whole.
        EXPECT_EQ(Describe(Get<MonoObject*>(*read, "numbers")), Describe(Get<MonoObject*>(source, "numbers")));
        const std::string text = Describe(read->instance);
        // A null array and an empty one both come back as []. The first name has three characters
        // but five bytes in UTF-8, so confusing characters and bytes in the length would cut it
        // short or run into the next one.
        for (const char* part : {"numbers=[7,-8,9,10,]", "nothing=[]", "ratios=[]", "bytes=[9,]", "flags=[0,0,1,1,1,]",
                                 "names=[\"\u00e9t\u00e9\",\"\",\"x\",]", "byteEnums=[1,200,]", "intEnums=[2,]",
                                 "colors=[{r=9;g=8;b=7;a=6;},]", "masks=[{m_Mask=5;},]",
                                 "list={_items=[4,5,];_size=2;",
                                 "innerArray=[{count=20;label=\"inner\";again=null;secret=4;},]"})
            EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
        EXPECT_NE(text.find("points=[{x=f1082130432;y=f1084227584;z=f1086324736;},{x=f1088421888;"), std::string::npos);
    }
}

TEST_F(ScriptArrayFieldTest, AListKeepsItsBackingArrayOnlyWhenTheStoredCountMatches)
{
    // Both sources have a capacity equal to their count. The capacity itself is not stored, so any
    // spare room seen after a read comes from the target list.
    ScriptFieldsUnderTest five = ListHolder(5, 5);
    ScriptFieldsUnderTest three = ListHolder(3, 3);
    const StoredData fiveStored = WriteStoredData(five);
    const StoredData threeStored = WriteStoredData(three);

    // Three elements in room for eight: the five stored ones would fit, so a new backing array
    // here is a choice made by the count and not by a lack of space.
    ScriptFieldsUnderTest grown = ListHolder(3, 8);
    ASSERT_EQ(Shape(grown.instance), "3/8");
    SafeReadStoredData(fiveStored.tree, fiveStored.bytes, grown);
    EXPECT_EQ(Shape(grown.instance), "5/5");

    // The same starting list, but the stored count is also three: the elements are overwritten in
    // place and the room for eight stays.
    ScriptFieldsUnderTest kept = ListHolder(3, 8);
    SafeReadStoredData(threeStored.tree, threeStored.bytes, kept);
    EXPECT_EQ(Shape(kept.instance), "3/8");

    // A null list becomes an empty list as it is written.
    ScriptFieldsUnderTest empty = New("ListHolder");
    // Four bytes are the count alone, which is 0. Writing also changes the source, whose null
    // field now holds a list.
    EXPECT_EQ(WriteStoredData(empty).bytes.size(), 4u);
    EXPECT_EQ(Shape(empty.instance), "0/0");
}

TEST_F(ScriptArrayFieldTest, ANullArrayIsWrittenEmptyAndReadBackAsAnEmptyArray)
{
    ScriptFieldsUnderTest source = New("ArrayFields");
    // The source has to start with null, or an empty array after reading would say nothing about
    // how null is handled.
    ASSERT_EQ(Get<MonoObject*>(source, "nothing"), nullptr);
    const StoredData stored = WriteStoredData(source);
    ScriptFieldsUnderTest read = New("ArrayFields");
    StreamedReadStoredData<false>(stored.bytes, read);
    MonoObject* nothing = Get<MonoObject*>(read, "nothing");
    ASSERT_NE(nothing, nullptr);
    EXPECT_EQ(Describe(nothing), "[]");
    // A safe read of data without the field stores the (null) array back as an empty one.
    ScriptFieldsUnderTest other = New("TwoBytes");
    ScriptFieldsUnderTest safe = New("ArrayFields");
    // The tree is that of TwoBytes, which declares only first and second, so the safe reader finds
    // no node for nothing.
    SafeReadStoredData(WriteStoredData(other).tree, stored.bytes, safe, 0, 0);
    EXPECT_NE(Get<MonoObject*>(safe, "nothing"), nullptr);
}

TEST_F(ScriptArrayFieldTest, ACorruptElementCountMakesNoManagedArray)
{
    ScriptFieldsUnderTest source = New("ListHolder");
    // A null list is stored as its count alone, so overwriting those four bytes leaves a stream
    // that promises elements and has none.
    dynamic_array<UInt8> bytes = WriteStoredData(source).bytes;
    const SInt32 huge = 0x3FFFFFFF;
    std::memcpy(bytes.data(), &huge, sizeof(huge));
    // The target starts with two elements, so 0/0 shows that the list was emptied and not merely
    // left alone.
    ScriptFieldsUnderTest read = ListHolder(2, 2);
    StreamedReadStoredData<false>(bytes, read);
    EXPECT_EQ(Shape(read.instance), "0/0");

    // The same for an array of script classes, whose elements the walk creates one by one.
    ScriptFieldsUnderTest holder = New("ClassArrayHolder");
    dynamic_array<UInt8> classBytes = WriteStoredData(holder).bytes;
    std::memcpy(classBytes.data(), &huge, sizeof(huge));
    ScriptFieldsUnderTest classRead = New("ClassArrayHolder");
    StreamedReadStoredData<false>(classBytes, classRead);
    // The array is empty and not null, and no element has been created for the stored count.
    EXPECT_EQ(Describe(Get<MonoObject*>(classRead, "items")), "[]");
}
} // namespace

namespace
{
// Answers a fixed replacement for one instance ID and the others unchanged, counting the calls.
class ReplaceOneID : public GenerateIDFunctor
{
public:
    ReplaceOneID(SInt32 from, SInt32 to) : m_From(from), m_To(to) {}
    SInt32 GenerateInstanceID(SInt32 oldInstanceID, TransferMetaFlags metaFlags) override
    {
        ++m_Calls;
        // Kept so that a test can see which flags the transfer passes along with an ID.
        m_LastFlags = int(metaFlags);
        return oldInstanceID == m_From ? m_To : oldInstanceID;
    }
    int m_Calls = 0;
    int m_LastFlags = 0;

private:
    SInt32 m_From, m_To;
};

class ScriptReferenceFieldTest : public ScriptFieldTest
{
protected:
    void TearDown() override
    {
        // A behaviour is added before its script, so going through the list from the front
        // destroys the user first and the script after it.
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
    }
    // A script behaviour of that class; its instance is its wrapper.
    MonoObject* Behaviour(const char* className)
    {
        MonoScript* script = Object::Produce<MonoScript>();
        script->SetNames(className, "TestGame", kTestGameAssembly);
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        MonoScriptManager::RegisterRuntimeScript(*script);
        MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
        // The script has to be set before the instance is asked for, because setting it is what
        // creates the managed object.
        behaviour->SetScript(script);
        m_Objects.push_back(behaviour);
        m_Objects.push_back(script);
        return behaviour->GetInstance();
    }
    static void SetArray(const ScriptFieldsUnderTest& fields, const char* name, MonoClass* elementClass,
                         const std::vector<MonoObject*>& elements)
    {
        // The element class makes the array's type, so it has to fit the declared type of the
        // field; null elements are allowed.
        Set(fields, name, WrapperVectorToScriptingArray(elements, elementClass));
    }
    // Fills every reference field of a ReferenceFields instance with the two behaviours.
    void Fill(const ScriptFieldsUnderTest& fields, MonoObject* first, MonoObject* second)
    {
        // The fields asset and component are not set. They stay null and give the tests below
        // their null references.
        Set(fields, "other", first);
        Set(fields, "anyBehaviour", second);
        SetArray(fields, "others", GameClass("BoolThenInt"), {first, nullptr});
        // The field's type is the closed generic list class. Taking it from the field saves
        // building that class from its parts.
        MonoObject* list = NewConstructedScriptObject(mono_class_from_mono_type(mono_field_get_type(Field(fields, "behaviours"))));
        Set(fields, "behaviours", list);
        MonoMethod* add = mono_class_get_method_from_name(mono_object_get_class(list), "Add", 1);
        for (MonoObject* element : {second, first})
        {
            // References are passed as the object itself, not by address as the ints of a call
            // are.
            void* arguments[] = {element};
            mono_runtime_invoke(add, list, arguments, nullptr);
        }
    }
    std::vector<Object*> m_Objects;
};

TEST_F(ScriptReferenceFieldTest, ReferenceNodesAreNamedAfterTheFieldsClass)
{
    // A reference takes eight bytes, four for the file and four for the path. Its type names the
    // field's managed class after a $, and an array or list repeats the same type for its element.
    const std::string nodes = Nodes("ReferenceFields");
    for (const char* expected :
         {"other PPtr<$BoolThenInt> 8 0x800\n  m_FileID SInt32 4 0x801\n  m_PathID SInt32 4 0x801\n",
          "anyBehaviour PPtr<$MonoBehaviour> 8 0x800\n", "asset PPtr<$ScriptableObject> 8 0x800\n",
          "component PPtr<$Component> 8 0x800\n",
          "others vector -1 0x800\n  Array Array -1 0x800\n    size SInt32 4 0x800\n"
          "    data PPtr<$BoolThenInt> 8 0x800\n",
          "behaviours vector -1 0x800\n  Array Array -1 0x800\n    size SInt32 4 0x800\n"
          "    data PPtr<$MonoBehaviour> 8 0x800\n"})
        EXPECT_NE(nodes.find(expected), std::string::npos) << expected << "in\n" << nodes;
}

TEST_F(ScriptReferenceFieldTest, ReferencesRoundTripAndNullIsZero)
{
    MonoObject* first = Behaviour("BoolThenInt");
    MonoObject* second = Behaviour("TwoBytes");
    ScriptFieldsUnderTest source = New("ReferenceFields");
    Fill(source, first, second);
    const StoredData stored = WriteStoredData(source);
    // asset and component are null: instance ID 0 and path 0.
    const SInt32 firstID = GetInstanceIDFromScriptingWrapper(first);
    // Eight words are the first four references of two words each: other, anyBehaviour, asset and
    // component. Words 4 to 7 are therefore the two null ones.
    SInt32 words[8];
    ASSERT_GE(stored.bytes.size(), sizeof(words));
    std::memcpy(words, stored.bytes.data(), sizeof(words));
    EXPECT_EQ(words[0], firstID);
    EXPECT_EQ(words[1], 0);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(words[i], 0) << i;
    for (int pass = 0; pass < 3; ++pass)
    {
        // Each pass has to find the existing objects again by their IDs: the comparisons below are
        // of pointers, so an equal copy would not do.
        ScriptFieldsUnderTest read = ReadBack(source, "ReferenceFields", pass);
        EXPECT_EQ(Get<MonoObject*>(read, "other"), first) << pass;
        EXPECT_EQ(Get<MonoObject*>(read, "anyBehaviour"), second) << pass;
        EXPECT_EQ(Get<MonoObject*>(read, "asset"), nullptr) << pass;
        // The dump names a referenced object by its class, which is enough here because the two
        // behaviours have different classes. The list was filled with the second one first.
        EXPECT_EQ(Describe(Get<MonoObject*>(read, "others")), "[BoolThenInt,null,]") << pass;
        EXPECT_NE(Describe(Get<MonoObject*>(read, "behaviours")).find("_items=[TwoBytes,BoolThenInt,];_size=2;"),
                  std::string::npos)
            << pass;
    }
}
} // namespace

namespace
{
TEST_F(ScriptReferenceFieldTest, AnObjectOfAnotherClassLeavesTheFieldNull)
{
    MonoObject* first = Behaviour("BoolThenInt");
    MonoObject* second = Behaviour("TwoBytes");
    ScriptFieldsUnderTest source = New("ReferenceFields");
    Fill(source, first, second);
    // The class has fields of the same names with other declared types. The streamed reader goes
    // by position alone, so it meets the stored IDs of objects that do not fit.
    ScriptFieldsUnderTest read = New("RetypedReferences");
    StreamedReadStoredData<false>(WriteStoredData(source).bytes, read);
    // The ID resolves to an existing object, but one of the wrong class, and the field must never
    // hold that.
    EXPECT_EQ(Get<MonoObject*>(read, "other"), nullptr);
    // The field after the refused one still gets its object: the refused reference was read in
    // full and the position in the stream is right.
    EXPECT_EQ(Get<MonoObject*>(read, "anyBehaviour"), second);
    // The two nulls have different causes: the first element has the wrong class, the second was
    // null when written.
    EXPECT_EQ(Describe(Get<MonoObject*>(read, "others")), "[null,null,]");
}

TEST_F(ScriptReferenceFieldTest, RemappingRewritesIDsOnlyWhenTheTransferWritesThemBack)
{
    MonoObject* first = Behaviour("BoolThenInt");
    // Both behaviours have the same class, so the replacement is allowed in a field that held the
    // first. One of another class would leave the field null.
    MonoObject* second = Behaviour("BoolThenInt");
    ScriptFieldsUnderTest fields = New("ReferenceFields");
    Fill(fields, first, second);
    ReplaceOneID functor(GetInstanceIDFromScriptingWrapper(first), GetInstanceIDFromScriptingWrapper(second));

    // The second argument decides whether new IDs are written back. With false the functor is
    // asked for each reference and its answer is dropped.
    RemapPPtrTransfer visiting(0, false);
    visiting.SetGenerateIDFunctor(&functor);
    fields.Transfer(visiting);
    // The null references are counted as well: asset, component and the second array element are
    // among the eight.
    EXPECT_EQ(functor.m_Calls, 8); // other, anyBehaviour, asset, component, two array and two list elements
    EXPECT_EQ(functor.m_LastFlags, kScriptFieldMetaFlag);
    EXPECT_EQ(Get<MonoObject*>(fields, "other"), first);

    RemapPPtrTransfer rewriting(0, true);
    rewriting.SetGenerateIDFunctor(&functor);
    fields.Transfer(rewriting);
    EXPECT_EQ(Get<MonoObject*>(fields, "other"), second);
    // The functor answers an ID it does not look for unchanged, so the null element stays null.
    EXPECT_EQ(Describe(Get<MonoObject*>(fields, "others")), "[BoolThenInt,null,]");
    EXPECT_EQ(Get<MonoObject*>(fields, "anyBehaviour"), second);
    MonoArray* others = Get<MonoArray*>(fields, "others");
    // The dump shows just the class, which both behaviours share, so the pointer has to be looked
    // at to see that the element was replaced.
    EXPECT_EQ(static_cast<MonoObject**>(GetScriptingArrayStart(others))[0], second);
}

TEST_F(ScriptReferenceFieldTest, ALoadingThreadReadResolvesReferencesUnderTheCreationLock)
{
    MonoObject* first = Behaviour("BoolThenInt");
    ScriptFieldsUnderTest source = New("ReferenceFields");
    Set(source, "other", first);
    const StoredData stored = WriteStoredData(source);
    ScriptFieldsUnderTest read = New("ReferenceFields");
    MemoryCacherVectorRead cacher(stored.bytes);
    StreamedBinaryRead<false> reader;
    // The flag alone tells the reader that it is on a loading thread; the test itself runs on one
    // thread. Resolving on that path has to give the same wrapper as the ordinary read.
    reader.Init(kTransferOnLoadingThread).InitRead(cacher, 0, UInt32(stored.bytes.size()));
    read.Transfer(reader);
    EXPECT_EQ(Get<MonoObject*>(read, "other"), first);
}
} // namespace

namespace
{
class ScriptWrapperFieldTest : public ScriptFieldTest
{
protected:
    template <class Record> static Record* RecordOf(const ScriptFieldsUnderTest& fields, const char* name)
    {
        // The managed wrapper holds a pointer to a native record. The cast is unchecked, so Record
        // has to be the type behind the named field, and the pointer still belongs to the wrapper.
        return static_cast<Record*>(GetNativePointerFromScriptingObject(Get<MonoObject*>(fields, name)));
    }
    template <class Record> static Record* ElementRecord(MonoObject* array, int index)
    {
        // An array of references is a row of object pointers. The element itself may be null,
        // while the index is not checked here.
        MonoObject* element = static_cast<MonoObject**>(GetScriptingArrayStart(reinterpret_cast<MonoArray*>(array)))[index];
        return static_cast<Record*>(GetNativePointerFromScriptingObject(element));
    }
};

TEST_F(ScriptWrapperFieldTest, WrappedRecordsAreNodesOfTheirOwnLayout)
{
    // The wrapper itself does not appear: the field's node has the layout of the native record.
    // The sizes add up from it, such as 4 x 4 = 16 for the four ints of a RectOffset, or 8 + 16 =
    // 24 for a handle and a colour of four floats.
    const std::string nodes = Nodes("WrapperFields");
    for (const char* expected :
         {"offset RectOffset 16 0x800\n  m_Left int 4 0x800\n  m_Right int 4 0x800\n  m_Top int 4 0x800\n"
          "  m_Bottom int 4 0x800\n",
          "gradient GradientNEW ", "curve AnimationCurve -1 0x800 v2\n", "  m_RichText bool 1 0x4800\n",
          "  m_StretchHeight bool 1 0x4800\n", "  m_Normal GUIStyleState 24 0x800\n    m_Background PPtr<Texture2D> 8 0x800\n",
          "offsets vector -1 0x800\n  Array Array -1 0x800\n    size SInt32 4 0x800\n    data RectOffset 16 0x800\n",
          "styles vector -1 0x8800\n  Array Array -1 0x8800\n    size SInt32 4 0x800\n    data GUIStyle -1 0x8800\n"})
        EXPECT_NE(nodes.find(expected), std::string::npos) << expected << "in\n" << nodes;
}

TEST_F(ScriptWrapperFieldTest, NullFieldsGetWrappersAndRecordsRoundTrip)
{
    ScriptFieldsUnderTest source = New("WrapperFields");
    EXPECT_EQ(Get<MonoObject*>(source, "curve"), nullptr);
    // Writing gives the null fields their wrappers, which the following lines rely on to reach the
    // native records.
    const StoredData defaults = WriteStoredData(source);
    ASSERT_NE(RecordOf<AnimationCurve>(source, "curve"), nullptr);
    EXPECT_EQ(RecordOf<AnimationCurve>(source, "curve")->GetKeyCount(), 0);
    ASSERT_NE(RecordOf<GUIStyle>(source, "style"), nullptr);

    // The records are changed straight through their pointers, without any managed code. The
    // fourth number of the key is the outSlope looked at below.
    RecordOf<AnimationCurve>(source, "curve")->GetKeys().push_back({1, 2, 3, 4});
    GradientColorKey colorKeys[] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 1, 1), 0.5f}};
    GradientAlphaKey alphaKeys[] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    RecordOf<GradientNEW>(source, "gradient")->SetKeys(colorKeys, 2, alphaKeys, 2);
    *RecordOf<RectOffset>(source, "offset") = {1, 2, 3, 4};
    GUIStyle& style = *RecordOf<GUIStyle>(source, "style");
    style.m_Name = "box";
    // These fractions are exact in binary, so the value read back can be compared without a
    // tolerance.
    style.m_OnFocused.m_TextColor = ColorRGBAf(0.5f, 0.25f, 0.125f, 1);
    style.m_Overflow.m_Top = 9;
    style.m_StretchHeight = true;

    for (int pass = 0; pass < 3; ++pass)
    {
        ScriptFieldsUnderTest read = ReadBack(source, "WrapperFields", pass);
        ASSERT_EQ(RecordOf<AnimationCurve>(read, "curve")->GetKeyCount(), 1) << pass;
        EXPECT_EQ(RecordOf<AnimationCurve>(read, "curve")->GetKey(0).outSlope, 4.0f) << pass;
        // The gradient keeps its times as integers: the 0.5 set for the second colour key is
        // 32768, half of 65536.
        EXPECT_EQ(RecordOf<GradientNEW>(read, "gradient")->GetColorTime(1), 32768) << pass;
        EXPECT_EQ(RecordOf<RectOffset>(read, "offset")->m_Bottom, 4) << pass;
        GUIStyle& readStyle = *RecordOf<GUIStyle>(read, "style");
        EXPECT_EQ(readStyle.m_Name, "box") << pass;
        EXPECT_EQ(readStyle.m_OnFocused.m_TextColor.g, 0.25f) << pass;
        EXPECT_EQ(readStyle.m_Overflow.m_Top, 9) << pass;
        EXPECT_TRUE(readStyle.m_StretchHeight) << pass;
    }
}

TEST_F(ScriptWrapperFieldTest, NullArrayElementsReadBackAsWrappersHoldingTheStoredRecord)
{
    ScriptFieldsUnderTest source = New("WrapperFields");
    // Both objects get null elements, so a wrapper found after the read must have been made by the
    // read itself.
    Call(source.instance, "NullElements");
    const StoredData stored = WriteStoredData(source);
    ScriptFieldsUnderTest read = New("WrapperFields");
    Call(read.instance, "NullElements");
    SafeReadStoredData(stored.tree, stored.bytes, read);
    MonoObject* styles = Get<MonoObject*>(read, "styles");
    MonoArray* items = nullptr;
    // The list is an object of its own, and its elements are in the array held by its field
    // _items. Its own address must not be handed to ElementRecord, which expects an array.
    mono_field_get_value(styles, mono_class_get_field_from_name(mono_object_get_class(styles), "_items"), &items);
    ASSERT_NE(ElementRecord<GUIStyle>(reinterpret_cast<MonoObject*>(items), 0), nullptr);
    // No style was ever set, so this value comes from the default record that was written in place
    // of the null element.
    EXPECT_TRUE(ElementRecord<GUIStyle>(reinterpret_cast<MonoObject*>(items), 0)->m_RichText);
    ASSERT_NE(ElementRecord<RectOffset>(Get<MonoObject*>(read, "offsets"), 0), nullptr);
}

TEST_F(ScriptWrapperFieldTest, RemappingAGUIStyleRewritesItsNineHandles)
{
    ScriptFieldsUnderTest fields = New("StyleOnly");
    GUIStyle& style = *RecordOf<GUIStyle>(fields, "style");
    // The states get 2, 4, 6 and so on, all different, so a handle rewritten twice or mixed up
    // with another would show.
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
        style.GetStyleState(i).m_Background.SetInstanceID(2 * (i + 1));
    style.m_Font.SetInstanceID(100);
    class AddThousand : public GenerateIDFunctor
    {
    public:
        SInt32 GenerateInstanceID(SInt32 id, TransferMetaFlags flags) override
        {
            // The flags are gathered over all the calls, so the test sees each bit that came with
            // at least one handle.
            m_Flags |= int(flags);
            ++m_Calls;
            return id + 1000;
        }
        int m_Calls = 0;
        int m_Flags = 0;
    } functor;
    // Here the second argument is true, so the new IDs go back into the native record behind the
    // wrapper.
    RemapPPtrTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    fields.Transfer(remap);
    // One call for the background of each state and one for the font, and no second visit to any
    // of them.
    EXPECT_EQ(functor.m_Calls, 9);
    EXPECT_EQ(functor.m_Flags & kScriptFieldMetaFlag, kScriptFieldMetaFlag);
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
        EXPECT_EQ(style.GetStyleState(i).m_Background.GetInstanceID(), 1000 + 2 * (i + 1)) << i;
    EXPECT_EQ(style.m_Font.GetInstanceID(), 1100);
}

TEST_F(ScriptWrapperFieldTest, AWrapperWithoutARecordIsNeverDereferenced)
{
    ScriptFieldsUnderTest source = New("WrapperFields");
    // Measured while the wrapper still has its record, to compare with the size without it.
    const size_t size = WriteStoredData(source).bytes.size();
    MonoObject* style = Get<MonoObject*>(source, "style");
    // The pointer is kept here, because the next line takes it from the wrapper and nothing else
    // in the test refers to the record.
    GUIStyle* record = RecordOf<GUIStyle>(source, "style");
    SetNativePointerOnScriptingObject(style, nullptr);
    const StoredData stored = WriteStoredData(source);
    // The style still takes up its full length. If it were skipped, all the fields behind it would
    // be read from the wrong place.
    EXPECT_EQ(stored.bytes.size(), size);
    // Both readers have to pass over the stored style without a record to put it into, and the
    // first one uses the order of the bytes alone.
    StreamedReadStoredData<false>(stored.bytes, source);
    SafeReadStoredData(stored.tree, stored.bytes, source);
    // The wrapper gets its record back, so that it does not outlive the test without one.
    SetNativePointerOnScriptingObject(style, record);
}
} // namespace

namespace
{
// Renames every node of the stored type to another type name.
void RenameStoredType(TypeTree& node, const std::string& from, const std::string& to)
{
    if (node.m_Type == from)
        node.m_Type = to;
    // The children are visited whether or not their parent was renamed, so types nested inside a
    // renamed one are reached too.
    for (TypeTree& child : node.m_Children)
        RenameStoredType(child, from, to);
}

TEST_F(ScriptWrapperFieldTest, OlderTypeNamesOfStylesOffsetsAndTextureHandlesAreAccepted)
{
    ScriptFieldsUnderTest source = New("StyleOnly");
    GUIStyle& style = *RecordOf<GUIStyle>(source, "style");
    style.m_Hover.m_Background.SetInstanceID(42);
    style.m_Padding.m_Left = 6;
    style.m_Name = "older";
    // Not constant, because the tree is rewritten below. The bytes and the field names stay as
    // they are, so the type names are all that differs from current data.
    StoredData stored = WriteStoredData(source);
    // Three different types end up under one name, so the reader cannot tell them apart by it and
    // has to go by the field it is filling.
    for (const char* current : {"GUIStyle", "GUIStyleState", "RectOffset"})
        RenameStoredType(stored.tree, current, "Generic Mono");
    RenameStoredType(stored.tree, "PPtr<Texture2D>", "PPtr<$Texture2D>");
    // Makes sure that the renaming has reached the tree; otherwise the read would succeed on the
    // current names and prove nothing.
    ASSERT_EQ(FindByPath(stored.tree, "style")->m_Type, "Generic Mono");

    ScriptFieldsUnderTest read = New("StyleOnly");
    SafeReadStoredData(stored.tree, stored.bytes, read);
    GUIStyle& readStyle = *RecordOf<GUIStyle>(read, "style");
    // One value from each renamed type is checked: the style itself, a texture handle within one
    // of its states, and an offset.
    EXPECT_EQ(readStyle.m_Name, "older");
    EXPECT_EQ(readStyle.m_Hover.m_Background.GetInstanceID(), 42);
    EXPECT_EQ(readStyle.m_Padding.m_Left, 6);
}
} // namespace

namespace
{
TEST_F(ScriptFieldTest, FieldSelectionMatchesReflectionOverTheSameClasses)
{
    for (const char* className : {"Selection", "PlainDerived", "PrivateDerived", "ValueFields", "ArrayFields",
                                  "ReferenceFields", "WrapperFields", "Outer", "BenchmarkFields"})
    {
        MonoClass* klass = GameClass(className);
        ASSERT_NE(klass, nullptr) << className;
        // Managed code expects the class as its reflection object, not as the runtime's own class
        // pointer.
        void* arguments[] = {mono_type_get_object(mono_domain_get(), mono_class_get_type(klass))};
        MonoObject* result = nullptr;
        ASSERT_TRUE(InvokeManagedStaticMethod(kTestGameAssembly, "TestGame", "SerializationOracle", "FieldNames",
                                              arguments, 1, &result));
        ScriptFieldsUnderTest fields = New(className);
        std::string walked;
        // The managed side ends each name with a space too, so the texts can be compared directly.
        // This fixes the order of the fields as well as their choice, for the top level only.
        for (const TypeTree& child : GenerateStoredTree(fields).m_Children)
            walked += child.m_Name + " ";
        // The two lists are made independently, one by the native walk and one through reflection,
        // so a change to the selection rules has to be made on both sides.
        EXPECT_EQ(walked, ScriptingStringToCpp(reinterpret_cast<MonoString*>(result))) << className;
    }
}
} // namespace
