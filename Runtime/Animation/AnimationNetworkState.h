#pragma once
// An animation observed by a network view: for every state in order its enabled flag, weight and time
// (the number of states is not sent, both sides must hold the same ones).

#include "Runtime/Network/NetworkView.h"

bool SerializeAnimationNetworkState(Component& observed, BitstreamPacker& packer,
                                    const NetworkMessageInfo& info);
