#pragma once
// Whether the device's programs see their constant buffers. Some Direct3D 11 runtimes (Wine's) run the
// shader-model-2 form of a program at the 9.x levels and never load its constant buffers, so that every
// program draws with zeros for its values; such a level is no use to the engine.

#include "Runtime/GfxDevice/d3d11/D3D11Includes.h"

// Draws one constant of a bound constant buffer into a 1x1 target with a program pair made by the DXBC
// builder and reads the pixel back: true when it holds the constant. False too when any step fails. The
// context's state is cleared afterwards.
bool D3D11ProgramsReadConstantBuffers(ID3D11Device* device, ID3D11DeviceContext* context);
