#pragma once
// Devices that hand out one state object per state description keep those objects in maps and own them.

#include "Runtime/Allocator/MemoryMacros.h"

// Deletes the state objects of each map (made with the device's label) and empties the maps.
template <class... StateMaps> void DeleteDeviceStates(StateMaps&... stateMaps)
{
    auto deleteAll = [](auto& states)
    {
        for (auto& entry : states)
            ENGINE_DELETE(entry.second, kMemGfxDevice);
        states.clear();
    };
    (deleteAll(stateMaps), ...);
}
