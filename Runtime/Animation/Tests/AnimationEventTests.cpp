// The animation event record: defaults, serialized field order and streamed layout.

#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"

#include <gtest/gtest.h>

namespace
{
// Fills an animation event, serializes it and checks the names, types and order of the stored
// fields, then the byte count, and finally reads the bytes into a second event. The streamed
// reader takes fields by position, so writing and reading depend on the same order.
TEST(AnimationEventTest, ANewEventIsEmptyAndStoresItsFieldsInOrder)
{
    AnimationEvent event;
    EXPECT_EQ(event.time, 0.0f);
    EXPECT_TRUE(event.functionName.empty());
    EXPECT_TRUE(event.objectReferenceParameter.IsNull());
    EXPECT_EQ(event.stateSender, nullptr);

    event.time = 1.5f;
    event.functionName = "Step";
    event.floatParameter = 0.25f;
    event.intParameter = -3;
    event.messageOptions = 1;
    const StoredData stored = WriteStoredData(event);
    // The two arrays run in parallel, and position i describes the i-th stored child.
    const char* names[] = {"time",           "functionName", "data",          "objectReferenceParameter",
                           "floatParameter", "intParameter", "messageOptions"};
    const char* types[] = {"float", "string", "string", "PPtr<Object>", "float", "int", "int"};
    // This has to stop the test on a mismatch, because the loop below indexes both seven-entry
    // arrays by child.
    ASSERT_EQ(stored.tree.m_Children.size(), 7u);
    size_t i = 0;
    for (const TypeTree& child : stored.tree.m_Children)
    {
        EXPECT_EQ(child.m_Name, names[i]);
        EXPECT_EQ(child.m_Type, types[i]);
        ++i;
    }
    // time; "Step" with its length; empty data; the handle's file and path IDs; three 4-byte values.
    EXPECT_EQ(stored.bytes.size(), 4u + 8u + 4u + 8u + 12u);

    AnimationEvent read;
    // The cacher reads from stored.bytes, which therefore stays alive until the transfer is done.
    MemoryCacherVectorRead cacher(stored.bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(cacher, 0, UInt32(stored.bytes.size()));
    read.Transfer(reader);
    EXPECT_EQ(read.time, 1.5f);
    EXPECT_EQ(read.functionName, "Step");
    EXPECT_EQ(read.floatParameter, 0.25f);
    EXPECT_EQ(read.intParameter, -3);
    EXPECT_EQ(read.messageOptions, 1);
}
} // namespace
