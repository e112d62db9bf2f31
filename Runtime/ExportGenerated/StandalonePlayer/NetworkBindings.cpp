// Bindings of ZeltaEngine.Network, NetworkPlayer, NetworkViewID and MasterServer: the multiplayer
// layer's starting and ending, players and their addresses, view IDs, settings, tests and the master
// server, forwarded to the network manager (slot 14) and the master server interface (slot 15).

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/NetworkBindings.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>

namespace
{
// Each call fetches the pointer again and dereferences it untested, so the network manager must
// exist before a script can reach these bindings.
NetworkManager& Manager()
{
    return *GetNetworkManagerPtr();
}

MasterServerInterface& MasterServerOf()
{
    return *GetMasterServerInterfacePtr();
}

// Dotted text into an address, without name resolution; 0 when it is none.
UInt32 ParseAddress(MonoString* text)
{
    in_addr parsed;
    // inet_pton returns 1 only for a well-formed address, so parsed is read only once it is filled
    // in. ntohl then gives host byte order: bytes 1, 2, 3 and 4 become 0x01020304.
    return inet_pton(AF_INET, ScriptingStringToCpp(text).c_str(), &parsed) == 1 ? ntohl(parsed.s_addr) : 0;
}

// The managed NetworkViewID: three 32-bit integers (identifier, kind, level prefix).
struct ScriptingViewID
{
    // Field order is part of the contract with the managed struct: bindings read and write it in
    // place through pointers.
    UInt32 id;
    UInt32 type;
    UInt32 levelPrefix;
};

NetworkViewID FromScripting(const ScriptingViewID& value)
{
    // The native ID begins with the level prefix while the managed one ends with it, so the fields
    // are reordered, not copied as a block: id 7, type 1, prefix 2 becomes {2, 7, 1}.
    return {value.levelPrefix, value.id, value.type};
}

ScriptingViewID ToScripting(const NetworkViewID& viewID)
{
    // The reverse order of FromScripting; both must change together if either struct does, or IDs
    // would not survive a round trip.
    return {viewID.m_ID, viewID.m_Type, viewID.m_LevelPrefix};
}

// ---- Network -------------------------------------------------------------------------------------

int Network_CUSTOM_InitializeServer(int connections, int listenPort, ScriptingBool useNat)
{
    return Manager().InitializeServer(connections, listenPort, ScriptingBoolIsTrue(useNat));
}

int Network_CUSTOM_Internal_InitializeServerDeprecated(int connections, int listenPort)
{
    // This call has no NAT argument of its own, so the manager is told false, the same as
    // InitializeServer with useNat false.
    return Manager().InitializeServer(connections, listenPort, false);
}

int Network_CUSTOM_Internal_ConnectToSingleIP(MonoString* ip, int remotePort, int localPort,
                                              MonoString* password)
{
    return Manager().Connect(ScriptingStringToCpp(ip), remotePort, localPort, ScriptingStringToCpp(password));
}

int Network_CUSTOM_Internal_ConnectToIPs(MonoArray* ips, int remotePort, int localPort, MonoString* password)
{
    std::vector<std::string> hosts;
    // A null array counts as length 0, so the manager is then called with an empty host list and
    // decides the result.
    const int count = GetScriptingArraySizeOrZero(ips);
    // Hosts keep the order of the managed array. The elements are string references, hence the
    // cast of the array start to MonoString**.
    for (int i = 0; i < count; ++i)
        hosts.push_back(ScriptingStringToCpp(static_cast<MonoString**>(GetScriptingArrayStart(ips))[i]));
    return Manager().ConnectToIPs(hosts, remotePort, localPort, ScriptingStringToCpp(password));
}

int Network_CUSTOM_Internal_ConnectToGuid(MonoString* guid, MonoString* password)
{
    // The GUID text as the player queries give it: a decimal 64-bit number.
    const std::string text = ScriptingStringToCpp(guid);
    char* end = nullptr;
    // strtoull sets errno on overflow but leaves it alone on success, so an old ERANGE would make
    // a valid GUID look too large.
    errno = 0;
    // Base 10 is fixed, so "0x1F" stops at the x and is refused below rather than read as
    // hexadecimal.
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
    // Each test catches something strtoull lets through: empty text parses as 0, "-1" wraps to the
    // largest 64-bit value, "12x" gives 12 with end at the x, and 18446744073709551616 (2 to the
    // 64th) is clamped with ERANGE.
    if (text.empty() || text[0] == '-' || *end != '\0' || errno == ERANGE)
    {
        // Refused text is logged and answered with an error code here, without a call to the
        // manager.
        ErrorString(Format("'%s' is no GUID to connect to", text.c_str()).c_str());
        return kNetworkIncorrectParameters;
    }
    // The client's own port is any free one.
    return Manager().ConnectToGuid(UInt64(parsed), ScriptingStringToCpp(password), 0);
}

void Network_CUSTOM_Disconnect(int timeout)
{
    // Scripts choose the timeout only; the second argument is fixed at true.
    Manager().Disconnect(timeout, true);
}

void Network_CUSTOM_CloseConnection(int player, ScriptingBool sendNotification)
{
    Manager().CloseConnection(player, ScriptingBoolIsTrue(sendNotification));
}

MonoArray* Network_Get_connections()
{
    // Held by value, so the size used for the allocation and the data copied afterwards belong to
    // the same list.
    const std::vector<int> players = Manager().GetConnections();
    // The element class must be a struct of one 32-bit integer, since player numbers are copied in
    // as raw ints: three players take 12 bytes.
    MonoArray* array =
        mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().networkPlayer, players.size());
    if (!players.empty())
        std::memcpy(GetScriptingArrayStart(array), players.data(), players.size() * sizeof(int));
    return array;
}

// Registered twice: as Network's Internal_GetPlayer and as NetworkPlayer's
// Internal_GetPlayerIndex. A change here reaches both.
int Network_CUSTOM_Internal_GetPlayer()
{
    return Manager().GetPlayerID();
}

// The ID is returned by filling in the caller's struct, with ToScripting putting the fields into
// managed order.
void Network_CUSTOM_Internal_AllocateViewID(ScriptingViewID* viewID)
{
    *viewID = ToScripting(Manager().AllocateViewID());
}

MonoObject* Network_CUSTOM_INTERNAL_CALL_Instantiate(MonoObject* prefab, const Vector3f* position,
                                                     const Quaternionf* rotation, int group)
{
    // The result is dereferenced at once, which relies on the resolver raising for a wrapper with
    // no object behind it. ClassID(Object) accepts any kind of engine object.
    Object& object = *ResolveScriptingWrapperOrRaise(prefab, ClassID(Object));
    // Hands back the wrapper of the object the manager returns, not of the prefab.
    return ObjectToScriptingObject(Manager().Instantiate(object, *position, *rotation, group));
}

void Network_CUSTOM_INTERNAL_CALL_Destroy(const ScriptingViewID* viewID)
{
    Manager().DestroyObjectByViewID(FromScripting(*viewID));
}

void Network_CUSTOM_DestroyPlayerObjects(int player)
{
    Manager().DestroyPlayerObjects(player);
}

void Network_CUSTOM_INTERNAL_CALL_Internal_RemoveRPCs(int player, const ScriptingViewID* viewID,
                                                      UInt32 channelMask)
{
    Manager().RemoveRPCs(player, FromScripting(*viewID), channelMask);
}

// Compares the current role each time, so isClient and isServer follow it without a state of their
// own, and both are false in any other role.
ScriptingBool Network_Get_isClient()
{
    return Manager().GetPeerRole() == kPeerClient;
}

ScriptingBool Network_Get_isServer()
{
    return Manager().GetPeerRole() == kPeerServer;
}

// Returns the role as a bare number, so the managed enumeration has to use the same values as the
// native one.
int Network_Get_peerType()
{
    return Manager().GetPeerRole();
}

void Network_CUSTOM_SetLevelPrefix(int prefix)
{
    Manager().SetLevelPrefix(prefix);
}

// GetLastPing and GetAveragePing: no average is kept.
int Network_CUSTOM_GetLastPing(int player)
{
    return Manager().GetLastPing(player);
}

float Network_Get_sendRate()
{
    return Manager().GetSendRate();
}

void Network_Set_sendRate(float rate)
{
    Manager().SetSendRate(rate);
}

ScriptingBool Network_Get_isMessageQueueRunning()
{
    return Manager().GetMessageQueueRunning();
}

void Network_Set_isMessageQueueRunning(ScriptingBool running)
{
    Manager().SetMessageQueueRunning(ScriptingBoolIsTrue(running));
}

void Network_CUSTOM_SetReceivingEnabled(int player, int group, ScriptingBool enabled)
{
    Manager().SetReceivingEnabled(player, group, ScriptingBoolIsTrue(enabled));
}

// Sending has two switches: this one takes a group alone, Internal_SetSendingSpecific a group for
// one player.
void Network_CUSTOM_Internal_SetSendingGlobal(int group, ScriptingBool enabled)
{
    Manager().SetSendingGlobal(group, ScriptingBoolIsTrue(enabled));
}

// Reaches the manager's SetSendingEnabled: the managed and native names differ here, and player
// comes before group.
void Network_CUSTOM_Internal_SetSendingSpecific(int player, int group, ScriptingBool enabled)
{
    Manager().SetSendingEnabled(player, group, ScriptingBoolIsTrue(enabled));
}

void Network_CUSTOM_Internal_GetTime(double* time)
{
    *time = Manager().GetTime();
}

int Network_Get_minimumAllocatableViewIDs()
{
    return Manager().GetMinimumAllocatableViewIDs();
}

void Network_Set_minimumAllocatableViewIDs(int count)
{
    Manager().SetMinimumAllocatableViewIDs(count);
}

ScriptingBool Network_Get_useNat()
{
    return Manager().GetUseNat();
}

// Changes the manager's setting. The InitializeServer binding takes its own useNat argument and
// does not read this one.
void Network_Set_useNat(ScriptingBool useNat)
{
    Manager().SetUseNat(ScriptingBoolIsTrue(useNat));
}

MonoString* Network_Get_natFacilitatorIP()
{
    return ScriptingStringNew(Manager().GetFacilitatorAddress().ToString(false).c_str());
}

// Setting the IP and then the port changes the facilitator twice, the first time to the new
// address with the old port.
void Network_Set_natFacilitatorIP(MonoString* address)
{
    // The manager takes address and port as one value, so the current port is read back and passed
    // along with the new address. Text that is no address gives 0 with the port unchanged.
    Manager().ChangeFacilitatorAddress({ParseAddress(address), Manager().GetFacilitatorAddress().port});
}

int Network_Get_natFacilitatorPort()
{
    return Manager().GetFacilitatorAddress().port;
}

void Network_Set_natFacilitatorPort(int port)
{
    // Mirror of the IP setter: the stored address is kept. Only the low 16 bits of the port
    // survive the cast, so 65616 becomes 80 and -1 becomes 65535.
    Manager().ChangeFacilitatorAddress({Manager().GetFacilitatorAddress().binaryAddress, UInt16(port)});
}

int Network_CUSTOM_TestConnection(ScriptingBool force)
{
    // The first argument tells the two tests apart: false here, true in TestConnectionNAT. The
    // force flag comes from the script either way.
    return Manager().TestConnection(false, ScriptingBoolIsTrue(force));
}

int Network_CUSTOM_TestConnectionNAT(ScriptingBool force)
{
    return Manager().TestConnection(true, ScriptingBoolIsTrue(force));
}

MonoString* Network_Get_connectionTesterIP()
{
    return ScriptingStringNew(Manager().GetConnectionTesterAddress().ToString(false).c_str());
}

void Network_Set_connectionTesterIP(MonoString* address)
{
    // Works on a local copy of the tester address, so the port and anything else in it carry over;
    // nothing changes in the manager until the copy is handed back.
    SystemAddress tester = Manager().GetConnectionTesterAddress();
    tester.binaryAddress = ParseAddress(address);
    Manager().SetConnectionTesterAddress(tester);
}

int Network_Get_connectionTesterPort()
{
    return Manager().GetConnectionTesterAddress().port;
}

void Network_Set_connectionTesterPort(int port)
{
    SystemAddress tester = Manager().GetConnectionTesterAddress();
    // Same truncation to 16 bits as for the facilitator port. The address in the copy stays as it
    // was.
    tester.port = UInt16(port);
    Manager().SetConnectionTesterAddress(tester);
}

// Answered by a free function, so this call does not go through Manager() like its neighbours.
ScriptingBool Network_CUSTOM_HavePublicAddress()
{
    return HavePublicAddress();
}

int Network_Get_maxConnections()
{
    return Manager().GetMaxConnections();
}

void Network_Set_maxConnections(int connections)
{
    Manager().SetMaxConnections(connections);
}

MonoString* Network_Get_proxyIP()
{
    return ScriptingStringNew(Manager().GetProxyAddress().ToString(false).c_str());
}

void Network_Set_proxyIP(MonoString* address)
{
    // As with the facilitator, the stored port is read back so that replacing the address does not
    // lose it. Unreadable text stores address 0.
    Manager().SetProxyAddress({ParseAddress(address), Manager().GetProxyAddress().port});
}

int Network_Get_proxyPort()
{
    return Manager().GetProxyAddress().port;
}

void Network_Set_proxyPort(int port)
{
    Manager().SetProxyAddress({Manager().GetProxyAddress().binaryAddress, UInt16(port)});
}

ScriptingBool Network_Get_useProxy()
{
    return Manager().GetUseProxy();
}

// A switch apart from the proxy address: the IP and port setters above do not call it.
void Network_Set_useProxy(ScriptingBool useProxy)
{
    Manager().SetUseProxy(ScriptingBoolIsTrue(useProxy));
}

MonoString* Network_Get_proxyPassword()
{
    return ScriptingStringNew(Manager().GetProxyPassword().c_str());
}

void Network_Set_proxyPassword(MonoString* password)
{
    Manager().SetProxyPassword(ScriptingStringToCpp(password));
}

MonoString* Network_Get_incomingPassword()
{
    return ScriptingStringNew(Manager().GetIncomingPassword().c_str());
}

void Network_Set_incomingPassword(MonoString* password)
{
    Manager().SetIncomingPassword(ScriptingStringToCpp(password));
}

int Network_Get_logLevel()
{
    return Manager().GetDebugLevel();
}

void Network_Set_logLevel(int level)
{
    Manager().SetDebugLevel(level);
}

void Network_CUSTOM_InitializeSecurity()
{
    Manager().InitializeSecurity();
}

// ---- NetworkPlayer ---------------------------------------------------------------------------------

MonoString* NetworkPlayer_CUSTOM_Internal_GetIPAddress(int player)
{
    return ScriptingStringNew(Manager().GetIPAddress(player).c_str());
}

int NetworkPlayer_CUSTOM_Internal_GetPort(int player)
{
    return Manager().GetPort(player);
}

// This peer as seen from outside: without an address translator in between, its own.
MonoString* NetworkPlayer_CUSTOM_Internal_GetExternalIP()
{
    return ScriptingStringNew(GetLocalIP().c_str());
}

// The same local port as Internal_GetLocalPort, so a port changed by address translation does not
// show here.
int NetworkPlayer_CUSTOM_Internal_GetExternalPort()
{
    return Manager().GetLocalPort();
}

// Same source as the external address, so the two texts match as long as GetLocalIP gives the same
// answer.
MonoString* NetworkPlayer_CUSTOM_Internal_GetLocalIP()
{
    return ScriptingStringNew(GetLocalIP().c_str());
}

int NetworkPlayer_CUSTOM_Internal_GetLocalPort()
{
    return Manager().GetLocalPort();
}

// The text is what Internal_ConnectToGuid parses, so it has to stay a plain decimal number on both
// sides.
MonoString* NetworkPlayer_CUSTOM_Internal_GetGUID(int player)
{
    return ScriptingStringNew(Manager().GetGUID(player).c_str());
}

MonoString* NetworkPlayer_CUSTOM_Internal_GetLocalGUID()
{
    return ScriptingStringNew(Manager().GetLocalGUID().c_str());
}

// ---- NetworkViewID ---------------------------------------------------------------------------------

ScriptingViewID NetworkViewID_Get_unassigned()
{
    // Returned by value in managed field order; the other view ID calls here take a pointer
    // instead.
    return ToScripting(NetworkViewID::GetUnassignedViewID());
}

ScriptingBool NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_IsMine(const ScriptingViewID* viewID)
{
    // Ownership is looked up afresh by the allocator and compared with this peer's number, so the
    // answer can change when the peer's player ID does.
    return Manager().GetViewIDAllocator().FindOwner(FromScripting(*viewID)) == Manager().GetPlayerID();
}

// The same lookup as IsMine without the comparison, so the two agree: IsMine is true when this
// owner equals Internal_GetPlayer.
void NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_GetOwner(const ScriptingViewID* viewID, int* player)
{
    *player = Manager().GetViewIDAllocator().FindOwner(FromScripting(*viewID));
}

MonoString* NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_GetString(const ScriptingViewID* viewID)
{
    return ScriptingStringNew(FromScripting(*viewID).ToString().c_str());
}

ScriptingBool NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_Compare(const ScriptingViewID* a,
                                                                  const ScriptingViewID* b)
{
    // All three fields count: id 5 and type 0 under level prefix 1 is not the same ID as under
    // prefix 2. Field order does not matter for equality, so no conversion is needed.
    return a->id == b->id && a->type == b->type && a->levelPrefix == b->levelPrefix;
}

// ---- MasterServer ----------------------------------------------------------------------------------

MonoString* MasterServer_Get_ipAddress()
{
    return ScriptingStringNew(MasterServerOf().GetAddress().c_str());
}

void MasterServer_Set_ipAddress(MonoString* address)
{
    // The address stays text here: unlike the facilitator, tester and proxy setters it does not go
    // through ParseAddress, so what is not dotted text reaches the interface too.
    MasterServerOf().SetAddress(ScriptingStringToCpp(address));
}

int MasterServer_Get_port()
{
    return MasterServerOf().GetPort();
}

void MasterServer_Set_port(int port)
{
    MasterServerOf().SetPort(UInt16(port));
}

// Returns no hosts. Scripts collect them with PollHostList, which reads the list the interface
// holds at that time.
void MasterServer_CUSTOM_RequestHostList(MonoString* gameType)
{
    MasterServerOf().QueryHostList(ScriptingStringToCpp(gameType));
}

// mono_field_set_value wants a pointer to the value for value-type fields but the reference itself
// for object fields, so callers pass &nat but a string object directly. The name must match a
// field of the managed class.
void SetField(MonoObject* object, const char* name, void* value)
{
    mono_field_set_value(object, mono_class_get_field_from_name(mono_object_get_class(object), name), value);
}

MonoArray* MasterServer_CUSTOM_PollHostList()
{
    // Kept by value so that the array size and the loop work on the same list. An empty list gives
    // an empty array, not null.
    const std::vector<HostData> hosts = MasterServerOf().GetHostList();
    MonoClass* hostClass = GetMonoManager().GetCommonClasses().hostData;
    MonoArray* array = mono_array_new(mono_domain_get(), hostClass, hosts.size());
    for (size_t i = 0; i < hosts.size(); ++i)
    {
        const HostData& host = hosts[i];
        MonoObject* managed = ScriptingObjectNew(hostClass);
        // Copied into ints so that each field is written from a full 32-bit value; passing the
        // address of a narrower native member would let Mono read bytes beyond it.
        int nat = host.useNat, connected = host.connectedPlayers, limit = host.playerLimit, port = host.port;
        int passwordProtected = host.passwordProtected ? 1 : 0;
        SetField(managed, "m_Nat", &nat);
        SetField(managed, "m_GameType", ScriptingStringNew(host.gameType.c_str()));
        SetField(managed, "m_GameName", ScriptingStringNew(host.gameName.c_str()));
        SetField(managed, "m_ConnectedPlayers", &connected);
        SetField(managed, "m_PlayerLimit", &limit);
        // A host can have several addresses, so m_IP is an array reference and is passed without
        // an ampersand.
        SetField(managed, "m_IP", StringVectorToScriptingArray(host.ip));
        SetField(managed, "m_Port", &port);
        SetField(managed, "m_PasswordProtected", &passwordProtected);
        SetField(managed, "m_Comment", ScriptingStringNew(host.comment.c_str()));
        SetField(managed, "m_GUID", ScriptingStringNew(host.guid.c_str()));
        // The store goes through the write barrier because a generational collector has to learn
        // that the array now refers to the new object; a plain assignment could leave it unseen.
        mono_gc_wbarrier_set_arrayref(array, static_cast<MonoObject**>(GetScriptingArrayStart(array)) + i,
                                      managed);
    }
    return array;
}

void MasterServer_CUSTOM_RegisterHost(MonoString* gameType, MonoString* gameName, MonoString* comment)
{
    MasterServerOf().RegisterHost(ScriptingStringToCpp(gameType), ScriptingStringToCpp(gameName),
                                  ScriptingStringToCpp(comment));
}

void MasterServer_CUSTOM_UnregisterHost()
{
    MasterServerOf().UnregisterHost();
}

void MasterServer_CUSTOM_ClearHostList()
{
    MasterServerOf().ClearHostList();
}

int MasterServer_Get_updateRate()
{
    return MasterServerOf().GetUpdateRate();
}

void MasterServer_Set_updateRate(int rate)
{
    MasterServerOf().SetUpdateRate(rate);
}

ScriptingBool MasterServer_Get_dedicatedServer()
{
    return MasterServerOf().GetDedicatedServer();
}

void MasterServer_Set_dedicatedServer(ScriptingBool dedicated)
{
    MasterServerOf().SetDedicatedServer(ScriptingBoolIsTrue(dedicated));
}

// One list drives both tables: it is expanded once for names and once for functions, so a pair
// cannot get out of step. ENTRY is the macro to apply. Every line but the last needs its trailing
// backslash.
#define NETWORK_BINDINGS(ENTRY)                                                                              \
    ENTRY("ZeltaEngine.Network::InitializeServer", Network_CUSTOM_InitializeServer)                          \
    ENTRY("ZeltaEngine.Network::Internal_InitializeServerDeprecated",                                        \
          Network_CUSTOM_Internal_InitializeServerDeprecated)                                                \
    ENTRY("ZeltaEngine.Network::Internal_ConnectToSingleIP", Network_CUSTOM_Internal_ConnectToSingleIP)      \
    ENTRY("ZeltaEngine.Network::Internal_ConnectToIPs", Network_CUSTOM_Internal_ConnectToIPs)                \
    ENTRY("ZeltaEngine.Network::Internal_ConnectToGuid", Network_CUSTOM_Internal_ConnectToGuid)              \
    ENTRY("ZeltaEngine.Network::Disconnect", Network_CUSTOM_Disconnect)                                      \
    ENTRY("ZeltaEngine.Network::CloseConnection", Network_CUSTOM_CloseConnection)                            \
    ENTRY("ZeltaEngine.Network::get_connections", Network_Get_connections)                                   \
    ENTRY("ZeltaEngine.Network::Internal_GetPlayer", Network_CUSTOM_Internal_GetPlayer)                      \
    ENTRY("ZeltaEngine.Network::Internal_AllocateViewID", Network_CUSTOM_Internal_AllocateViewID)            \
    ENTRY("ZeltaEngine.Network::INTERNAL_CALL_Instantiate", Network_CUSTOM_INTERNAL_CALL_Instantiate)        \
    ENTRY("ZeltaEngine.Network::INTERNAL_CALL_Destroy", Network_CUSTOM_INTERNAL_CALL_Destroy)                \
    ENTRY("ZeltaEngine.Network::DestroyPlayerObjects", Network_CUSTOM_DestroyPlayerObjects)                  \
    ENTRY("ZeltaEngine.Network::INTERNAL_CALL_Internal_RemoveRPCs",                                          \
          Network_CUSTOM_INTERNAL_CALL_Internal_RemoveRPCs)                                                  \
    ENTRY("ZeltaEngine.Network::get_isClient", Network_Get_isClient)                                         \
    ENTRY("ZeltaEngine.Network::get_isServer", Network_Get_isServer)                                         \
    ENTRY("ZeltaEngine.Network::get_peerType", Network_Get_peerType)                                         \
    ENTRY("ZeltaEngine.Network::SetLevelPrefix", Network_CUSTOM_SetLevelPrefix)                              \
    ENTRY("ZeltaEngine.Network::GetLastPing", Network_CUSTOM_GetLastPing)                                    \
    ENTRY("ZeltaEngine.Network::GetAveragePing", Network_CUSTOM_GetLastPing)                                 \
    ENTRY("ZeltaEngine.Network::get_sendRate", Network_Get_sendRate)                                         \
    ENTRY("ZeltaEngine.Network::set_sendRate", Network_Set_sendRate)                                         \
    ENTRY("ZeltaEngine.Network::get_isMessageQueueRunning", Network_Get_isMessageQueueRunning)               \
    ENTRY("ZeltaEngine.Network::set_isMessageQueueRunning", Network_Set_isMessageQueueRunning)               \
    ENTRY("ZeltaEngine.Network::SetReceivingEnabled", Network_CUSTOM_SetReceivingEnabled)                    \
    ENTRY("ZeltaEngine.Network::Internal_SetSendingGlobal", Network_CUSTOM_Internal_SetSendingGlobal)        \
    ENTRY("ZeltaEngine.Network::Internal_SetSendingSpecific", Network_CUSTOM_Internal_SetSendingSpecific)    \
    ENTRY("ZeltaEngine.Network::Internal_GetTime", Network_CUSTOM_Internal_GetTime)                          \
    ENTRY("ZeltaEngine.Network::get_minimumAllocatableViewIDs", Network_Get_minimumAllocatableViewIDs)       \
    ENTRY("ZeltaEngine.Network::set_minimumAllocatableViewIDs", Network_Set_minimumAllocatableViewIDs)       \
    ENTRY("ZeltaEngine.Network::get_useNat", Network_Get_useNat)                                             \
    ENTRY("ZeltaEngine.Network::set_useNat", Network_Set_useNat)                                             \
    ENTRY("ZeltaEngine.Network::get_natFacilitatorIP", Network_Get_natFacilitatorIP)                         \
    ENTRY("ZeltaEngine.Network::set_natFacilitatorIP", Network_Set_natFacilitatorIP)                         \
    ENTRY("ZeltaEngine.Network::get_natFacilitatorPort", Network_Get_natFacilitatorPort)                     \
    ENTRY("ZeltaEngine.Network::set_natFacilitatorPort", Network_Set_natFacilitatorPort)                     \
    ENTRY("ZeltaEngine.Network::TestConnection", Network_CUSTOM_TestConnection)                              \
    ENTRY("ZeltaEngine.Network::TestConnectionNAT", Network_CUSTOM_TestConnectionNAT)                        \
    ENTRY("ZeltaEngine.Network::get_connectionTesterIP", Network_Get_connectionTesterIP)                     \
    ENTRY("ZeltaEngine.Network::set_connectionTesterIP", Network_Set_connectionTesterIP)                     \
    ENTRY("ZeltaEngine.Network::get_connectionTesterPort", Network_Get_connectionTesterPort)                 \
    ENTRY("ZeltaEngine.Network::set_connectionTesterPort", Network_Set_connectionTesterPort)                 \
    ENTRY("ZeltaEngine.Network::HavePublicAddress", Network_CUSTOM_HavePublicAddress)                        \
    ENTRY("ZeltaEngine.Network::get_maxConnections", Network_Get_maxConnections)                             \
    ENTRY("ZeltaEngine.Network::set_maxConnections", Network_Set_maxConnections)                             \
    ENTRY("ZeltaEngine.Network::get_proxyIP", Network_Get_proxyIP)                                           \
    ENTRY("ZeltaEngine.Network::set_proxyIP", Network_Set_proxyIP)                                           \
    ENTRY("ZeltaEngine.Network::get_proxyPort", Network_Get_proxyPort)                                       \
    ENTRY("ZeltaEngine.Network::set_proxyPort", Network_Set_proxyPort)                                       \
    ENTRY("ZeltaEngine.Network::get_useProxy", Network_Get_useProxy)                                         \
    ENTRY("ZeltaEngine.Network::set_useProxy", Network_Set_useProxy)                                         \
    ENTRY("ZeltaEngine.Network::get_proxyPassword", Network_Get_proxyPassword)                               \
    ENTRY("ZeltaEngine.Network::set_proxyPassword", Network_Set_proxyPassword)                               \
    ENTRY("ZeltaEngine.Network::get_incomingPassword", Network_Get_incomingPassword)                         \
    ENTRY("ZeltaEngine.Network::set_incomingPassword", Network_Set_incomingPassword)                         \
    ENTRY("ZeltaEngine.Network::get_logLevel", Network_Get_logLevel)                                         \
    ENTRY("ZeltaEngine.Network::set_logLevel", Network_Set_logLevel)                                         \
    ENTRY("ZeltaEngine.Network::InitializeSecurity", Network_CUSTOM_InitializeSecurity)                      \
    ENTRY("ZeltaEngine.NetworkPlayer::Internal_GetIPAddress", NetworkPlayer_CUSTOM_Internal_GetIPAddress)    \
    ENTRY("ZeltaEngine.NetworkPlayer::Internal_GetPort", NetworkPlayer_CUSTOM_Internal_GetPort)              \
    ENTRY("ZeltaEngine.NetworkPlayer::Internal_GetExternalIP", NetworkPlayer_CUSTOM_Internal_GetExternalIP)  \
    ENTRY("ZeltaEngine.NetworkPlayer::Internal_GetExternalPort",                                             \
          NetworkPlayer_CUSTOM_Internal_GetExternalPort)                                                     \
    ENTRY("ZeltaEngine.NetworkPlayer::Internal_GetLocalIP", NetworkPlayer_CUSTOM_Internal_GetLocalIP)        \
    ENTRY("ZeltaEngine.NetworkPlayer::Internal_GetLocalPort", NetworkPlayer_CUSTOM_Internal_GetLocalPort)    \
    ENTRY("ZeltaEngine.NetworkPlayer::Internal_GetPlayerIndex", Network_CUSTOM_Internal_GetPlayer)           \
    ENTRY("ZeltaEngine.NetworkPlayer::Internal_GetGUID", NetworkPlayer_CUSTOM_Internal_GetGUID)              \
    ENTRY("ZeltaEngine.NetworkPlayer::Internal_GetLocalGUID", NetworkPlayer_CUSTOM_Internal_GetLocalGUID)    \
    ENTRY("ZeltaEngine.NetworkViewID::get_unassigned", NetworkViewID_Get_unassigned)                         \
    ENTRY("ZeltaEngine.NetworkViewID::INTERNAL_CALL_Internal_IsMine",                                        \
          NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_IsMine)                                                \
    ENTRY("ZeltaEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner",                                      \
          NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_GetOwner)                                              \
    ENTRY("ZeltaEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString",                                     \
          NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_GetString)                                             \
    ENTRY("ZeltaEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare",                                       \
          NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_Compare)

// Kept apart from the Network list so that it fills tables of its own, registered last in
// Export_ZeltaEngineNetwork.
#define MASTER_SERVER_BINDINGS(ENTRY)                                                                        \
    ENTRY("ZeltaEngine.MasterServer::get_ipAddress", MasterServer_Get_ipAddress)                             \
    ENTRY("ZeltaEngine.MasterServer::set_ipAddress", MasterServer_Set_ipAddress)                             \
    ENTRY("ZeltaEngine.MasterServer::get_port", MasterServer_Get_port)                                       \
    ENTRY("ZeltaEngine.MasterServer::set_port", MasterServer_Set_port)                                       \
    ENTRY("ZeltaEngine.MasterServer::RequestHostList", MasterServer_CUSTOM_RequestHostList)                  \
    ENTRY("ZeltaEngine.MasterServer::PollHostList", MasterServer_CUSTOM_PollHostList)                        \
    ENTRY("ZeltaEngine.MasterServer::RegisterHost", MasterServer_CUSTOM_RegisterHost)                        \
    ENTRY("ZeltaEngine.MasterServer::UnregisterHost", MasterServer_CUSTOM_UnregisterHost)                    \
    ENTRY("ZeltaEngine.MasterServer::ClearHostList", MasterServer_CUSTOM_ClearHostList)                      \
    ENTRY("ZeltaEngine.MasterServer::get_updateRate", MasterServer_Get_updateRate)                           \
    ENTRY("ZeltaEngine.MasterServer::set_updateRate", MasterServer_Set_updateRate)                           \
    ENTRY("ZeltaEngine.MasterServer::get_dedicatedServer", MasterServer_Get_dedicatedServer)                 \
    ENTRY("ZeltaEngine.MasterServer::set_dedicatedServer", MasterServer_Set_dedicatedServer)

// Each entry ends in its own comma, so the list needs no separators: the first entry gives its
// name string here and BINDING_FUNCTION(Network_CUSTOM_InitializeServer) through BINDING_ENTRY.
#define BINDING_NAME(name, function) name,
#define BINDING_ENTRY(name, function) BINDING_FUNCTION(function),

// The list leaves a trailing comma, after which nullptr closes the table for
// RegisterInternalCallTable, which is given no length.
const char* const kNetworkBindingNames[] = {NETWORK_BINDINGS(BINDING_NAME) nullptr};
const void* const kNetworkBindingFunctions[] = {NETWORK_BINDINGS(BINDING_ENTRY) nullptr};
// Holds as long as each macro gives exactly one element per entry; an expansion of
// BINDING_FUNCTION containing a comma at top level would break it.
static_assert(std::size(kNetworkBindingNames) == std::size(kNetworkBindingFunctions));
const char* const kMasterServerBindingNames[] = {MASTER_SERVER_BINDINGS(BINDING_NAME) nullptr};
const void* const kMasterServerBindingFunctions[] = {MASTER_SERVER_BINDINGS(BINDING_ENTRY) nullptr};
static_assert(std::size(kMasterServerBindingNames) == std::size(kMasterServerBindingFunctions));
#undef BINDING_NAME
#undef BINDING_ENTRY
#undef NETWORK_BINDINGS
#undef MASTER_SERVER_BINDINGS
} // namespace

void Export_ZeltaEngineNetwork()
{
    RegisterInternalCallTable(kNetworkBindingNames, kNetworkBindingFunctions);
    // Registered between the two tables above, so network views, bit streams and pings become
    // available through the same export call as Network.
    RegisterNetworkViewBindings();
    RegisterBitStreamBindings();
    RegisterPingBindings();
    // The MasterServer calls come with this same export function, not from one of their own.
    RegisterInternalCallTable(kMasterServerBindingNames, kMasterServerBindingFunctions);
}
