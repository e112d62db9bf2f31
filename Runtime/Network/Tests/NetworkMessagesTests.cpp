/*
 * Checks the byte layouts of the networking messages by writing them to a BitStream and reading
 * them back. AllLayouts gathers writer and reader pairs as LayoutCase entries, so that one test
 * can round-trip each layout and cut it short at each byte. A round trip still passes when writer
 * and reader change together, so other tests compare an address and a relayed state packet with
 * literal bytes. The rest cover timestamped packets and lengths that the stream cannot hold.
 */
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkRPCPayloads.h"
#include "Runtime/Network/Tests/NetworkWireTestSupport.h"

#include <functional>

#include <gtest/gtest.h>

namespace
{
const SystemAddress kTesterAddress = {0x7F000001, 10737};
const SystemAddress kClientAddress = {0xC0A80105, 25000};

// One layout: a writer with sample values, and a reader that writes what it read again (so a round
// trip shows as equal bytes).
struct LayoutCase
{
    const char* name;
    std::function<void(BitStream&)> write;
    std::function<bool(BitStream&, BitStream&)> readAndRewrite;
};

template <class Message>
LayoutCase MakeLayoutCase(const char* name, const Message& sample, void (*write)(BitStream&, const Message&),
                          bool (*read)(BitStream&, Message&))
{
    // The lambdas capture by copy, because the samples built in AllLayouts are locals that are
    // gone by the time the test calls them.
    return {name, [=](BitStream& s) { write(s, sample); },
            [=](BitStream& s, BitStream& out)
            {
                // A fresh message holds nothing of the sample, so a field the reader skips changes
                // the rewritten bytes wherever the sample has another value.
                Message message;
                if (!read(s, message))
                    return false;
                write(out, message);
                return true;
            }};
}

// Layouts of a single value, or none, written and read by plain functions.
template <class Value>
LayoutCase MakeValueCase(const char* name, Value sample, void (*write)(BitStream&, Value),
                         bool (*read)(BitStream&, Value&))
{
    // These writers take the value itself and not a const reference, so their type would not match
    // the function pointers of MakeLayoutCase.
    return {name, [=](BitStream& s) { write(s, sample); },
            [=](BitStream& s, BitStream& out)
            {
                Value value;
                if (!read(s, value))
                    return false;
                write(out, value);
                return true;
            }};
}

LayoutCase MakeEmptyCase(const char* name, void (*write)(BitStream&), bool (*read)(BitStream&))
{
    return {name, write,
            [=](BitStream& s, BitStream& out)
            {
                if (!read(s))
                    return false;
                write(out);
                return true;
            }};
}

bool ReadStateHeader(BitStream& s, StatePacketHeader& h)
{
    return ReadStatePacketHeader(s, h);
}
// WriteStatePacketHeader returns whether it could write, which the relay test below asserts, while
// MakeLayoutCase takes writers that return void. This wrapper drops the result to fit.
void WriteStateHeader(BitStream& s, const StatePacketHeader& h)
{
    WriteStatePacketHeader(s, h);
}
void WriteScriptHeader(BitStream& s, const ScriptRPCHeader& h)
{
    WriteScriptRPCHeader(s, h);
}

std::vector<LayoutCase> AllLayouts()
{
    ClientHelloViaProxy viaProxy;
    viaProxy.server = kTesterAddress;
    viaProxy.hasPassword = true;
    viaProxy.password = "secret";
    viaProxy.usesNatPunchthrough = true;
    ServerWelcome welcome;
    welcome.serverPlayerID = 0;
    welcome.clientPlayerID = 3;
    welcome.batchSize = 50;
    welcome.batches = {1, 2};
    RemoveRPCs remove;
    remove.playerID = 2;
    remove.viewID = NetworkViewID::Allocated(51);
    // Sets the highest and the lowest bit, so a reader that cuts the mask short would not give
    // equal bytes.
    remove.groupMask = 0x80000001u;
    StatePacketHeader state;
    state.relayToServer = true;
    // Eight different byte values, so a reader that drops or repeats one of them shows in the
    // comparison.
    state.time = 0x0102030405060708ull;
    state.messageID = MsgInitialState;
    state.viewID = NetworkViewID::Scene(3, 1024);
    ProxyServerRegistrationAnswer answer;
    answer.relayPort = 10747;
    NetworkInstantiatePayload instantiate;
    instantiate.group = 4;
    instantiate.prefabGUID[0] = 0xDEADBEEF;
    instantiate.prefabGUID[3] = 7;
    instantiate.componentIndex = 2;
    instantiate.position = Vector3f(1, 2, 3);
    instantiate.rotation = Quaternionf(0, 0.5f, 0, 0.5f);
    instantiate.viewIDs = {NetworkViewID::Allocated(50), NetworkViewID::Allocated(20000)};
    ScriptRPCHeader relayedCall;
    relayedCall.viewID = NetworkViewID::Scene(0, 5);
    relayedCall.mode = kRPCModeSpecificPlayer | kRPCModeBuffered;
    relayedCall.relayed = true;
    relayedCall.relayTarget = 9;

    return {
        MakeLayoutCase("ClientHello", ClientHello(), WriteClientHello, ReadClientHello),
        MakeLayoutCase("ClientHelloViaProxy", viaProxy, WriteClientHelloViaProxy, ReadClientHelloViaProxy),
        MakeLayoutCase("ServerWelcome", welcome, WriteServerWelcome, ReadServerWelcome),
        MakeLayoutCase("RemoveRPCs", remove, WriteRemoveRPCs, ReadRemoveRPCs),
        MakeLayoutCase("StatePacketHeader", state, WriteStateHeader, ReadStateHeader),
        MakeLayoutCase("RelayedClientHello", RelayedClientHello(), WriteRelayedClientHello,
                       ReadRelayedClientHello),
        MakeLayoutCase("ProxyRegistrationAnswer", answer, WriteProxyServerRegistrationAnswer,
                       ReadProxyServerRegistrationAnswer),
        MakeLayoutCase("NetworkInstantiate", instantiate, WriteNetworkInstantiatePayload,
                       ReadNetworkInstantiatePayload),
        MakeLayoutCase("ScriptRPCHeader", relayedCall, WriteScriptHeader, ReadScriptRPCHeader),
        MakeLayoutCase("RelayToClient", kClientAddress, WriteRelayToClientHeader, ReadRelayToClientHeader),
        MakeLayoutCase("RelayedFromClient", kClientAddress, WriteRelayedFromClientHeader,
                       ReadRelayedFromClientHeader),
        MakeValueCase<SInt32>("TesterPublicTest", 25000, WriteTesterPublicTest, ReadTesterPublicTest),
        MakeEmptyCase("ProxyRegistrationRequest", WriteProxyServerRegistrationRequest,
                      ReadProxyServerRegistrationRequest),
        MakeEmptyCase("TesterPortBlocked", WriteTesterPortBlocked, ReadTesterPortBlocked),
    };
}
} // namespace

TEST(NetworkMessagesTest, EveryLayoutRoundTripsAndEveryTruncationFails)
{
    for (const LayoutCase& layout : AllLayouts())
    {
        BitStream written;
        layout.write(written);
        BitStream reader = ReaderOf(written);
        BitStream rewritten;
        ASSERT_TRUE(layout.readAndRewrite(reader, rewritten)) << layout.name;
        EXPECT_EQ(WrittenBytes(rewritten), WrittenBytes(written)) << layout.name;

        // Tries each shorter length, from no bytes up to one less than the whole, so a layout of N
        // bytes must fail N times.
        for (size_t bytes = 0; bytes < written.GetNumberOfBytesUsed(); ++bytes)
        {
            BitStream truncated = ReaderOf(written, bytes);
            BitStream ignored;
            EXPECT_FALSE(layout.readAndRewrite(truncated, ignored)) << layout.name << " cut to " << bytes;
            // A failed read must put the offset back to the start even when earlier fields were
            // read, which leaves the stream as it was before the call.
            EXPECT_EQ(truncated.GetReadOffset(), 0u) << layout.name << " cut to " << bytes;
        }
    }
}

TEST(NetworkMessagesTest, SystemAddressIsComplementedOctetsThenPortFromAnyBit)
{
    BitStream aligned;
    WriteSystemAddress(aligned, kTesterAddress);
    // 0x7F000001 complemented is 0x80FFFFFE, sent high octet first. The port follows without
    // complement: 10737 is 0x29F1.
    EXPECT_EQ(WrittenBytes(aligned), (std::vector<int>{0x80, 0xFF, 0xFF, 0xFE, 0x29, 0xF1}));

    BitStream offset;
    offset.WriteBool(true);
    WriteSystemAddress(offset, kTesterAddress);
    // The leading 1 bit moves everything one place: with the first seven bits of 0x80 it makes
    // 0xC0. The 49 bits take seven bytes, and the last holds only the port's lowest bit, a 1,
    // followed by padding, hence 0x80.
    EXPECT_EQ(WrittenBytes(offset), (std::vector<int>{0xC0, 0x7F, 0xFF, 0xFF, 0x14, 0xF8, 0x80}));
    BitStream reader = ReaderOf(offset);
    reader.SkipBits(1);
    SystemAddress back;
    ASSERT_TRUE(ReadSystemAddress(reader, back));
    EXPECT_EQ(back, kTesterAddress);
}

TEST(NetworkMessagesTest, TimestampMarkerCarriesTimeAndTheRealIdentifier)
{
    // The marker, eight time bytes with the highest first, then the real identifier at index 9.
    // The last two time bytes, 0x01 and 0x02, give the time 0x0102.
    const UInt8 stamped[] = {27, 0, 0, 0, 0, 0, 0, 0x01, 0x02, MsgStateUpdate};
    UInt64 time = 0;
    EXPECT_EQ(GetPacketMessageID(stamped, sizeof(stamped)), MsgStateUpdate);
    ASSERT_TRUE(ReadPacketTimestamp(stamped, sizeof(stamped), time));
    EXPECT_EQ(time, 0x0102u);
    // Nine bytes or fewer: no room for a real identifier, the packet is the marker itself.
    EXPECT_EQ(GetPacketMessageID(stamped, 9), kMsgTimestamp);
    EXPECT_FALSE(ReadPacketTimestamp(stamped, 9, time));
    // An empty packet has not even a marker to return; -1 lies outside the range of an identifier
    // byte.
    EXPECT_EQ(GetPacketMessageID(stamped, 0), -1);
}

TEST(NetworkMessagesTest, ProxiedStatePacketReachesTheServerAsRelayedFromClient)
{
    StatePacketHeader header;
    header.time = 1234;
    header.viewID = NetworkViewID::Scene(3, 700);
    BitStream inner;
    ASSERT_TRUE(WriteStatePacketHeader(inner, header));
    inner.WriteSInt32(42); // body

    BitStream relayed;
    WriteRelayedFromClientHeader(relayed, kClientAddress);
    // The relay header is seven whole bytes, one for the identifier and six for the address, so
    // the inner packet follows it byte for byte.
    relayed.WriteBytes(inner.GetData(), inner.GetNumberOfBytesUsed());
    const std::vector<int> expected = {135, 0x3F, 0x57, 0xFE, 0xFA, 0x61, 0xA8, 27, 0, 0, 0, 0,
                                       0,   0,    0x04, 0xD2, 127,  0x0E, 0xF2, 0,  0, 0, 42};
    EXPECT_EQ(WrittenBytes(relayed), expected);
    // The identifier is found at index 16, past seven bytes of relay header, the timestamp marker
    // and eight time bytes. Stopping earlier would give the relay's own identifier or the marker.
    EXPECT_EQ(GetRelayedMessageID(relayed.GetData(), relayed.GetNumberOfBytesUsed()), MsgStateUpdate);

    BitStream reader = ReaderOf(relayed);
    SystemAddress client;
    StatePacketHeader back;
    SInt32 body = 0;
    // The three reads share one offset and must run in the order of writing; && keeps that order
    // and stops at the first failure.
    ASSERT_TRUE(ReadRelayedFromClientHeader(reader, client) && ReadStatePacketHeader(reader, back) &&
                reader.ReadSInt32(body));
    EXPECT_EQ(client, kClientAddress);
    EXPECT_EQ(back.viewID, header.viewID);
    EXPECT_EQ(back.time, 1234u);
    EXPECT_EQ(body, 42);
}

TEST(NetworkMessagesTest, CountsAndLengthsBeyondTheStreamFailTheRead)
{
    BitStream welcome;
    welcome.WriteUInt8(MsgServerWelcome);
    // The fifth value claims 0x7FFFFFFF batch indices, but only one follows. The read must fail
    // and leave the list empty, not sized by the claim or partly filled.
    for (SInt32 field : {1, 0, 1, 50, 0x7FFFFFFF, 1})
        welcome.WriteSInt32(field);
    ServerWelcome message;
    EXPECT_FALSE(ReadServerWelcome(welcome, message));
    EXPECT_TRUE(message.batches.empty());

    BitStream negative;
    // A negative length has to be refused before it is used as an unsigned size, where -1 would
    // become a huge number.
    negative.WriteSInt32(-1);
    std::vector<UInt8> bytes;
    EXPECT_FALSE(ReadByteArray(negative, bytes));
    BitStream tooLong;
    // Claims five bytes where four follow. The output stays empty and does not get the four that
    // are there.
    tooLong.WriteSInt32(5);
    tooLong.WriteBytes("abcd", 4);
    EXPECT_FALSE(ReadByteArray(tooLong, bytes));
    EXPECT_TRUE(bytes.empty());

    BitStream wrongID;
    // A complete message of another kind: the reader must refuse an identifier that is not its
    // own, whatever follows it.
    WriteTesterPublicTest(wrongID, 1);
    ClientHello hello;
    EXPECT_FALSE(ReadClientHello(wrongID, hello));
}
