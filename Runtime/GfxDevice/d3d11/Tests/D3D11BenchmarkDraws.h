#pragma once
// The draws of the program's benchmark run (D3D11DeviceBenchmark.cpp), shared with the device test that
// checks the fixed-function cache serves every one of them after the warm-up: small quads from one vertex
// buffer through the generated fixed-function pairs, each draw with a new world matrix, lighting switched
// on and off (two pairs in turn) and the blend state switched every other draw.

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/d3d11/GfxDeviceD3D11.h"

const int kD3D11BenchmarkDraws = 2000;
const int kD3D11BenchmarkWarmUpDraws = 100;

class D3D11BenchmarkDraws
{
public:
    explicit D3D11BenchmarkDraws(GfxDeviceD3D11& device);
    ~D3D11BenchmarkDraws();
    D3D11BenchmarkDraws(const D3D11BenchmarkDraws&) = delete;
    D3D11BenchmarkDraws& operator=(const D3D11BenchmarkDraws&) = delete;

    // One frame of that many draws through the device object on the back buffer; the milliseconds until
    // the GPU finished it.
    double Run(int draws);
    // The device's state for draw i (frame state set), without drawing.
    void SetDrawState(int i);
    // Draw i's world matrix: a translation across the screen.
    static void GetWorldMatrix(int i, float world[16]);
    static bool IsLit(int i) { return (i & 1) != 0; }
    static bool IsBlended(int i) { return (i & 2) != 0; }

    // The quad: four vertices of position and normal (24 bytes each), two triangles.
    static const float kVertices[4][6];
    static const UInt16 kIndices[6];

private:
    void BeginFrame();

    GfxDeviceD3D11& m_Device;
    VBO* m_Mesh = nullptr;
    const DeviceBlendState* m_Opaque = nullptr;
    const DeviceBlendState* m_Blended = nullptr;
    ChannelAssigns m_Channels;
};
