#pragma once
// The virtual keys of the window layer's key messages onto the input manager's key codes.

// 0 ("no key") for a virtual key without a key code, and for the shared Shift and Alt keys, which the
// raw-input layer resolves into their left and right keys itself.
int VirtualKeyToKeyCode(int virtualKey);
