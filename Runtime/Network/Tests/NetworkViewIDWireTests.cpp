/*
 * Pins the bit layout of view identifiers sent over the network. Identifiers are written to a
 * BitStream in a 16-bit or a 32-bit form, compared byte for byte and read back; a 64-bit form is
 * built by hand and only read. Failures must leave a defined result: a refused write adds no bits,
 * and a short read gives the unassigned identifier.
 */
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/Tests/NetworkWireTestSupport.h"

#include <gtest/gtest.h>

TEST(NetworkViewIDWireTest, WriterPicksTheSmallestFormAndReadsBackFromAnyBit)
{
    struct Case
    {
        NetworkViewID viewID;
        std::vector<int> bytes;
    };
    // A leading 0 bit means 16 bits, 10 means 32; the kind bit follows. Values go low byte first:
    // Scene(3, 700) is 0, 0, prefix 0011, then 0xBC and the top bits 10, giving 0E F2. Identifier
    // 1024 no longer fits those 10 bits.
    const Case cases[] = {{NetworkViewID::Scene(3, 700), {0x0E, 0xF2}},
                          {NetworkViewID::Scene(3, 1024), {0x80, 0x60, 0x00, 0x04}},
                          {NetworkViewID::Allocated(16383), {0x7F, 0xFF}},
                          {NetworkViewID::Allocated(16384), {0xA0, 0x08, 0x00, 0x00}},
                          {NetworkViewID::Scene(32767, 16383), {0x9F, 0xFF, 0xFF, 0xFF}},
                          {NetworkViewID::Allocated(536870911), {0xBF, 0xFF, 0xFF, 0xFF}},
                          {NetworkViewID::GetUnassignedViewID(), {0x40, 0x00}}};
    for (const Case& c : cases)
    {
        BitStream aligned;
        ASSERT_TRUE(WriteNetworkViewID(aligned, c.viewID));
        EXPECT_EQ(WrittenBytes(aligned), c.bytes) << c.viewID.ToString();

        // Three bits in front put the identifier off byte boundaries; the marker behind it shows
        // that reading consumed exactly what was written.
        BitStream offset;
        offset.WriteBits(0x5, 3);
        WriteNetworkViewID(offset, c.viewID);
        offset.WriteBool(true);
        BitStream reader = ReaderOf(offset);
        reader.SkipBits(3);
        NetworkViewID back;
        ASSERT_TRUE(ReadNetworkViewID(reader, back));
        EXPECT_EQ(back, c.viewID) << c.viewID.ToString();
        bool marker = false;
        EXPECT_TRUE(reader.ReadBool(marker) && marker);
    }
}

TEST(NetworkViewIDWireTest, ValuesBeyondTheRangesWriteNothing)
{
    // Each value is one past a limit of the 32-bit form: prefix 32767, scene 16383, allocated
    // 536870911.
    for (const NetworkViewID& viewID : {NetworkViewID::Scene(32768, 1), NetworkViewID::Scene(0, 16384),
                                        NetworkViewID::Allocated(536870912)})
    {
        BitStream stream;
        EXPECT_FALSE(WriteNetworkViewID(stream, viewID));
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
    }
}

TEST(NetworkViewIDWireTest, ShortStreamsFailWithTheUnassignedIdentifier)
{
    BitStream full;
    WriteNetworkViewID(full, NetworkViewID::Allocated(16384));
    // Fewer than 16 bits; the 32-bit form cut after 16 and after 31 bits.
    for (size_t bits : {0u, 15u, 16u, 31u})
    {
        BitStream reader;
        BitStream source = ReaderOf(full);
        UInt64 value = 0;
        // Copied bit by bit, because 15 and 31 bits end inside a byte.
        for (size_t i = 0; i < bits; ++i)
        {
            source.ReadBits(value, 1);
            reader.WriteBits(value, 1);
        }
        NetworkViewID viewID = NetworkViewID::Scene(1, 2);
        EXPECT_FALSE(ReadNetworkViewID(reader, viewID)) << bits;
        EXPECT_EQ(viewID, NetworkViewID::GetUnassignedViewID());
    }
}

TEST(NetworkViewIDWireTest, ReservedFormReadsAsAZeroIdentifierOfItsKind)
{
    for (bool allocated : {false, true})
    {
        BitStream stream;
        stream.WriteBits(0x3, 2);
        stream.WriteBool(allocated);
        stream.WriteBits(0x1FFFFFFFFFFFFFFFull, 61);
        stream.WriteBool(true);
        BitStream reader = ReaderOf(stream);
        NetworkViewID viewID;
        ASSERT_TRUE(ReadNetworkViewID(reader, viewID));
        EXPECT_EQ(viewID, allocated ? NetworkViewID::Allocated(0) : NetworkViewID::Scene(0, 0));
        EXPECT_EQ(reader.GetReadOffset(), 64u);

        // One bit short of 64. It is read directly, since ReaderOf would round the 63 bits up to 8
        // whole bytes.
        BitStream shortReserved;
        shortReserved.WriteBits(0x3, 2);
        shortReserved.WriteBits(0, 61);
        EXPECT_FALSE(ReadNetworkViewID(shortReserved, viewID));
    }
}
