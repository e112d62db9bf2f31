// Serialized files whose every byte is laid out here from the file layout (header words, metadata fields,
// object fields), not produced by the engine's writer or metadata writer, so that a fault shared by the
// writer and the reader cannot hide. Objects start at positions that are not multiples of 4; the
// alignment inside an object follows the stream position.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Tests/SerializedFileTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Bytes appended in the file's byte order; positions are those of the file.
class ByteLayout
{
public:
    explicit ByteLayout(bool bigEndian) : m_BigEndian(bigEndian) {}

    void Byte(UInt8 value) { m_Bytes.push_back(value); }
    void Bytes(const std::vector<UInt8>& values)
    {
        m_Bytes.insert(m_Bytes.end(), values.begin(), values.end());
    }
    void Word16(UInt16 value) { Number(value, 2, m_BigEndian); }
    void Word32(UInt32 value) { Number(value, 4, m_BigEndian); }
    void Word64(UInt64 value) { Number(value, 8, m_BigEndian); }
    void BigEndianWord32(UInt32 value) { Number(value, 4, true); }
    void Text(const std::string& text)
    {
        Bytes(std::vector<UInt8>(text.begin(), text.end()));
        Byte(0);
    }
    // A stored string: its length, its bytes, zeros up to the next multiple of 4 of the file position.
    void String(const std::string& text)
    {
        Word32(UInt32(text.size()));
        Bytes(std::vector<UInt8>(text.begin(), text.end()));
        PadTo(4);
    }
    void PadTo(size_t multiple)
    {
        while (m_Bytes.size() % multiple != 0)
            Byte(0);
    }
    void PatchBigEndianWord32(size_t at, UInt32 value)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes[at + size_t(i)] = UInt8(value >> (24 - 8 * i));
    }
    size_t Size() const { return m_Bytes.size(); }
    dynamic_array<UInt8> Finished() const
    {
        dynamic_array<UInt8> bytes;
        bytes.assign(m_Bytes.data(), m_Bytes.data() + m_Bytes.size());
        return bytes;
    }

private:
    void Number(UInt64 value, int size, bool bigEndian)
    {
        for (int i = 0; i < size; ++i)
            Byte(UInt8(value >> (8 * (bigEndian ? size - 1 - i : i))));
    }

    bool m_BigEndian;
    std::vector<UInt8> m_Bytes;
};

// One object of a hand-laid file: its entry and the code that lays its bytes at the file's position.
struct LaidObject
{
    SInt32 pathID;
    SInt16 classID;
    size_t skipBefore;    // zero bytes before the object, to move its start off a multiple of 4
    SInt32 sizeShortfall; // bytes the entry's size claims less than were laid out
    void (*lay)(ByteLayout&);
    size_t start = 0; // filled while laying out
    size_t size = 0;
};

void LayMetadataEntries(ByteLayout& file, const std::vector<LaidObject>& objects, size_t dataOffset)
{
    file.Word32(0); // no type trees: a stripped file
    file.Word32(0); // 4-byte path IDs
    file.Word32(UInt32(objects.size()));
    for (const LaidObject& object : objects)
    {
        file.Word32(UInt32(object.pathID));
        file.Word32(UInt32(object.start - dataOffset));
        file.Word32(UInt32(SInt32(object.size) - object.sizeShortfall));
        file.Word32(UInt32(object.classID)); // type ID
        file.Word16(UInt16(object.classID));
        file.Word16(0); // not destroyed
    }
    file.Word32(0); // no external references
    file.Text("");  // closing text
}

void LayObjects(ByteLayout& file, std::vector<LaidObject>& objects)
{
    for (LaidObject& object : objects)
    {
        for (size_t i = 0; i < object.skipBefore; ++i)
            file.Byte(0);
        object.start = file.Size();
        object.lay(file);
        object.size = file.Size() - object.start;
    }
}

// Version 9: header, metadata right after it, data from a data offset that is a multiple of 16. The
// entries' byte starts are relative to the data offset, so the objects are laid out first.
dynamic_array<UInt8> LayVersion9File(bool bigEndian, std::vector<LaidObject>& objects)
{
    // The metadata size does not depend on where the objects go.
    ByteLayout probe(bigEndian);
    probe.Text("4.1.3f3");
    probe.Word32(5);
    LayMetadataEntries(probe, objects, 0);
    const size_t metadataSize = probe.Size();
    const size_t dataOffset = (20 + metadataSize + 15) / 16 * 16;

    ByteLayout data(bigEndian);
    for (size_t i = 0; i < dataOffset; ++i)
        data.Byte(0);
    LayObjects(data, objects);

    ByteLayout file(bigEndian);
    file.BigEndianWord32(UInt32(metadataSize));
    file.BigEndianWord32(UInt32(data.Size()));
    file.BigEndianWord32(9);
    file.BigEndianWord32(UInt32(dataOffset));
    file.Byte(bigEndian ? 1 : 0);
    file.Byte(0);
    file.Byte(0);
    file.Byte(0);
    file.Text("4.1.3f3");
    file.Word32(5); // target platform
    LayMetadataEntries(file, objects, dataOffset);
    dynamic_array<UInt8> bytes = data.Finished();
    const dynamic_array<UInt8> head = file.Finished();
    std::copy(head.begin(), head.end(), bytes.begin());
    return bytes;
}

// Version 8: header, objects from position 20 (positions from the file's start), then the metadata
// region at the end: the endianness byte and the metadata.
dynamic_array<UInt8> LayVersion8File(bool bigEndian, std::vector<LaidObject>& objects)
{
    ByteLayout file(bigEndian);
    for (int i = 0; i < 5; ++i)
        file.BigEndianWord32(0); // patched below
    LayObjects(file, objects);
    const size_t regionStart = file.Size();
    file.Byte(bigEndian ? 1 : 0);
    file.Text("4.1.3f3");
    file.Word32(5);
    LayMetadataEntries(file, objects, 0);
    file.PatchBigEndianWord32(0, UInt32(file.Size() - regionStart));
    file.PatchBigEndianWord32(4, UInt32(file.Size()));
    file.PatchBigEndianWord32(8, 8);
    return file.Finished();
}

// A game object with no components, layer 5, the name "Cube" and tag 0x0707 (a 7 in either byte); the last
// byte is m_IsActive.
template <UInt8 kIsActiveByte> void LayGameObject(ByteLayout& file)
{
    file.Word32(0); // m_Component: no elements
    file.Word32(5); // m_Layer
    file.String("Cube");
    file.Word16(0x0707);      // m_Tag
    file.Byte(kIsActiveByte); // m_IsActive
}

// A class whose subsystem is not built: its name (empty, the same in both byte orders), then 52 bytes of
// its own.
void LayPlaceholder(ByteLayout& file)
{
    file.Word32(0); // m_Name
    for (int i = 0; i < 52; ++i)
        file.Byte(UInt8(0x40 + i));
}

void LaySerializeTestObject(ByteLayout& file)
{
    file.Word32(UInt32(-7)); // m_Int
    file.Word32(0x40200000); // m_Float 2.5
    file.Byte(0xAB);         // m_Byte
    file.Byte(1);            // m_Flag
    file.PadTo(4);
    file.Word16(UInt16(-300)); // m_Short
    file.PadTo(4);
    file.Word64(0x0102030405060708ull); // m_Wide
    file.Word64(0xC00C000000000000ull); // m_Double -3.5
    file.String("abc");                 // m_Text
    file.Word32(2);                     // m_Values
    file.Word32(11);
    file.Word32(UInt32(-12));
}

class HandLaidFileTest : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override { InitializeSerializeTestClasses(); }

    Object* Read(SerializedFile& file, SInt32 pathID)
    {
        Object* object = nullptr;
        file.ReadObject(pathID, 0, kCreateObjectDefault, true, nullptr, nullptr, &object);
        return m_Objects.Adopt(object);
    }

    // Lays a version-9 file holding only `laid` (as path ID 1) in the test's byte order and reads the
    // object. Answers it, its place in `laid` and the bytes it was laid out as in `stored`.
    Object* LayAndRead(LaidObject& laid, std::vector<UInt8>* stored = nullptr)
    {
        std::vector<LaidObject> objects = {laid};
        const dynamic_array<UInt8> bytes = LayVersion9File(GetParam(), objects);
        laid = objects[0];
        if (stored != nullptr)
            stored->assign(bytes.begin() + objects[0].start,
                           bytes.begin() + objects[0].start + objects[0].size);
        SerializedFile file;
        MemoryFile memory(bytes);
        EXPECT_TRUE(memory.Open(file));
        return Read(file, 1);
    }

    ScopedTestObjects m_Objects;
};

const std::vector<LaidObject> kMixedObjects = {
    {1, SInt16(ClassID(GameObject)), 1, 0, &LayGameObject<1>},
    {2, SInt16(CLASS_SerializeTestObject), 3, 0, &LaySerializeTestObject},
};
} // namespace

TEST_P(HandLaidFileTest, ObjectsAtUnalignedStartsReadInBothLayouts)
{
    const bool bigEndian = GetParam();
    for (int version : {8, 9})
    {
        std::vector<LaidObject> objects = kMixedObjects;
        const dynamic_array<UInt8> bytes =
            version == 9 ? LayVersion9File(bigEndian, objects) : LayVersion8File(bigEndian, objects);
        ASSERT_NE(objects[0].start % 4, 0u);
        ASSERT_NE(objects[1].start % 4, 0u);

        ScopedLogCatcher log;
        SerializedFile file;
        MemoryFile memory(bytes);
        ASSERT_TRUE(memory.Open(file)) << "version " << version;
        EXPECT_EQ(file.IsBigEndian(), bigEndian);
        ASSERT_EQ(file.GetObjects().size(), 2u);

        Zelta::GameObject* go = dynamic_pptr_cast<Zelta::GameObject>(Read(file, 1));
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->GetLayer(), 5u);
        EXPECT_STREQ(go->GetName(), "Cube");
        EXPECT_EQ(go->GetTag(), 0x0707u);
        EXPECT_TRUE(go->IsSelfActive());

        SerializeTestObject* test = dynamic_pptr_cast<SerializeTestObject>(Read(file, 2));
        ASSERT_NE(test, nullptr);
        EXPECT_EQ(test->m_Int, -7);
        EXPECT_EQ(test->m_Float, 2.5f);
        EXPECT_EQ(test->m_Byte, 0xAB);
        EXPECT_TRUE(test->m_Flag);
        EXPECT_EQ(test->m_Short, -300);
        EXPECT_EQ(test->m_Wide, 0x0102030405060708ull);
        EXPECT_EQ(test->m_Double, -3.5);
        EXPECT_EQ(test->m_Text, "abc");
        EXPECT_EQ(test->m_Values, (std::vector<SInt32>{11, -12}));
        EXPECT_EQ(log.Count(), 0u) << (log.Count() != 0 ? log.All()[0] : "");
    }
}

TEST_P(HandLaidFileTest, StoredBoolByteOtherThanZeroOrOneReadsAsTrue)
{
    LaidObject laid = {1, SInt16(ClassID(GameObject)), 2, 0, &LayGameObject<2>};
    Object* object = LayAndRead(laid);
    Zelta::GameObject* go = dynamic_pptr_cast<Zelta::GameObject>(object);
    ASSERT_NE(go, nullptr);
    // Compared as numbers: a bool holding a byte other than 0 or 1 passes both EXPECT_TRUE and EXPECT_FALSE.
    EXPECT_EQ(int(go->IsSelfActive()), 1);
    EXPECT_EQ(int(!go->IsSelfActive()), 0);
}

TEST_P(HandLaidFileTest, ObjectCutShortReadsZerosFromTheFirstReadPastItsEnd)
{
    // The entry claims 2 bytes less: the tag's second byte and m_IsActive lie outside the object.
    ScopedLogCatcher log;
    LaidObject laid = {1, SInt16(ClassID(GameObject)), 1, 2, &LayGameObject<1>};
    Object* object = LayAndRead(laid);
    Zelta::GameObject* go = dynamic_pptr_cast<Zelta::GameObject>(object);
    ASSERT_NE(go, nullptr);
    EXPECT_STREQ(go->GetName(), "Cube");
    EXPECT_EQ(go->GetTag(), 0u);
    EXPECT_EQ(int(go->IsSelfActive()), 0) << "no byte of the failed tag read may become m_IsActive";
    const size_t claimedEnd = laid.start + laid.size - 2;
    EXPECT_TRUE(log.Contains("[Position out of bounds! " + std::to_string(claimedEnd + 1) + " > " +
                             std::to_string(claimedEnd) + "]"));
}

TEST_P(HandLaidFileTest, PlaceholderClassKeepsItsStoredDataAndWritesItBack)
{
    ScopedLogCatcher log;
    std::vector<UInt8> stored;
    LaidObject laid = {1, SInt16(CLASS_SerializeTestPlaceholder), 0, 0, &LayPlaceholder};
    Object* placeholder = LayAndRead(laid, &stored);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->GetClassName(), "SerializeTestPlaceholder");
    EXPECT_EQ(log.Count(), 0u) << (log.Count() != 0 ? log.All()[0] : "");

    dynamic_array<UInt8> written;
    WriteObjectToVector(*placeholder, &written);
    EXPECT_EQ(std::vector<UInt8>(written.begin(), written.end()), stored);

    // A copy carries the class's own data too.
    Object* copy = m_Objects.Adopt(Object::Produce(CLASS_SerializeTestPlaceholder));
    CopySerialized(*placeholder, *copy);
    WriteObjectToVector(*copy, &written);
    EXPECT_EQ(std::vector<UInt8>(written.begin(), written.end()), stored);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, HandLaidFileTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "BigEndian" : "LittleEndian"; });
