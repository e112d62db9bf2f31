#pragma once
// RecordingGfxDevice: a device for tests that writes one text line per call, with its arguments, so a
// test can check what a renderer asked the device for, and compare the direct and threaded paths
// (it can stand behind the threaded client like any real device).
//
// What is logged: every operation that changes state, creates or destroys something, uploads, draws
// or brackets a frame, in call order, as "Name(arg, arg, ...)". Operations whose common body only
// forwards to others (SetWorldMatrixAndType, the *FromValues setters, SetRenderTargetsWithFlags, the
// batching bodies) are not overridden: their forwarded calls are what is logged, as on the worker.
// Queries (Get*, Is*) are answered from the state the calls set and are not logged, nor are the
// operations the threaded client answers itself (texture names, fences, thread ownership, target sizes).
//
// Objects the device hands out are named by creation number, not address, so logs of two runs
// compare equal: state objects print their description, surfaces "rs#N", combiners "tc#N", buffers
// "vbo#N" (their own calls are logged as "vbo#N.UpdateVertexData(...)" and so on), the dynamic buffer
// "dynvbo". Floats print with "%g", matrices as 16 values in braces.
//
// Thread-safe logging: a device behind the threaded client logs on the worker thread while a test
// reads on the main thread.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Threads/Mutex.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class RecordingDynamicVBO;

class RecordingGfxDevice : public GfxThreadableDevice
{
public:
    // The kind the device reports (it stands in for any kind in tests).
    explicit RecordingGfxDevice(GfxDeviceRenderer renderer = kGfxRendererNull);
    ~RecordingGfxDevice() override;

    // ---- The log --------------------------------------------------------------------------------------
    std::vector<std::string> GetLog() const;
    // The lines joined with '\n' (each line ends with one).
    std::string GetLogText() const;
    void ClearLog();
    // Appends a line; the device's buffers log through it too.
    void Log(const std::string& line);
    // The number of logged lines that begin with prefix.
    int CountCalls(const char* prefix) const;
    // While set, every buffer of the device reports its vertex data lost (as after a device reset).
    void SetVertexBuffersLost(bool lost) { m_VertexBuffersLost = lost; }
    bool AreVertexBuffersLost() const { return m_VertexBuffersLost; }

    // ---- Operations -----------------------------------------------------------------------------------
    void InvalidateState() override;
    void SetMaxBufferedFrames(int frames) override;
    void Clear(UInt32 clearFlags, const float color[4], float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    bool GetInvertProjectionMatrix() const override { return m_InvertProjection; }
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const float matrix[16]) override;
    void GetWorldViewMatrix(float outMatrix[16]) const override;
    const float* GetWorldMatrix() const override { return m_World; }
    const float* GetViewMatrix() const override { return m_View; }
    const float* GetProjectionMatrix() const override { return m_Projection; }
    const float* GetDeviceProjectionMatrix() const override { return m_Projection; }
    void SetInverseScale(float invScale) override;
    void SetNormalizationAndBackface(int normalization, bool flipBackface) override;
    void SetFFLighting(bool on, bool separateSpecular, int colorMaterialMode) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                     const float emissive[4], float shininess) override;
    void SetColor(const float color[4]) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int outRect[4]) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    void GetScissorRect(int outRect[4]) const override;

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
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    GpuProgram* CreateGpuProgram(ShaderProgram* owner, const std::string& source,
                                 ShaderErrorList& outErrors) override;
    void SetShaders(ShaderProgram* const programs[kShaderTypeCount],
                    const ShaderPropertySheet* properties) override;
    bool IsShaderActive(int shaderType) const override { return m_ShaderActive[shaderType]; }
    void DestroySubProgram(GpuProgram* subprogram) override;
    void AddConstantBuffer(int nameID, int size) override;
    void DisableLights(int firstLight) override;
    void SetLight(int index, const GfxVertexLight& light) override;
    void SetAmbient(const float ambient[4]) override;
    void SetFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples,
                                                 int dimension, int format, UInt32 createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int dimension,
                                                 int depthFormat, UInt32 createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                          int cubeFace) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override { return m_ActiveColor[index]; }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return m_ActiveDepth; }
    void GetRenderSurfaceSize(RenderSurfaceHandle surface, int* outWidth, int* outHeight) override;
    void SetSurfaceFlags(RenderSurfaceHandle surface, UInt32 flags, UInt32 keepFlags) override;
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
    bool IsValidState() override { return true; }
    bool HandleInvalidState() override { return true; }
    void ResetDynamicResources() override;
    void FinishRendering() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;
    // Fills the rectangle with bytes 0x7F so that a caller sees the read happened.
    bool CaptureScreenshot(int left, int bottom, int width, int height, UInt8* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall(bool immediateMode) override;
    bool IsPositionRequiredForTexGen() const override { return false; }
    bool IsPositionRequiredForTexGenUnit(int) const override { return false; }
    bool IsNormalRequiredForTexGen() const override { return false; }
    bool IsNormalRequiredForTexGenUnit(int) const override { return false; }
    bool SetActiveContext(void* context) override;

    void BeginFrameStats() override;
    void EndClientFrameStats() override;
    void EndRenderFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    int GetCurrentTargetWidth() const override { return m_TargetWidth; }
    int GetCurrentTargetHeight() const override { return m_TargetHeight; }
    void SetCurrentTargetSize(int width, int height) override;
    void SetBackBufferSize(int width, int height) override;
    void IssuePluginEvent(int eventId) override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, int size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* dest, int destSize) override;
    void CopyComputeBufferCount(ComputeBufferID srcBuffer, ComputeBufferID dstBuffer,
                                UInt32 dstOffset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    void CreateComputeBuffer(ComputeBufferID id, int count, int stride, UInt32 flags) override;
    void DestroyComputeBuffer(ComputeBufferID handle) override;
    // Programs and constant buffers are numbered from 1 in the order they are made.
    ComputeProgramHandle CreateComputeProgram(const UInt8* code, int codeSize) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void CreateComputeConstantBuffers(int count, const UInt32* sizes, ConstantBufferHandle* outCBs) override;
    void DestroyComputeConstantBuffers(int count, ConstantBufferHandle* cbs) override;
    void UpdateComputeConstantBuffers(int count, ConstantBufferHandle* cbs, UInt32 cbDirty, int dataSize,
                                      const UInt8* data, const UInt32* cbSizes, const UInt32* cbOffsets,
                                      const int* bindPoints) override;
    void UpdateComputeResources(int texCount, const TextureID* textures, const int* texBindPoints,
                                int samplerCount, const UInt32* samplers, int inBufferCount,
                                const ComputeBufferID* inBuffers, const int* inBufferBindPoints,
                                int outBufferCount, const ComputeBufferID* outBuffers,
                                const TextureID* outTextures, const UInt32* outBufferBindPoints) override;
    void DispatchComputeProgram(ComputeProgramHandle cp, int threadsX, int threadsY, int threadsZ) override;
    void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle,
                                UInt32 argsOffset) override;

    void OnDeviceCreated(bool onRenderThread) override;
    // Every combine mode is taken, as by a device that can run any stage.
    bool IsCombineModeSupported(unsigned int) override { return true; }
    // Logs as SetTextureCombiners does.
    void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const TexEnvUnitData* texUnitData,
                                       const float vectors[][4]) override;
    // Logs "SetShaders(bits)" (a bit per program type with a GPU program), then the prepared values of
    // each program: "ShaderValues(type, name=value, ...)". Reached directly and through the worker alike.
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const UInt8* const paramsBuffer[kShaderTypeCount]) override;

    // Formatting helpers the device's buffers share.
    static std::string FormatMatrix(const float matrix[16]);
    static std::string FormatVector(const float vector[4]);
    std::string SurfaceName(RenderSurfaceHandle surface) const;

private:
    template <class Device, class Desc>
    const Device* FindOrCreateState(std::map<std::string, Device*>& states, const Desc& desc,
                                    const char* kind, const std::string& text);

    mutable Mutex m_LogMutex;
    std::vector<std::string> m_Log;
    bool m_VertexBuffersLost = false;

    // State kept to answer queries.
    float m_World[16];
    float m_View[16];
    float m_Projection[16];
    int m_Viewport[4] = {0, 0, 0, 0};
    int m_Scissor[4] = {0, 0, 0, 0};
    bool m_ScissorEnabled = false;
    bool m_InvertProjection = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_ShaderActive[kShaderTypeCount] = {};
    // The shader program each GPU program was made for, to read the layout of its prepared values.
    std::map<const GpuProgram*, ShaderProgram*> m_ProgramOwners;
    RenderSurfaceHandle m_ActiveColor[4] = {};
    RenderSurfaceHandle m_ActiveDepth = nullptr;
    int m_TargetWidth = 0;
    int m_TargetHeight = 0;

    // Shared state objects by description bytes, owned until the device is destroyed.
    std::map<std::string, DeviceBlendState*> m_BlendStates;
    std::map<std::string, DeviceDepthState*> m_DepthStates;
    std::map<std::string, DeviceStencilState*> m_StencilStates;
    std::map<std::string, DeviceRasterState*> m_RasterStates;

    // Surfaces and combiner sets not destroyed by their users are freed with the device.
    std::set<RenderSurfaceHandle> m_Surfaces;
    std::set<TextureCombinersHandle> m_Combiners;
    int m_NextSurface = 1;
    uintptr_t m_NextComputeObject = 1;
    int m_NextCombiners = 1;
    int m_NextVBO = 1;
    RecordingDynamicVBO* m_DynamicVBO = nullptr;
};
