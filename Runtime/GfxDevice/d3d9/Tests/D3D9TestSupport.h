#pragma once
// What the Direct3D 9 device's tests share: one Win32 window (Wine's X11 driver shows it on the test's
// own X server), the loaded context with its capabilities, and one device made for the window, kept
// for the whole program as the player keeps its one device.

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/d3d9/D3D9Context.h"

#include <string>

#include <gtest/gtest.h>

const int kD3D9TestWidth = 320;
const int kD3D9TestHeight = 240;

// The device object the tests give the context; counts the dynamic-resource resets.
class D3D9TestDeviceObject : public D3D9DeviceObjectState
{
public:
    void ResetDynamicResources() override { ++dynamicResets; }
    int dynamicResets = 0;
};

// The program's window (made on first use).
HWND GetD3D9TestWindow();

// The context loaded, its caps filled and a windowed device of kD3D9TestWidth x kD3D9TestHeight made
// (on first use; a failure fails the calling test). The device object stays the same for the program.
D3D9TestDeviceObject& GetD3D9TestDevice();
// Makes the shared device again after a test destroyed the context (the device object's own tests).
void RemakeD3D9TestDevice();

class GfxDeviceD3D9;
class GfxDevice;

// The device object owns the context: the shared test device goes first, with what the other tests made
// on it, and a device object is made through its creator in its place (RemakeD3D9TestDevice brings the
// shared one back after the object is destroyed). Null when creation failed.
GfxDeviceD3D9* MakeD3D9DeviceInPlaceOfShared();
// Full viewport, no scissor, no culling, depth always passing without writes, no blending.
void PrepareD3D9DeviceFrame(GfxDevice& device);

// A quad over the right half of the screen in clip space, facing the camera: positions and normals,
// with its four indices for a quad draw.
struct D3D9RightHalfLitQuad
{
    float vertices[4][6] = {
        {0, -1, 0.5f, 0, 0, 1}, {0, 1, 0.5f, 0, 0, 1}, {1, 1, 0.5f, 0, 0, 1}, {1, -1, 0.5f, 0, 0, 1}};
    UInt16 indices[4] = {0, 1, 2, 3};
    VertexBufferData data = {};
    D3D9RightHalfLitQuad();
};

// Whether each colour channel of an A8R8G8B8 pixel is within tolerance of r, g, b (0 to 1).
::testing::AssertionResult D3D9ColorNear(UInt32 pixel, float r, float g, float b, int tolerance = 3);

// The back buffer's pixel at (x, y) from the top left, as A8R8G8B8 (read through a system-memory copy).
UInt32 ReadD3D9BackBufferPixel(int x, int y);
// The pixel at (x, y) of any render-target surface of A8R8G8B8 or X8R8G8B8 format.
UInt32 ReadD3D9SurfacePixel(IDirect3DSurface9* target, int x, int y);

// Runs body with the engine log's standard output captured and returns what it printed.
template <typename Body> std::string CaptureD3D9Log(Body body);

#include "Runtime/Utilities/Tests/LogTestCapture.h"

template <typename Body> std::string CaptureD3D9Log(Body body)
{
    StdoutCapture capture;
    body();
    return capture.Stop();
}
