#pragma once
// Message identifiers: the first byte of every multiplayer packet. The kit owns those below 127; the
// engine's game peers and the proxy use 127 to 136, the connection tester 253 and 254.

enum NetworkMessageID
{
    // The kit's identifiers that the engine handles.
    kMsgKitPing = 1,
    kMsgKitRPC = 11,
    kMsgConnectionRequestAccepted = 14,
    kMsgConnectionAttemptFailed = 15,
    kMsgAlreadyConnected = 16,
    kMsgNewIncomingConnection = 17,
    kMsgNoFreeIncomingConnections = 18,
    kMsgDisconnectionNotification = 19,
    kMsgConnectionLost = 20,
    kMsgPublicKeyMismatch = 21,
    kMsgConnectionBanned = 22,
    kMsgInvalidPassword = 23,
    kMsgModifiedPacket = 26,
    kMsgTimestamp = 27,
    kMsgPong = 28,
    // The NAT punch-through plug-in's requests through the facilitator (ours: README).
    kMsgNatPunchthroughRequest = 66,
    kMsgNatPunchthroughOpen = 67,
    kMsgNatTargetNotConnected = 69,
    kMsgNatConnectionToTargetLost = 71,
    kMsgNatPunchthroughFailed = 73,
    kMsgNatPunchthroughSucceeded = 74,
    kMsgNatTypeDetectionRequest = 107,
    kMsgNatTypeDetectionResult = 108,

    // The engine's own.
    MsgStateUpdate = 127,
    MsgInitialState = 128,
    MsgServerWelcome = 129,
    MsgRemoveRPCs = 130,
    MsgClientHello = 131,
    MsgClientHelloViaProxy = 132,
    MsgRelayToServer = 133,
    MsgRelayToClient = 134,
    MsgRelayedFromClient = 135,
    MsgProxyServerRegistration = 136,
    MsgTesterPublicTest = 253,
    MsgTesterPortBlocked = 254
};
