#pragma once
// What the network area asks of the script runtime, which installs these hooks at start-up (the
// network area knows no scripts): packing and running remote procedure calls, telling instantiated
// scripts, destroying as a script does. Every script method with the RPC attribute is registered with
// the kit under its name.

#include "Runtime/Network/NetworkView.h"

#include <string>

struct NetworkScriptHooks
{
    // Checks the arguments (the caller's managed argument array) against every script method of that
    // name on the game object and appends their encoding once; false, with the error reported, when
    // the call must not go.
    bool (*packParameters)(GameObject& gameObject, const std::string& name, BitStream& payload,
                           const void* arguments) = nullptr;
    // Runs the call on the first script whose method takes it; the payload stands at the parameters.
    void (*invoke)(GameObject& gameObject, const std::string& name, BitStream& payload,
                   const NetworkMessageInfo& info) = nullptr;
    // Calls OnNetworkInstantiate on every script of the hierarchy that has it (view order).
    void (*sendNetworkInstantiate)(GameObject& root, const NetworkMessageInfo& info) = nullptr;
    // Destroys the game object as a script's Destroy without delay (it stops acting at once).
    void (*destroyGameObject)(GameObject& gameObject) = nullptr;
};
void SetNetworkScriptHooks(const NetworkScriptHooks& hooks);
const NetworkScriptHooks& GetNetworkScriptHooks();

// Registers a script call name with the kit of the context's network manager.
void RegisterScriptRPCName(const char* name);
// The kit's handler of every script call.
void ReceiveScriptRPC(RPCCall& call);
