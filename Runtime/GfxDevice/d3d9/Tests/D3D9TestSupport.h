#pragma once
// What the Direct3D 9 device's tests share: one Win32 window (Wine's X11 driver shows it on the test's
// own X server), the loaded context with its capabilities, and one device made for the window, kept
// for the whole program as the player keeps its one device.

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

// The back buffer's pixel at (x, y) from the top left, as A8R8G8B8 (read through a system-memory copy).
UInt32 ReadD3D9BackBufferPixel(int x, int y);
// The pixel at (x, y) of any render-target surface of A8R8G8B8 or X8R8G8B8 format.
UInt32 ReadD3D9SurfacePixel(IDirect3DSurface9* target, int x, int y);

// Runs body with the engine log's standard output captured and returns what it printed.
template <typename Body>
std::string CaptureD3D9Log(Body body);

#include "Runtime/Utilities/Tests/LogTestCapture.h"

template <typename Body>
std::string CaptureD3D9Log(Body body)
{
    StdoutCapture capture;
    body();
    return capture.Stop();
}
