/*
 * Declares the object through which the renderer drives Direct3D 11, and the small records it
 * keeps. Setters leave their values in shared members: m_FFState, m_RenderState,
 * m_PendingProperties and the inherited m_BuiltinParamValues and m_FogParams. SetShadersThreadable
 * stores the bound programs, and BeforeDrawCall reads all this ahead of a draw, taking a generated
 * fixed-function pair when a vertex or fragment program is missing. Helper objects call back into
 * the device through its base interfaces, so many overrides here only forward to a member. The
 * m_Stage arrays mirror what is set on the context and must change together with it.
 */
#pragma once
// GfxDeviceD3D11: the graphics device over Direct3D 11. It owns every cache and table of the device (the
// constant buffers, the input layouts, the texture table, the state objects, the generated
// fixed-function pairs, the buffers of immediate geometry, readback and compute) and serves the buffers,
// the programs, the render surfaces, readback and compute as the device object they talk to.
//
//   [Immediate]  the gathered immediate-mode vertices
//   [Device]     GfxDeviceD3D11 and CreateD3D11GfxDevice
//
// Setters only record; Direct3D 11 objects are chosen and constants uploaded at draw time
// (BeforeDrawCall, GfxDeviceD3D11State.cpp).

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/ShaderProgram.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/d3d11/ConstantBuffersD3D11.h"
#include "Runtime/GfxDevice/d3d11/D3D11Compute.h"
#include "Runtime/GfxDevice/d3d11/D3D11Context.h"
#include "Runtime/GfxDevice/d3d11/D3D11GpuProgram.h"
#include "Runtime/GfxDevice/d3d11/D3D11Readback.h"
#include "Runtime/GfxDevice/d3d11/D3D11RenderState.h"
#include "Runtime/GfxDevice/d3d11/D3D11RenderSurfaces.h"
#include "Runtime/GfxDevice/d3d11/D3D11VBO.h"
#include "Runtime/GfxDevice/d3d11/InputLayoutCacheD3D11.h"
#include "Runtime/GfxDevice/d3d11/Portable/FixedFunctionD3D11.h"
#include "Runtime/GfxDevice/d3d11/TexturesD3D11.h"

#include <map>
#include <vector>

// ===================================================================================================
// [Immediate]

// 124 bytes, the layout of the immediate input layout and of "VertexBufferImmediate".
struct ImmediateVertexD3D11
{
    // The member order fixes the byte offsets an input layout has to name: position at 0, normal
    // at 12, colour at 24, texture coordinates at 28.
    float vertex[3];
    float normal[3];
    // Packing the colour into four bytes instead of four floats keeps every member on a 4-byte
    // boundary without padding.
    UInt32 color; // R, G, B, A bytes
    // Eight sets of three floats take 96 bytes, and 12 + 12 + 4 + 96 gives the 124 of the whole
    // vertex.
    float texCoords[8][3];
};
// Stops the build when a member is added or resized, because the stride used elsewhere comes from
// the constant and not from sizeof.
static_assert(sizeof(ImmediateVertexD3D11) == kD3D11ImmediateVertexBytes, "immediate vertices are 124 bytes");

struct ImmediateModeD3D11
{
    std::vector<ImmediateVertexD3D11> vertices;
    // Zeroed at the start, so the normal, colour and texture coordinates have defined values
    // before any of them is given.
    ImmediateVertexD3D11 current = {};
    GfxPrimitiveType type = kPrimitiveTriangles;
    bool hasColor = false;
};

// ===================================================================================================
// [Device]

// A set of fixed-function texture stages (CreateTextureCombiners).
struct TextureCombinersD3D11
{
    // Only the first count entries of bindings are filled by CreateTextureCombiners; the rest stay
    // default-constructed. Zero is a valid count and needs no source array.
    int count = 0;
    // Held by value at the largest stage count, so a set is one allocation and the array passed at
    // creation is not kept.
    TextureBinding bindings[kFixedFunctionMaxStagesD3D11];
};

// One object plays all the roles its helpers need, each helper seeing only its own interface.
// Where two bases declare nearly the same method, the class overrides both, one const and one not,
// or one taking int and one taking ShaderType. Forwarding between such pairs depends on overload
// resolution, so the casts in those bodies matter.
class GfxDeviceD3D11 : public GfxThreadableDevice,
                       public D3D11DeviceObjectState,
                       public D3D11DrawClient,
                       public D3D11ReadbackHost,
                       public D3D11ComputeHost,
                       public RenderSurfaceTableD3D11,
                       public D3D11ShaderTarget
{
public:
    enum
    {
        // Bounds the texture and sampler slots tracked per stage. It is larger than the
        // fixed-function stage count, so a program may use a unit that has no combiner, texture
        // matrix or mask bit.
        kStageSlots = 16,
        // Light indices run from 0 to 7; SetLight ignores others and DisableLights clamps to this
        // range.
        kMaxLights = 8,
        kImmediateSplit = 8187 // a batch is cut on a whole primitive above this many vertices
    };

    GfxDeviceD3D11();
    ~GfxDeviceD3D11() override;

    void InvalidateState() override;
    void Clear(UInt32 clearFlags, const float color[4], float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    bool GetInvertProjectionMatrix() const override { return m_RenderState.GetInvertProjection(); }
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    // The raster, depth and stencil setters hand the choice to m_RenderState, and BeforeDrawCall
    // has it applied through ApplyRasterState and ApplyDepthStencilState. A change therefore
    // reaches the context with the next draw, not with the call.
    void SetRasterState(const DeviceRasterState* state) override { m_RenderState.SetRasterState(state); }
    void SetDepthState(const DeviceDepthState* state) override { m_RenderState.SetDepthState(state); }
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        m_RenderState.SetStencilState(state, stencilRef);
    }
    // The requested flag; the targets follow it lazily (ApplyPendingSRGBWrite).
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override { m_RenderState.SetBackfaceReversed(enable); }
    void SetWireframe(bool wire) override { m_RenderState.SetWireframe(wire); }
    bool GetWireframe() const override { return m_RenderState.GetWireframe(); }

    // Has to follow SetViewMatrix, which puts the identity back into the world matrix.
    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const float matrix[16]) override;
    void GetWorldViewMatrix(float outMatrix[16]) const override;
    const float* GetWorldMatrix() const override { return m_World; }
    // The view matrix has no member of its own: it lives in the built-in parameter values, where
    // shaders' bindings also find it. The returned pointer is to that live storage, so its
    // contents change with the next SetViewMatrix.
    const float* GetViewMatrix() const override { return m_BuiltinParamValues.GetMatrixParam(kShaderMatView); }
    // The matrix exactly as it was passed in, before any conversion for the device.
    const float* GetProjectionMatrix() const override { return m_Projection; }
    // The converted matrix that the shaders get, with the vertical flip included while the
    // projection is inverted.
    const float* GetDeviceProjectionMatrix() const override { return m_DeviceProjection; }
    void SetNormalizationAndBackface(int normalization, bool flipBackface) override;
    void SetFFLighting(bool on, bool separateSpecular, int colorMaterialMode) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                     const float emissive[4], float shininess) override;
    void SetColor(const float color[4]) override;
    // Unlike the state objects, the viewport and the scissor rectangle go to the context at once;
    // the stored copy serves the getters, and Clear compares the viewport with the target size.
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int outRect[4]) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    // Clears only the enable flag. The stored rectangle stays, so GetScissorRect still returns the
    // last one set.
    void DisableScissor() override { m_RenderState.SetScissorEnabled(false); }
    bool IsScissorEnabled() const override { return m_RenderState.IsScissorEnabled(); }
    void GetScissorRect(int outRect[4]) const override;

    // Null for more stages than the generated shaders have (the pass falls back).
    TextureCombinersHandle CreateTextureCombiners(int count, const TextureBinding* texEnvs,
                                                  const ShaderPropertySheet* properties, bool hasVertexColor,
                                                  bool addSpecular) override;
    // Frees the set and nulls the caller's handle; a null handle is accepted.
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    // Evaluates the bindings against the property sheet and passes the results to
    // SetTextureCombinersThreadable, which needs no property sheet.
    void SetTextureCombiners(TextureCombinersHandle textureCombiners, const ShaderPropertySheet* properties) override;
    // A negative samplerUnit means that no sampler slot is tracked for the call. Out-of-range
    // stages and units are ignored.
    void SetTexture(int shaderType, int unit, int samplerUnit, TextureID texture, int dimension,
                    float mipBias) override;
    void SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel,
                          bool hasMipMaps, int colorSpace) override;
    void SetTextureTransform(int unit, int dimension, int texGenMode, bool identity, const float matrix[16]) override;
    // The values last for one draw: ApplyMaterialProperties writes them over the programs' own
    // values and then clears the block. Call it after the shaders are set and before the draw it
    // is meant for.
    void SetMaterialProperties(const MaterialPropertyBlock& block) override { m_PendingProperties.CopyFrom(block); }
    GpuProgram* CreateGpuProgram(ShaderProgram* owner, const std::string& source, ShaderErrorList& outErrors) override;
    void SetShaders(ShaderProgram* const programs[kShaderTypeCount], const ShaderPropertySheet* properties) override;
    bool IsShaderActive(int shaderType) const override;
    // Deletes the program, after taking it off every stage that still refers to it.
    void DestroySubProgram(GpuProgram* subprogram) override;
    // Registers a buffer under its name, so that FindAndBind and SetBytesById can reach it by that
    // name later.
    void AddConstantBuffer(int nameID, int size) override { m_ConstantBuffers.Create(nameID, size); }
    // Also sets how many lights the fixed-function shaders handle, because SetLight never changes
    // the count. With three lights in use, call it with 3.
    void DisableLights(int firstLight) override;
    void SetLight(int index, const GfxVertexLight& light) override;
    void SetAmbient(const float ambient[4]) override;
    // Only stored here; BeforeDrawCall derives the shader constants from it and may switch the
    // mode off when a fog variant cannot be had.
    void SetFog(const GfxFogParams& fog) override { m_FogParams = fog; }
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
    void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    void GetRenderSurfaceSize(RenderSurfaceHandle surface, int* outWidth, int* outHeight) override;
    void SetSurfaceFlags(RenderSurfaceHandle, UInt32, UInt32) override {}
    void UploadTexture2D(TextureID texture, int dimension, const UInt8* srcData, int srcSize, int width, int height,
                         int format, int mipCount, UInt32 uploadFlags, int skipMipLevels, int usageMode,
                         int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const UInt8* srcData, int srcSize, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const UInt8* srcData, int srcSize, int faceDataSize, int size,
                           int format, int mipCount, UInt32 uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const UInt8* srcData, int srcSize, int width, int height, int depth,
                         int format, int mipCount, UInt32 uploadFlags) override;
    void DeleteTexture(TextureID texture) override;

    int GetPresentMode() override { return 0; }
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    void PresentFrame() override { PresentD3D11SwapChain(); }
    bool IsValidState() override { return true; }
    bool HandleInvalidState() override { return true; }
    void FinishRendering() override {}

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, UInt8* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    // Resolves the state objects, picks every stage's shader, fills the fog constants, writes the built-in
    // matrices and the pending material values, then uploads and binds the constant buffers.
    void BeforeDrawCall(bool immediateMode) override;
    bool IsPositionRequiredForTexGen() const override { return false; }
    bool IsPositionRequiredForTexGenUnit(int) const override { return false; }
    bool IsNormalRequiredForTexGen() const override { return false; }
    bool IsNormalRequiredForTexGenUnit(int) const override { return false; }

    int GetCurrentTargetWidth() const override { return m_CurrentTargetWidth; }
    int GetCurrentTargetHeight() const override { return m_CurrentTargetHeight; }
    void SetCurrentTargetSize(int width, int height) override;
    void SetCurrentWindowSize(int width, int height) override;
    // After a new swap chain or a resize: also binds the targets in force again.
    void SetBackBufferSize(int width, int height) override;
    void* GetNativeGfxDevice() override { return GetD3D11Device(); }
    void* GetNativeTexturePointer(TextureID texture) override;

    void SetComputeBufferData(ComputeBufferID buffer, const void* data, int size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* dest, int destSize) override;
    void CopyComputeBufferCount(ComputeBufferID srcBuffer, ComputeBufferID dstBuffer, UInt32 dstOffset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    ComputeProgramHandle CreateComputeProgram(const UInt8* code, int codeSize) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void CreateComputeConstantBuffers(int count, const UInt32* sizes, ConstantBufferHandle* outCBs) override;
    void DestroyComputeConstantBuffers(int count, ConstantBufferHandle* cbs) override;
    void CreateComputeBuffer(ComputeBufferID id, int count, int stride, UInt32 flags) override;
    void DestroyComputeBuffer(ComputeBufferID handle) override;
    void UpdateComputeConstantBuffers(int count, ConstantBufferHandle* cbs, UInt32 cbDirty, int dataSize,
                                      const UInt8* data, const UInt32* cbSizes, const UInt32* cbOffsets,
                                      const int* bindPoints) override;
    void UpdateComputeResources(int texCount, const TextureID* textures, const int* texBindPoints, int samplerCount,
                                const UInt32* samplers, int inBufferCount, const ComputeBufferID* inBuffers,
                                const int* inBufferBindPoints, int outBufferCount, const ComputeBufferID* outBuffers,
                                const TextureID* outTextures, const UInt32* outBufferBindPoints) override;
    void DispatchComputeProgram(ComputeProgramHandle cp, int threadsX, int threadsY, int threadsZ) override;
    void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle, UInt32 argsOffset) override;

    void OnDeviceCreated(bool) override {}
    bool IsCombineModeSupported(unsigned int) override { return true; }
    // Works from already evaluated data alone: texUnitData and vectors must each have an entry for
    // every stage of the set.
    void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const TexEnvUnitData* texUnitData,
                                       const float vectors[][4]) override;
    // A null programs array unbinds every stage, and a null paramsBuffer passes null values to
    // each program. Programs that are not supported count as missing.
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const UInt8* const paramsBuffer[kShaderTypeCount]) override;

    // Draws and empties the gathered immediate vertices (uploaded already).
    void ImmediateDraw();
    // One textured rectangle over the current target through the immediate path.
    void DrawTexturedQuad(float u0, float v0, float u1, float v1, float z, ID3D11ShaderResourceView* view);
    // The generated pair of a fixed-function state, made on a miss.
    FixedFunctionProgramD3D11& GetFixedFunctionProgram(const FixedFunctionStateD3D11& state)
    {
        // The device keeps the address of the returned program as a map key and in
        // m_AppliedFFProgram, so programs in the cache must not move while the device uses them.
        return m_FFPrograms.GetFixedFunctionProgram(state);
    }
    // Clears the texture from every stage slot where the caches hold it.
    void UnbindTextureEverywhere(TextureID texture) override;
    // Brings the applied sRGB-write flag to the requested one, binding the targets again on a change.
    bool ApplyPendingSRGBWrite() override;

    // D3D11DrawClient
    bool IsShaderActive(int shaderType) override
    {
        // The cast selects the const overload. Without it the call would resolve to this non-const
        // method again and recurse without end.
        return static_cast<const GfxDeviceD3D11*>(this)->IsShaderActive(shaderType);
    }
    // Gives out the live state, not a copy, so whatever the caller changes takes part in the
    // choice of the next generated pair.
    FixedFunctionStateD3D11* GetFixedFunctionState() override { return &m_FFState; }
    ID3D11InputLayout* GetInputLayout(const ChannelInfo channels[kShaderChannelCount]) override;
    // Null while statistics are not being gathered, so callers have to test the pointer before
    // counting.
    GfxDeviceStats* GetDrawStats() override { return m_Stats.active ? &m_Stats : nullptr; }

    // D3D11ReadbackHost
    int GetActiveColorSurfaceFormat() override;
    // Non-const twin of the getter above, needed because another base declares the method without
    // const.
    int GetCurrentTargetHeight() override { return m_CurrentTargetHeight; }
    DXGI_FORMAT GetRenderTextureDXGIFormat(int renderTextureFormat) override;
    DXGI_FORMAT GetRenderTextureViewFormat(int renderTextureFormat, bool sRGB) override;

    // D3D11ComputeHost
    ID3D11ShaderResourceView* GetTextureShaderResourceView(TextureID texture) override;
    ID3D11UnorderedAccessView* GetTextureUnorderedAccessView(TextureID texture) override;
    ID3D11SamplerState* GetTextureSampler(TextureID texture) override;
    ID3D11SamplerState* GetBuiltinSampler(int kind) override { return m_Textures.GetBuiltinSampler(kind); }
    void UnbindTargetsUsing(TextureID texture) override;
    // The flag makes no difference to the preparation, which ignores its parameter.
    void BeforeDrawCall() override { BeforeDrawCall(false); }
    void SetNullInputLayout() override;
    bool SetTopology(GfxPrimitiveType type) override { return SetPrimitiveTopology(type); }
    void ForgetStageTexture(ShaderType stage, int unit) override;

    // RenderSurfaceTableD3D11
    void AddTexture(TextureID id, ID3D11Resource* texture, ID3D11ShaderResourceView* shaderView,
                    ID3D11UnorderedAccessView* randomWriteView, bool shadowMap) override;
    void RemoveTexture(TextureID id) override { m_Textures.RemoveTexture(id); }
    ID3D11UnorderedAccessView* FindTextureRandomWriteView(TextureID id) override;
    ID3D11UnorderedAccessView* FindComputeBufferRandomWriteView(ComputeBufferID id) override;
    void CountRenderTextureChange() override;

    // D3D11ShaderTarget
    const void* GetInputSignatureID(const UInt8* bytecode, size_t size) override
    {
        // The ID stands for the input signature of a shader. It is handed back through
        // SetCurrentInputSignature when that shader is used, so that input layouts are looked up
        // for the right one.
        return m_InputLayouts.GetInputSignatureID(bytecode, size);
    }
    void SetCurrentInputSignature(const void* signature) override { m_InputLayouts.SetCurrentInputSignature(signature); }
    void UnbindConstantBuffers(ShaderType stage) override { m_ConstantBuffers.UnbindAll(stage); }
    int FindAndBindConstantBuffer(int nameID, ShaderType stage, int slot, int size) override
    {
        // Returns the index that SetConstantBufferBytes takes; a negative result means there is no
        // such buffer to write to.
        return m_ConstantBuffers.FindAndBind(nameID, stage, slot, size);
    }
    void SetConstantBufferBytes(int bufferIndex, int offset, const void* data, int size) override
    {
        m_ConstantBuffers.SetBytes(bufferIndex, offset, data, size);
    }
    void SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture, int dimension, float bias) override
    {
        // The conversion to int picks the overload that does the work; passing the ShaderType
        // unchanged would call this method again.
        SetTexture(int(stage), unit, samplerUnit, texture, dimension, bias);
    }
    void ApplyPixelTexture(int unit, int samplerUnit, const TexEnvUnitData& data) override;
    void SetComputeBuffer(ShaderType stage, int bindPoint, ComputeBufferID buffer) override
    {
        m_Compute.SetStageComputeBuffer(stage, bindPoint, buffer);
    }

    // What the tests look at.
    ConstantBuffersD3D11& GetConstantBuffers() { return m_ConstantBuffers; }
    TextureTableD3D11& GetTextureTable() { return m_Textures; }
    InputLayoutCacheD3D11& GetInputLayoutCache() { return m_InputLayouts; }
    D3D11RenderState& GetRenderState() { return m_RenderState; }
    D3D11Readback& GetReadback() { return m_Readback; }
    const ImmediateModeD3D11& GetImmediate() const { return m_Immediate; }
    const D3D11ImmediateBuffer& GetImmediateBuffer() const { return m_ImmediateBuffer; }
    const FixedFunctionStateD3D11& GetFFState() const { return m_FFState; }
    size_t GetFixedFunctionProgramCount() const { return m_FFPrograms.GetCount(); }
    ID3D11DeviceChild* GetStageShader(int stage) const { return m_StageShaders[stage]; }
    TextureID GetCachedTexture(int stage, int unit) const { return m_StageTextures[stage][unit]; }
    TextureID GetCachedSampler(int stage, int unit) const { return m_StageSamplers[stage][unit]; }
    const float* GetTextureMatrix(int unit) const { return m_TextureMatrices[unit]; }

private:
    // The device shaders of one generated pair, made on first use.
    struct FixedFunctionShadersD3D11
    {
        // Stays null when the device refuses the bytecode, and BeforeDrawCall then sets no shader
        // on that stage.
        ID3D11VertexShader* vertex = nullptr;
        ID3D11PixelShader* pixel = nullptr;
        // Taken from the vertex bytecode and made current on every fixed-function draw.
        const void* inputSignature = nullptr;
    };
    const FixedFunctionShadersD3D11& GetFixedFunctionShaders(const FixedFunctionProgramD3D11& program);
    void ApplyFixedFunctionProgram(const FixedFunctionProgramD3D11& program, const FixedFunctionShadersD3D11& shaders);
    // Const because getters call it too; the matrix it refreshes and the dirty flag are mutable
    // for that reason.
    void UpdateWorldViewMatrix() const;
    void WriteBuiltinMatrices();
    void ApplyMaterialProperties();
    void ReleaseFixedFunctionShaders();
    // Removes only the shader view; the sampler entry of the unit is left to the caller.
    void UnbindStageTexture(int stage, int unit);

    ConstantBuffersD3D11 m_ConstantBuffers;
    InputLayoutCacheD3D11 m_InputLayouts;
    TextureTableD3D11 m_Textures;
    FixedFunctionProgramCacheD3D11 m_FFPrograms;
    // Keyed by the address of the generated program. An entry is made on the first request and
    // kept even if no shader could be created, so creation is tried once per program.
    std::map<const FixedFunctionProgramD3D11*, FixedFunctionShadersD3D11> m_FFShaders;
    // Filled in by the lighting, combiner, texture and draw code, then used whole as the lookup
    // key for the generated pair. Leftover values in it can therefore lead to a different pair.
    FixedFunctionStateD3D11 m_FFState;
    // The generated program whose constant buffers are bound now. SetShadersThreadable resets it
    // to null, since bound programs replace those bindings and the next fixed-function draw must
    // make them again.
    const FixedFunctionProgramD3D11* m_AppliedFFProgram = nullptr;
    D3D11RenderState m_RenderState;
    D3D11Readback m_Readback;
    D3D11Compute m_Compute;
    DynamicD3D11VBO* m_DynamicVBO = nullptr;
    ImmediateModeD3D11 m_Immediate;
    D3D11ImmediateBuffer m_ImmediateBuffer;

    // The bound program of each shader type and the device shader last set on each stage.
    GpuProgram* m_StagePrograms[kShaderTypeCount] = {};
    // The parameters the bound programs' values were prepared with (built-in slots, material values),
    // found through the programs' owners; null for a program made without an owner.
    GpuProgramParameters* m_StageParams[kShaderTypeCount] = {};
    // Does not own either side. Entries are removed in DestroySubProgram, because an address may
    // be handed out again for another program.
    std::map<const GpuProgram*, ShaderProgram*> m_ProgramOwners;
    // Index 0 is not used for drawing; the stages run from kShaderVertex upwards. BeforeDrawCall
    // compares with these pointers to set only what differs, so a shader must be removed here
    // before it is released.
    ID3D11DeviceChild* m_StageShaders[kShaderTypeCount] = {};
    // The value -1 means that nothing is known to be bound, so the next SetTexture on the slot is
    // carried out.
    TextureID m_StageTextures[kShaderTypeCount][kStageSlots];
    // Indexed by sampler slot, not by texture unit, and holds the texture whose sampler settings
    // were put there.
    TextureID m_StageSamplers[kShaderTypeCount][kStageSlots];

    float m_World[16];
    float m_Projection[16];
    float m_DeviceProjection[16];
    // Product of view and world, valid only while m_WorldViewDirty is false; read it after
    // UpdateWorldViewMatrix.
    mutable float m_WorldView[16];
    mutable bool m_WorldViewDirty = true;
    // One matrix per fixed-function stage, written by SetTextureTransform and sent to vertex
    // shaders by WriteBuiltinMatrices.
    float m_TextureMatrices[kFixedFunctionMaxStagesD3D11][16];

    MaterialPropertyBlock m_PendingProperties;
    // Both rectangles are stored as x, y, width, height, although Direct3D takes the scissor as
    // edges.
    int m_Viewport[4] = {};
    int m_ScissorRect[4] = {};
    int m_CurrentTargetWidth = 0;
    int m_CurrentTargetHeight = 0;
    bool m_SRGBWrite = false;
    // What the bound targets currently use, as opposed to the request in m_SRGBWrite;
    // ApplyPendingSRGBWrite brings the two together.
    bool m_AppliedSRGBWrite = false;
};

// The fog patch's constant buffer ("ZeltaFogPatchCB", bound at pixel slot 11): fog colour, then the
// fog parameters.
const int kFogPatchBufferSizeD3D11 = 32;
// The number under which the fog patch buffer is registered and looked up; the draw code passes it
// wherever a buffer name is expected.
int GetFogPatchBufferNameD3D11();

// Starts Direct3D 11, fills the capabilities and makes the device; null (Direct3D 11 left shut down)
// when Direct3D 11 cannot be started.
GfxDeviceD3D11* CreateD3D11GfxDevice();
