// libFuzzer target for everything that reads the multiplayer wire: arbitrary bytes go through every
// message and payload reader, the value readers and both kinds of packer pass; each must end in a
// failed read at worst, never in a crash, a hang or a huge allocation.
//
// Input: one byte n, then n reference bytes for the delta pass (fewer when the input is shorter),
// then the stream bytes. Every reader sees the stream from its start.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment the target first writes a few valid inputs
// into that folder (a seed corpus).

#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkRPCPayloads.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Testing/FuzzerStartup.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// One pass over a value of every packer type.
void PackEveryType(BitstreamPacker& packer)
{
    bool flag = true;
    char letter = 'q';
    SInt16 small = -3;
    SInt32 number = 700;
    float scalar = 1.5f;
    Vector3f position(1, 2, 3);
    Quaternionf rotation(0, 0, 0, 1);
    NetworkViewID viewID = NetworkViewID::Allocated(16384);
    std::string text = "state";
    packer.Serialize(flag);
    packer.Serialize(letter);
    packer.Serialize(small);
    packer.Serialize(number);
    packer.Serialize(scalar, 0.01f);
    packer.Serialize(position, 0.01f);
    packer.Serialize(rotation, 0.0f);
    packer.Serialize(viewID);
    packer.Serialize(text);
    char block[64] = "block";
    SInt32 length = packer.IsReading() ? SInt32(sizeof(block)) : 5;
    packer.Serialize(block, length);
}

// One reader over a fresh stream of the bytes.
template <class Value> void TryRead(const UInt8* data, size_t size, bool (*read)(BitStream&, Value&))
{
    BitStream stream(data, size);
    Value value;
    read(stream, value);
}

void TryRead(const UInt8* data, size_t size, bool (*read)(BitStream&))
{
    BitStream stream(data, size);
    read(stream);
}

bool ReadNatTargetNotConnected(BitStream& stream, UInt64& guid)
{
    return ReadNatTargetMessage(stream, kMsgNatTargetNotConnected, guid);
}

// Values read back to back until one fails.
bool ReadValueSequence(BitStream& stream)
{
    std::string text;
    std::vector<UInt8> bytes;
    NetworkViewID viewID;
    while (ReadWireString(stream, text) || ReadByteArray(stream, bytes) || ReadNetworkViewID(stream, viewID))
    {
    }
    return true;
}

void ReadEveryLayout(const UInt8* data, size_t size)
{
    TryRead(data, size, ReadClientHello);
    TryRead(data, size, ReadClientHelloViaProxy);
    TryRead(data, size, ReadServerWelcome);
    TryRead(data, size, ReadRemoveRPCs);
    TryRead(data, size, ReadStatePacketHeader);
    TryRead(data, size, ReadRelayToClientHeader);
    TryRead(data, size, ReadRelayedFromClientHeader);
    TryRead(data, size, ReadRelayedClientHello);
    TryRead(data, size, ReadProxyServerRegistrationAnswer);
    TryRead(data, size, ReadProxyServerRegistrationRequest);
    TryRead(data, size, ReadTesterPublicTest);
    TryRead(data, size, ReadTesterPortBlocked);
    TryRead(data, size, ReadNatTypeDetectionResult);
    TryRead(data, size, ReadNatTargetNotConnected);
    TryRead(data, size, ReadNatPunchthroughFailed);
    TryRead(data, size, ReadNetworkInstantiatePayload);
    TryRead(data, size, ReadScriptRPCHeader);
    TryRead(data, size, ReadValueSequence);
    bool weStarted;
    ReadNatPunchthroughSucceeded(data, size, weStarted);
    UInt64 time;
    ReadPacketTimestamp(data, size, time);
    GetPacketMessageID(data, size);
    GetRelayedMessageID(data, size);
}

void ReadPackerPasses(const char* reference, size_t referenceSize, const UInt8* data, size_t size)
{
    BitStream plain(data, size);
    BitstreamPacker plainPacker(plain, true);
    PackEveryType(plainPacker);

    BitStream delta(data, size);
    std::vector<char> next;
    BitstreamPacker deltaPacker(delta, &next, reference, referenceSize, true);
    PackEveryType(deltaPacker);
}

void WriteSeed(const std::string& folder, const char* name, const std::vector<char>& reference,
               const BitStream& stream)
{
    FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
    if (file == nullptr)
        return;
    const UInt8 referenceSize = UInt8(reference.size() < 255 ? reference.size() : 255);
    std::fwrite(&referenceSize, 1, 1, file);
    std::fwrite(reference.data(), 1, referenceSize, file);
    std::fwrite(stream.GetData(), 1, stream.GetNumberOfBytesUsed(), file);
    std::fclose(file);
}

void WriteSeeds(const std::string& folder)
{
    const std::vector<char> none;
    BitStream welcome;
    ServerWelcome message;
    message.batchSize = 50;
    message.batches = {1, 2};
    WriteServerWelcome(welcome, message);
    WriteSeed(folder, "welcome", none, welcome);

    BitStream viaProxy;
    ClientHelloViaProxy hello;
    hello.hasPassword = true;
    hello.password = "pw";
    WriteClientHelloViaProxy(viaProxy, hello);
    WriteSeed(folder, "hello-via-proxy", none, viaProxy);

    BitStream state;
    StatePacketHeader header;
    header.viewID = NetworkViewID::Scene(3, 700);
    WriteStatePacketHeader(state, header);
    WriteSeed(folder, "state", none, state);

    BitStream instantiate;
    NetworkInstantiatePayload payload;
    payload.viewIDs = {NetworkViewID::Allocated(50)};
    WriteNetworkInstantiatePayload(instantiate, payload);
    WriteSeed(folder, "instantiate", none, instantiate);

    BitStream plain;
    BitstreamPacker plainPacker(plain, false);
    PackEveryType(plainPacker);
    WriteSeed(folder, "packer-plain", none, plain);

    BitStream delta;
    std::vector<char> reference;
    BitstreamPacker deltaPacker(delta, &reference, nullptr, 0, false);
    PackEveryType(deltaPacker);
    BitStream again;
    std::vector<char> next;
    BitstreamPacker againPacker(again, &next, reference.data(), reference.size(), false);
    PackEveryType(againPacker);
    WriteSeed(folder, "packer-delta", reference, again);
}

int InitializeTarget(int*, char***)
{
    StartFuzzerProcess(WriteSeeds);
    return 0;
}

int TestOneInput(const UInt8* data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    const size_t referenceSize = std::min<size_t>(data[0], size - 1);
    const char* reference = reinterpret_cast<const char*>(data + 1);
    const UInt8* stream = data + 1 + referenceSize;
    const size_t streamSize = size - 1 - referenceSize;
    ReadEveryLayout(stream, streamSize);
    ReadPackerPasses(reference, referenceSize, stream, streamSize);
    return 0;
}

const FuzzTargetRegistration s_Registration("BitStreamReadFuzzer", InitializeTarget, TestOneInput);
} // namespace
