// Serialized files: every version in both byte orders read back into the same objects, the header and
// metadata rejections with their messages, and the object table.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/Tests/SerializedFileTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{
// Test helpers that return a value can't use the ASSERT macros, which need a void function. A
// failed Finish is therefore recorded as a test failure, and whatever bytes exist are still
// returned. Callers that depend on the content assert that the array is not empty.
dynamic_array<UInt8> Finished(const SerializedFileWriter& writer)
{
    dynamic_array<UInt8> bytes;
    EXPECT_TRUE(writer.Finish(bytes));
    return bytes;
}

// The fixture offers two routes through the format. Tests either let SerializedFileWriter lay out
// a whole file, or take raw object bytes from Serialize and a tree from GeneratedTree and place
// them in metadata they fill in themselves. Both routes end in Read, which goes through
// SerializedFile::ReadObject.
class SerializedFileTest : public testing::Test
{
protected:
    // Google Test builds a new fixture for each test, so this runs many times in one process. The
    // test classes have to be registered before an object can be produced from its class ID.
    void SetUp() override { InitializeSerializeTestClasses(); }

    // Reads pathID of an opened file into a newly produced object.
    template <class T> T* Read(SerializedFile& file, SInt32 pathID, bool* changed = nullptr)
    {
        // A null object asks ReadObject to produce a new one from the stored class ID. Tests that
        // read into a live object call ReadObject directly and pass that object's address instead.
        Object* object = nullptr;
        TypeTree* oldType = nullptr;
        bool didChange = false;
        // The fourth argument decides whether the object becomes persistent: with true here the
        // round trip sees IsPersistent() hold, while the size-mismatch test passes false and sees
        // the opposite.
        file.ReadObject(pathID, 0, kCreateObjectDefault, true, &oldType, &didChange, &object);
        // Adopting comes before the cast, so an object of an unexpected class is still handed over
        // when the cast below gives null. Adopt also receives null when nothing was read, as for a
        // destroyed or unlisted path ID.
        m_Objects.Adopt(object);
        if (changed != nullptr)
            *changed = didChange;
        // The result is null both when no object was read and when the object is not a T, so
        // callers assert on it before use.
        return dynamic_pptr_cast<T>(object);
    }

    // The object serialized on its own, as the data of a hand-built file.
    static dynamic_array<UInt8> Serialize(SerializeTestObject& object, bool bigEndian)
    {
        SerializedFileWriter::Settings settings;
        settings.bigEndian = bigEndian;
        settings.typeTrees = false;
        SerializedFileWriter writer(settings);
        writer.AddObject(1, object);
        dynamic_array<UInt8> file;
        writer.Finish(file);
        SerializedFile reader;
        MemoryFile memory(file);
        EXPECT_TRUE(memory.Open(reader));
        const SerializedObjectInfo& info = reader.GetObjects()[0];
        dynamic_array<UInt8> bytes;
        // In an opened file byteStart counts from the start of the file, not from the data
        // section, so it indexes the file buffer directly. In hand-filled metadata the same field
        // counts from the start of the data.
        bytes.assign(file.data() + info.byteStart, file.data() + info.byteStart + info.byteSize);
        return bytes;
    }

    // Builds the tree from the class as it is now, so a file that stores it unchanged should
    // compare equal on load. Callers put the address of the returned tree into the metadata, so
    // their copy must outlive the writing of the file.
    static TypeTree GeneratedTree(Object& object)
    {
        TypeTree tree;
        GenerateTypeTree(object, tree, 0);
        return tree;
    }

    // Lives as long as the fixture, so references returned by Make stay usable through the whole
    // test body, including as expected values after files have been read back.
    ScopedTestObjects m_Objects;
};

// ---- round trips ------------------------------------------------------------------------------------

struct WrittenFileCase
{
    int version;
    bool bigEndian;
    bool typeTrees;
    bool longPathIDs;
};

// Combines the fixture's helpers with a parameter, so the single TEST_P body below becomes a
// separately named test for each generated case.
class SerializedFileRoundTrip : public SerializedFileTest, public testing::WithParamInterface<WrittenFileCase>
{
};

TEST_P(SerializedFileRoundTrip, WriterOutputReadsBackIntoTheSameObjects)
{
    const WrittenFileCase& param = GetParam();
    SerializedFileWriter::Settings settings;
    settings.version = param.version;
    settings.bigEndian = param.bigEndian;
    settings.typeTrees = param.typeTrees;
    settings.longPathIDs = param.longPathIDs;
    SerializedFileWriter writer(settings);
    // A writer built from unsupported settings reports that here rather than by throwing, so this
    // check has to precede the first AddObject.
    ASSERT_TRUE(writer.IsValid());

    // The IDs cover a negative value, a small one and the largest signed 32-bit value. The last
    // one must also come back from GetHighestID, which would fail if IDs were narrowed or compared
    // as unsigned.
    const SInt32 pathIDs[] = {-7, 1, 0x7fffffff};
    std::vector<SerializeTestObject*> sources;
    for (int i = 0; i < 3; ++i)
    {
        SerializeTestObject& source = m_Objects.Make<SerializeTestObject>();
        // Each object gets a different fill value, 1 to 3, so reading the bytes of the wrong table
        // entry shows up in SameState.
        source.Fill(i + 1);
        sources.push_back(&source);
        ASSERT_TRUE(writer.AddObject(pathIDs[i], source));
    }
    FileIdentifier external;
    external.pathName = "library/other.assets";
    external.type = 2;
    // The first and last GUID words hold different values, and 0xdeadbeef has four distinct bytes,
    // so a missed byte swap or a reversed word order breaks the comparison at the end.
    external.guid.data[0] = 0xdeadbeef;
    external.guid.data[3] = 7;
    writer.AddExternalRef(external);
    const dynamic_array<UInt8> bytes = Finished(writer);
    ASSERT_FALSE(bytes.empty());

    // Files without type trees and without a version text pass only with the version check off.
    const bool needsNoVersionCheck = !param.typeTrees && param.version < kVersionTextAndLongPathIDsVersion;
    SerializedFile file;
    MemoryFile memory(bytes);
    // The catcher is created before the open, so both the open and the object reads are covered. A
    // valid file must produce no message at either stage.
    ScopedLogCatcher log;
    ASSERT_TRUE(memory.Open(file, needsNoVersionCheck ? kTransferNoVersionCheck : 0));
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(file.IsBigEndian(), param.bigEndian);
    EXPECT_EQ(file.HasTypeTrees(), param.typeTrees);
    EXPECT_EQ(file.GetHighestID(), 0x7fffffff);

    for (int i = 0; i < 3; ++i)
    {
        // Starts as true so that the EXPECT_FALSE below proves Read stored a result, instead of
        // passing on an untouched initial value.
        bool changed = true;
        SerializeTestObject* read = Read<SerializeTestObject>(file, pathIDs[i], &changed);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->SameState(*sources[i])) << "path ID " << pathIDs[i];
        EXPECT_FALSE(changed);
        EXPECT_TRUE(read->IsPersistent());
        // Opening with kTransferNoVersionCheck has a visible side effect: objects read from such a
        // file carry kHideAllFlags. Objects of a file opened with options 0 have no hide flags.
        EXPECT_EQ(read->GetHideFlags(), needsNoVersionCheck ? int(Object::kHideAllFlags) : 0);
    }
    EXPECT_EQ(log.Count(), 0u);

    ASSERT_EQ(file.GetExternalRefs().size(), 1u);
    const FileIdentifier& readExternal = file.GetExternalRefs()[0];
    EXPECT_EQ(readExternal.pathName, external.pathName);
    EXPECT_EQ(readExternal.type, external.type);
    EXPECT_TRUE(readExternal.guid == external.guid);
}

// Covers versions 5 to 9, the range the writer accepts. Each version gives four cases from byte
// order and type trees, and four more with long path IDs once the version supports them.
std::vector<WrittenFileCase> AllWrittenFileCases()
{
    std::vector<WrittenFileCase> cases;
    for (int version = 5; version <= 9; ++version)
        for (bool bigEndian : {false, true})
            for (bool typeTrees : {false, true})
                for (bool longPathIDs : {false, true})
                    if (!longPathIDs || version >= kVersionTextAndLongPathIDsVersion)
                        cases.push_back({version, bigEndian, typeTrees, longPathIDs});
    return cases;
}

// Google Test needs unique names made of letters, digits and underscores. Version 9, big-endian,
// with trees and long IDs becomes "v9_big_trees_longIDs"; the ID suffix is left out for short IDs,
// which still keeps the names distinct.
std::string WrittenFileCaseName(const testing::TestParamInfo<WrittenFileCase>& info)
{
    return "v" + std::to_string(info.param.version) + (info.param.bigEndian ? "_big" : "_little") +
           (info.param.typeTrees ? "_trees" : "_stripped") + (info.param.longPathIDs ? "_longIDs" : "");
}

INSTANTIATE_TEST_SUITE_P(Writer, SerializedFileRoundTrip, testing::ValuesIn(AllWrittenFileCases()),
                         WrittenFileCaseName);

// Versions 2 to 4 (and every other one) laid out by hand: the type-tree node layout differs in 2 and 3,
// externals are bare paths before 5.
TEST_F(SerializedFileTest, HandBuiltFilesOfEveryVersionReadBack)
{
    for (int version = 2; version <= 9; ++version)
        for (bool bigEndian : {false, true})
            for (bool typeTrees : {false, true})
            {
                // The three nested loops share one test body, so the trace is what tells a reader
                // of a failure which combination was running.
                SCOPED_TRACE("version " + std::to_string(version) + (bigEndian ? " big" : " little") +
                             (typeTrees ? " trees" : " stripped"));
                SerializeTestObject& source = m_Objects.Make<SerializeTestObject>();
                source.Fill(version);
                SerializedFileMetadata metadata;
                metadata.versionText = kSerializedFileEngineVersion;
                metadata.targetPlatform = 5;
                TypeTree tree = GeneratedTree(source);
                // A stripped file gets an empty type table. The object entry below still names its
                // class, so the reader can produce the object and read it with the class's current
                // layout.
                if (typeTrees)
                    metadata.types.push_back(std::make_pair(SInt32(ClassID(SerializeTestObject)), &tree));
                const dynamic_array<UInt8> data = Serialize(source, bigEndian);
                SerializedObjectInfo info;
                info.pathID = 3;
                // Relative to the start of the data section. The reader adds the data offset, so 0
                // means the first data byte wherever the version's layout puts that section.
                info.byteStart = 0;
                info.byteSize = SInt32(data.size());
                info.typeID = info.classID = ClassID(SerializeTestObject);
                metadata.objects.push_back(info);
                FileIdentifier external;
                external.pathName = "other";
                metadata.externals.push_back(external);

                const dynamic_array<UInt8> bytes = BuildFileByHand(version, bigEndian, metadata, data);
                SerializedFile file;
                MemoryFile memory(bytes);
                // Same rule as in the round trip: without trees and without a version text in the
                // format there is nothing to compare, so the check has to be switched off for the
                // open to succeed.
                const bool stripped = !typeTrees && version < kVersionTextAndLongPathIDsVersion;
                ASSERT_TRUE(memory.Open(file, stripped ? kTransferNoVersionCheck : 0));
                SerializeTestObject* read = Read<SerializeTestObject>(file, 3);
                ASSERT_NE(read, nullptr);
                if (typeTrees && version == kTypeTreeWithoutIndexAndMetaFlagVersion)
                {
                    // Version 3 trees carry no alignment flags, so data written with alignment matches
                    // them only up to the first aligned run.
                    EXPECT_EQ(read->m_Int, source.m_Int);
                    EXPECT_EQ(read->m_Float, source.m_Float);
                    EXPECT_EQ(read->m_Byte, source.m_Byte);
                }
                else
                    EXPECT_TRUE(read->SameState(source));
                ASSERT_EQ(file.GetExternalRefs().size(), 1u);
                EXPECT_EQ(file.GetExternalRefs()[0].pathName, "other");
                if (typeTrees)
                {
                    // oldType is the tree as loaded from the file, and equal records whether it
                    // matches the class's current tree. That flag decides between the plain reader
                    // and the slower field-by-field read against the stored tree.
                    const TypeTree* stored = file.GetTypes().at(ClassID(SerializeTestObject)).oldType;
                    ASSERT_NE(stored, nullptr);
                    // Version 3 stores neither index nor meta flags; equality ignores the index but not
                    // the alignment bit, so the plain reader is used only where both survive.
                    EXPECT_EQ(file.GetTypes().at(ClassID(SerializeTestObject)).equal,
                              version != kTypeTreeWithoutIndexAndMetaFlagVersion);
                }
            }
}

TEST_F(SerializedFileTest, FileOnDiskInsideALargerFileIsReadAtItsOffset)
{
    SerializeTestObject& source = m_Objects.Make<SerializeTestObject>();
    source.Fill(4);
    SerializedFileWriter writer(SerializedFileWriter::Settings{});
    ASSERT_TRUE(writer.AddObject(9, source));
    const dynamic_array<UInt8> bytes = Finished(writer);
    ASSERT_FALSE(bytes.empty());

    // mkstemp replaces the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/serializedfile-XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    const UInt8 prefix[64] = {};
    // The serialized file starts 64 bytes into the disk file. Since its internal offsets count
    // from its own first byte, a reader that ignored the start offset would parse the zero prefix
    // as the header.
    ASSERT_EQ(write(descriptor, prefix, sizeof(prefix)), ssize_t(sizeof(prefix)));
    ASSERT_EQ(write(descriptor, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    // The descriptor is closed before reading, so SerializedFile opens the path on its own and
    // does not share a file position with this writer.
    close(descriptor);

    SerializedFile file;
    // The last argument is where the serialized file begins inside the disk file. Both the header
    // and the object data are then read relative to it.
    ASSERT_TRUE(file.InitializeRead(path, ResourceImageGroup(), 256, 2, 0, sizeof(prefix)));
    EXPECT_EQ(file.GetPathName(), path);
    SerializeTestObject* read = Read<SerializeTestObject>(file, 9);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->SameState(source));
    // Runs after the object has been read. POSIX allows a name to be removed even while the file
    // behind it is open.
    std::remove(path);
}

TEST_F(SerializedFileTest, WriterRefusesVersionsAndLayoutsItCannotWrite)
{
    ScopedLogCatcher log;
    // The values just outside both ends of the writable range. Reading goes lower than writing:
    // versions 2 to 4 can be opened, but tests have to build them by hand.
    for (int version : {4, 10})
    {
        SerializedFileWriter::Settings settings;
        settings.version = version;
        EXPECT_FALSE(SerializedFileWriter(settings).IsValid());
    }
    SerializedFileWriter::Settings settings;
    // Version 6 is writable with short IDs, as the round trip shows, so the refusal here comes
    // from the long path IDs alone. The message names both the version and the option.
    settings.version = 6;
    settings.longPathIDs = true;
    EXPECT_FALSE(SerializedFileWriter(settings).IsValid());
    EXPECT_TRUE(log.Contains("cannot write format version 6 with long path IDs"));
}

// ---- header -----------------------------------------------------------------------------------------

// A valid version-9 file of one object; tests damage a copy.
dynamic_array<UInt8> OneObjectFile(Object& object, int version = 9)
{
    SerializedFileWriter::Settings settings;
    settings.version = version;
    SerializedFileWriter writer(settings);
    writer.AddObject(1, object);
    const dynamic_array<UInt8> bytes = Finished(writer);
    return bytes;
}

// Header words are big-endian whatever byte order the metadata and data use. SetHeaderWord(b, 8,
// 10) writes 00 00 00 0A to bytes 8 to 11. The offsets used below are 0 for the metadata size, 4
// for the file size, 8 for the version and 12 for the data offset.
void SetHeaderWord(dynamic_array<UInt8>& bytes, int offset, UInt32 value)
{
    bytes[offset] = UInt8(value >> 24);
    bytes[offset + 1] = UInt8(value >> 16);
    bytes[offset + 2] = UInt8(value >> 8);
    bytes[offset + 3] = UInt8(value);
}

TEST_F(SerializedFileTest, HeaderRejectionsFailTheOpenWithoutAMessage)
{
    SerializeTestObject& source = m_Objects.Make<SerializeTestObject>();
    const dynamic_array<UInt8> valid9 = OneObjectFile(source, 9);
    const dynamic_array<UInt8> valid8 = OneObjectFile(source, 8);
    // The damage functions are lambdas without captures, which convert to plain function pointers.
    // They work on a copy, and anything they need, such as the file size, they take from the array
    // passed in.
    struct Case
    {
        const char* what;
        const dynamic_array<UInt8>& base;
        void (*damage)(dynamic_array<UInt8>&);
    };
    // Sizes are pushed just over their limit. A metadata size equal to the whole file is already
    // too large, because the header has to fit as well. In the old layout of version 8 the
    // metadata block sits at the end of the file and begins with the endianness byte, so that byte
    // is found at file size minus metadata size. With b[2] = 1 and b[3] = 0x20 the size is 288,
    // and the byte lies 288 from the end. Only the low 16 bits are used, enough for this small
    // file.
    const Case cases[] = {
        {"19 bytes", valid9, [](dynamic_array<UInt8>& b) { b.resize(19); }},
        {"metadata size -1", valid9, [](dynamic_array<UInt8>& b) { SetHeaderWord(b, 0, 0xFFFFFFFFu); }},
        {"version 1", valid9, [](dynamic_array<UInt8>& b) { SetHeaderWord(b, 8, 1); }},
        {"version 10", valid9, [](dynamic_array<UInt8>& b) { SetHeaderWord(b, 8, 10); }},
        {"file size past the stream", valid9,
         [](dynamic_array<UInt8>& b) { SetHeaderWord(b, 4, UInt32(b.size()) + 1); }},
        {"data offset past the file size", valid9,
         [](dynamic_array<UInt8>& b) { SetHeaderWord(b, 12, UInt32(b.size()) + 1); }},
        {"metadata past the file size", valid9,
         [](dynamic_array<UInt8>& b) { SetHeaderWord(b, 0, UInt32(b.size())); }},
        {"endianness 2", valid9, [](dynamic_array<UInt8>& b) { b[16] = 2; }},
        {"old layout, metadata size 0", valid8, [](dynamic_array<UInt8>& b) { SetHeaderWord(b, 0, 0); }},
        {"old layout, metadata larger than the file", valid8,
         [](dynamic_array<UInt8>& b) { SetHeaderWord(b, 0, UInt32(b.size()) + 1); }},
        {"old layout, endianness 7", valid8,
         [](dynamic_array<UInt8>& b) { b[b.size() - (b[3] | b[2] << 8)] = 7; }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // A fresh copy for each case, so one case's damage can't carry over into the next and hide
        // which check rejected the file.
        dynamic_array<UInt8> bytes = test.base;
        test.damage(bytes);
        SerializedFile file;
        MemoryFile memory(bytes);
        ScopedLogCatcher log;
        EXPECT_FALSE(memory.Open(file));
        // Rejection by the header is silent, which sets it apart from a metadata failure, where
        // the corrupted-file message is logged. Callers can thus probe whether a file is a
        // serialized file at all.
        EXPECT_EQ(log.Count(), 0u);
    }
}

// ---- metadata checks ----------------------------------------------------------------------------------

TEST_F(SerializedFileTest, TargetPlatformOutsideTheAcceptedListIsRefusedWithItsMessage)
{
    SerializeTestObject& source = m_Objects.Make<SerializeTestObject>();
    // Rejected values are taken from below, between and above accepted ones, so a simple range
    // check would not pass this test.
    for (SInt32 platform : {-2, 0, 1, 8, 13, 26})
    {
        SerializedFileWriter::Settings settings;
        settings.targetPlatform = platform;
        SerializedFileWriter writer(settings);
        writer.AddObject(1, source);
        const dynamic_array<UInt8> bytes = Finished(writer);
        SerializedFile file;
        MemoryFile memory(bytes);
        ScopedLogCatcher log;
        // The header is valid here, so the refusal comes while the metadata is read. That is why
        // two messages are expected: the specific reason and then the general corrupted-file one.
        EXPECT_FALSE(memory.Open(file)) << platform;
        EXPECT_TRUE(
            log.Contains("The file can not be loaded because it was created for another build target "
                         "that is not compatible with this platform.\nPlease make sure to build asset "
                         "bundles using the build target platform that it is used by.\nFile's Build "
                         "target is: " +
                         std::to_string(platform) + "\n"));
        EXPECT_TRUE(log.Contains("Failed to read file 'memory file' because it is corrupted."));
    }
    // Accepted platforms are checked through the predicate alone, without building a file for
    // each.
    for (SInt32 platform : {2, 7, 14, 16, 17, 19, 21, 25})
        EXPECT_TRUE(IsAcceptedSerializedFileTargetPlatform(platform)) << platform;
}

TEST_F(SerializedFileTest, StrippedFilesMustCarryThisBuildsVersionText)
{
    SerializeTestObject& source = m_Objects.Make<SerializeTestObject>();
    struct Case
    {
        const char* text;
        bool accepted;
    };
    // Without a line break the text must match exactly, so a trailing space is enough to fail.
    // With one, the number after it decides: "2.6.0\n1" passes although its version differs, and
    // "4.1.3f3\n2" fails although its version matches.
    const Case cases[] = {
        {"4.1.3f3", true},  {"2.6.0\n1", true},  {"4.1.3f3\n1", true}, {"4.1.3f3\n2", false},
        {"4.1.3f2", false}, {"4.1.3f3 ", false}, {"", false}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.text);
        SerializedFileWriter::Settings settings;
        settings.typeTrees = false;
        settings.versionText = test.text;
        SerializedFileWriter writer(settings);
        writer.AddObject(1, source);
        const dynamic_array<UInt8> bytes = Finished(writer);

        SerializedFile file;
        MemoryFile memory(bytes);
        ScopedLogCatcher log;
        EXPECT_EQ(memory.Open(file), test.accepted);
        // The message must appear exactly when the open fails. It quotes the stored text in full,
        // including the part after a line break.
        EXPECT_EQ(log.Contains(std::string("Invalid serialized file version. File: \"memory file\". Expected "
                                           "version: 4.1.3f3. Actual version: ") +
                               test.text + "."),
                  !test.accepted);

        // The check is skipped with the no-version-check option, with type trees and for empty tables.
        SerializedFile unchecked;
        EXPECT_TRUE(memory.Open(unchecked, kTransferNoVersionCheck));
    }
    SerializedFileWriter::Settings settings;
    // A text refused above for stripped files goes into two files that must both open. The first
    // stores type trees, so changed layouts can be handled; the second is stripped but has no
    // objects that could be misread.
    settings.versionText = "4.1.3f3\n2";
    SerializedFileWriter withTrees(settings);
    withTrees.AddObject(1, source);
    settings.typeTrees = false;
    SerializedFileWriter empty(settings);
    for (SerializedFileWriter* writer : {&withTrees, &empty})
    {
        dynamic_array<UInt8> bytes;
        writer->Finish(bytes);
        SerializedFile file;
        MemoryFile memory(bytes);
        EXPECT_TRUE(memory.Open(file));
    }
}

TEST_F(SerializedFileTest, LegacyVersionTextSetsTheLegacyOption)
{
    SerializeTestObject& source = m_Objects.Make<SerializeTestObject>();
    SerializedFileWriter::Settings settings;
    // An old version text passes here because the writer's default settings store type trees; in a
    // stripped file it would be refused.
    settings.versionText = "3.5.0f5";
    SerializedFileWriter writer(settings);
    writer.AddObject(1, source);
    const dynamic_array<UInt8> bytes = Finished(writer);
    SerializedFile file;
    MemoryFile memory(bytes);
    ASSERT_TRUE(memory.Open(file));
    // Masking with both flags ignores other option bits, and comparing with the full mask requires
    // both to be set. A plain non-zero test would pass with either one.
    EXPECT_EQ(file.GetOptions() & (kTransferLegacyFile | kTransferFromSerializedFile),
              kTransferLegacyFile | kTransferFromSerializedFile);
}

TEST_F(SerializedFileTest, ClassID1012IsReadAs1011Everywhere)
{
    SerializeTestObject& source = m_Objects.Make<SerializeTestObject>();
    source.Fill(12);
    SerializedFileMetadata metadata;
    metadata.versionText = kSerializedFileEngineVersion;
    metadata.targetPlatform = 5;
    TypeTree tree = GeneratedTree(source);
    // The old ID is used in the type table and in both ID fields of the object entry. If the
    // reader remapped only some of them, the object would no longer find its tree.
    metadata.types.push_back(std::make_pair(SInt32(1012), &tree));
    const dynamic_array<UInt8> data = Serialize(source, false);
    SerializedObjectInfo info;
    info.pathID = 1;
    info.byteSize = SInt32(data.size());
    info.typeID = info.classID = 1012;
    metadata.objects.push_back(info);

    const dynamic_array<UInt8> bytes = BuildFileByHand(9, false, metadata, data);
    SerializedFile file;
    MemoryFile memory(bytes);
    ASSERT_TRUE(memory.Open(file));
    EXPECT_EQ(file.GetClassID(1), 1011);
    EXPECT_EQ(file.GetObjects()[0].typeID, 1011);
    EXPECT_EQ(file.GetTypes().count(1012), 0u);
    ASSERT_EQ(file.GetTypes().count(1011), 1u);
    SerializeTestObject* read = Read<SerializeTestObject>(file, 1);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->SameState(source));
    // The tree stored under 1012 is compared with the current tree of class 1011. Equality shows
    // that the remapping happens before the class's tree is looked up.
    EXPECT_TRUE(file.GetTypes().at(1011).equal);
}

TEST_F(SerializedFileTest, LongPathIDsKeepTheLow32BitsInBothByteOrders)
{
    for (bool bigEndian : {false, true})
    {
        dynamic_array<UInt8> metadataBytes;
        MetadataWriter writer(metadataBytes, bigEndian);
        writer.WriteString(kSerializedFileEngineVersion);
        // The casts matter: Write picks the field width from the argument type, so the block's
        // layout depends on these types being exact.
        writer.Write(SInt32(5)); // target platform
        writer.Write(SInt32(0)); // types
        writer.Write(SInt32(1)); // long path IDs
        writer.Write(SInt32(1)); // objects
        // High half 5, low half 7. Big-endian order stores the 5 first, so a reader that just took
        // the first four bytes would return 5 there and 7 in little-endian. Both orders must give
        // 7.
        writer.Write(UInt64(0x0000000500000007ull));
        // Start, size and type ID of the entry, followed by the 16-bit class ID and a further
        // 16-bit field. Together they take 16 bytes after the path ID.
        for (SInt32 word : {0, 0, 1011})
            writer.Write(word);
        writer.Write(SInt16(1011));
        writer.Write(UInt16(0));
        writer.Write(SInt32(0)); // externals
        writer.WriteString("");

        MetadataReader reader(metadataBytes.begin(), metadataBytes.end(), bigEndian);
        SerializedFileMetadata metadata;
        ASSERT_TRUE(ReadSerializedFileMetadata(reader, 9, 100, 100, metadata));
        ASSERT_EQ(metadata.objects.size(), 1u);
        EXPECT_EQ(metadata.objects[0].pathID, 7) << bigEndian;
        // The entry stores a start of 0 and the data offset passed in is 100, so the result is 0 +
        // 100.
        EXPECT_EQ(metadata.objects[0].byteStart, 100);
        EXPECT_TRUE(metadata.longPathIDs);
    }
}

TEST_F(SerializedFileTest, ObjectEntriesMustLieInsideTheData)
{
    SerializeTestObject& source = m_Objects.Make<SerializeTestObject>();
    const dynamic_array<UInt8> data = Serialize(source, false);
    struct Case
    {
        const char* what;
        SInt32 byteStart;
        SInt32 byteSize;
        bool accepted;
    };
    const SInt32 size = SInt32(data.size());
    // The limit is inclusive: an object may end exactly at the data end. In the overflow case
    // 0x7ffffff0 + 0x7ffffff0 is 0xFFFFFFE0, which is -32 as a signed 32-bit number and would pass
    // a simple "end <= size" test. The negative start would point in front of the data section.
    const Case cases[] = {
        {"ends at the data end", 0, size, true},   {"one byte beyond", 0, size + 1, false},
        {"starts one byte later", 1, size, false}, {"negative start", -100, 4, false},
        {"negative size", 0, -4, false},           {"overflowing end", 0x7ffffff0, 0x7ffffff0, false},
    };
    // Version 8 keeps its metadata behind the data and version 9 in front of it, so the data
    // section has different bounds inside the file and both need checking.
    for (int version : {8, 9})
        for (const Case& test : cases)
        {
            SCOPED_TRACE(std::string(test.what) + " version " + std::to_string(version));
            SerializedFileMetadata metadata;
            metadata.versionText = kSerializedFileEngineVersion;
            metadata.targetPlatform = 5;
            SerializedObjectInfo info;
            info.pathID = 1;
            info.byteStart = test.byteStart;
            info.byteSize = test.byteSize;
            info.typeID = info.classID = ClassID(SerializeTestObject);
            metadata.objects.push_back(info);
            const dynamic_array<UInt8> bytes = BuildFileByHand(version, false, metadata, data);
            SerializedFile file;
            MemoryFile memory(bytes);
            ScopedLogCatcher log;
            EXPECT_EQ(memory.Open(file), test.accepted);
            EXPECT_EQ(log.Contains("Failed to read file 'memory file' because it is corrupted."),
                      !test.accepted);
        }
}

// The mend: a metadata block that ends inside any field or string is a corrupted file.
TEST_F(SerializedFileTest, MetadataCutShortAnywhereIsACorruptedFile)
{
    for (int version : {2, 3, 5, 6, 9})
        for (bool bigEndian : {false, true})
        {
            SCOPED_TRACE("version " + std::to_string(version) + (bigEndian ? " big" : " little"));
            SerializeTestObject& source = m_Objects.Make<SerializeTestObject>();
            SerializedFileMetadata metadata;
            metadata.versionText = kSerializedFileEngineVersion;
            metadata.targetPlatform = 5;
            TypeTree tree = GeneratedTree(source);
            metadata.types.push_back(std::make_pair(SInt32(ClassID(SerializeTestObject)), &tree));
            const dynamic_array<UInt8> data = Serialize(source, bigEndian);
            SerializedObjectInfo info;
            info.pathID = 1;
            info.byteSize = SInt32(data.size());
            info.typeID = info.classID = ClassID(SerializeTestObject);
            metadata.objects.push_back(info);
            FileIdentifier external;
            external.pathName = "elsewhere";
            metadata.externals.push_back(external);

            dynamic_array<UInt8> block;
            MetadataWriter writer(block, bigEndian);
            WriteSerializedFileMetadata(writer, version, metadata);
            {
                MetadataReader reader(block.begin(), block.end(), bigEndian);
                SerializedFileMetadata whole;
                // The complete block has to parse first. Otherwise the failures in the loop below
                // could come from a badly built block instead of from the cut.
                EXPECT_TRUE(ReadSerializedFileMetadata(reader, version, 0, UInt32(data.size()), whole));
                // The reader allocates a tree for each type and leaves it to the caller of this
                // function. It has to be released under the same memory label it was allocated
                // with.
                for (std::pair<SInt32, TypeTree*>& type : whole.types)
                    ENGINE_DELETE(type.second, kMemTypeTree);
            }
            // Tries every proper prefix, from 0 bytes to one byte less than the block, so the cut
            // falls at least once inside each field and each string.
            for (size_t length = 0; length < block.size(); ++length)
            {
                MetadataReader reader(block.begin(), block.begin() + length, bigEndian);
                SerializedFileMetadata cut;
                EXPECT_FALSE(ReadSerializedFileMetadata(reader, version, 0, UInt32(data.size()), cut))
                    << "cut at " << length;
                // A late cut can fail after trees have already been read. Those stay in the list
                // despite the false result, so the failure path has to release them too.
                for (std::pair<SInt32, TypeTree*>& type : cut.types)
                    ENGINE_DELETE(type.second, kMemTypeTree);
            }
            {
                // An empty block without storage, as a header declaring no metadata gives.
                MetadataReader reader(nullptr, nullptr, bigEndian);
                SerializedFileMetadata none;
                EXPECT_FALSE(ReadSerializedFileMetadata(reader, version, 0, UInt32(data.size()), none));
            }

            // Through the file: the version-9 header's metadata size is lowered by one byte.
            if (version == 9)
            {
                dynamic_array<UInt8> bytes = BuildFileByHand(version, bigEndian, metadata, data);
                SetHeaderWord(bytes, 0, UInt32(block.size() - 1));
                SerializedFile file;
                MemoryFile memory(bytes);
                ScopedLogCatcher log;
                EXPECT_FALSE(memory.Open(file));
                EXPECT_TRUE(log.Contains("Failed to read file 'memory file' because it is corrupted."));
            }
        }
}

TEST_F(SerializedFileTest, CorruptedCountsAndTreesFailWithoutAllocatingForThem)
{
    struct Case
    {
        const char* what;
        void (*write)(MetadataWriter&);
        const char* message; // besides the corrupted-file message
    };
    // Each function continues a block that already holds the version text and platform. The
    // following fields are the type count, the long path ID flag, the object count, the external
    // count and the closing text, so the zeros steer the reader to the count under test.
    const Case cases[] = {
        {"negative type count", [](MetadataWriter& w) { w.Write(SInt32(-1)); }, nullptr},
        {"huge type count", [](MetadataWriter& w) { w.Write(SInt32(0x7fffffff)); }, nullptr},
        {"huge object count",
         [](MetadataWriter& w)
         {
             w.Write(SInt32(0));
             w.Write(SInt32(0));
             // An entry takes 16 bytes besides its path ID, and 0x10000000 times 16 is 2^32, which
             // wraps to 0 in 32 bits. A size check done in 32-bit arithmetic could therefore let
             // this count through.
             w.Write(SInt32(0x10000000));
         },
         nullptr},
        {"negative external count",
         [](MetadataWriter& w)
         {
             w.Write(SInt32(0));
             w.Write(SInt32(0));
             w.Write(SInt32(0));
             w.Write(SInt32(-5));
         },
         nullptr},
        {"child count above 5000",
         [](MetadataWriter& w)
         {
             w.Write(SInt32(1)); // one type
             w.Write(SInt32(1011));
             w.WriteString("SerializeTestObject");
             w.WriteString("Base");
             // The numeric fields of the root tree node, with the child count last. 5001 is one
             // above the limit, and this case has to log its own message in addition to the
             // general one.
             for (SInt32 word : {-1, 0, 0, 1, 0, 5001})
                 w.Write(word);
         },
         "Fatal error while reading file. Header is invalid!"},
        {"unterminated closing text",
         [](MetadataWriter& w)
         {
             for (int i = 0; i < 4; ++i)
                 w.Write(SInt32(0));
             // Raw bytes without a terminating zero at the very end of the block, so a string scan
             // that ignored the block's end would run on into memory behind it.
             w.WriteBytes("abc", 3);
         },
         nullptr},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        dynamic_array<UInt8> block;
        MetadataWriter writer(block, false);
        writer.WriteString(kSerializedFileEngineVersion);
        writer.Write(SInt32(5));
        test.write(writer);

        // The header is put together by hand so that its sizes are consistent with the block. It
        // passes the header checks, and the rejection has to come from the metadata.
        // Zero-initialising it leaves the endianness at 0, matching the MetadataWriter created
        // with bigEndian false.
        SerializedFileHeader header = {};
        header.version = 9;
        header.metadataSize = UInt32(block.size());
        header.dataOffset = kSerializedFileHeaderSize + header.metadataSize;
        // The file ends where its data would start, so there is no data section and no later bytes
        // that a faulty count could consume.
        header.fileSize = header.dataOffset;
        dynamic_array<UInt8> bytes(header.fileSize, 0);
        WriteSerializedFileHeader(header, bytes.data());
        std::memcpy(bytes.data() + kSerializedFileHeaderSize, block.data(), block.size());

        SerializedFile file;
        MemoryFile memory(bytes);
        ScopedLogCatcher log;
        EXPECT_FALSE(memory.Open(file));
        EXPECT_TRUE(log.Contains("Failed to read file 'memory file' because it is corrupted."));
        if (test.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(test.message));
        }
    }
}

// ---- object table and object reads -------------------------------------------------------------------

TEST_F(SerializedFileTest, ObjectTableAnswersAvailabilityClassesAndDestruction)
{
    SerializeTestObject& source = m_Objects.Make<SerializeTestObject>();
    SerializeTestEmpty& empty = m_Objects.Make<SerializeTestEmpty>();
    SerializedFileWriter writer(SerializedFileWriter::Settings{});
    writer.AddObject(20, source);
    writer.AddObject(4, empty);
    const UInt8 raw[4] = {1, 2, 3, 4};
    writer.AddObjectData(8, 999, 999, raw, sizeof(raw), nullptr); // no class registered under 999
    // A path ID can be added once. The second attempt returns false, and the class check for ID 4
    // below confirms that the first object kept its place.
    EXPECT_FALSE(writer.AddObject(4, source));
    const dynamic_array<UInt8> bytes = Finished(writer);

    SerializedFile file;
    MemoryFile memory(bytes);
    ASSERT_TRUE(memory.Open(file));
    EXPECT_TRUE(file.IsAvailable(4));
    EXPECT_FALSE(file.IsAvailable(5));
    EXPECT_EQ(file.GetClassID(20), ClassID(SerializeTestObject));
    EXPECT_EQ(file.GetClassID(4), ClassID(SerializeTestEmpty));
    EXPECT_EQ(file.GetHighestID(), 20);

    std::vector<SInt32> ids;
    file.GetAllFileIDs(&ids);
    // The result is in ascending order although 20 was added before 4. ID 8 is left out because
    // its class 999 isn't registered.
    EXPECT_EQ(ids, (std::vector<SInt32>{4, 20}));

    EXPECT_TRUE(file.MarkObjectDestroyed(20));
    // ID 30 isn't in the file, so the result is false, yet the call still leaves an entry:
    // GetHighestID returns 30 afterwards. IsAvailable stays false for it.
    EXPECT_FALSE(file.MarkObjectDestroyed(30));
    EXPECT_TRUE(file.IsModified());
    EXPECT_FALSE(file.IsAvailable(20));
    EXPECT_FALSE(file.IsAvailable(30));
    EXPECT_EQ(file.GetHighestID(), 30);
    // Cleared so that the second list stands by itself, whether or not GetAllFileIDs appends to
    // what it is given.
    ids.clear();
    file.GetAllFileIDs(&ids);
    EXPECT_EQ(ids, (std::vector<SInt32>{4}));

    // A destroyed or unlisted entry reads nothing; a class without a factory is reported.
    EXPECT_EQ(Read<Object>(file, 20), nullptr);
    EXPECT_EQ(Read<Object>(file, 31), nullptr);
    ScopedLogCatcher log;
    EXPECT_EQ(Read<Object>(file, 8), nullptr);
    EXPECT_TRUE(log.Contains("Could not produce class with ID 999"));

    FileIdentifier added;
    added.pathName = "added";
    // External references can be added to a file opened for reading; this one had none, so the new
    // entry lands at index 0.
    file.AddExternalRef(added);
    ASSERT_EQ(file.GetExternalRefs().size(), 1u);
    EXPECT_EQ(file.GetExternalRefs()[0].pathName, "added");
}

// An earlier layout of SerializeTestObject: it lacks every field after m_Int, stores m_Float first and
// has one field the class no longer knows.
struct OldTestObjectLayout
{
    static const char* GetTypeString() { return "SerializeTestObject"; }
    template <class T> void Transfer(T& transfer)
    {
        TRANSFER(m_Removed);
        TRANSFER(m_Float);
        TRANSFER(m_Int);
    }
    SInt32 m_Removed = 77;
    float m_Float = 2.5f;
    SInt32 m_Int = 1234;
};

TEST_F(SerializedFileTest, ChangedLayoutIsReadFieldByFieldAgainstTheStoredTree)
{
    OldTestObjectLayout old;
    TypeTree tree;
    {
        ProxyTransfer proxy(tree, 0, &old, int(sizeof(old)));
        // Transfer describes only the fields, so the root node is opened and closed by hand around
        // it. The inner scope ends the proxy before the finished tree is used.
        proxy.BeginTransfer("Base", "SerializeTestObject", reinterpret_cast<char*>(&old), 0);
        old.Transfer(proxy);
        proxy.EndTransfer();
    }
    for (bool bigEndian : {false, true})
    {
        dynamic_array<UInt8> data;
        {
            MemoryCacherVectorWrite cacher(data);
            // Byte order is a template parameter of StreamedBinaryWrite, so the run-time flag
            // needs two branches with the same steps.
            if (bigEndian)
            {
                StreamedBinaryWrite<true> transfer;
                transfer.Init(0).InitWrite(cacher);
                old.Transfer(transfer);
                // The writer buffers its output. Until CompleteWriting has run, the array may lack
                // the last bytes and its size can't be used for the object entry.
                transfer.GetCachedWriter().CompleteWriting();
            }
            else
            {
                StreamedBinaryWrite<false> transfer;
                transfer.Init(0).InitWrite(cacher);
                old.Transfer(transfer);
                transfer.GetCachedWriter().CompleteWriting();
            }
        }
        SerializedFileWriter::Settings settings;
        settings.bigEndian = bigEndian;
        SerializedFileWriter writer(settings);
        // Two objects with the same bytes, type ID and tree: the first makes the file look at the
        // type, the second is read once that result is known.
        writer.AddObjectData(2, ClassID(SerializeTestObject), ClassID(SerializeTestObject), data.data(),
                             UInt32(data.size()), &tree);
        writer.AddObjectData(3, ClassID(SerializeTestObject), ClassID(SerializeTestObject), data.data(),
                             UInt32(data.size()), &tree);
        const dynamic_array<UInt8> bytes = Finished(writer);

        SerializedFile file;
        MemoryFile memory(bytes);
        ASSERT_TRUE(memory.Open(file));
        bool changed = false;
        SerializeTestObject* read = Read<SerializeTestObject>(file, 2, &changed);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(changed);
        EXPECT_FALSE(file.GetTypes().at(ClassID(SerializeTestObject)).equal);
        // Fields are matched by name, so m_Int gets 1234 although it is stored last. The 77 of the
        // removed field is skipped and must not end up in another field.
        EXPECT_EQ(read->m_Int, 1234);
        EXPECT_EQ(read->m_Float, 2.5f);
        EXPECT_EQ(read->m_Text, ""); // reset before the read, absent from the file

        // The next object, into the same live object: its type is known by now, and must still be read
        // against the stored tree rather than with the plain reader.
        read->m_Int = 0;
        read->m_Float = 0;
        Object* target = read;
        changed = false;
        // The target is not null, so it is filled in place and no object is created. It is already
        // held by m_Objects from the first read and is not adopted again. ReadObject accepts null
        // where the old type isn't wanted.
        file.ReadObject(3, 0, kCreateObjectDefault, true, nullptr, &changed, &target);
        EXPECT_EQ(target, read);
        EXPECT_TRUE(changed);
        EXPECT_EQ(read->m_Int, 1234);
        EXPECT_EQ(read->m_Float, 2.5f);
    }
}

TEST_F(SerializedFileTest, ReadingIntoAnExistingObjectKeepsItAndReportsASizeMismatch)
{
    SerializeTestObject& source = m_Objects.Make<SerializeTestObject>();
    source.Fill(3);
    dynamic_array<UInt8> data = Serialize(source, false);
    data.push_back(0); // four bytes the class never reads
    data.push_back(0);
    data.push_back(0);
    data.push_back(0);
    SerializedFileWriter::Settings settings;
    // Without stored trees the class reads its bytes directly, so nothing describes the four extra
    // ones and the difference can only be noticed by counting.
    settings.typeTrees = false;
    SerializedFileWriter writer(settings);
    writer.AddObjectData(1, ClassID(SerializeTestObject), ClassID(SerializeTestObject), data.data(),
                         UInt32(data.size()), nullptr);
    const dynamic_array<UInt8> bytes = Finished(writer);

    SerializedFile file;
    MemoryFile memory(bytes);
    ASSERT_TRUE(memory.Open(file));
    SerializeTestObject& target = m_Objects.Make<SerializeTestObject>();
    Object* object = &target;
    ScopedLogCatcher log;
    file.ReadObject(1, 0, kCreateObjectDefault, false, nullptr, nullptr, &object);
    EXPECT_EQ(object, &target);
    // The mismatch is reported but doesn't undo the read: the fields are filled from the bytes the
    // class did consume, and the caller's object remains in place.
    EXPECT_TRUE(target.SameState(source));
    EXPECT_FALSE(target.IsPersistent());
    EXPECT_TRUE(log.Contains("Mismatched serialization in the builtin class 'SerializeTestObject'. (Read " +
                             std::to_string(data.size() - 4) + " bytes but expected " +
                             std::to_string(data.size()) + " bytes)"));
}

TEST_F(SerializedFileTest, ObjectWhoseTypeHasNoStoredTreeIsReportedNotRead)
{
    SerializeTestObject& source = m_Objects.Make<SerializeTestObject>();
    SerializeTestEmpty& empty = m_Objects.Make<SerializeTestEmpty>();
    TypeTree emptyTree = GeneratedTree(empty);
    const dynamic_array<UInt8> data = Serialize(source, false);
    // The default settings store type trees, and the first object puts one tree into the table.
    // The second passes null for its tree, so the file claims to have trees but lacks the one for
    // this class.
    SerializedFileWriter writer(SerializedFileWriter::Settings{});
    writer.AddObjectData(1, ClassID(SerializeTestEmpty), ClassID(SerializeTestEmpty), nullptr, 0, &emptyTree);
    writer.AddObjectData(2, ClassID(SerializeTestObject), ClassID(SerializeTestObject), data.data(),
                         UInt32(data.size()), nullptr);
    const dynamic_array<UInt8> bytes = Finished(writer);

    SerializedFile file;
    MemoryFile memory(bytes);
    ASSERT_TRUE(memory.Open(file));
    ScopedLogCatcher log;
    SerializeTestObject* read = Read<SerializeTestObject>(file, 2);
    // The object is produced before the missing tree is noticed, so the caller gets an object in
    // its initial state together with the message, not null.
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_Int, 0);
    EXPECT_TRUE(log.Contains("Failed to read file 'memory file' because it is corrupted."));
}

// Returns the type ID from the object table, which for classes with per-object trees differs from
// the class ID. An unknown path ID records a failure and returns 0, a value that also fails the
// check for a negative ID below.
SInt32 StoredTypeID(const SerializedFile& file, SInt32 pathID)
{
    for (const SerializedObjectInfo& info : file.GetObjects())
        if (info.pathID == pathID)
            return info.typeID;
    ADD_FAILURE() << "no object " << pathID;
    return 0;
}

TEST_F(SerializedFileTest, PerObjectTreeClassesAreReadSafelyWithoutReportingAChange)
{
    SerializeTestPerObjectTree& source = m_Objects.Make<SerializeTestPerObjectTree>();
    source.m_HasExtra = true;
    source.m_Value = 5;
    source.m_Extra = 6;
    SerializedFileWriter writer(SerializedFileWriter::Settings{});
    writer.AddObject(1, source);
    const dynamic_array<UInt8> bytes = Finished(writer);

    SerializedFile file;
    MemoryFile memory(bytes);
    ASSERT_TRUE(memory.Open(file));
    // Starts as true so that the check below shows the read stored false.
    bool changed = true;
    SerializeTestPerObjectTree* read = Read<SerializeTestPerObjectTree>(file, 1, &changed);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(changed);
    EXPECT_EQ(read->m_Value, 5);
    // The object's tree is stored under a type ID of its own, never the class's.
    const SInt32 typeID = StoredTypeID(file, 1);
    EXPECT_LT(typeID, 0);
    EXPECT_EQ(file.GetTypes().count(ClassID(SerializeTestPerObjectTree)), 0u);
    ASSERT_EQ(file.GetTypes().count(typeID), 1u);
    // No current tree is kept for such a type, since the layout depends on the object and there is
    // no single class tree to compare with. That fits with the read reporting no change.
    EXPECT_EQ(file.GetTypes().at(typeID).newType, nullptr);
}

TEST_F(SerializedFileTest, EachPerObjectTreeObjectReadsWithItsOwnStoredTree)
{
    // Two objects of one class with different layouts: each keeps its own fields.
    SerializeTestPerObjectTree& withExtra = m_Objects.Make<SerializeTestPerObjectTree>();
    withExtra.m_HasExtra = true;
    withExtra.m_Value = 5;
    withExtra.m_Extra = 6;
    SerializeTestPerObjectTree& plain = m_Objects.Make<SerializeTestPerObjectTree>();
    plain.m_HasExtra = false;
    plain.m_Value = 7;
    SerializedFileWriter writer(SerializedFileWriter::Settings{});
    writer.AddObject(1, withExtra);
    writer.AddObject(2, plain);
    const dynamic_array<UInt8> bytes = Finished(writer);

    SerializedFile file;
    MemoryFile memory(bytes);
    ASSERT_TRUE(memory.Open(file));
    SerializeTestPerObjectTree* first = Read<SerializeTestPerObjectTree>(file, 1, nullptr);
    SerializeTestPerObjectTree* second = Read<SerializeTestPerObjectTree>(file, 2, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->m_Value, 5);
    EXPECT_EQ(second->m_Value, 7);
    // If both objects shared one type ID, one tree would have to serve two layouts and one of the
    // objects would be read with the wrong fields.
    EXPECT_NE(StoredTypeID(file, 1), StoredTypeID(file, 2));
}
} // namespace
