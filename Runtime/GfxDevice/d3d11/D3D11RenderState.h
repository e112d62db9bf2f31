#pragma once
// The Direct3D 11 device's render state objects and their caches. The engine hands in blend, depth,
// stencil and raster descriptions once and then selects them by pointer; equal descriptions (byte for
// byte, padding included) give the same object. Direct3D 11 keeps depth and stencil in one object and
// puts the winding, fill mode and scissor switch into the rasteriser object, so those two are built at
// draw time (ApplyDepthStencilState, ApplyRasterState) from the combination in force and found again
// through caches keyed by that combination. Only pointer comparisons run at draw time while nothing
// changes; every setter that changes what an object depends on forgets the object in force.
//
//   [Objects]   the device's state objects
//   [Cache]     D3D11RenderState

#include "Runtime/GfxDevice/DeviceStateMaps.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/d3d11/D3D11Includes.h"

#include <array>
#include <map>

struct BuiltinShaderParamValues;
struct FixedFunctionStateD3D11;

// ===================================================================================================
// [Objects]

struct DeviceBlendStateD3D11 : DeviceBlendState
{
    ID3D11BlendState* deviceState = nullptr; // null when its creation failed (the default state is used)
};
struct DeviceDepthStateD3D11 : DeviceDepthState
{
};
struct DeviceStencilStateD3D11 : DeviceStencilState
{
};
struct DeviceRasterStateD3D11 : DeviceRasterState
{
};

// The depth-stencil object's key: the depth description, then the stencil description, each all zero
// bytes when none is set.
typedef std::array<UInt8, sizeof(GfxDepthState) + sizeof(GfxStencilState)> DepthStencilKeyD3D11;
// The rasteriser object's key: cull mode, depth bias, slope-scaled depth bias, then the
// front-counter-clockwise, wireframe and scissor flags and a zero byte.
typedef std::array<UInt8, 16> RasterKeyD3D11;

// ===================================================================================================
// [Cache]

class D3D11RenderState
{
public:
    // ffState and builtins: the device's fixed-function state and built-in values, which SetBlendState
    // gives the alpha test function and reference.
    D3D11RenderState(FixedFunctionStateD3D11& ffState, BuiltinShaderParamValues& builtins);
    ~D3D11RenderState();
    D3D11RenderState(const D3D11RenderState&) = delete;
    D3D11RenderState& operator=(const D3D11RenderState&) = delete;

    // The object of the description, made on first request (the blend object then too).
    const DeviceBlendStateD3D11* CreateBlendState(const GfxBlendState& state);
    const DeviceDepthStateD3D11* CreateDepthState(const GfxDepthState& state);
    const DeviceStencilStateD3D11* CreateStencilState(const GfxStencilState& state);
    const DeviceRasterStateD3D11* CreateRasterState(const GfxRasterState& state);

    // The states come from the Create functions above; null ones are ignored (the stencil reference
    // is taken in every case). alphaRef 0 to 1.
    void SetBlendState(const DeviceBlendState* state, float alphaRef);
    void SetRasterState(const DeviceRasterState* state);
    void SetDepthState(const DeviceDepthState* state);
    void SetStencilState(const DeviceStencilState* state, int stencilRef);

    // At draw time: set the depth-stencil and rasteriser objects of the combination in force.
    void ApplyDepthStencilState();
    void ApplyRasterState();

    // The flags the rasteriser object depends on; each change forgets the rasteriser object in force.
    void SetInvertProjection(bool invert) { SetRasterFlag(m_InvertProjection, invert); }
    bool GetInvertProjection() const { return m_InvertProjection; }
    void SetBackfaceReversed(bool reversed) { SetRasterFlag(m_BackfaceReversed, reversed); }
    void SetNormalizationBackface(bool backface) { SetRasterFlag(m_NormalizationBackface, backface); }
    void SetWireframe(bool wireframe) { SetRasterFlag(m_Wireframe, wireframe); }
    bool GetWireframe() const { return m_Wireframe; }
    void SetScissorEnabled(bool enabled) { SetRasterFlag(m_ScissorEnabled, enabled); }
    bool IsScissorEnabled() const { return m_ScissorEnabled; }

    // The next SetBlendState sets its object even when it is the current one (new render targets).
    void ForgetBlendState() { m_BlendState = nullptr; }
    // Forgets the objects in force, so that the next draw and the next SetBlendState set them again.
    void Invalidate();
    // Releases every Direct3D object and empties the caches (before Direct3D 11 shuts down).
    void Release();

    int GetDepthStencilObjectCount() const { return int(m_DepthStencilObjects.size()); }
    int GetRasterObjectCount() const { return int(m_RasterObjects.size()); }

private:
    ID3D11DepthStencilState* FindOrCreateDepthStencilObject();
    ID3D11RasterizerState* FindOrCreateRasterObject();
    void ForgetRasterObject() { m_RasterInForce = false; }
    void SetRasterFlag(bool& flag, bool value);

    FixedFunctionStateD3D11& m_FFState;
    BuiltinShaderParamValues& m_Builtins;

    std::map<GfxBlendState, DeviceBlendStateD3D11, ByteWiseLess<GfxBlendState>> m_BlendStates;
    std::map<GfxDepthState, DeviceDepthStateD3D11, ByteWiseLess<GfxDepthState>> m_DepthStates;
    std::map<GfxStencilState, DeviceStencilStateD3D11, ByteWiseLess<GfxStencilState>> m_StencilStates;
    std::map<GfxRasterState, DeviceRasterStateD3D11, ByteWiseLess<GfxRasterState>> m_RasterStates;
    std::map<DepthStencilKeyD3D11, ID3D11DepthStencilState*> m_DepthStencilObjects;
    std::map<RasterKeyD3D11, ID3D11RasterizerState*> m_RasterObjects;

    const DeviceBlendStateD3D11* m_BlendState = nullptr;
    const DeviceRasterStateD3D11* m_RasterState = nullptr;
    const DeviceDepthStateD3D11* m_DepthState = nullptr;
    const DeviceStencilStateD3D11* m_StencilState = nullptr;
    int m_StencilRef = 0;

    // What the context holds; when the flag is false the object must be looked up and set again.
    bool m_DepthStencilInForce = false;
    ID3D11DepthStencilState* m_DepthStencilObject = nullptr;
    int m_AppliedStencilRef = 0;
    bool m_RasterInForce = false;
    ID3D11RasterizerState* m_RasterObject = nullptr;

    bool m_InvertProjection = false;
    bool m_NormalizationBackface = false;
    bool m_BackfaceReversed = false;
    bool m_Wireframe = false;
    bool m_ScissorEnabled = false;
};
