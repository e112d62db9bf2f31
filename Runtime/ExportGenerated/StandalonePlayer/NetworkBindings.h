#pragma once
// The classes of the networking binding group beyond Network, NetworkPlayer, NetworkViewID and
// MasterServer, each in a file of its own; Export_ZeltaEngineNetwork registers them in the group's
// class order.

void RegisterNetworkViewBindings(); // NetworkView and NetworkMessageInfo
void RegisterBitStreamBindings();
void RegisterPingBindings();
