// Objects serialized to memory and back, copied between objects, and their strong dependencies.

#include "Runtime/BaseClasses/CollectDependentObjects.h"
#include "Runtime/Serialize/Tests/SerializedFileTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <gtest/gtest.h>

namespace
{
class TransferUtilityTest : public testing::Test
{
protected:
    // Runs before each test, so the call has to stand being repeated within one process. Objects
    // are made only in the test bodies, after this.
    void SetUp() override { InitializeSerializeTestClasses(); }
    ScopedTestObjects m_Objects;
};

TEST_F(TransferUtilityTest, ObjectWrittenToAVectorReadsBackIntoAnother)
{
    SerializeTestObject& source = m_Objects.Make<SerializeTestObject>();
    source.Fill(9);
    dynamic_array<UInt8> data;
    // Filled with more bytes than the object needs, so that a size below 1000 afterwards shows
    // that the old content is gone.
    data.resize(1000, 0xCD); // replaced, not appended to
    ScopedLogCatcher log;
    WriteObjectToVector(source, &data);
    EXPECT_LT(data.size(), 1000u);

    SerializeTestObject& destination = m_Objects.Make<SerializeTestObject>();
    ReadObjectFromVector(&destination, data);
    EXPECT_TRUE(destination.SameState(source));
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(TransferUtilityTest, EmptySerializationLeavesAnEmptyVectorAndNoError)
{
    SerializeTestEmpty& empty = m_Objects.Make<SerializeTestEmpty>();
    dynamic_array<UInt8> data;
    data.resize(16, 1);
    ScopedLogCatcher log;
    WriteObjectToVector(empty, &data);
    EXPECT_EQ(data.size(), 0u);
    // Reading from a vector without any bytes is valid for an object that stores nothing, and must
    // not be reported as reading past the end.
    ReadObjectFromVector(&empty, data);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(TransferUtilityTest, ReadingPastTheVectorsEndIsReported)
{
    SerializeTestObject& source = m_Objects.Make<SerializeTestObject>();
    source.Fill(2);
    dynamic_array<UInt8> data;
    WriteObjectToVector(source, &data);
    // Cuts off the last 8 bytes, so that the first reads succeed and the end is passed only later.
    // Just the report is checked, not the state in which the destination is left.
    data.resize(data.size() - 8);
    SerializeTestObject& destination = m_Objects.Make<SerializeTestObject>();
    ScopedLogCatcher log;
    ReadObjectFromVector(&destination, data);
    EXPECT_TRUE(log.Contains("Error while reading serialized data."));
}

TEST_F(TransferUtilityTest, CopySerializedCopiesAndWakesTheDestination)
{
    SerializeTestObject& source = m_Objects.Make<SerializeTestObject>();
    source.Fill(5);
    SerializeTestObject& destination = m_Objects.Make<SerializeTestObject>();
    CopySerialized(source, destination);
    EXPECT_TRUE(destination.SameState(source));
    // The copy also has to wake the destination, in the mode for objects created from code and not
    // for ones loaded from a file.
    EXPECT_EQ(destination.m_LastAwakeMode, int(kInstantiateOrCreateFromCodeAwakeFromLoad));
}

TEST_F(TransferUtilityTest, CopySerializedRefusesOtherClassesAndOtherPerObjectLayouts)
{
    SerializeTestObject& source = m_Objects.Make<SerializeTestObject>();
    source.Fill(5);
    SerializeTestLinked& other = m_Objects.Make<SerializeTestLinked>();
    other.m_Weak = PPtr<Object>::FromInstanceID(42);
    {
        ScopedLogCatcher log;
        CopySerialized(source, other);
        EXPECT_TRUE(log.Contains("Source and Destination Types do not match"));
        // The refusal must come before anything is written, so the value set above is still there.
        EXPECT_EQ(other.m_Weak.GetInstanceID(), 42);
    }

    SerializeTestPerObjectTree& withExtra = m_Objects.Make<SerializeTestPerObjectTree>();
    // Both objects are of the same class, but this flag gives one of them a different layout.
    // Comparing classes alone would let the copy through.
    withExtra.m_HasExtra = true;
    withExtra.m_Value = 1;
    SerializeTestPerObjectTree& without = m_Objects.Make<SerializeTestPerObjectTree>();
    without.m_Value = 2;
    {
        ScopedLogCatcher log;
        CopySerialized(withExtra, without);
        EXPECT_TRUE(log.Contains("Source and Destination Types do not match"));
        EXPECT_EQ(without.m_Value, 2);
    }
    // The counterpart: two objects of that class with equal layouts are copied, so the refusal
    // above is due to the extra field and not to the class.
    SerializeTestPerObjectTree& alsoWithout = m_Objects.Make<SerializeTestPerObjectTree>();
    CopySerialized(without, alsoWithout);
    EXPECT_EQ(alsoWithout.m_Value, 2);
}

TEST_F(TransferUtilityTest, DependenciesFollowStrongReferencesOnlyAndEndOnCycles)
{
    SerializeTestLinked& root = m_Objects.Make<SerializeTestLinked>();
    SerializeTestLinked& child = m_Objects.Make<SerializeTestLinked>();
    SerializeTestLinked& weakOnly = m_Objects.Make<SerializeTestLinked>();
    SerializeTestObject& leaf = m_Objects.Make<SerializeTestObject>();
    root.m_Strong = PPtr<Object>(&child);
    root.m_Weak = PPtr<Object>(&weakOnly);
    child.m_Strong = PPtr<Object>(&root); // a cycle
    child.m_Weak = PPtr<Object>(&leaf);
    // leaf can be reached only by way of a weak reference, either from child directly or through
    // weakOnly, so neither weakOnly nor leaf may turn up in the result.
    weakOnly.m_Strong = PPtr<Object>(&leaf);

    std::set<SInt32> found;
    CollectDependentObjects(root, found);
    // The root belongs to its own result. child leads back to it, and the walk has to end there
    // instead of going round again.
    EXPECT_EQ(found, (std::set<SInt32>{root.GetInstanceID(), child.GetInstanceID()}));

    // A strong reference to an ID that resolves to nothing is not added.
    SerializeTestLinked& dangling = m_Objects.Make<SerializeTestLinked>();
    dangling.m_Strong = PPtr<Object>::FromInstanceID(-999998);
    // Still holds root and child from the first walk, which would spoil the comparison below.
    found.clear();
    CollectDependentObjects(dangling, found);
    EXPECT_EQ(found, (std::set<SInt32>{dangling.GetInstanceID()}));
}
} // namespace
