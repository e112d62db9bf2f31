// The persistent manager on the main thread: path registry, instance IDs, path redirection, loading
// on dereference, name spaces, size checks, unloading and reloading.
#include "Runtime/Serialize/Persistent/Tests/PersistentTestObjects.h"

#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
class PersistentManagerTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { InitializePersistentTestClasses(); }
    void SetUp() override { m_Manager = std::make_unique<TestPersistentManager>(); }
    void TearDown() override
    {
        // File objects still in memory go first, as the player's cleanup destroys them before the manager.
        std::vector<Object*> objects;
        Object::FindObjectsOfType(ClassID(Object), &objects);
        for (Object* object : objects)
            if (object->GetInstanceID() > 0)
                DeleteObjectInternal(object);
        PersistentTestObject::s_OnAwake = nullptr;
        m_Manager.reset();
    }

    PersistentManager& Manager() { return *m_Manager; }
    int IDOf(const std::string& path, int localIdentifier)
    {
        return Manager().GetInstanceIDFromPathAndFileID(path, localIdentifier);
    }

    ScratchFolder m_Folder;
    std::unique_ptr<TestPersistentManager> m_Manager;
};

TEST_F(PersistentManagerTest, PathsAreOneIgnoringCaseAndKeepTheirFirstLetters)
{
    const int index = Manager().FindOrInsertPath("Data/Level1", true);
    EXPECT_EQ(Manager().FindOrInsertPath("data/level1", true), index);
    EXPECT_EQ(Manager().FindOrInsertPath("DATA/LEVEL1", false), index);
    EXPECT_EQ(Manager().GetPathAtIndex(index), "Data/Level1");
    EXPECT_EQ(Manager().FindOrInsertPath("Data/Level2", false), -1);
    EXPECT_EQ(Manager().FindOrInsertPath("Data/Level2", true), index + 1);
}

TEST_F(PersistentManagerTest, InstanceIDsAreEvenFromTwoAndAboveTenThousandOnceTheManagersAreLoaded)
{
    EXPECT_EQ(IDOf("mainData", 1), 2);
    EXPECT_EQ(IDOf("mainData", 2), 4);
    EXPECT_EQ(IDOf("MAINDATA", 1), 2); // the same pair keeps its ID
    for (int i = 3; i <= 18; ++i)
        IDOf("mainData", i);
    EXPECT_EQ(Manager().GetRemapper().GetHighestInstanceID(), 36);

    Manager().DoneLoadingManagers();
    EXPECT_EQ(IDOf("level0", 1), 10002);
    EXPECT_EQ(IDOf("level0", 2), 10004);
    // Run-time objects continue below -10000.
    Object* runtimeObject = Object::Produce<PersistentTestObject>();
    EXPECT_LE(runtimeObject->GetInstanceID(), -10002);
    DeleteObjectInternal(runtimeObject);

    // A path whose IDs were removed hands out new, larger ones.
    EXPECT_TRUE(Manager().RemoveInstanceIDsOfPath("MainData"));
    EXPECT_EQ(IDOf("mainData", 1), 10006);
    EXPECT_EQ(IDOf("level0", 1), 10002);
    EXPECT_FALSE(Manager().RemoveInstanceIDsOfPath("never registered"));
}

TEST_F(PersistentManagerTest, PathRemapKeepsTheFirstTargetUntilRemoved)
{
    const std::string absolute = Manager().RemapToAbsolutePath("some/file");
    EXPECT_EQ(absolute.substr(absolute.size() - 9), "some/file");

    Manager().SetPathRemap("a", "/b");
    Manager().SetPathRemap("A", "/c");
    EXPECT_EQ(Manager().RemapToAbsolutePath("a"), "/b");
    Manager().SetPathRemap("a", "");
    Manager().SetPathRemap("a", "/c");
    EXPECT_EQ(Manager().RemapToAbsolutePath("A"), "/c");
}

TEST_F(PersistentManagerTest, AMissingFileAnswersNothingAndLogsNothing)
{
    LogCatcher log;
    const std::string missing = m_Folder.File("missing.assets");
    const int id = IDOf(missing, 1);
    EXPECT_EQ(Manager().GetSerializedClassID(missing, 1), -1);
    EXPECT_FALSE(Manager().IsObjectAvailable(id));
    EXPECT_EQ(ReadObjectFromPersistentManager(id), nullptr);
    EXPECT_FALSE(Manager().IsStreamLoaded(missing));
    EXPECT_TRUE(log.All().empty());

    // The file appears later: the next lookup opens it.
    ASSERT_TRUE(WriteTestFile(missing, {{1, 5}}));
    PersistentTestObject* object = LoadTestObject(id);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_Value, 5);
}

// A shared file whose header is rejected is not read again at each lookup; once repaired, it opens after
// the unused streams are unloaded (as a level change does), though it is no level itself.
TEST_F(PersistentManagerTest, ARefusedFileOpensOnceRepairedAndUnusedStreamsAreUnloaded)
{
    const std::string path = m_Folder.File("shared.assets");
    std::ofstream(path, std::ios::binary) << std::string(64, '\xff');
    {
        LogCatcher log;
        EXPECT_EQ(Manager().GetSerializedClassID(path, 1), -1);
        EXPECT_EQ(Manager().GetSerializedClassID(path, 1), -1);
        EXPECT_EQ(log.All(),
                  std::vector<std::string>({"Failed to read file '" + path +
                                            "' because it is not a serialized file this engine can read."}));
    }

    ASSERT_TRUE(WriteTestFile(path, {{1, 5}}));
    EXPECT_EQ(Manager().GetSerializedClassID(path, 1), -1);
    Manager().UnloadUnusedStreams();
    PersistentTestObject* object = LoadTestObject(IDOf(path, 1));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_Value, 5);
}

// A file whose header passes but whose metadata is corrupted is refused as well: read once, logged once.
TEST_F(PersistentManagerTest, AFileWithCorruptedMetadataIsReadOnce)
{
    const std::string path = m_Folder.File("shared.assets");
    dynamic_array<UInt8> bytes = BuildTestFile({{1, 5}});
    ASSERT_GT(bytes.size(), 40u);
    std::fill(bytes.begin() + 20, bytes.begin() + 40, UInt8(0xff));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    LogCatcher log;
    EXPECT_EQ(Manager().GetSerializedClassID(path, 1), -1);
    const std::vector<std::string> first = log.All();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), "Failed to read file '" + path + "' because it is corrupted.");
    EXPECT_EQ(Manager().GetSerializedClassID(path, 1), -1);
    EXPECT_EQ(log.All(), first);
}

// Out of descriptors, a file cannot be opened for now: that is no verdict on the file, and the next
// lookup tries it again.
TEST_F(PersistentManagerTest, AFileThatCouldNotBeOpenedIsTriedAgainAtTheNextLookup)
{
    const std::string path = m_Folder.File("shared.assets");
    ASSERT_TRUE(WriteTestFile(path, {{1, 5}}));
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    struct rlimit exhausted = saved;
    exhausted.rlim_cur = rlim_t(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &exhausted), 0);
    LogCatcher log;
    const int classID = Manager().GetSerializedClassID(path, 1);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(classID, -1);
    EXPECT_EQ(log.All(), std::vector<std::string>({"Could not open file " + path + " for read"}));

    EXPECT_EQ(Manager().GetSerializedClassID(path, 1), CLASS_PersistentTestObject);
}

#ifdef PERSISTENT_TEST_ASSET_TOOL
// A file the asset tool wrote, cut short: nothing of it loads, and the log names the file once, however
// often its objects are looked up (a script may do so every frame); unloading the stream lets it be read
// again.
TEST_F(PersistentManagerTest, AFileCutShortLogsOneErrorNamingIt)
{
    const std::string description = m_Folder.File("level.txt");
    const std::string whole = m_Folder.File("whole.assets");
    std::ofstream(description) << "object GameObject 1 { m_Name = \"Player\" m_Layer = 8 }\n";
    const std::string command =
        std::string("'") + PERSISTENT_TEST_ASSET_TOOL + "' build '" + description + "' '" + whole + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 40u);

    // The whole file opens: its object is listed.
    EXPECT_EQ(Manager().GetSerializedClassID(whole, 1), 1);

    const struct
    {
        const char* name;
        size_t size;
    } cuts[] = {{"half.assets", bytes.size() / 2}, {"one-short.assets", bytes.size() - 1}, {"in-header.assets", 10}};
    for (const auto& cut : cuts)
    {
        SCOPED_TRACE(cut.name);
        const std::string path = m_Folder.File(cut.name);
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(cut.size));
        LogCatcher log;
        for (int lookup = 0; lookup < 3; ++lookup)
        {
            EXPECT_EQ(ReadObjectFromPersistentManager(IDOf(path, 1)), nullptr);
            EXPECT_EQ(Manager().GetSerializedClassID(path, 1), -1);
        }
        EXPECT_FALSE(Manager().IsStreamLoaded(path));
        EXPECT_EQ(log.All(), std::vector<std::string>({"Failed to read file '" + path +
                                                        "' because it is shorter than its header says (cut short)."}));
    }

    // Made whole again and unloaded, the file opens.
    const std::string path = m_Folder.File("half.assets");
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    Manager().UnloadStream(path);
    EXPECT_EQ(Manager().GetSerializedClassID(path, 1), 1);
}
#endif

TEST_F(PersistentManagerTest, AHandleIntoAFileNotOpenYetLoadsOnDereference)
{
    const std::string path = m_Folder.File("level1");
    ASSERT_TRUE(WriteTestFile(path, {{1, 7, 0, 2}, {2, 8}}));
    const int id = IDOf(path, 1);
    EXPECT_FALSE(Manager().IsStreamLoaded(path));

    PersistentTestObject* object = LoadTestObject(id);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(Manager().IsStreamLoaded(path));
    EXPECT_EQ(object->m_Value, 7);
    EXPECT_EQ(object->m_AwakeMode, kDidLoadFromDisk);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(Object::IDToPointer(id), object);
    EXPECT_EQ(Manager().GetSerializedClassID(path, 1), CLASS_PersistentTestObject);

    // The reference inside the file names the second object; it loads in turn.
    EXPECT_EQ(object->m_Ref.GetInstanceID(), IDOf(path, 2));
    EXPECT_FALSE(Manager().IsObjectAvailable(IDOf(path, 3)));
    std::set<SInt32> loaded;
    Manager().GetLoadedInstanceIDsAtPath(path, &loaded);
    EXPECT_EQ(loaded, std::set<SInt32>({id}));

    PersistentTestObject* second = dynamic_pptr_cast<PersistentTestObject>(object->m_Ref.Get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Value, 8);
    loaded.clear();
    Manager().GetLoadedInstanceIDsAtPath(path, &loaded);
    EXPECT_EQ(loaded.size(), 2u);
}

TEST_F(PersistentManagerTest, AnExternalReferenceRegistersItsPathWhenTheReferringFileOpens)
{
    const std::string shared = m_Folder.File("sharedassets0.assets");
    const std::string level = m_Folder.File("level0");
    ASSERT_TRUE(WriteTestFile(shared, {{5, 9}}));
    ASSERT_TRUE(WriteTestFile(level, {{1, 1, 1, 5}}, {shared}));

    const int levelIndex = Manager().FindOrInsertPath(level, true);
    EXPECT_EQ(Manager().FindOrInsertPath(shared, false), -1);
    PersistentTestObject* object = LoadTestObject(IDOf(level, 1));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Manager().FindOrInsertPath(shared, false), levelIndex + 1);

    EXPECT_EQ(object->m_Ref.GetInstanceID(), IDOf(shared, 5));
    PersistentTestObject* referenced = dynamic_pptr_cast<PersistentTestObject>(object->m_Ref.Get());
    ASSERT_NE(referenced, nullptr);
    EXPECT_EQ(referenced->m_Value, 9);
}

TEST_F(PersistentManagerTest, ReferencesConvertThroughTheNameSpaceOfTheCurrentFile)
{
    const std::string level = m_Folder.File("level0");
    const std::string shared = m_Folder.File("shared");
    const std::string other = m_Folder.File("other");
    ASSERT_TRUE(WriteTestFile(level, {{1, 1}}, {shared}));

    Manager().Lock();
    SerializedFile* file = Manager().GetSerializedFile(level);
    ASSERT_NE(file, nullptr);
    Manager().PushActiveNameSpace(Manager().FindOrInsertPath(level, false));

    struct Case
    {
        LocalSerializedObjectIdentifier local;
        SInt32 instanceID;
    };
    const Case cases[] = {
        {{0, 1}, IDOf(level, 1)}, {{1, 3}, IDOf(shared, 3)}, {{0, 0}, 0}, {{1, 0}, 0}, {{7, 1}, 0}};
    for (const Case& c : cases)
    {
        SInt32 instanceID = -1;
        Manager().LocalSerializedObjectIdentifierToInstanceID(c.local, instanceID);
        EXPECT_EQ(instanceID, c.instanceID)
            << c.local.localSerializedFileIndex << ":" << c.local.localIdentifierInFile;
    }

    LocalSerializedObjectIdentifier local;
    Manager().InstanceIDToLocalSerializedObjectIdentifier(IDOf(shared, 3), local);
    EXPECT_EQ(local.localSerializedFileIndex, 1);
    EXPECT_EQ(local.localIdentifierInFile, 3);
    // A file the current one does not refer to yet becomes its next external reference.
    Manager().InstanceIDToLocalSerializedObjectIdentifier(IDOf(other, 4), local);
    EXPECT_EQ(local.localSerializedFileIndex, 2);
    EXPECT_EQ(local.localIdentifierInFile, 4);
    ASSERT_EQ(file->GetExternalRefs().size(), 2u);
    EXPECT_EQ(file->GetExternalRefs()[1].pathName, other);
    Manager().InstanceIDToLocalSerializedObjectIdentifier(IDOf(other, 6), local);
    EXPECT_EQ(local.localSerializedFileIndex, 2);
    EXPECT_EQ(file->GetExternalRefs().size(), 2u);
    Manager().InstanceIDToLocalSerializedObjectIdentifier(-12, local);
    EXPECT_EQ(local.localSerializedFileIndex, 0);
    EXPECT_EQ(local.localIdentifierInFile, 0);

    Manager().PopActiveNameSpace();
    Manager().Unlock();
}

TEST_F(PersistentManagerTest, ObjectsOfAnotherStoredSizeAreReported)
{
    struct Case
    {
        SInt32 classID;
        SInt32 storedSize;
        const char* message;
        const char* alsoMessage; // null: this case logs no size mismatch
    };
    const char* const outOfBounds =
        "is corrupted! Remove it and launch zelta again!\n[Position out of bounds! ";
    const Case cases[] = {
        // A short object: the read cannot pass its end, which the block reader reports. The reader's end
        // position is what is compared with the stored size, so a read stopped exactly at the end is no
        // size mismatch...
        {CLASS_PersistentTestObject, 8, outOfBounds, nullptr},
        // ...while one stopped inside (the third field does not fit in the last 2 bytes) is one as well.
        {CLASS_PersistentTestObject, 10, outOfBounds,
         "Mismatched serialization in the builtin class 'PersistentTestObject'. (Read 8 bytes but expected "
         "10 bytes)"},
        {CLASS_PersistentTestObject, 16,
         "Mismatched serialization in the builtin class 'PersistentTestObject'. (Read 12 bytes but expected "
         "16 "
         "bytes)",
         nullptr},
        // A script behaviour has its own message. (Its class is a placeholder still, which keeps any
        // bytes past its base's fields: only an object shorter than those fields is a mismatch.)
        {ClassID(MonoBehaviour), 10,
         "(Read 9 bytes but expected 10 bytes)\nDid you #ifdef ZELTA_EDITOR a section", outOfBounds},
    };
    int fileNumber = 0;
    for (const Case& c : cases)
    {
        const std::string path = m_Folder.File("sizes" + std::to_string(fileNumber++));
        TestObjectRecord record{1, 3};
        record.storedSize = c.storedSize;
        record.classID = c.classID;
        // A second object after the first, so a short one reads into it rather than past the file's end.
        ASSERT_TRUE(WriteTestFile(path, {record, {2, 4}}));
        LogCatcher log;
        EXPECT_NE(ReadObjectFromPersistentManager(IDOf(path, 1)), nullptr);
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        if (c.alsoMessage != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.alsoMessage)) << c.alsoMessage;
        }
        else if (c.storedSize < 12)
        {
            EXPECT_FALSE(log.Contains("(Read ")) << c.storedSize;
        }
    }
}

TEST_F(PersistentManagerTest, OpeningFromMemoryNeverReplacesAnOpenFileAndRefusesBrokenBytes)
{
    TestMemoryBlocks first(BuildTestFile({{1, 61}}));
    TestMemoryBlocks second(BuildTestFile({{1, 62}}));
    ASSERT_TRUE(Manager().LoadFromMemory("bundle/member", first.Blocks(), 0, first.Size()));
    // A second open of the same path would drop the first file and every object still to be read from it.
    EXPECT_FALSE(Manager().LoadFromMemory("bundle/member", second.Blocks(), 0, second.Size()));
    EXPECT_EQ(LoadTestObject(IDOf("bundle/member", 1))->m_Value, 61);

    // Bytes that are not a whole file leave the path unopened; a later open with good bytes works.
    const dynamic_array<UInt8> bytes = BuildTestFile({{1, 63}});
    dynamic_array<UInt8> cut;
    for (size_t i = 0; i < bytes.size() / 2; ++i)
        cut.push_back(bytes[i]);
    TestMemoryBlocks broken(cut);
    LogCatcher log;
    EXPECT_FALSE(Manager().LoadFromMemory("bundle/broken", broken.Blocks(), 0, broken.Size()));
    EXPECT_FALSE(Manager().IsStreamLoaded("bundle/broken"));
    EXPECT_FALSE(Manager().IsPathLoadedFromMemoryOrCache("bundle/broken"));
    EXPECT_EQ(ReadObjectFromPersistentManager(IDOf("bundle/broken", 1)), nullptr);
    TestMemoryBlocks whole(bytes);
    EXPECT_TRUE(Manager().LoadFromMemory("bundle/broken", whole.Blocks(), 0, whole.Size()));
    EXPECT_EQ(LoadTestObject(IDOf("bundle/broken", 1))->m_Value, 63);
}

TEST_F(PersistentManagerTest, UnloadingUnusedStreamsKeepsFilesOpenedFromElsewhere)
{
    const std::string disk = m_Folder.File("disk");
    const std::string external = m_Folder.File("external");
    const std::string cached = m_Folder.File("cached");
    ASSERT_TRUE(WriteTestFile(disk, {{1, 11}}));
    ASSERT_TRUE(WriteTestFile(external, {{1, 12}}));
    ASSERT_TRUE(WriteTestFile(cached, {{1, 13}}));
    TestMemoryBlocks memory(BuildTestFile({{1, 14}}));

    EXPECT_TRUE(Manager().LoadFromMemory("memory/level", memory.Blocks(), 0, memory.Size()));
    EXPECT_TRUE(Manager().LoadExternalStream("bundle/external", external));
    EXPECT_TRUE(Manager().LoadCachedFile("bundle/cached", cached, kTransferFromSerializedFile, 0));
    {
        LogCatcher log;
        EXPECT_FALSE(Manager().LoadExternalStream("bundle/external", external));
        EXPECT_TRUE(log.Contains("Tryng to load a stream which is already loaded."));
    }
    {
        LogCatcher log;
        EXPECT_FALSE(Manager().LoadCachedFile("bundle/cached", cached, kTransferFromSerializedFile, 0));
        EXPECT_FALSE(Manager().LoadExternalStream("bundle/missing", m_Folder.File("nothing")));
        EXPECT_TRUE(log.All().empty());
    }

    const int id = IDOf(disk, 1);
    ASSERT_NE(LoadTestObject(id), nullptr);
    EXPECT_EQ(LoadTestObject(IDOf("memory/level", 1))->m_Value, 14);
    EXPECT_EQ(LoadTestObject(IDOf("bundle/external", 1))->m_Value, 12);
    EXPECT_EQ(LoadTestObject(IDOf("bundle/cached", 1))->m_Value, 13);

    Manager().UnloadUnusedStreams();
    EXPECT_FALSE(Manager().IsStreamLoaded(disk));
    EXPECT_TRUE(Manager().IsStreamLoaded("memory/level"));
    EXPECT_TRUE(Manager().IsStreamLoaded("bundle/external"));
    EXPECT_TRUE(Manager().IsStreamLoaded("bundle/cached"));
    EXPECT_TRUE(Manager().IsPathLoadedFromMemoryOrCache("memory/level"));
    EXPECT_FALSE(Manager().IsPathLoadedFromMemoryOrCache(disk));

    // Unloading unused assets deletes the object without telling the manager: the handle reloads it,
    // with the same ID, from the reopened file.
    SInt32 ids[] = {id};
    DeleteObjectsWithInstanceIDs(ids, 1);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    PersistentTestObject* reloaded = LoadTestObject(id);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetInstanceID(), id);
    EXPECT_EQ(reloaded->m_Value, 11);
    EXPECT_TRUE(Manager().IsStreamLoaded(disk));

    EXPECT_TRUE(Manager().UnloadStream("memory/level"));
    EXPECT_FALSE(Manager().IsPathLoadedFromMemoryOrCache("memory/level"));
    EXPECT_FALSE(Manager().UnloadStream("memory/level"));
}

TEST_F(PersistentManagerTest, TheBuiltinResourcesOpenWithoutVersionCheckWhateverTheirLetters)
{
    const std::string file = m_Folder.File("zelta default resources");
    ASSERT_TRUE(WriteTestFile(file, {{1, 21}}));
    Manager().SetPathRemap(kResourcePath, file);

    const int id = IDOf("Library/Zelta Default Resources", 1);
    Manager().Lock();
    SerializedFile* serializedFile = Manager().GetSerializedFile("LIBRARY/zelta default resources");
    ASSERT_NE(serializedFile, nullptr);
    EXPECT_NE(serializedFile->GetOptions() & kTransferNoVersionCheck, 0);
    Manager().Unlock();
    PersistentTestObject* object = LoadTestObject(id);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetHideFlags(), int(Object::kHideAllFlags));

    const std::string plain = m_Folder.File("plain");
    ASSERT_TRUE(WriteTestFile(plain, {{1, 1}}));
    Manager().Lock();
    EXPECT_EQ(Manager().GetSerializedFile(plain)->GetOptions() & kTransferNoVersionCheck, 0);
    Manager().Unlock();
}

TEST_F(PersistentManagerTest, DeletingAPersistentObjectMarksItDestroyedInItsFile)
{
    const std::string path = m_Folder.File("assets");
    ASSERT_TRUE(WriteTestFile(path, {{1, 1}, {2, 2}}));
    const int first = IDOf(path, 1);
    const int second = IDOf(path, 2);
    DeleteObjectInternal(LoadTestObject(first));
    EXPECT_FALSE(Manager().IsObjectAvailable(first));
    EXPECT_EQ(Manager().GetSerializedClassID(path, 1), -1);
    EXPECT_NE(IDOf(path, 1), first);
    EXPECT_EQ(ReadObjectFromPersistentManager(IDOf(path, 1)), nullptr);

    // Mode 0 only unties the ID from its file.
    EXPECT_TRUE(Manager().IsObjectAvailable(second));
    Manager().MakeObjectUnpersistent(second, 0);
    EXPECT_FALSE(Manager().IsObjectAvailable(second));
    EXPECT_EQ(Manager().GetSerializedClassID(path, 2), CLASS_PersistentTestObject);
}

TEST_F(PersistentManagerTest, ReloadFromDiskRereadsIntoTheSameObject)
{
    const std::string path = m_Folder.File("assets");
    ASSERT_TRUE(WriteTestFile(path, {{1, 31}}));
    PersistentTestObject* object = LoadTestObject(IDOf(path, 1));
    ASSERT_NE(object, nullptr);
    // Stored data is checked before every awake that follows a read.
    EXPECT_EQ(object->m_CheckCount, 1);
    EXPECT_EQ(object->m_AwakeCountAtCheck, 0);
    object->m_Value = 99;
    EXPECT_TRUE(Manager().ReloadFromDisk(*object));
    EXPECT_EQ(object->m_Value, 31);
    EXPECT_EQ(object->m_AwakeCount, 2);
    EXPECT_EQ(object->m_CheckCount, 2);
    EXPECT_EQ(object->m_AwakeCountAtCheck, 1);
    EXPECT_EQ(Object::IDToPointer(IDOf(path, 1)), object);

    LogCatcher log;
    PersistentTestObject& runtimeObject = *Object::Produce<PersistentTestObject>();
    EXPECT_FALSE(Manager().ReloadFromDisk(runtimeObject));
    EXPECT_TRUE(log.Contains("Trying to reload asset from disk that is not stored on disk"));
    DeleteObjectInternal(&runtimeObject);

    PersistentTestObject& orphan = *Object::Produce<PersistentTestObject>(IDOf(m_Folder.File("gone"), 1));
    EXPECT_FALSE(Manager().ReloadFromDisk(orphan));
    EXPECT_TRUE(log.Contains("Trying to reload asset but can't find object on disk"));
    DeleteObjectInternal(&orphan);
}

TEST_F(PersistentManagerTest, APreallocatedRangeIsAnsweredByArithmeticWhileActive)
{
    Remapper& remapper = Manager().GetRemapper();
    remapper.SetHighestInstanceID(10040);
    EXPECT_EQ(remapper.PreallocateRange(3, 7), 10042);
    EXPECT_EQ(remapper.GetHighestInstanceID(), 10056);
    const SInt32 expected[] = {10044, 10046, 10056};
    const SInt32 identifiers[] = {1, 2, 7};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(remapper.GetOrCreateInstanceID({3, identifiers[i]}), expected[i]);
    // Outside 1..7 the arithmetic would name IDs of other files' objects: none.
    for (SInt32 outside : {8, 100, 0, -1, INT_MIN})
        EXPECT_EQ(remapper.GetOrCreateInstanceID({3, outside}), 0) << outside;
    EXPECT_EQ(remapper.GetHighestInstanceID(), 10056);
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(10046, identifier));
    EXPECT_EQ(identifier, (SerializedObjectIdentifier{3, 2}));

    remapper.ClearPreallocatedRange();
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(10046, identifier));
    EXPECT_EQ(identifier.serializedFileIndex, -1);
    EXPECT_EQ(remapper.GetOrCreateInstanceID({3, 1}), 10058);
    EXPECT_EQ(remapper.GetOrCreateInstanceID({-1, 1}), 0);
}

TEST(ProgressInfo, StepsTowardsTheMaximum)
{
    float target = -1.0f;
    ProgressInfo empty;
    empty.target = &target;
    empty.maximum = 0.9f;
    empty.Step();
    EXPECT_EQ(target, 1.0f);

    ProgressInfo progress;
    progress.target = &target;
    progress.maximum = 0.9f;
    progress.total = 4.0f;
    for (int i = 0; i < 3; ++i)
        progress.Step();
    EXPECT_FLOAT_EQ(target, 0.675f);
    progress.Step();
    progress.Step(); // done stays at the total
    EXPECT_FLOAT_EQ(progress.done, 4.0f);
    EXPECT_FLOAT_EQ(target, 0.9f);
}
} // namespace
