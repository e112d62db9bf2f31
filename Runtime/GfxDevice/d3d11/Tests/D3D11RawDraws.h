#pragma once
// What the Direct3D 11 draw benchmarks' raw side shares (the device program's --benchmark case and the
// Winelib Google Benchmark program): one of the device's generated fixed-function pairs taken as the
// device prepared it, to be bound and fed by plain context calls, a blend state made raw, and the wait
// for the GPU that ends a measured frame.

#include "Runtime/GfxDevice/d3d11/GfxDeviceD3D11.h"

#include <vector>

// A fixed-function pair with its constants as the device would send them for its current state.
struct RawFixedFunctionPairD3D11
{
    ID3D11VertexShader* vertex = nullptr; // the device's own
    ID3D11PixelShader* pixel = nullptr;   // the device's own
    ID3D11InputLayout* layout = nullptr;
    ID3D11Buffer* buffers[2] = {};    // vertex, pixel; ours
    std::vector<UInt8> constants[2]; // the bytes to send
    std::vector<UInt8> uploaded[2];  // the bytes last sent
    int mvpOffset = -1;              // of the model-view-projection matrix in the vertex constants
    int mvOffset = -1;               // of the model-view matrix, -1 when the pair has none

    // Takes the pair of the device's next draw (its state set), with an input layout for vertices of a
    // position at offset 0 and a normal at normalOffset (which may alias the position).
    void Capture(GfxDeviceD3D11& device, UINT normalOffset);
    bool IsReady() const;
    // Shaders, input layout and constant buffers on the context.
    void Bind(ID3D11DeviceContext* context) const;
    // Sends each stage's bytes when they changed since they were last sent, as the device does.
    void Upload(ID3D11DeviceContext* context);
    void Release();
};

// Opaque (one, zero) or alpha-blended (source alpha over the target), every channel written.
ID3D11BlendState* CreateRawBlendStateD3D11(bool blended);

// Waits until the GPU has finished every command sent so far.
void WaitForD3D11GPU();
