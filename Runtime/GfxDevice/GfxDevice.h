#pragma once
// GfxDevice: the one abstract graphics device through which everything is drawn, with the state every
// device shares (built-in shader values, fog, frame statistics, frame bookkeeping, live vertex buffers)
// and the default bodies of about a third of its operations.
//
// Sections (search for the banner):
//   [Built-in values]    BuiltinShaderParamValues
//   [Interface]          class GfxDevice: the virtual operations in their fixed order
//   [Real devices]       GfxThreadableDevice and the slots only real devices have
//   [Device pointers]    GetGfxDevice, GetRealGfxDevice, DestroyGfxDevice, threading mode
//   [Scopes]             AutoGfxDeviceAcquireThreadOwnership, AutoGfxDeviceBeginEndFrame
//   [Free functions]     projection conversion, depth formats, screen memory stats, resource reload
//   [Selection]          ParseGfxDeviceOptions, InitializeGfxDevice, CreateRealGfxDevice
//
// The order of the virtual operations is fixed: the threaded client's command replay and every device
// place each operation in the same slot. Add nothing in between.

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/LinkedList.h"

#include <string>

struct BuiltinShaderParamIndices;
class VBO;
class DynamicVBO;
class GpuProgram;
class GpuProgramParameters;
class ShaderProgram;
class ShaderPropertySheet;
class ShaderErrorList;
class MaterialPropertyBlock;
class ChannelAssigns;
class GfxDisplayList;
class ImageReference;
class RenderTexture;
class TexEnv;
struct ShaderFloatValue;
struct ShaderVectorValue;
struct TextureBinding;
struct TexEnvUnitData;
struct VertexBufferData;
struct IndexBufferData;
struct SkinMeshInfo;

// ===================================================================================================
// [Built-in values]
// The current value of every built-in shader parameter. Shader programs read the view and device
// projection matrices straight from here (matrices 0 and 1), so devices keep those two here too.
struct BuiltinShaderParamValues
{
    // The sizes of the built-in name tables (BuiltinShaderParams.h).
    enum
    {
        kVectorCount = 118,
        kMatrixCount = 15,
        kTexEnvCount = 14,
        kLightPosition0 = 8 // "zelta_LightPosition0"
    };
    float vectors[kVectorCount][4];
    float matrices[kMatrixCount][16];
    // The built-in texture environments ("white", "black", ...), made with the values and destroyed
    // with the device; the texture area assigns their textures.
    TexEnv* texEnvs[kTexEnvCount];
    float instanceScale[4]; // "zelta_Scale"

    // Vectors and matrices zeroed; the first component of the four first light positions 1.
    BuiltinShaderParamValues();
    BuiltinShaderParamValues(const BuiltinShaderParamValues&) = delete;
    BuiltinShaderParamValues& operator=(const BuiltinShaderParamValues&) = delete;

    float* GetVectorParam(int index) { return vectors[index]; }
    const float* GetVectorParam(int index) const { return vectors[index]; }
    float* GetMatrixParam(int index) { return matrices[index]; }
    const float* GetMatrixParam(int index) const { return matrices[index]; }
};

// ===================================================================================================
// [Interface]
class GfxDevice
{
public:
    GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // ---- State objects, matrices and fixed-function state --------------------------------------
    virtual ~GfxDevice();
    // Forgets every cached state so that the next set call reaches the graphics API.
    virtual void InvalidateState() = 0;
    // How many frames the CPU may run ahead of the GPU (-1 no limit).
    virtual void SetMaxBufferedFrames(int frames);
    virtual void Clear(UInt32 clearFlags, const float color[4], float depth, int stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool enable) = 0;
    virtual bool GetInvertProjectionMatrix() const = 0;
    // One shared object per distinct description, kept until the device is destroyed.
    virtual const DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual const DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual const DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual const DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    // Blending, write mask and alpha test; alphaRef 0 to 1.
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void SetBlendStateFromValues(const DeviceBlendState* state, const ShaderFloatValue& alphaRef,
                                         const ShaderPropertySheet* properties);
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    // Swaps front and back culling.
    virtual void SetUserBackfaceMode(bool enable) = 0;
    virtual void SetWireframe(bool wire) = 0;
    virtual bool GetWireframe() const = 0;
    // SetWorldMatrix, then SetNormalizationAndBackface(transformType & 3, (transformType >> 2) & 1).
    virtual void SetWorldMatrixAndType(const float matrix[16], int transformType);
    virtual void SetWorldMatrix(const float matrix[16]) = 0;
    virtual void SetViewMatrix(const float matrix[16]) = 0;
    // Keeps the matrix and derives the device projection (CalculateDeviceProjectionMatrix).
    virtual void SetProjectionMatrix(const float matrix[16]) = 0;
    // view x world
    virtual void GetWorldViewMatrix(float outMatrix[16]) const = 0;
    virtual const float* GetWorldMatrix() const = 0;
    virtual const float* GetViewMatrix() const = 0;
    // The matrix given to SetProjectionMatrix.
    virtual const float* GetProjectionMatrix() const = 0;
    // The projection as sent to the graphics API.
    virtual const float* GetDeviceProjectionMatrix() const = 0;
    // Stores (0, 0, 0, value) in "zelta_Scale".
    virtual void SetInverseScale(float invScale);
    // normalization: the scale kind of the object (0 none, 1 uniform, 2 non-uniform: renormalize
    // normals); flipBackface: odd negative scale.
    virtual void SetNormalizationAndBackface(int normalization, bool flipBackface) = 0;
    virtual void SetFFLighting(bool on, bool separateSpecular, int colorMaterialMode) = 0;
    virtual void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                             const float emissive[4], float shininess) = 0;
    virtual void SetMaterialFromValues(const ShaderVectorValue& ambient, const ShaderVectorValue& diffuse,
                                       const ShaderVectorValue& specular, const ShaderVectorValue& emissive,
                                       const ShaderFloatValue& shininess,
                                       const ShaderPropertySheet* properties);
    virtual void SetColor(const float color[4]) = 0;
    virtual void SetColorFromValues(const ShaderVectorValue& color, const ShaderPropertySheet* properties);
    // Pixels, origin bottom-left.
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void GetViewport(int outRect[4]) const = 0;
    // Also enables scissoring.
    virtual void SetScissorRect(int x, int y, int width, int height) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual void GetScissorRect(int outRect[4]) const = 0;

    // ---- Textures, fixed-function texture stages, programs and lights --------------------------
    // Null when count exceeds the device's texture units or a stage is unsupported.
    virtual TextureCombinersHandle CreateTextureCombiners(int count, const TextureBinding* texEnvs,
                                                          const ShaderPropertySheet* properties,
                                                          bool hasVertexColor, bool addSpecular) = 0;
    // Sets the handle to null.
    virtual void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) = 0;
    virtual void SetTextureCombiners(TextureCombinersHandle textureCombiners,
                                     const ShaderPropertySheet* properties) = 0;
    virtual void SetTexture(int shaderType, int unit, int samplerUnit, TextureID texture, int dimension,
                            float mipBias) = 0;
    virtual void SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode,
                                  int anisoLevel, bool hasMipMaps, int colorSpace) = 0;
    virtual void SetTextureTransform(int unit, int dimension, int texGenMode, bool identity,
                                     const float matrix[16]) = 0;
    // Copies a renderer's per-object properties; the device applies them in its next BeforeDrawCall.
    virtual void SetMaterialProperties(const MaterialPropertyBlock& block) = 0;
    // Null when no program can be made from the text.
    virtual GpuProgram* CreateGpuProgram(ShaderProgram* owner, const std::string& source,
                                         ShaderErrorList& outErrors);
    // programs[kShaderTypeCount], indexed by program type; any may be null.
    virtual void SetShaders(ShaderProgram* const programs[kShaderTypeCount],
                            const ShaderPropertySheet* properties) = 0;
    virtual bool IsShaderActive(int shaderType) const = 0;
    // Drops the device's bindings of a program that is being destroyed.
    virtual void DestroySubProgram(GpuProgram* subprogram) = 0;
    // Announces a constant buffer of a program (only Direct3D 11 creates it).
    virtual void AddConstantBuffer(int /*nameID*/, int /*size*/) {}
    // Switches lights firstLight..7 off.
    virtual void DisableLights(int firstLight) = 0;
    virtual void SetLight(int index, const GfxVertexLight& light) = 0;
    virtual void SetAmbient(const float ambient[4]) = 0;
    virtual void SetFog(const GfxFogParams& fog) = 0;
    virtual void SetFogFromValues(int fogMode, const ShaderFloatValue& fogStart,
                                  const ShaderFloatValue& fogEnd, const ShaderFloatValue& fogDensity,
                                  const ShaderVectorValue& fogColor, const ShaderPropertySheet* properties);
    virtual void DisableFog() = 0;

    // ---- Geometry, skinning and batching ---------------------------------------------------------
    // A new empty buffer, linked into the live list.
    virtual VBO* CreateVBO() = 0;
    // Unlinks the buffer from the live list and deletes it.
    virtual void DeleteVBO(VBO* vbo);
    // The chunk buffer for per-frame geometry, made on first use.
    virtual DynamicVBO& GetDynamicVBO() = 0;
    virtual void BeginSkinning(int maxSkinCount);
    virtual bool SkinMesh(const SkinMeshInfo& skin, VBO* vbo);
    virtual void EndSkinning();
    virtual void BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology);
    virtual void StaticBatchMesh(UInt32 firstVertex, UInt32 vertexCount, const IndexBufferData& indices,
                                 UInt32 firstIndexByte, UInt32 indexCount);
    virtual void EndStaticBatching(VBO& vbo, const float matrix[16], int transformType, int sourceChannels);
    virtual bool BeginDynamicBatching(const ChannelAssigns& channels, UInt32 channelMask, UInt32 maxVertices,
                                      UInt32 maxIndices, GfxPrimitiveType topology);
    virtual void DynamicBatchMesh(const float matrix[16], const VertexBufferData& vertices,
                                  UInt32 firstVertex, UInt32 vertexCount, const IndexBufferData& indices,
                                  UInt32 firstIndexByte, UInt32 indexCount);
    virtual void EndDynamicBatching(int transformType);
    virtual void AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls);

    // ---- Render targets and texture data --------------------------------------------------------
    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height,
                                                         int samples, int dimension, int format,
                                                         UInt32 createFlags) = 0;
    // depthFormat: DepthBufferFormat.
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height,
                                                         int dimension, int depthFormat,
                                                         UInt32 createFlags) = 0;
    // Sets the handle to null.
    virtual void DestroyRenderSurface(RenderSurfaceHandle& surface) = 0;
    // The base ignores flags and calls SetRenderTargets.
    virtual void SetRenderTargetsWithFlags(int count, RenderSurfaceHandle* colorHandles,
                                           RenderSurfaceHandle depthHandle, int cubeFace, UInt32 flags);
    // Up to four colour surfaces and one depth surface; a null colour 0 and null depth mean the back
    // buffer. cubeFace -1: none.
    virtual void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles,
                                  RenderSurfaceHandle depthHandle, int cubeFace) = 0;
    // Hint that the contents need not be kept.
    virtual void DiscardContents(RenderSurfaceHandle& /*surface*/) {}
    virtual void ResolveColorSurface(RenderSurfaceHandle /*srcHandle*/, RenderSurfaceHandle /*dstHandle*/) {}
    // Copies the depth buffer of the active render target into the depth texture behind depthHandle (a
    // depth render texture's surface, of the target's size and depth format). Devices that cannot leave
    // the texture as it was.
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle /*colorHandle*/, RenderSurfaceHandle /*depthHandle*/) {}
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() = 0;
    virtual void GetRenderSurfaceSize(RenderSurfaceHandle surface, int* outWidth, int* outHeight) = 0;
    // Looks at the size only: neither side, compared unsigned, may exceed maxRenderTextureSize.
    virtual bool IsRenderTargetSizeSupported(int width, int height, int colorFormat, int depthFormat);
    // No device acts on it.
    virtual void SetSurfaceFlags(RenderSurfaceHandle surface, UInt32 flags, UInt32 keepFlags) = 0;
    virtual TextureID CreateTextureID();
    // Names are never reused.
    virtual void FreeTextureID(TextureID /*texture*/) {}
    virtual void UploadTexture2D(TextureID texture, int dimension, const UInt8* srcData, int srcSize,
                                 int width, int height, int format, int mipCount, UInt32 uploadFlags,
                                 int skipMipLevels, int usageMode, int colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const UInt8* srcData, int srcSize, int mipLevel,
                                        int x, int y, int width, int height, int format, int colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, const UInt8* srcData, int srcSize, int faceDataSize,
                                   int size, int format, int mipCount, UInt32 uploadFlags,
                                   int colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, const UInt8* srcData, int srcSize, int width, int height,
                                 int depth, int format, int mipCount, UInt32 uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;

    // ---- Frames, threads, immediate mode and readback ---------------------------------------------
    // 1 when the threaded client stands in front of any device but Direct3D 11; the player loop then
    // resets the frame statistics at the end of a frame instead of at its start.
    virtual int GetPresentMode() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    // False while the device is lost.
    virtual bool IsValidState() = 0;
    // Tries to recover a lost device; true when usable.
    virtual bool HandleInvalidState() = 0;
    // Drops per-frame buffers before a device reset.
    virtual void ResetDynamicResources() {}
    virtual bool IsReadyToBeginFrame() { return true; }
    // Waits until all submitted work is done.
    virtual void FinishRendering() = 0;
    virtual UInt32 InsertCPUFence() { return 0; }
    virtual UInt32 GetNextCPUFence() { return 0; }
    virtual void WaitOnCPUFence(UInt32 /*fence*/) {}
    // Lets the calling thread use the real device directly (nestable), and gives it back.
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}
    virtual void ImmediateVertex(float x, float y, float z) = 0;
    virtual void ImmediateNormal(float x, float y, float z) = 0;
    virtual void ImmediateColor(float r, float g, float b, float a) = 0;
    // Sets the coordinate of every unit.
    virtual void ImmediateTexCoordAll(float x, float y, float z) = 0;
    virtual void ImmediateTexCoord(int unit, float x, float y, float z) = 0;
    virtual void ImmediateBegin(GfxPrimitiveType type) = 0;
    virtual void ImmediateEnd() = 0;
    // Whether the device records display lists at all (one may still refuse a nested recording).
    virtual bool CanRecord() const { return false; }
    // Starts recording a display list; false when the device cannot record. callImmediately: the
    // recorded commands also take effect now.
    virtual bool BeginRecording(bool /*callImmediately*/) { return false; }
    virtual bool EndRecording(GfxDisplayList** /*outDisplayList*/) { return false; }
    // Reads the back buffer into RGBA32 pixels.
    virtual bool CaptureScreenshot(int left, int bottom, int width, int height, UInt8* rgba32) = 0;
    // Reads the active target into an image.
    virtual bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                               int destY) = 0;
    // Copies the screen into a render texture.
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                       int width, int height) = 0;
    // Applies pending per-draw state just before a draw; only real devices run it.
    virtual void BeforeDrawCall(bool immediateMode) = 0;
    virtual bool IsPositionRequiredForTexGen() const = 0;
    virtual bool IsPositionRequiredForTexGenUnit(int unit) const = 0;
    virtual bool IsNormalRequiredForTexGen() const = 0;
    virtual bool IsNormalRequiredForTexGenUnit(int unit) const = 0;
    // Makes a rendering context current (OpenGL only; true on success).
    virtual bool SetActiveContext(void* /*context*/) { return false; }

    // ---- Statistics, sizes, plug-ins, compute and procedural draws -------------------------------
    // Zeroes the current frame statistics (see GfxDeviceStats::ResetFrame).
    virtual void BeginFrameStats();
    // Marks the start of the timed rendering part; counting is on from here.
    virtual void EndClientFrameStats();
    // Stops counting and adds the elapsed time.
    virtual void EndRenderFrameStats();
    virtual void SaveStats();
    virtual void RestoreStats();
    // Brings the worker's counts to the client.
    virtual void SynchronizeStats() {}
    virtual int GetCurrentTargetWidth() const { return 0; }
    virtual int GetCurrentTargetHeight() const { return 0; }
    virtual void SetCurrentTargetSize(int /*width*/, int /*height*/) {}
    // After a resolution change; also sets the current target size.
    virtual void SetBackBufferSize(int /*width*/, int /*height*/) {}
    // The format used where the default colour format (7) is asked for.
    virtual int GetDefaultRTFormat() const { return 0; }
    // The format used where the default high-dynamic-range format (9) is asked for.
    virtual int GetDefaultHDRRTFormat() const { return 2; }
    // The graphics API's own objects, for plug-ins.
    virtual void* GetNativeGfxDevice() { return nullptr; }
    virtual void* GetNativeTexturePointer(TextureID /*texture*/) { return nullptr; }
    // Calls every plug-in's render-event entry with eventId.
    virtual void IssuePluginEvent(int eventId);
    virtual void SetComputeBufferData(ComputeBufferID /*buffer*/, const void* /*data*/, int /*size*/) {}
    virtual void GetComputeBufferData(ComputeBufferID /*buffer*/, void* /*dest*/, int /*destSize*/) {}
    virtual void CopyComputeBufferCount(ComputeBufferID /*srcBuffer*/, ComputeBufferID /*dstBuffer*/,
                                        UInt32 /*dstOffset*/)
    {
    }
    virtual void SetRandomWriteTargetTexture(int /*index*/, TextureID /*texture*/) {}
    virtual void SetRandomWriteTargetBuffer(int /*index*/, ComputeBufferID /*buffer*/) {}
    virtual void ClearRandomWriteTargets() {}
    virtual ComputeProgramHandle CreateComputeProgram(const UInt8* /*code*/, int /*codeSize*/)
    {
        return nullptr;
    }
    virtual void DestroyComputeProgram(ComputeProgramHandle& /*program*/) {}
    virtual void CreateComputeConstantBuffers(int /*count*/, const UInt32* /*sizes*/,
                                              ConstantBufferHandle* /*outCBs*/)
    {
    }
    virtual void DestroyComputeConstantBuffers(int /*count*/, ConstantBufferHandle* /*cbs*/) {}
    virtual void CreateComputeBuffer(ComputeBufferID /*id*/, int /*count*/, int /*stride*/, UInt32 /*flags*/)
    {
    }
    virtual void DestroyComputeBuffer(ComputeBufferID /*handle*/) {}
    // Uploads the dirty constant buffers of a kernel and binds them.
    virtual void UpdateComputeConstantBuffers(int /*count*/, ConstantBufferHandle* /*cbs*/,
                                              UInt32 /*cbDirty*/, int /*dataSize*/, const UInt8* /*data*/,
                                              const UInt32* /*cbSizes*/, const UInt32* /*cbOffsets*/,
                                              const int* /*bindPoints*/)
    {
    }
    // Binds the textures, samplers, input buffers and output targets of one dispatch.
    virtual void
    UpdateComputeResources(int /*texCount*/, const TextureID* /*textures*/, const int* /*texBindPoints*/,
                           int /*samplerCount*/, const UInt32* /*samplers*/, int /*inBufferCount*/,
                           const ComputeBufferID* /*inBuffers*/, const int* /*inBufferBindPoints*/,
                           int /*outBufferCount*/, const ComputeBufferID* /*outBuffers*/,
                           const TextureID* /*outTextures*/, const UInt32* /*outBufferBindPoints*/)
    {
    }
    virtual void DispatchComputeProgram(ComputeProgramHandle /*cp*/, int /*threadsX*/, int /*threadsY*/,
                                        int /*threadsZ*/)
    {
    }
    virtual void DrawProcedural(GfxPrimitiveType /*topology*/, int /*vertexCount*/, int /*instanceCount*/) {}
    virtual void DrawProceduralIndirect(GfxPrimitiveType /*topology*/, ComputeBufferID /*bufferHandle*/,
                                        UInt32 /*argsOffset*/)
    {
    }
    // Forgets the last bound texture stages (only OpenGL ES 1.1 keeps such a cache).
    virtual void ResetTextureCombinersCache() {}

    // ---- Non-virtual members --------------------------------------------------------------------
    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    void SetInsideFrame(bool v) { m_InsideFrame = v; }
    // Render textures need no vertical flip (OpenGL-family devices).
    bool UsesReverseY() const { return m_UsesReverseY; }
    // Texel centres lie half a texel off pixel centres (Direct3D 9 only).
    bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }
    int GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }

    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    GfxDeviceStats& GetSavedStats() { return m_SavedStats; }

    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    const GfxFogParams& GetFogParams() const { return m_FogParams; }

    // The render texture that render-texture code last bound as target; null for the back buffer.
    RenderTexture* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
    void SetActiveRenderTexture(RenderTexture* rt) { m_ActiveRenderTexture = rt; }

    // The built-in parameter slots of the program bound for each type; the device's empty set when
    // no program is bound.
    const BuiltinShaderParamIndices& GetBuiltinParamIndices(int shaderType) const
    {
        return *m_BuiltinParamIndices[shaderType];
    }
    void SetBuiltinParamIndices(int shaderType, const BuiltinShaderParamIndices* indices)
    {
        m_BuiltinParamIndices[shaderType] = indices ? indices : m_EmptyBuiltinParamIndices;
    }

    // Live vertex buffers. OnCreateVBO links a buffer at the front (unlinking it first when it is in a
    // list); OnDeleteVBO unlinks it.
    void OnCreateVBO(VBO* vbo);
    void OnDeleteVBO(VBO* vbo);
    // Recreate on every live buffer in list order, then on the dynamic buffer.
    void RecreateAllVBOs();
    // UnloadDynamicBuffers on every live buffer.
    void UnloadAllDynamicVBOBuffers();
    List<VBO>& GetLiveVBOs() { return m_LiveVBOs; }

    // Clears by drawing a quad through the built-in clear shader (used in front of devices whose own
    // clear cannot be limited to a partial viewport).
    void ClearWithQuad(UInt32 clearFlags, const float color[4]);
    // Draws a built-in shape (ImmediateShapeType) through this device's immediate operations; any other
    // shape logs "Unknown ImmediateShape".
    void ImmediateShape(float x, float y, float z, float size, int shape);

protected:
    BuiltinShaderParamValues m_BuiltinParamValues;
    // The fog last set on the device; devices reset it when they invalidate their state.
    GfxFogParams m_FogParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame;
    RenderTexture* m_ActiveRenderTexture;
    const BuiltinShaderParamIndices* m_BuiltinParamIndices[kShaderTypeCount];
    // Every slot absent; owned (held by pointer so that this header needs only a declaration).
    BuiltinShaderParamIndices* m_EmptyBuiltinParamIndices;
    // Set by each device's constructor.
    GfxDeviceRenderer m_Renderer;
    bool m_UsesReverseY;
    bool m_UsesHalfTexelOffset;
    int m_MaxBufferedFrames;
    // Every VBO this device created (a ring through a head node; it never moves with the device).
    List<VBO> m_LiveVBOs;
};

// ===================================================================================================
// [Real devices]
// Every real device derives from GfxThreadableDevice. The null and OpenGL ES devices stop at
// OnDeviceCreated; the Direct3D 9, Direct3D 11 and OpenGL devices override the four slots after it,
// with which the device worker and the shared SetShaders body apply work that the client prepared on
// the main thread. The defaults do nothing (false for the combine test).
class GfxThreadableDevice : public GfxDevice
{
public:
    // Called only for a device that gets the threaded client in front of it, while thread ownership is
    // held: with a render thread first on that thread with true, then on the main thread with false;
    // with a client without a thread of its own once, with false. A device created directly gets no call.
    virtual void OnDeviceCreated(bool onRenderThread) = 0;

    virtual bool IsCombineModeSupported(unsigned int /*combiner*/) { return false; }
    // SetTextureCombiners with every texture and colour already looked up.
    virtual void SetTextureCombinersThreadable(TextureCombinersHandle /*textureCombiners*/,
                                               const TexEnvUnitData* /*texUnitData*/,
                                               const float /*vectors*/[][4])
    {
    }
    // Binds programs and uploads the parameter values SetShaders prepared, per program type.
    virtual void SetShadersThreadable(GpuProgram* const /*programs*/[kShaderTypeCount],
                                      const UInt8* const /*paramsBuffer*/[kShaderTypeCount])
    {
    }
    // Builds a program's parameters on first use (OpenGL).
    virtual void CreateShaderParameters(ShaderProgram* /*program*/, int /*fogMode*/) {}
};

// ===================================================================================================
// [Device pointers]
// Written during start-up and shutdown on the main thread, read everywhere afterwards without locks.

// The current device: the threaded client when one exists. There is none until SetGfxDevice (check
// IsGfxDevice first where that can be). Setting a device also lets native plug-ins reach it.
GfxDevice& GetGfxDevice();
bool IsGfxDevice();
void SetGfxDevice(GfxDevice* device);
// The device that talks to the graphics API (the one behind the client), else the current device.
GfxDevice& GetRealGfxDevice();
// Whether the calling thread may use the real device directly: no real device is set, or the calling
// thread is the render thread.
bool IsRealGfxDeviceThreadOwner();
// Stores the real device and makes the calling thread the render thread.
void SetRealGfxDevice(GfxDevice* device);
// Makes the calling thread the render thread.
void SetRenderThreadToCurrent();
// Runs the device's destructor, frees it with the device memory label and clears the pointer.
void DestroyGfxDevice();
// Objects that outlive devices (the shared error shader) keep state made on one device. When the current
// device is replaced or destroyed, `leaving` runs while the old device is still current (to free that
// state on its owner), then `arrived` once the new one (or none) is current (to remake it there).
struct GfxDeviceSwitchHooks
{
    void (*leaving)();
    void (*arrived)();
};
void SetGfxDeviceSwitchHooks(const GfxDeviceSwitchHooks* hooks);
// ClearWithQuad sets the clear pass through this function, which the shader assets (above the device)
// install: it sets the built-in clear shader's pass for the colour and depth bits of clearFlags, and
// returns false when there is no clear shader of the expected form (nothing is drawn then).
typedef bool (*ClearQuadPassFunction)(UInt32 clearFlags);
void SetClearQuadPassFunction(ClearQuadPassFunction function);
// The same for the real device, with the device-thread memory label.
void DestroyRealGfxDevice();

// 0 no client, 1 threaded client (own worker thread), 2 client without a thread of its own.
enum GfxThreadingMode
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeThreaded = 1,
    kGfxThreadingModeNonThreaded = 2
};
void SetGfxThreadingMode(GfxThreadingMode mode);
GfxThreadingMode GetGfxThreadingMode();

// Atomic increment of the process-wide compute buffer counter (the first ID is 1).
ComputeBufferID CreateComputeBufferID();

// ===================================================================================================
// [Scopes]

// Lets the calling thread use the real device inside the scope, taking ownership only when it does
// not have it already (it has it when no real device is set or it is the render thread).
class AutoGfxDeviceAcquireThreadOwnership
{
public:
    AutoGfxDeviceAcquireThreadOwnership();
    ~AutoGfxDeviceAcquireThreadOwnership();
    AutoGfxDeviceAcquireThreadOwnership(const AutoGfxDeviceAcquireThreadOwnership&) = delete;
    AutoGfxDeviceAcquireThreadOwnership& operator=(const AutoGfxDeviceAcquireThreadOwnership&) = delete;

private:
    bool m_WasOwner;
};

// Opens a frame when none is open (a camera rendered outside the player loop) and closes only a frame
// it opened. Callers check GetValid before drawing.
class AutoGfxDeviceBeginEndFrame
{
public:
    AutoGfxDeviceBeginEndFrame();
    ~AutoGfxDeviceBeginEndFrame();
    AutoGfxDeviceBeginEndFrame(const AutoGfxDeviceBeginEndFrame&) = delete;
    AutoGfxDeviceBeginEndFrame& operator=(const AutoGfxDeviceBeginEndFrame&) = delete;

    void End();
    bool GetValid() const { return m_Valid; }

private:
    bool m_Valid;
    bool m_Began;
};

// ===================================================================================================
// [Free functions]

// Changes a projection in place for the device's clip space: nothing when isOpenGLStyle; else, when
// invertY, negates the second row, then maps clip z from -1..1 to 0..1.
void CalculateDeviceProjectionMatrix(float matrix[16], bool isOpenGLStyle, bool invertY);

// DepthBufferFormat for a requested depth bit count.
DepthBufferFormat DepthBufferFormatFromBits(int bits);

// UpdateScreenMemoryStats on the current device's statistics record (the screen manager calls it after
// every resolution change).
void UpdateScreenMemoryStats(int width, int height, int depthBytes, int frontBytes, int backBytes,
                             int antiAliasing);

// ===================================================================================================
// [Selection]

// Reads the device options of the command line ("force-gfx-direct", "force-gfx-st", "force-gfx-mt",
// "force-d3d9", "force-opengl", "force-d3d11", "force-gles11", "force-gles20", "force-d3d9-ref").
void ParseGfxDeviceOptions();

// The player-settings switches the choice reads. The device layer sits below the settings managers,
// so the caller (engine graphics start-up) passes them; null means the player settings are not loaded.
struct GfxDevicePlayerSettings
{
    bool mtRendering; // m_MTRendering
    bool useDX11;     // m_UseDX11
};
// Creates the one graphics device of the process and sets it as current (the caller then applies the
// player settings' active colour space); false when none could be made.
bool InitializeGfxDevice(const GfxDevicePlayerSettings* settings = nullptr);
// The same choice with the machine's facts given: how many processors, and whether a human runs the
// player (neither "batchmode" nor "automated").
bool InitializeGfxDevice(const GfxDevicePlayerSettings* settings, int processorCount, bool humanControlling);

// Creation flags of the client creation (CreateClientGfxDevice).
enum GfxCreateFlags
{
    kGfxCreateThreaded = 1,  // the client gets its own worker thread
    kGfxCreateReference = 2, // reference rasterizer wanted
    kGfxCreateDirect = 4     // no client: the caller gets the real device itself
};
// The device the engine uses: with kGfxCreateDirect the real device itself, else the threaded device
// client in front of it (threaded with kGfxCreateThreaded). Null when the real device cannot be made.
GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, UInt32 flags);

// The device of the kind (OpenGL, Direct3D 9 / 11, null, OpenGL ES); null for any other kind or when the
// graphics API cannot be started. Only the Direct3D 9 creator receives realFlags (bit 0: reference).
GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, UInt32 realFlags);
// The creators of the devices that live in their own libraries register here; a kind without a
// creator is a device this build does not have (CreateRealGfxDevice gives null, the choice moves on).
// Direct3D without a creator is not tried at all: that player (the Linux one) goes to OpenGL.
typedef GfxDevice* (*RealGfxDeviceCreator)(UInt32 realFlags);
void RegisterRealGfxDeviceCreator(GfxDeviceRenderer renderer, RealGfxDeviceCreator creator);

// Threading override of the command line: 0 direct, 1 threaded client, 2 client without a thread,
// 3 none given.
enum GfxThreadingOverride
{
    kGfxOverrideDirect = 0,
    kGfxOverrideThreaded = 1,
    kGfxOverrideNonThreaded = 2,
    kGfxOverrideNone = 3
};
// The three values the option parser writes (forced kind -1 means none). The player's main function
// also forces the null device in batch mode.
int GetForcedGfxRenderer();
void SetForcedGfxRenderer(int renderer);
GfxThreadingOverride GetGfxThreadingOverride();
bool GetForceReferenceGfxDevice();
// Puts the three values back to their starting values (none, none, false).
void ResetGfxDeviceOptions();

// Test seam: the function InitializeGfxDevice creates devices with (CreateClientGfxDevice unless
// replaced). Returns the previous one; null restores the default.
typedef GfxDevice* (*ClientGfxDeviceCreator)(GfxDeviceRenderer renderer, UInt32 flags);
ClientGfxDeviceCreator SetClientGfxDeviceCreator(ClientGfxDeviceCreator creator);
