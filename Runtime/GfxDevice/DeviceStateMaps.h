#pragma once
// Devices that hand out one state object per state description keep those objects in maps keyed by the
// description and own them.

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>

// Orders descriptions by their byte image (descriptions are zero-filled first, so padding compares).
template <typename T> struct ByteWiseLess
{
    bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
};

// The map's object for the description, made on first request and then given to translate (which fills
// the device's GL values once).
template <class StateMap, class Description, class Translate>
const typename StateMap::mapped_type* FindOrCreateDeviceState(StateMap& states, const Description& state,
                                                              Translate translate)
{
    auto inserted = states.emplace(state, typename StateMap::mapped_type{});
    auto& object = inserted.first->second;
    if (inserted.second)
    {
        object.sourceState = state;
        translate(object);
    }
    return &object;
}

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

// The start every SetBlendState shares: the state and alpha reference become the current ones. False when
// they already were (nothing to send) or the state is null.
template <class BlendState>
bool TakeCurrentBlendState(const BlendState*& current, float& currentAlphaRef, const BlendState* state,
                           float alphaRef)
{
    if (state == current && alphaRef == currentAlphaRef)
        return false;
    current = state;
    currentAlphaRef = alphaRef;
    return state != nullptr;
}
