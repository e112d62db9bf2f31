#pragma once
// Payloads of the engine's internal remote procedure calls and the header of a script call. The kit
// carries them addressed by name; these are the bytes after its own framing.

#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/NetworkWireValues.h"

#include <vector>

// The internal call names.
extern const char* const kRPCRequestViewIDBatch; // client to server, empty payload
extern const char* const kRPCReceiveViewIDBatch; // server to client: int32 batch index
extern const char* const kRPCNetworkInstantiate;
extern const char* const kRPCNetworkDestroy; // the view's NetworkViewID

struct NetworkInstantiatePayload
{
    SInt32 group = 0;
    UInt32 prefabGUID[4] = {0, 0, 0, 0};
    UInt8 componentIndex = kGameObjectItself;
    Vector3f position = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    std::vector<NetworkViewID> viewIDs;

    static const UInt8 kGameObjectItself = 255;
};
void WriteNetworkInstantiatePayload(BitStream& stream, const NetworkInstantiatePayload& payload);
bool ReadNetworkInstantiatePayload(BitStream& stream, NetworkInstantiatePayload& payload);

// A script call: the calling view, the 3-bit mode and, for a call to one specific player, a relay bit
// and the final target's player ID; the parameters follow.
enum RPCMode
{
    kRPCModeServer = 0,
    kRPCModeOthers = 1,
    kRPCModeAll = 2,
    kRPCModeSpecificPlayer = 3,
    kRPCModeTargetMask = 3,
    kRPCModeBuffered = 4
};

struct ScriptRPCHeader
{
    NetworkViewID viewID;
    UInt32 mode = kRPCModeServer;
    bool relayed = false;    // mode 3 only
    SInt32 relayTarget = -1; // when relayed
};
bool WriteScriptRPCHeader(BitStream& stream, const ScriptRPCHeader& header);
bool ReadScriptRPCHeader(BitStream& stream, ScriptRPCHeader& header);
