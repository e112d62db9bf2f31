#pragma once
// GfxDeviceD3D9: the graphics device over Direct3D 9. It owns the render-state cache, the texture
// registry, the state objects and the two shader-constant caches, and serves the context, the buffers,
// the programs and the render surfaces as the device object they talk to.
//
//   [Constants]  ShaderConstantCacheD3D9: shader constants batched per register range until a draw
//   [Device]     GfxDeviceD3D9 and CreateD3D9GfxDevice
//
// Matrices, fixed-function lighting and texture transforms go to FixedFunctionStateD3D9, immediate
// geometry to ImmediateModeD3D9, and readback to the back-buffer readers.

#include "Runtime/GfxDevice/DeviceStateMaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/d3d9/D3D9FixedFunction.h"
#include "Runtime/GfxDevice/d3d9/D3D9GpuProgram.h"
#include "Runtime/GfxDevice/d3d9/D3D9Immediate.h"
#include "Runtime/GfxDevice/d3d9/D3D9RenderState.h"
#include "Runtime/GfxDevice/d3d9/D3D9RenderSurfaces.h"
#include "Runtime/GfxDevice/d3d9/D3D9Textures.h"
#include "Runtime/GfxDevice/d3d9/D3D9VBO.h"
#include "Runtime/GfxDevice/d3d9/Portable/TextureCombinersD3D9.h"

#include <deque>
#include <map>
#include <utility>
#include <vector>

// ===================================================================================================
// [Constants]

class ShaderConstantCacheD3D9
{
public:
    enum
    {
        kRegisterCount = 256
    };
    ShaderConstantCacheD3D9();

    // count registers of four floats from first on. A single register whose device value is known and
    // equal bit for bit is dropped; everything else waits for the next commit.
    void SetValues(int first, const float* values, int count);
    // Sends every pending range in queue order (vertex or pixel constants) and marks it known.
    void CommitVertexConstants(IDirect3DDevice9* device);
    void CommitPixelConstants(IDirect3DDevice9* device);
    // Every register's device value becomes unknown; pending ranges stay.
    void Invalidate();

    const float* GetValue(int reg) const { return m_Values[reg]; }
    size_t GetPendingRangeCount() const { return m_Ranges.size(); }

private:
    template <typename Send> void Commit(Send send);

    UInt8 m_State[kRegisterCount];
    float m_Values[kRegisterCount][4];
    std::vector<std::pair<int, int>> m_Ranges; // first, end (exclusive)
};

// ===================================================================================================
// [Device]

class GfxDeviceD3D9 : public GfxThreadableDevice,
                      public D3D9DeviceObjectState,
                      public D3D9DrawClient,
                      public D3D9ProgramTarget,
                      public D3D9RenderSurfaceHost
{
public:
    GfxDeviceD3D9();
    ~GfxDeviceD3D9() override;

    void InvalidateState() override;
    void Clear(UInt32 clearFlags, const float color[4], float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool enable) override { m_RenderState.SetInvertProjectionMatrix(enable); }
    bool GetInvertProjectionMatrix() const override { return m_RenderState.GetInvertProjectionMatrix(); }

    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override { m_RenderState.SetSRGBWrite(enable); }
    bool GetSRGBWrite() override { return m_RenderState.GetSRGBWrite(); }
    void SetUserBackfaceMode(bool enable) override { m_RenderState.SetUserBackfaceMode(enable); }
    void SetWireframe(bool wire) override { m_RenderState.SetWireframe(wire); }
    bool GetWireframe() const override { return m_RenderState.GetWireframe(); }

    void SetWorldMatrix(const float matrix[16]) override { m_FixedFunction.SetWorldMatrix(matrix); }
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const float matrix[16]) override;
    void GetWorldViewMatrix(float outMatrix[16]) const override;
    const float* GetWorldMatrix() const override { return m_FixedFunction.GetWorldMatrix(); }
    const float* GetViewMatrix() const override { return m_FixedFunction.GetViewMatrix(); }
    const float* GetProjectionMatrix() const override { return m_FixedFunction.GetProjectionMatrix(); }
    const float* GetDeviceProjectionMatrix() const override
    {
        return m_FixedFunction.GetDeviceProjectionMatrix();
    }
    void SetNormalizationAndBackface(int normalization, bool flipBackface) override;
    void SetFFLighting(bool on, bool separateSpecular, int colorMaterialMode) override
    {
        m_FixedFunction.SetFFLighting(on, separateSpecular, colorMaterialMode);
    }
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                     const float emissive[4], float shininess) override
    {
        m_FixedFunction.SetMaterial(ambient, diffuse, specular, emissive, shininess);
    }
    void SetColor(const float color[4]) override;

    void SetViewport(int x, int y, int width, int height) override
    {
        m_RenderState.SetViewport(x, y, width, height);
    }
    void GetViewport(int outRect[4]) const override { m_RenderState.GetViewport(outRect); }
    void SetScissorRect(int x, int y, int width, int height) override
    {
        m_RenderState.SetScissorRect(x, y, width, height);
    }
    void DisableScissor() override { m_RenderState.DisableScissor(); }
    bool IsScissorEnabled() const override { return m_RenderState.IsScissorEnabled(); }
    void GetScissorRect(int outRect[4]) const override { m_RenderState.GetScissorRect(outRect); }

    // A fixed-function pass's texture stages: a generated ps_1_1 pixel shader where pixel shaders run and
    // at most four stages are used, else Direct3D texture-stage states.
    TextureCombinersHandle CreateTextureCombiners(int count, const TextureBinding* texEnvs,
                                                  const ShaderPropertySheet* properties, bool hasVertexColor,
                                                  bool addSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners,
                             const ShaderPropertySheet* properties) override;
    void SetTexture(int shaderType, int unit, int samplerUnit, TextureID texture, int dimension,
                    float mipBias) override;
    void SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel,
                          bool hasMipMaps, int colorSpace) override;
    void SetTextureTransform(int unit, int dimension, int texGenMode, bool identity,
                             const float matrix[16]) override;
    // The renderer's own values for its next draw; BeforeDrawCall writes them and forgets them.
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners,
                                       const TexEnvUnitData* texUnitData, const float colors[][4]) override;
    // Vertex and pixel program text ("vs_*", "ps_*") becomes D3D9VertexShader and D3D9PixelShader.
    GpuProgram* CreateGpuProgram(ShaderProgram* owner, const std::string& source,
                                 ShaderErrorList& errors) override;
    void SetShaders(ShaderProgram* const programs[kShaderTypeCount],
                    const ShaderPropertySheet* properties) override;
    bool IsShaderActive(int shaderType) const override;
    void DestroySubProgram(GpuProgram* subprogram) override;
    void DisableLights(int firstLight) override { m_FixedFunction.DisableLights(firstLight); }
    void SetLight(int index, const GfxVertexLight& light) override { m_FixedFunction.SetLight(index, light); }
    void SetAmbient(const float ambient[4]) override { m_FixedFunction.SetAmbient(ambient); }
    void SetFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    DynamicVBO& GetDynamicVBO() override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples,
                                                 int dimension, int format, UInt32 createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int dimension,
                                                 int depthFormat, UInt32 createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                          int cubeFace) override;
    // Depth resolve: the bound (multisampled) depth buffer goes into the depth surface's texture through
    // the driver's point-size resolve code; the colour surface is not used.
    void ResolveColorSurface(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    void GetRenderSurfaceSize(RenderSurfaceHandle surface, int* outWidth, int* outHeight) override;
    void SetSurfaceFlags(RenderSurfaceHandle /*surface*/, UInt32 /*flags*/, UInt32 /*keepFlags*/) override {}
    void UploadTexture2D(TextureID texture, int dimension, const UInt8* srcData, int srcSize, int width,
                         int height, int format, int mipCount, UInt32 uploadFlags, int skipMipLevels,
                         int usageMode, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const UInt8* srcData, int srcSize, int mipLevel, int x,
                                int y, int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const UInt8* srcData, int srcSize, int faceDataSize, int size,
                           int format, int mipCount, UInt32 uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const UInt8* srcData, int srcSize, int width, int height,
                         int depth, int format, int mipCount, UInt32 uploadFlags) override;
    void DeleteTexture(TextureID texture) override;

    int GetPresentMode() override { return 0; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override { return !deviceLost; }
    bool HandleInvalidState() override;
    void ResetDynamicResources() override;
    void FinishRendering() override {}

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override { m_Immediate.SetNormal(x, y, z); }
    void ImmediateColor(float r, float g, float b, float a) override { m_Immediate.SetColor(r, g, b, a); }
    void ImmediateTexCoordAll(float x, float y, float z) override { m_Immediate.SetTexCoordAll(x, y, z); }
    void ImmediateTexCoord(int unit, float x, float y, float z) override
    {
        m_Immediate.SetTexCoord(unit, x, y, z);
    }
    void ImmediateBegin(GfxPrimitiveType type) override { m_Immediate.Begin(type); }
    void ImmediateEnd() override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, UInt8* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;

    // D3D9DrawClient: applies the fixed-function state, then commits the pending shader constants.
    // Where the caps set fixedFunctionViaShaders, draws that are not immediate bind the key's generated
    // vertex shader and send its constants (nothing while a vertex program is bound); otherwise
    // Direct3D's own vertex processing gets all of it (with a vertex program, only the texture stages'
    // indices and flags).
    void BeforeDrawCall(bool immediateMode) override;
    void UpdateFFKeyForChannels(const ChannelAssigns& channels) override;
    GfxDeviceStats* GetDrawStats() override { return m_Stats.active ? &m_Stats : nullptr; }

    bool IsPositionRequiredForTexGen() const override { return false; }
    bool IsPositionRequiredForTexGenUnit(int /*unit*/) const override { return false; }
    bool IsNormalRequiredForTexGen() const override { return false; }
    bool IsNormalRequiredForTexGenUnit(int /*unit*/) const override { return false; }
    int GetCurrentTargetWidth() const override { return currentTargetWidth; }
    int GetCurrentTargetHeight() const override { return currentTargetHeight; }
    void SetCurrentTargetSize(int width, int height) override;
    // A new back-buffer size (the screen manager's resolution change): the current target's too.
    void SetBackBufferSize(int width, int height) override;
    void* GetNativeGfxDevice() override { return GetD3DDevice(); }
    void* GetNativeTexturePointer(TextureID texture) override;

    void OnDeviceCreated(bool /*onRenderThread*/) override {}
    bool IsCombineModeSupported(unsigned int /*combiner*/) override { return true; }
    // Binds the programs' shaders for the current fog mode (an unsupported or missing program unbinds its
    // stage) and applies each program's prepared values. A vertex program whose fog variant cannot be
    // made draws without fog, and its pixel program then unpatched too.
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const UInt8* const paramsBuffer[kShaderTypeCount]) override;

    // D3D9ProgramTarget
    void SetVertexConstants(int reg, const float* values, int count) override;
    void SetPixelConstants(int reg, const float* values, int count) override;
    int GetFogMode() override { return m_FogParams.mode > 0 ? int(m_FogParams.mode) : 0; }
    const GfxFogParams& GetFog() override { return m_FogParams; }
    void SetVertexTexture(int unit, const TexEnvUnitData& data) override;
    void ApplyPixelTexture(int unit, int samplerUnit, const TexEnvUnitData& data) override;

    // D3D9RenderSurfaceHost
    void RegisterTexture(TextureID id, IDirect3DBaseTexture9* texture) override;
    void UnregisterTexture(TextureID id) override;
    void UnbindTexture(TextureID id) override;
    void CountRenderTargetChange() override;

    D3D9RenderState& GetRenderState() { return m_RenderState; }
    FixedFunctionStateD3D9& GetFixedFunctionState() { return m_FixedFunction; }
    TexturesD3D9& GetTextures() { return m_Textures; }
    ShaderConstantCacheD3D9& GetVertexConstantCache() { return m_VertexConstants; }
    ShaderConstantCacheD3D9& GetPixelConstantCache() { return m_PixelConstants; }

private:
    void ReleaseFrameQueries();
    // BeforeDrawCall's parts: the per-object matrices the bound programs read, the software vertex
    // processing switch of mixed devices, and the pending per-draw property block.
    void ApplyBuiltinMatrices();
    void ApplySoftwareVertexProcessing(IDirect3DDevice9* device);
    void ApplyPendingProperties();
    GpuProgramParameters* GetBoundParameters(int shaderType) const;

    D3D9RenderState m_RenderState;
    TexturesD3D9 m_Textures;
    ShaderConstantCacheD3D9 m_VertexConstants;
    ShaderConstantCacheD3D9 m_PixelConstants;
    FixedFunctionStateD3D9 m_FixedFunction;
    // The generated fixed-function vertex shaders, by key; released with the device.
    FixedFunctionShaderCacheD3D9 m_FixedFunctionShaders;
    // The combiners' generated pixel shaders; released with the device.
    CombinerPixelShaderCacheD3D9 m_CombinerShaders;
    // What the device has bound: the pixel shader (a program's or the combiners'), the unique id of the
    // combiners whose shader it is (0 none), and the vertex program's shader.
    IDirect3DPixelShader9* m_PixelShader = nullptr;
    int m_BoundCombinerId = 0;
    IDirect3DVertexShader9* m_ProgramVertexShader = nullptr;
    bool m_FixedFunctionShaderPath = false;
    bool m_SoftwareVertexProcessing = false; // SetSoftwareVertexProcessing(TRUE) in force
    MaterialPropertyBlock m_PendingProperties;
    ImmediateModeD3D9 m_Immediate;
    // What each sampler holds (and its mip bias), so that setting the same texture again costs nothing.
    TextureBindingsD3D9 m_TextureBindings;
    GpuProgram* m_BoundPrograms[kShaderTypeCount] = {};
    DynamicVBOD3D9* m_DynamicVBO = nullptr;
    std::deque<IDirect3DQuery9*> m_FrameQueries;

    std::map<GfxBlendState, DeviceBlendState, ByteWiseLess<GfxBlendState>> m_BlendStates;
    std::map<GfxDepthState, DeviceDepthState, ByteWiseLess<GfxDepthState>> m_DepthStates;
    std::map<GfxStencilState, DeviceStencilState, ByteWiseLess<GfxStencilState>> m_StencilStates;
    std::map<GfxRasterState, DeviceRasterState, ByteWiseLess<GfxRasterState>> m_RasterStates;
};

// Loads Direct3D 9 (the reference rasterizer when reference is set), fills the capabilities and makes
// the device for the window at width x height. Null, with the reason logged, when any step fails.
GfxDeviceD3D9* CreateD3D9GfxDevice(bool reference, HWND window, int width, int height);
