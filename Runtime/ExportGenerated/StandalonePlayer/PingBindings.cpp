// Bindings of ZeltaEngine.Ping: the native ping lives in the wrapper's first field from the
// constructor until DestroyPing; the network manager's ping thread answers it.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/NetworkBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/Ping.h"

#include <iterator>

namespace
{
// Reads the pointer back from the wrapper on each call. It is null once DestroyPing has run, so
// callers check it before use.
Ping* NativePing(MonoObject* self)
{
    return static_cast<Ping*>(GetNativePointerFromScriptingObject(self));
}

void Ping_CUSTOM__ctor(MonoObject* self, MonoString* address)
{
    // The local string must outlive the Ping constructor call, because ip.c_str() is valid only
    // while ip exists.
    const std::string ip = ScriptingStringToCpp(address);
    Ping* ping = new Ping(ip.c_str());
    // The wrapper holds the ping before the network manager is asked to start it, so DestroyPing
    // can find it from then on.
    SetNativePointerOnScriptingObject(self, ping);
    GetNetworkManagerPtr()->StartPing(ping);
}

void Ping_CUSTOM_DestroyPing(MonoObject* self)
{
    // A second DestroyPing finds null and does nothing, so the reference is released once.
    if (Ping* ping = NativePing(self))
    {
        ping->Release();
        SetNativePointerOnScriptingObject(self, nullptr);
    }
}

ScriptingBool Ping_Get_isDone(MonoObject* self)
{
    Ping* ping = NativePing(self);
    return ping != nullptr && ping->GetIsDone();
}

// -1 once the native ping is gone, as before an answer.
int Ping_Get_time(MonoObject* self)
{
    Ping* ping = NativePing(self);
    return ping != nullptr ? ping->GetTime() : -1;
}

MonoString* Ping_Get_ip(MonoObject* self)
{
    Ping* ping = NativePing(self);
    // A destroyed ping gives an empty string, not a null one.
    return ScriptingStringNew(ping != nullptr ? ping->GetIP().c_str() : "");
}

// Matched by position with kPingBindingFunctions; the final nullptr ends the list.
const char* const kPingBindingNames[] = {
    "ZeltaEngine.Ping::.ctor",    "ZeltaEngine.Ping::DestroyPing", "ZeltaEngine.Ping::get_isDone",
    "ZeltaEngine.Ping::get_time", "ZeltaEngine.Ping::get_ip",      nullptr,
};

const void* const kPingBindingFunctions[] = {
    BINDING_FUNCTION(Ping_CUSTOM__ctor), BINDING_FUNCTION(Ping_CUSTOM_DestroyPing),
    BINDING_FUNCTION(Ping_Get_isDone),   BINDING_FUNCTION(Ping_Get_time),
    BINDING_FUNCTION(Ping_Get_ip),       nullptr,
};
// Compares lengths only, here 5 entries and the terminator on each side; a swapped pair would
// still compile.
static_assert(std::size(kPingBindingNames) == std::size(kPingBindingFunctions));
} // namespace

void RegisterPingBindings()
{
    RegisterInternalCallTable(kPingBindingNames, kPingBindingFunctions);
}
