#pragma once
// What the Direct3D 9 adapter can do, written into the process-wide GraphicsCaps before the device is
// made: identity for the log, limits, feature flags, texture and render-texture formats, the shader
// level, and the workarounds for particular vendors, drivers and small video memories.

#include "Runtime/GfxDevice/d3d9/D3D9Includes.h"

#include "Runtime/Utilities/BaseTypes.h"

// Fills GetGraphicsCaps() from the adapter and device type of the loaded context (LoadDirect3D9) and
// prints the "Direct3D:" block. False, with a log line, when the adapter's caps or identifier cannot be
// read: a device made from half-filled caps would draw wrongly.
bool FillD3D9Caps();

// The vendor and driver workarounds (FillD3D9Caps runs them after the format checks).
void ApplyD3D9Workarounds(int vendorID, UInt64 driverVersion);

// The record's copy of the adapter's D3DCAPS9 (the workarounds may lower its vertex shader version).
const D3DCAPS9& GetD3D9Caps();

// The engine texture format's Direct3D format (formats 0 to 13; D3DFMT_UNKNOWN for those without one).
D3DFORMAT GetD3D9TextureFormat(int engineFormat);
// The engine render-texture format's Direct3D format (D3DFMT_UNKNOWN for those without one).
D3DFORMAT GetD3D9RenderTextureFormat(int renderTextureFormat);

// Test seam: other hardware than the one Wine describes. FillD3D9Caps then takes the adapter's caps,
// identifier, video memory (with their results) and device type from here; format checks still ask
// the adapter, but for the one format the records say it lacks.
struct D3D9AdapterRecords
{
    D3DDEVTYPE deviceType;
    D3DCAPS9 caps;
    HRESULT capsResult;
    D3DADAPTER_IDENTIFIER9 identifier;
    HRESULT identifierResult;
    float videoMemoryMB;
    D3DFORMAT refusedTextureFormat; // a format the adapter lacks (D3DFMT_UNKNOWN: none)
};
// Null goes back to the adapter.
void SetD3D9AdapterRecordsForTests(const D3D9AdapterRecords* records);
