#pragma once
// Fills the capability record for the Direct3D 11 device: the adapter's identity, the limits of the
// feature level the device was made with, the multisample masks and the timer queries, and logs the
// "Direct3D:" block.

#include "Runtime/GfxDevice/d3d11/D3D11Includes.h"

struct GraphicsCaps;

void InitD3D11Caps(ID3D11Device* device, GraphicsCaps& caps);
