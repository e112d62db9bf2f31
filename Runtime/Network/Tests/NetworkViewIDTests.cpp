/*
 * Pins the text and serialized forms of NetworkViewID by comparing exact strings and bytes.
 */
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Serialize/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

TEST(NetworkViewIDTest, TextFormNamesTheKind)
{
    EXPECT_EQ(NetworkViewID::Scene(3, 700).ToString(), "SceneID: 700 Level Prefix: 3");
    EXPECT_EQ(NetworkViewID::Allocated(51).ToString(), "AllocatedID: 51");
}

TEST(NetworkViewIDTest, SerializedFormHoldsIdentifierAndKindButNotThePrefix)
{
    NetworkViewID viewID = NetworkViewID::Scene(3, 700);
    const dynamic_array<UInt8> bytes = WriteValue<false>(viewID);
    // 700 is 0x2BC, so the low byte 0xBC comes first; the second 32-bit value, 1, marks a scene
    // identifier.
    EXPECT_EQ(ToVector(bytes), ToVector(Bytes({0xBC, 0x02, 0, 0, 1, 0, 0, 0})));
    NetworkViewID back;
    // The read leaves this 9 alone.
    back.m_LevelPrefix = 9;
    ReadValue<false>(bytes, back);
    EXPECT_EQ(back, NetworkViewID::Scene(9, 700));
    EXPECT_STREQ(NetworkViewID::GetTypeString(), "NetworkViewID");
}
