#pragma once
// Script remote procedure calls: the parameters are packed and the arriving call is run by the script
// runtime, which installs these hooks at start-up (the network area knows no scripts). Every script
// method with the RPC attribute is registered with the kit under its name.

#include "Runtime/Network/NetworkView.h"

#include <string>

struct ScriptRPCHooks
{
    // Checks the arguments (the caller's managed argument array) against every script method of that
    // name on the game object and appends their encoding once; false, with the error reported, when
    // the call must not go.
    bool (*packParameters)(GameObject& gameObject, const std::string& name, BitStream& payload,
                           const void* arguments) = nullptr;
    // Runs the call on the first script whose method takes it; the payload stands at the parameters.
    void (*invoke)(GameObject& gameObject, const std::string& name, BitStream& payload,
                   const NetworkMessageInfo& info) = nullptr;
};
void SetScriptRPCHooks(const ScriptRPCHooks& hooks);
const ScriptRPCHooks& GetScriptRPCHooks();

// Registers a script call name with the kit of the context's network manager.
void RegisterScriptRPCName(const char* name);
// The kit's handler of every script call.
void ReceiveScriptRPC(RPCCall& call);
