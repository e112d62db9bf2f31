#pragma once
// The wrap-mode codes shared by clips, animation states, the animation component and script-facing
// curves: what happens to playback time outside a clip's or curve's range.

enum WrapMode
{
    kWrapModeDefault = 0,     // the owner's own wrap mode applies
    kWrapModeOnce = 1,        // play once, then stop
    kWrapModeLoop = 2,        // repeat the range
    kWrapModePingPong = 4,    // forward, then backward, alternately
    kWrapModeClampForever = 8 // hold the last frame
};
