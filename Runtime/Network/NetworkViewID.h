#pragma once
// NetworkViewID: the identifier that finds a network view on every peer. Scene views keep the
// identifier stored in their scene (qualified by the level prefix current when their level loaded);
// views created while running get allocated identifiers (NetworkViewIDAllocator).

#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/EngineString.h"

class BitStream;

struct NetworkViewID
{
    enum
    {
        kAllocatedID = 0,
        kSceneID = 1
    };

    UInt32 m_LevelPrefix = 0; // scene identifiers only; not serialized
    UInt32 m_ID = 0;
    UInt32 m_Type = kAllocatedID;

    // All zero: unassigned (a prefab's views carry it).
    static NetworkViewID GetUnassignedViewID() { return NetworkViewID(); }
    static NetworkViewID Scene(UInt32 levelPrefix, UInt32 id) { return {levelPrefix, id, kSceneID}; }
    static NetworkViewID Allocated(UInt32 id) { return {0, id, kAllocatedID}; }

    bool IsSceneID() const { return m_Type == kSceneID; }
    bool operator==(const NetworkViewID& other) const = default;

    // "SceneID: <id> Level Prefix: <prefix>" or "AllocatedID: <id>".
    EngineString ToString() const;

    // Serialized as "NetworkViewID": the identifier and the kind.
    static const char* GetTypeString() { return "NetworkViewID"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Type, "m_Type");
    }
};

// ---- Wire form ----------------------------------------------------------------------------------
// A size code, a kind bit (0 scene, 1 allocated) and the fields: 16 bits when the values fit
// (scene: prefix 0..15, identifier 0..1023; allocated: 0..16383), else 32 bits (scene: prefix
// 0..32767, identifier 0..16383; allocated: 0..536870911). Code 11 is a reserved 64-bit form that
// reads as a zero identifier of its kind.

bool CanWriteNetworkViewID(const NetworkViewID& viewID);
// Writes nothing, and answers false, for values beyond the 32-bit form's ranges.
bool WriteNetworkViewID(BitStream& stream, const NetworkViewID& viewID);
// A failed read (too few bits for the announced form) yields the unassigned identifier.
bool ReadNetworkViewID(BitStream& stream, NetworkViewID& viewID);
