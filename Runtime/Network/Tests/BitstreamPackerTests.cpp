/*
 * Checks the packer that writes values to a bit stream, whole or as differences against the bytes
 * of the previous state, the reference. A pass serializes values in a fixed order: the packer
 * compares them with the old reference and appends the resulting state to a new buffer, which
 * becomes the next pass's reference. Both ends must finish a pass with identical references, or
 * later differences would apply to the wrong values. The tests therefore check bit counts, errors
 * and the reference bytes, with hand-built references and with random states.
 */
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/Tests/NetworkWireTestSupport.h"

#include <cstring>
#include <random>

#include <gtest/gtest.h>

namespace
{
std::vector<char> ReferenceOf(const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    return std::vector<char>(bytes, bytes + size);
}

// One side of a delta-compressed link: its stored reference, replaced after every pass.
struct PackerPeer
{
    std::vector<char> reference;

    // The pass fills a separate buffer because the packer still reads the old reference while the
    // new one grows. The reference is replaced even after a read error, so a caller must look at
    // the result before using the peer for another pass.
    template <class Pass> bool RunPass(BitStream& stream, bool reading, Pass pass)
    {
        std::vector<char> next;
        BitstreamPacker packer(stream, &next, reference.data(), reference.size(), reading);
        pass(packer);
        reference = next;
        return packer.HasReadNoErrors();
    }
};
} // namespace

TEST(BitstreamPackerTest, FloatsWithinTheMaximumDeltaSendOneBitAndKeepThePreviousValue)
{
    const float previous = 1.0f;
    struct Case
    {
        float value;
        float maxDelta;
        size_t bits;
        float referenced;
    };
    // A float that is sent costs a change bit and 32 bits of value. With a maximum delta of 0 even
    // the equal 1.0 is sent. 1.005 is 0.005 away, within 0.01, so one bit goes out and the new
    // reference keeps 1.0; storing the unsent value would part the two sides. 1.5 is 0.5 away, so
    // it is sent and stored.
    const Case cases[] = {{1.0f, 0.0f, 33, 1.0f}, {1.005f, 0.01f, 1, 1.0f}, {1.5f, 0.01f, 33, 1.5f}};
    for (const Case& c : cases)
    {
        BitStream stream;
        std::vector<char> next;
        BitstreamPacker packer(stream, &next, reinterpret_cast<const char*>(&previous), sizeof(previous),
                               false);
        float value = c.value;
        packer.Serialize(value, c.maxDelta);
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits) << c.value;
        ASSERT_EQ(next.size(), sizeof(float));
        float referenced;
        std::memcpy(&referenced, next.data(), sizeof(referenced));
        EXPECT_EQ(referenced, c.referenced) << c.value;
        EXPECT_EQ(packer.IsDifferent(), c.bits > 1) << c.value;
    }
}

TEST(BitstreamPackerTest, ValuesBeyondAShortReferenceCountAsZero)
{
    const SInt32 stored = 7;
    BitStream stream;
    std::vector<char> next;
    BitstreamPacker packer(stream, &next, reinterpret_cast<const char*>(&stored), 2, false);
    SInt32 zero = 0, five = 5;
    float zeroFloat = 0.0f;
    NetworkViewID unassigned;
    packer.Serialize(zero); // the stored value lies partly beyond the end: 0, unchanged
    packer.Serialize(five);
    packer.Serialize(zeroFloat, 0.0f);
    packer.Serialize(unassigned);
    // 0 matches the assumed zero and costs its change bit; 5 costs 1 + 32; the float is sent
    // although it is equal, as its maximum delta is 0; the unassigned view ID matches too. The
    // next reference takes the full size of the values, 12 bytes for the view ID, whether they
    // were sent or not.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u + 33u + 33u + 1u);
    EXPECT_EQ(next.size(), 4u + 4u + 4u + 12u);
}

TEST(BitstreamPackerTest, ChangedStringThenIntegerLeavesEqualReferencesOnBothSides)
{
    PackerPeer sender, receiver;
    // The reference is a four-byte length of 3, three letters and a four-byte 9: 4 + 3 + 4 = 11
    // bytes. The longer text moves the number from offset 7 to offset 9, so both sides must step
    // through the old reference by the old length to find the 9. It is unchanged, and the reader,
    // starting from 0, gets it from its reference.
    sender.reference = ReferenceOf("\x03\0\0\0old\x09\0\0\0", 11);
    receiver.reference = sender.reference;
    BitStream stream;
    std::string text = "newer";
    SInt32 number = 9;
    sender.RunPass(stream, false,
                   [&](BitstreamPacker& p)
                   {
                       p.Serialize(text);
                       p.Serialize(number);
                   });
    BitStream reader = ReaderOf(stream);
    std::string readText;
    SInt32 readNumber = 0;
    EXPECT_TRUE(receiver.RunPass(reader, true,
                                 [&](BitstreamPacker& p)
                                 {
                                     p.Serialize(readText);
                                     p.Serialize(readNumber);
                                 }));
    EXPECT_EQ(readText, "newer");
    EXPECT_EQ(readNumber, 9);
    EXPECT_EQ(sender.reference, ReferenceOf("\x05\0\0\0newer\x09\0\0\0", 13));
    EXPECT_EQ(receiver.reference, sender.reference);
}

TEST(BitstreamPackerTest, StringReferencesCutShortReadAsEmpty)
{
    struct Case
    {
        std::vector<char> reference;
        char following; // the character the reference holds after the string
    };
    // A length field beyond the end does not advance, so the next value is taken from byte 0; a length
    // running past the end advances by 4 + length, beyond the end.
    const Case cases[] = {{ReferenceOf("A\0", 2), 'A'}, {ReferenceOf("\x02\0\0\0a", 5), 0}};
    for (const Case& c : cases)
    {
        BitStream stream;
        std::vector<char> next;
        BitstreamPacker packer(stream, &next, c.reference.data(), c.reference.size(), false);
        std::string empty;
        char following = c.following;
        packer.Serialize(empty);
        packer.Serialize(following);
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 2u) << "both unchanged";
        // The string is given its length because the literal would otherwise end at its first zero
        // byte. The new reference is well formed again: a four-byte length of 0, then the
        // character.
        EXPECT_EQ(next, ReferenceOf(std::string("\0\0\0\0", 4).append(1, c.following).data(), 5));
    }
}

TEST(BitstreamPackerTest, BoolAlwaysCostsOneBit)
{
    const char previous = 1;
    for (bool withReference : {false, true})
        for (bool value : {false, true})
        {
            BitStream stream;
            std::vector<char> next;
            BitstreamPacker packer = withReference ? BitstreamPacker(stream, &next, &previous, 1, false)
                                                   : BitstreamPacker(stream, false);
            bool v = value;
            packer.Serialize(v);
            EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u);
            EXPECT_EQ(packer.IsDifferent(), !withReference || !value);
        }
}

namespace
{
// A state of every packer type, filled at random (few values change between passes).
struct PackerSample
{
    bool flag = false;
    char letter = 0;
    SInt16 small = 0;
    SInt32 number = 0;
    float scalar = 0;
    Vector3f position = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    NetworkViewID viewID;
    std::string text;

    // Sender and receiver run this same function, which keeps the order of the values equal on
    // both sides. The text stays last, as the truncation test needs a final value that reaches
    // into the last byte.
    void Serialize(BitstreamPacker& packer, float maxDelta)
    {
        packer.Serialize(flag);
        packer.Serialize(letter);
        packer.Serialize(small);
        packer.Serialize(number);
        packer.Serialize(scalar, maxDelta);
        packer.Serialize(position, maxDelta);
        packer.Serialize(rotation, maxDelta);
        packer.Serialize(viewID);
        packer.Serialize(text);
    }

    void Randomize(std::mt19937& random)
    {
        auto coin = [&] { return random() % 3 == 0; };
        if (coin())
            flag = !flag;
        if (coin())
            letter = char(random());
        if (coin())
            small = SInt16(random());
        if (coin())
            number = SInt32(random());
        if (coin())
            scalar += float(random() % 100) / 1000.0f;
        // A step of 0.004 in y lies under the 0.01 delta while x and z jump by whole units, so one
        // vector mixes a change within the delta with larger ones.
        if (coin())
            position = Vector3f(float(random() % 50), position.y + 0.004f, float(random() % 7));
        if (coin())
            rotation.w = float(random() % 10) / 10.0f;
        if (coin())
            viewID = random() % 2 ? NetworkViewID::Allocated(random() % 100000)
                                  : NetworkViewID::Scene(random() % 40, random() % 2000);
        if (coin())
            text = std::string(random() % 20, char('a' + random() % 26));
    }
};
} // namespace

TEST(BitstreamPackerTest, RandomPassesKeepSenderAndReceiverReferencesEqual)
{
    std::mt19937 random(31);
    for (float maxDelta : {0.0f, 0.01f})
    {
        PackerPeer sender, receiver;
        PackerSample sent;
        for (int pass = 0; pass < 200; ++pass)
        {
            sent.Randomize(random);
            BitStream stream;
            sender.RunPass(stream, false, [&](BitstreamPacker& p) { sent.Serialize(p, maxDelta); });
            BitStream reader = ReaderOf(stream);
            // Starts from the defaults in each pass, so a value the sender left out can come from
            // the receiver's reference alone.
            PackerSample received;
            ASSERT_TRUE(
                receiver.RunPass(reader, true, [&](BitstreamPacker& p) { received.Serialize(p, maxDelta); }));
            ASSERT_EQ(receiver.reference, sender.reference) << "pass " << pass;
            EXPECT_EQ(received.text, sent.text);
            EXPECT_EQ(received.viewID, sent.viewID);
            EXPECT_EQ(received.number, sent.number);
            // The sender may hold back a change within the maximum delta, so the received scalar
            // can lag by up to 0.01; at 0 it must match exactly.
            EXPECT_NEAR(received.scalar, sent.scalar, maxDelta);
        }
    }
}

TEST(BitstreamPackerTest, TruncatedStreamsClearNoErrors)
{
    PackerSample sample;
    sample.flag = true;
    sample.number = 12345;
    sample.scalar = 2.5f;
    sample.viewID = NetworkViewID::Allocated(70000);
    sample.text = "position";
    for (bool delta : {false, true})
    {
        BitStream stream;
        std::vector<char> next;
        BitstreamPacker writer =
            delta ? BitstreamPacker(stream, &next, nullptr, 0, false) : BitstreamPacker(stream, false);
        sample.Serialize(writer, 0.0f);
        // Cutting whole bytes off always removes bits that the last value needs.
        for (size_t bytes = 0; bytes < stream.GetNumberOfBytesUsed(); ++bytes)
        {
            BitStream reader = ReaderOf(stream, bytes);
            std::vector<char> readNext;
            BitstreamPacker packer =
                delta ? BitstreamPacker(reader, &readNext, nullptr, 0, true) : BitstreamPacker(reader, true);
            PackerSample back;
            back.Serialize(packer, 0.0f);
            EXPECT_FALSE(packer.HasReadNoErrors()) << "delta " << delta << " cut to " << bytes;
        }
    }
}

TEST(BitstreamPackerTest, ByteBlocksRoundTripAndRefuseLengthsBeyondTheBuffer)
{
    BitStream stream;
    BitstreamPacker writer(stream, false);
    char block[] = "abcdef";
    SInt32 length = 6;
    writer.Serialize(block, length);

    char buffer[8] = {};
    // The length works both ways when reading: it goes in as the room in the buffer, 8, and comes
    // back as the number of bytes received, 6.
    SInt32 capacity = sizeof(buffer);
    BitStream reader = ReaderOf(stream);
    BitstreamPacker packer(reader, true);
    packer.Serialize(buffer, capacity);
    EXPECT_TRUE(packer.HasReadNoErrors());
    EXPECT_EQ(capacity, 6);
    EXPECT_STREQ(buffer, "abcdef");

    char small[4];
    SInt32 smallCapacity = sizeof(small);
    // A new reader is needed because the first has used up its bits. The announced 6 bytes exceed
    // the room of 4, so the read fails and the length stays 4; callers must ask for errors before
    // taking it as a received count.
    BitStream again = ReaderOf(stream);
    BitstreamPacker refusing(again, true);
    refusing.Serialize(small, smallCapacity);
    EXPECT_FALSE(refusing.HasReadNoErrors());
    EXPECT_EQ(smallCapacity, 4);
}
