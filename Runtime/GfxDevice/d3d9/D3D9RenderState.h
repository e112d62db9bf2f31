#pragma once
// The Direct3D 9 device's render-state cache and the operations that go through it: blend, depth,
// stencil and raster state, culling and wireframe, sRGB writes, clears, viewport, scissor and fog.
// Every state reaches Direct3D only when its value really changes; Invalidate makes every cached value
// impossible, so that the next call of each operation sends it again.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/d3d9/D3D9Context.h"

class D3D9RenderState
{
public:
    // device: the device object whose bound render surfaces decide what a clear or a write mask reaches.
    explicit D3D9RenderState(D3D9DeviceObjectState& device);

    // alphaRef 0 to 1.
    void SetBlendState(const DeviceBlendState* state, float alphaRef);
    // The next SetBlendState applies its state even when it is the current one (the colour write mask
    // depends on the bound target).
    void ForgetBlendState() { m_BlendState = nullptr; }
    void SetRasterState(const DeviceRasterState* state);
    void SetDepthState(const DeviceDepthState* state);
    void SetStencilState(const DeviceStencilState* state, int stencilRef);
    void SetSRGBWrite(bool enable);
    bool GetSRGBWrite();

    // The three flags that decide which winding culling front and back faces means.
    void SetUserBackfaceMode(bool enable);
    void SetInvertProjectionMatrix(bool enable);
    bool GetInvertProjectionMatrix() const { return m_InvertProjection; }
    // The backface half of SetNormalizationAndBackface.
    void SetBackfaceReversed(bool reversed);
    void SetWireframe(bool wire);
    bool GetWireframe() const { return m_Wireframe; }

    // flags: kGfxClearColor, kGfxClearDepth, kGfxClearStencil; color RGBA 0 to 1.
    void Clear(UInt32 clearFlags, const float color[4], float depth, int stencil);

    void SetViewport(int x, int y, int width, int height);
    void GetViewport(int outViewport[4]) const;
    void SetScissorRect(int x, int y, int width, int height);
    void DisableScissor();
    bool IsScissorEnabled() const { return m_ScissorEnabled; }
    void GetScissorRect(int outRect[4]) const;

    void SetFog(const GfxFogParams& fog);
    void DisableFog();

    // Every cached value becomes impossible; with a usable device the shaders are unbound and the
    // culling, vertex processing and local-viewer states are set again.
    void Invalidate();

    // The Direct3D cull value of an engine cull mode under the current backface flags.
    D3DCULL GetCullValue(CullMode mode) const { return m_CullTable[mode]; }

private:
    void UpdateCullTable();
    bool HasColorBuffer() const;

    D3D9DeviceObjectState& m_Device;

    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
    float m_AlphaRef = -1.0f;

    int m_SrcBlend = -1, m_DstBlend = -1, m_BlendOp = -1;
    int m_SrcBlendAlpha = -1, m_DstBlendAlpha = -1, m_BlendOpAlpha = -1;
    int m_BlendingEnabled = -1;
    int m_ColorWriteMask = -1;
    int m_AlphaFunc = -1;
    float m_AlphaTestRef = -1.0f;
    int m_DepthFunc = -1;
    int m_DepthWrite = -1;
    int m_CullMode = -1;
    int m_D3DCull = 0x7FFFFFFF;
    float m_DepthBias = -1000.0f;
    float m_SlopeDepthBias = -1000.0f;
    int m_StencilRef = -1;

    bool m_Wireframe = false;
    bool m_InvertProjection = false;
    bool m_UserBackface = false;
    bool m_BackfaceReversed = false;
    D3DCULL m_CullTable[kCullCount] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};

    int m_Viewport[4] = {};
    int m_ScissorRect[4] = {};
    bool m_ScissorEnabled = false;

    int m_FogMode = -1;
    float m_FogColor[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    float m_FogStart = -1.0f;
    float m_FogEnd = -1.0f;
    float m_FogDensity = -1.0f;
};
