#pragma once
// Scripts in the multiplayer layer: a script observed by a network view serializes its state in its
// OnSerializeNetworkView(BitStream, NetworkMessageInfo); network-instantiated scripts hear
// OnNetworkInstantiate(NetworkMessageInfo); network destruction destroys as a script's Destroy does.

// Installs them with the network area (the script host's start-up does).
void InstallNetworkViewScripting();
