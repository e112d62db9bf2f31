#pragma once
// What the Direct3D 11 device's tests share: one Win32 window (Wine's X11 driver shows it on the test's
// own X server) and the context made for it at the best level with a swap chain on that window, kept
// for the whole program as the player keeps its one device.

#include "Runtime/GfxDevice/d3d11/D3D11Context.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

const int kD3D11TestWidth = 320;
const int kD3D11TestHeight = 240;

// The program's window (made on first use).
HWND GetD3D11TestWindow();

// The device object the tests give the context.
D3D11DeviceObjectState& GetD3D11TestDeviceObject();

// The context initialised from the program's plain command line, its caps filled into GetGraphicsCaps()
// and a windowed swap chain of kD3D11TestWidth x kD3D11TestHeight made (again after a test shut it
// down; a failure fails the calling test).
void EnsureD3D11TestContext();

// InitializeD3D11 taking a forced 9.x level without probing its programs, which miss their constant
// buffers on Wine: for the tests of a level's own caps, formats and program choice.
bool InitializeD3D11WithoutLevel9Probe();

// Stores the command line options (behind the program's name) that the engine reads from then on.
void SetD3D11TestArguments(const std::vector<const char*>& options);

// The object's debug name, empty when it has none (or for null).
std::string GetD3D11DebugName(ID3D11DeviceChild* object);

// Runs body with the engine log's standard output captured and returns what it printed.
template <typename Body> std::string CaptureD3D11Log(Body body)
{
    StdoutCapture capture;
    body();
    return capture.Stop();
}
