#pragma once
// The state calls both OpenGL ES devices send only when their mirror of the GL state differs (-1 is
// unknown, so the next call is always sent).

// glEnable or glDisable of the capability.
void SetGLESCapability(unsigned capability, bool on, int& mirror);
// glColorMask of the write mask's red, green, blue and alpha bits.
void ApplyGLESColorMask(int mask, int& mirror);
// Renderers that need the workaround take a test for alpha greater than almost nothing (0.01 or less) as
// no test at all: the comparison then is "disabled".
int GLESAlphaTestFunction(int function, float alphaRef, bool workaround);
