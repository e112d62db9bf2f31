// The clip's curve records: their type names, field order and streamed layout.

#include "Runtime/Animation/FloatCurve.h"
#include "Runtime/Animation/TransformCurve.h"
#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"

#include <gtest/gtest.h>

namespace
{
// Reads the stored bytes back in native order by calling the record's own Transfer, with no type
// tree to guide it. Fields that Transfer does not name keep what `value` held before the call.
template <class T> void ReadRecord(const StoredData& stored, T& value)
{
    MemoryCacherVectorRead cacher(stored.bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(cacher, 0, UInt32(stored.bytes.size()));
    value.Transfer(reader);
}

// Writes one Vector3Curve, checks its tree and byte count, then reads it into a fresh record.
TEST(CurveRecordTest, TransformCurvesStoreTheCurveThenThePath)
{
    Vector3Curve position;
    position.path = "Hips";
    // One time and three vectors of three floats make the ten floats, 40 bytes, of the key.
    position.curve.GetKeys().push_back({1, Vector3f(1, 2, 3), Vector3f(0, 0, 0), Vector3f(0, 0, 0)});
    // Set only in memory: Transfer passes curve and path, so the record read back must still have
    // 0 here.
    position.hash = 99;
    const StoredData stored = WriteStoredData(position);
    EXPECT_EQ(stored.tree.m_Type, "Vector3Curve");
    // A fatal check, because front() and back() below need a child to exist.
    ASSERT_EQ(stored.tree.m_Children.size(), 2u);
    EXPECT_EQ(stored.tree.m_Children.front().m_Name, "curve");
    EXPECT_EQ(stored.tree.m_Children.back().m_Type, "string");
    // Key count, one key of ten floats, two modes, then the path (length and 4 characters).
    EXPECT_EQ(stored.bytes.size(), 4u + 40u + 8u + 4u + 4u);
    Vector3Curve read;
    ReadRecord(stored, read);
    EXPECT_EQ(read.path, "Hips");
    EXPECT_EQ(read.curve.GetKey(0).value, Vector3f(1, 2, 3));
    EXPECT_EQ(read.hash, 0);
    EXPECT_STREQ(QuaternionCurve::GetTypeString(), "QuaternionCurve");
}

TEST(CurveRecordTest, FloatCurvesStoreAttributePathClassAndScript)
{
    FloatCurve record;
    record.attribute = "m_Intensity";
    record.path = "Lamp";
    record.classID = 108;
    record.curve.GetKeys().push_back({0, 1, 0, 0});
    const StoredData stored = WriteStoredData(record);
    const char* names[] = {"curve", "attribute", "path", "classID", "script"};
    // Must stop the test on a mismatch: the loop indexes the five names by child, and a sixth
    // child would read past them.
    ASSERT_EQ(stored.tree.m_Children.size(), 5u);
    size_t i = 0;
    for (const TypeTree& child : stored.tree.m_Children)
        EXPECT_EQ(child.m_Name, names[i++]);
    EXPECT_EQ(stored.tree.m_Children.back().m_Type, "PPtr<MonoScript>");
    EXPECT_EQ(FindByPath(stored.tree, "classID")->m_Type, "int");
    FloatCurve read;
    ReadRecord(stored, read);
    EXPECT_EQ(read.attribute, "m_Intensity");
    EXPECT_EQ(read.path, "Lamp");
    EXPECT_EQ(read.classID, 108);
    // The script was never set, so a null reference has to come back as null.
    EXPECT_TRUE(read.script.IsNull());
}
} // namespace
