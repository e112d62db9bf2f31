#pragma once
// GfxDeviceClient: the device the engine talks to when the real device sits behind a worker.
//
// On the main thread it implements the whole GfxDevice interface: queries are answered from values the
// client keeps itself, and every operation that changes the device becomes a command in a stream that
// the GfxDeviceWorker replays in order on the real device ("ZeltaGfxDeviceWorker"). Without a thread of
// its own (non-threaded client) it calls the real device directly, and only display-list recordings go
// through a command stream.
//
// The main thread never waits for the worker on the ordinary path: resources get client-side handles
// that the worker fills in later, values that depend on main-thread objects are resolved before they
// are written, and only the operations documented as synchronous below wait for an answer.
//
// Sections of GfxDeviceClient.cpp (search for the banner):
//   [Creation]        CreateClientGfxDevice, construction, destruction, SetRealDevice
//   [Stream]          writing commands and bulk blocks
//   [State]           state objects, matrices, fixed-function state
//   [Textures]        textures, combiners, programs, lights, fog
//   [Geometry]        VBOs, skinning, batching
//   [Targets]         render surfaces and targets, texture uploads
//   [Frames]          frames, thread ownership, fences, immediate mode, readback
//   [Statistics]      statistics, sizes, plug-ins
//   [Recording]       display lists
//   [Compute]         compute and procedural draws

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderProgram.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <cstring>
#include <initializer_list>
#include <map>
#include <vector>

class GfxDeviceWorker;
class ThreadedDynamicVBO;

// ---------------------------------------------------------------------------------------------------
// Client handles. Each begins with the real object, which the worker writes (threaded mode) or the
// client fills at once (non-threaded mode).

struct ClientDeviceRenderSurface : public RenderSurfaceBase
{
    RenderSurfaceHandle realSurface; // first, so a pointer to the handle reaches the real handle
    int width;
    int height;
};

struct ClientDeviceBlendState : public DeviceBlendState
{
    const DeviceBlendState* internalState;
};
struct ClientDeviceDepthState : public DeviceDepthState
{
    const DeviceDepthState* internalState;
};
struct ClientDeviceStencilState : public DeviceStencilState
{
    const DeviceStencilState* internalState;
};
struct ClientDeviceRasterState : public DeviceRasterState
{
    const DeviceRasterState* internalState;
};

// The client's texture combiners: the real object (written by the worker, or at once without one) and
// the client's copy of the stage descriptions, which the client reads to prepare each stage's values.
struct ClientTextureCombiners
{
    TextureCombinersHandle realHandle;
    std::vector<TextureBinding> stages;
};

// A compute program (size unused) or a compute constant buffer (its size in bytes).
struct ClientComputeHandle
{
    void* realHandle;
    UInt32 size;
};

// Orders descriptions by their whole byte image, as memcmp orders bytes; descriptions start from
// zero-filled records, so equal descriptions have equal images.
template <typename T> struct MemoryLess
{
    bool operator()(const T& a, const T& b) const { return memcmp(&a, &b, sizeof(T)) < 0; }
};

class GfxDeviceClient : public GfxDevice
{
public:
    enum
    {
        kMaxRecordDepth = 1,
        kCommandQueueSize = 8 * 1024 * 1024 // the live ring of a threaded client
    };

    explicit GfxDeviceClient(bool threaded);
    ~GfxDeviceClient() override;

    // Copies from the real device its kind, conventions, buffered-frame maximum and target size.
    void SetRealDevice(GfxThreadableDevice* realDevice);
    GfxThreadableDevice* GetRealDevice() const { return m_RealDevice; }
    GfxDeviceWorker& GetDeviceWorker() { return *m_DeviceWorker; }
    bool IsThreaded() const { return m_Threaded; }
    // Operations become commands (threaded without ownership held, or while recording).
    bool IsSerializing() const { return m_Serialize; }
    CrossThreadStreamBuffer& GetCurrentCommandStream() { return *m_CurrentCommandQueue; }
    // Starts a command in the current stream, after handing a full batch of the commands before it to
    // the worker, whatever the commands are.
    void WriteCommand(UInt32 command)
    {
        PublishCommandBatch(*m_CurrentCommandQueue);
        m_CurrentCommandQueue->PrefetchForWrite();
        WriteStreamValue<UInt32>(*m_CurrentCommandQueue, command);
    }
    // The live queue (context 0): commands that must run exactly once, even while a list is recorded.
    CrossThreadStreamBuffer& GetLiveCommandStream() { return m_Contexts[0].commandQueue; }
    bool IsRecording() const { return m_RecordDepth > 0; }

    // Writes a bulk block that follows a command (pixels, vertices, indices): streamed in chunks when
    // larger than half the ring and no recording is open, else reserved and copied in place.
    void WriteBufferData(const void* data, UInt32 size);
    // Hands the commands of the current stream to the worker once they fill a batch. Every operation
    // that waits for the worker publishes the live queue in full first.
    void SubmitCommands();

    // Byte offset in the recording of the next value written (where a patched value will stand).
    UInt32 GetNextValueOffset() const;
    // Patch records of the recording in progress: value is the property's storage (null: the global
    // shader properties), offset the byte offset of the written value in the recording. Nothing happens
    // outside a recording.
    void AddPatch(GfxPatchInfo::Kind kind, int nameIndex, const void* value, UInt32 offset);
    // Marks the recording in progress as one that cannot be played again.
    void MarkRecordingFailed();

    // Display lists update the client's cached state as their recorded calls would have.
    void ClearCachedFogMode() { m_FogParams.mode = kFogDisabled; }
    void SetCachedFogParams(const GfxFogParams& fog) { m_FogParams = fog; }
    void SetCurrentShadersActive(const bool active[kShaderTypeCount]);

    // ---- GfxDevice ------------------------------------------------------------------------------
    void InvalidateState() override;
    void SetMaxBufferedFrames(int frames) override;
    void Clear(UInt32 clearFlags, const float color[4], float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    bool GetInvertProjectionMatrix() const override { return m_InvertProjectionMatrix; }
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    // The *FromValues operations resolve their values here; while a recording is open they write the
    // plain command and enter the values that come from outside the sheet as patches.
    void SetBlendStateFromValues(const DeviceBlendState* state, const ShaderFloatValue& alphaRef,
                                 const ShaderPropertySheet* properties) override;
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
    const float* GetWorldMatrix() const override { return m_WorldMatrix; }
    const float* GetViewMatrix() const override;
    const float* GetProjectionMatrix() const override { return m_ProjectionMatrix; }
    const float* GetDeviceProjectionMatrix() const override;
    void SetInverseScale(float invScale) override;
    void SetNormalizationAndBackface(int normalization, bool flipBackface) override;
    void SetFFLighting(bool on, bool separateSpecular, int colorMaterialMode) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                     const float emissive[4], float shininess) override;
    void SetMaterialFromValues(const ShaderVectorValue& ambient, const ShaderVectorValue& diffuse,
                               const ShaderVectorValue& specular, const ShaderVectorValue& emissive,
                               const ShaderFloatValue& shininess, const ShaderPropertySheet* properties) override;
    void SetColor(const float color[4]) override;
    void SetColorFromValues(const ShaderVectorValue& color, const ShaderPropertySheet* properties) override;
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
    bool IsShaderActive(int shaderType) const override;
    void DestroySubProgram(GpuProgram* subprogram) override;
    void AddConstantBuffer(int nameID, int size) override;
    void DisableLights(int firstLight) override;
    void SetLight(int index, const GfxVertexLight& light) override;
    void SetAmbient(const float ambient[4]) override;
    void SetFog(const GfxFogParams& fog) override;
    void SetFogFromValues(int fogMode, const ShaderFloatValue& fogStart, const ShaderFloatValue& fogEnd,
                          const ShaderFloatValue& fogDensity, const ShaderVectorValue& fogColor,
                          const ShaderPropertySheet* properties) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    DynamicVBO& GetDynamicVBO() override;
    // With a worker thread, skinning into a buffer and batching run on the worker (see [Geometry]).
    void BeginSkinning(int maxSkinCount) override;
    bool SkinMesh(const SkinMeshInfo& skin, VBO* vbo) override;
    void EndSkinning() override;
    void BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology) override;
    void StaticBatchMesh(UInt32 firstVertex, UInt32 vertexCount, const IndexBufferData& indices,
                         UInt32 firstIndexByte, UInt32 indexCount) override;
    void EndStaticBatching(VBO& vbo, const float matrix[16], int transformType, int sourceChannels) override;
    bool BeginDynamicBatching(const ChannelAssigns& channels, UInt32 channelMask, UInt32 maxVertices,
                              UInt32 maxIndices, GfxPrimitiveType topology) override;
    void DynamicBatchMesh(const float matrix[16], const VertexBufferData& vertices, UInt32 firstVertex,
                          UInt32 vertexCount, const IndexBufferData& indices, UInt32 firstIndexByte,
                          UInt32 indexCount) override;
    void EndDynamicBatching(int transformType) override;
    void AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls) override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples,
                                                 int dimension, int format, UInt32 createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int dimension,
                                                 int depthFormat, UInt32 createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargetsWithFlags(int count, RenderSurfaceHandle* colorHandles,
                                   RenderSurfaceHandle depthHandle, int cubeFace, UInt32 flags) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                          int cubeFace) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return m_ActiveRenderDepthSurface; }
    void GetRenderSurfaceSize(RenderSurfaceHandle surface, int* outWidth, int* outHeight) override;
    bool IsRenderTargetSizeSupported(int width, int height, int colorFormat, int depthFormat) override;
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

    int GetPresentMode() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void ResetDynamicResources() override;
    bool IsReadyToBeginFrame() override;
    void FinishRendering() override;
    UInt32 InsertCPUFence() override;
    UInt32 GetNextCPUFence() override;
    void WaitOnCPUFence(UInt32 fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;
    bool CanRecord() const override { return true; }
    bool BeginRecording(bool callImmediately) override;
    bool EndRecording(GfxDisplayList** outDisplayList) override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, UInt8* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall(bool immediateMode) override;
    bool IsPositionRequiredForTexGen() const override;
    bool IsPositionRequiredForTexGenUnit(int unit) const override;
    bool IsNormalRequiredForTexGen() const override;
    bool IsNormalRequiredForTexGenUnit(int unit) const override;
    bool SetActiveContext(void* context) override;

    void BeginFrameStats() override;
    void EndClientFrameStats() override;
    void EndRenderFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SynchronizeStats() override;
    int GetCurrentTargetWidth() const override { return m_CurrentTargetWidth; }
    int GetCurrentTargetHeight() const override { return m_CurrentTargetHeight; }
    void SetCurrentTargetSize(int width, int height) override;
    void SetBackBufferSize(int width, int height) override;
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    void IssuePluginEvent(int eventId) override;

    void SetComputeBufferData(ComputeBufferID buffer, const void* data, int size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* dest, int destSize) override;
    void CopyComputeBufferCount(ComputeBufferID srcBuffer, ComputeBufferID dstBuffer,
                                UInt32 dstOffset) override;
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
    void UpdateComputeResources(int texCount, const TextureID* textures, const int* texBindPoints,
                                int samplerCount, const UInt32* samplers, int inBufferCount,
                                const ComputeBufferID* inBuffers, const int* inBufferBindPoints,
                                int outBufferCount, const ComputeBufferID* outBuffers,
                                const TextureID* outTextures, const UInt32* outBufferBindPoints) override;
    void DispatchComputeProgram(ComputeProgramHandle cp, int threadsX, int threadsY, int threadsZ) override;
    void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle,
                                UInt32 argsOffset) override;

private:
    template <typename T> void WriteValue(const T& value) { WriteStreamValue(*m_CurrentCommandQueue, value); }
    void WriteBool(bool value) { WriteStreamBool(*m_CurrentCommandQueue, value); }
    void WriteFloatCommand(UInt32 command, std::initializer_list<float> values);
    // Patches of a recording for a pass value written at offset (nothing for literals and sheet values).
    void AddPropertyPatch(GfxPatchInfo::Kind kind, int nameID, const ValueLookup& found, UInt32 offset);
    void AddFloatValuePatch(const ShaderFloatValue& value, const ShaderPropertySheet* properties, UInt32 offset);
    void AddVectorValuePatches(const ShaderVectorValue& value, const ShaderPropertySheet* properties,
                               UInt32 offset);
    // Writes a colour value and its patches.
    void WriteVectorValue(const ShaderVectorValue& value, const float evaluated[4],
                          const ShaderPropertySheet* properties);
    // Commands reach a worker thread (rather than a recording of the non-threaded client, or the
    // real device while the main thread holds it). Synchronous commands and those that must run once
    // go to the live queue only then; otherwise they call the real device directly.
    bool SendsToWorker() const { return m_Threaded && m_Serialize; }
    // Skinning and batching go to the worker whenever it has a thread of its own and the real device,
    // recording or not.
    bool RunsGeometryJobsOnWorker() const { return m_Threaded && m_ThreadOwnershipCount == 0; }
    // Starts a skinning or batching command in the live queue and returns the queue.
    CrossThreadStreamBuffer& WriteLiveCommand(UInt32 command);
    // The world matrix the worker's batching left on the real device.
    void SetCachedWorldMatrix(const float matrix[16]);
    void WriteRenderTargets(UInt32 command, int count, RenderSurfaceHandle* colorHandles,
                            RenderSurfaceHandle depthHandle, int cubeFace, UInt32 flags, bool withFlags);
    void UploadTextureData(const UInt8* data, int size);
    void ResetCachedState();
    void UpdateViewProjection();
    // The real handle behind a client surface handle (null for null).
    static RenderSurfaceHandle GetRealSurface(RenderSurfaceHandle handle);
    template <typename Record, typename Desc, typename Map, typename Create>
    const Record* CreateState(Map& map, const Desc& description, UInt32 command, Create createReal);

    GfxDeviceWorker* m_DeviceWorker;   // owned; joins its thread and destroys the real device
    GfxThreadableDevice* m_RealDevice; // set once the worker has created it
    bool m_Threaded;                   // fixed at construction
    bool m_Serialize;                  // operations become commands rather than direct calls
    int m_RecordDepth;                 // open recordings, 0 .. kMaxRecordDepth
    bool m_CallRecordedListImmediately;
    DisplayListContext m_Contexts[kMaxRecordDepth + 1]; // 0: the live queue; 1: the recording
    DisplayListContext* m_CurrentContext;
    CrossThreadStreamBuffer* m_CurrentCommandQueue;
    ThreadedDynamicVBO* m_DynamicVBO; // threaded mode only
    double m_WriteWaitAtFrameStart;   // the live stream's write-wait time at EndClientFrameStats

    std::map<GfxBlendState, ClientDeviceBlendState*, MemoryLess<GfxBlendState>> m_BlendStates;
    std::map<GfxDepthState, ClientDeviceDepthState*, MemoryLess<GfxDepthState>> m_DepthStates;
    std::map<GfxStencilState, ClientDeviceStencilState*, MemoryLess<GfxStencilState>> m_StencilStates;
    std::map<GfxRasterState, ClientDeviceRasterState*, MemoryLess<GfxRasterState>> m_RasterStates;

    // Transform state; view, device projection and view-projection live in the built-in matrices.
    float m_WorldMatrix[16];
    float m_ProjectionMatrix[16];
    mutable float m_WorldViewMatrix[16];
    mutable UInt32 m_TransformDirtyFlags; // 1 world, 2 view, 4 projection

    // Cached values that answer queries without crossing threads.
    bool m_InvertProjectionMatrix;
    bool m_Wireframe;
    bool m_SRGBWrite;
    int m_Viewport[4];
    int m_ScissorRect[4];
    bool m_ScissorEnabled;
    float m_Ambient[4];
    RenderSurfaceHandle m_ActiveRenderColorSurfaces[4];
    RenderSurfaceHandle m_ActiveRenderDepthSurface;
    int m_CurrentTargetWidth;
    int m_CurrentTargetHeight;
    int m_BackBufferWidth;
    int m_BackBufferHeight;

    int m_ThreadOwnershipCount;
    UInt32 m_CurrentCPUFence;
    int m_PresentFrameID; // presents recorded so far
    bool m_PresentPending;
};

// CreateClientGfxDevice (declared with the device selection in GfxDevice.h) creates the real device and
// puts a client in front of it unless kGfxCreateDirect is given.
// The same in front of a device that was already created (allocated with kMemGfxThread; the client's
// worker takes ownership and destroys it). Tools and tests put a device of their own behind the client.
GfxDeviceClient* CreateClientGfxDeviceForRealDevice(GfxThreadableDevice* realDevice,
                                                    GfxDeviceRenderer renderer, bool threaded);
