#pragma once
// GfxDeviceGL: the desktop OpenGL device. Every setter compares with the cached copy of what it last
// sent and calls OpenGL only on a change; InvalidateState makes every cached value unknown, so the next
// setter sends everything (after a context switch, or when something else touched OpenGL).
//
// Sections of the class (search for the banner):
//   [State objects and render state]   GfxDeviceGLState.cpp
//   [Fixed function]                   GfxDeviceGLFixedFunction.cpp
//   [Geometry and immediate mode]      GfxDeviceGLGeometry.cpp, VBOGL.cpp
//   [Textures]                         GfxDeviceGLTextures.cpp
//   [Frames, read-back, contexts]      GfxDeviceGL.cpp

#include "Runtime/GfxDevice/DeviceRect.h"
#include "Runtime/GfxDevice/DeviceStateMaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"

#include <cstring>
#include <map>
#include <vector>

class DynamicVBOGL;

// The texture dimensions the device has targets for (1D, 2D, 3D, cube).
enum GLTextureDimension
{
    kGLTexDim1D = 1,
    kGLTexDim2D = 2,
    kGLTexDim3D = 3,
    kGLTexDimCube = 4
};

// One recorded immediate-mode call, replayed by ImmediateEnd.
struct ImmediateCommandGL
{
    enum Tag
    {
        kVertex = 0,
        kNormal,
        kColor,
        kTexCoordAll,
        kTexCoord
    };
    int tag;
    int unit; // kTexCoord only
    float values[4];
};

// Device state objects: the description plus its OpenGL enumerants, made once per description.
struct DeviceBlendStateGL : DeviceBlendState
{
    unsigned alphaFunc; // OpenGL compare function of the alpha test
};
struct DeviceDepthStateGL : DeviceDepthState
{
    unsigned depthFunc;
};
struct DeviceStencilStateGL : DeviceStencilState
{
    unsigned funcFront, failFront, zFailFront, passFront;
    unsigned funcBack, failBack, zFailBack, passBack;
};
struct DeviceRasterStateGL : DeviceRasterState
{
};

// The cached OpenGL state. -1 (or -1.0 for colours) is "unknown", so any real value differs.
struct GLStateCache
{
    enum
    {
        kMaxLights = 8,
        kMaxUnits = 16
    };
    const DeviceBlendState* blendState;
    float alphaRef;
    int colorMask;
    int blendEnabled;
    int srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha;
    int blendOp, blendOpAlpha;
    int alphaFunc;
    float alphaValue;

    const DeviceDepthState* depthState;
    int depthFunc;
    int depthWrite;
    const DeviceStencilState* stencilState;
    int stencilRef;
    const DeviceRasterState* rasterState;
    int cullMode;
    float polygonOffsetFactor, polygonOffsetUnits;

    int frontFaceCW; // the face last sent with glFrontFace (1 clockwise)
    int normalization;

    int lighting;
    int separateSpecular;
    int colorMaterial;
    float ambient[4];
    float matAmbient[4], matDiffuse[4], matSpecular[4], matEmission[4];
    float matShininess;
    struct Light
    {
        int enabled;
        float quadAtten;
        float spotAngle;
    } lights[kMaxLights];

    int fogMode;
    float fogColor[4];
    float fogStart, fogEnd, fogDensity;

    int scissorEnabled;

    struct TextureUnit
    {
        int enabledTarget; // OpenGL target enabled for fixed function; 0 none, -1 unknown
        int boundTexture;  // -1 unknown
        int texGen;        // texture-coordinate generation mode; -1 unknown
        float mipBias;
        UInt32 colorCombiner; // last combiner words sent; kUnknownCombiner when unknown
        UInt32 alphaCombiner;
    } units[kMaxUnits];
    static const UInt32 kUnknownCombiner = 0xFFFFFFFFu;
    int activeUnit;

    // Per program stage (vertex and fragment are the ones OpenGL binds): the bound program's kind
    // (GpuProgramType, -1 none or unknown) and GL name (0 none, -1 unknown).
    struct ProgramStage
    {
        int type;
        int name;
    } programStages[kShaderTypeCount];

    int arrayBuffer, elementBuffer;
    // Bit t of the vertex targets (ChannelAssigns) whose array is enabled; unknown bits are in
    // arraysUnknown.
    UInt32 arraysEnabled;
    UInt32 arraysUnknown;
    // What each vertex target's array points at (re-pointing an array costs the driver a validation
    // of the whole vertex layout, so an unchanged one is not sent). buffer -1: unknown.
    struct ArrayPointer
    {
        const void* pointer;
        int stride;
        unsigned type;
        int components;
        int buffer;
    } arrayPointers[29];

    void Invalidate();
};

class GfxDeviceGL : public GfxThreadableDevice
{
public:
    GfxDeviceGL();
    ~GfxDeviceGL() override;

    // ---- [State objects and render state] --------------------------------------------------------
    void InvalidateState() override;
    void Clear(UInt32 clearFlags, const float color[4], float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool enable) override { m_InvertProjection = enable; }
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
    bool GetSRGBWrite() override;
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int outRect[4]) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_Cache.scissorEnabled == 1; }
    void GetScissorRect(int outRect[4]) const override;

    // ---- [Fixed function] ------------------------------------------------------------------------
    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const float matrix[16]) override;
    void GetWorldViewMatrix(float outMatrix[16]) const override;
    const float* GetWorldMatrix() const override { return m_WorldMatrix; }
    const float* GetViewMatrix() const override;
    const float* GetProjectionMatrix() const override { return m_ProjectionMatrix; }
    const float* GetDeviceProjectionMatrix() const override;
    void SetNormalizationAndBackface(int normalization, bool flipBackface) override;
    void SetFFLighting(bool on, bool separateSpecular, int colorMaterialMode) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                     const float emissive[4], float shininess) override;
    void SetColor(const float color[4]) override;
    void DisableLights(int firstLight) override;
    void SetLight(int index, const GfxVertexLight& light) override;
    void SetAmbient(const float ambient[4]) override;
    void SetFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    // ---- [Textures] ------------------------------------------------------------------------------
    TextureCombinersHandle CreateTextureCombiners(int count, const TextureBinding* texEnvs,
                                                  const ShaderPropertySheet* properties, bool hasVertexColor,
                                                  bool addSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners,
                             const ShaderPropertySheet* properties) override;
    bool IsCombineModeSupported(unsigned int combiner) override;
    void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const TexEnvUnitData* texUnitData,
                                       const float colors[][4]) override;
    void SetTexture(int shaderType, int unit, int samplerUnit, TextureID texture, int dimension,
                    float mipBias) override;
    void SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel,
                          bool hasMipMaps, int colorSpace) override;
    void SetTextureTransform(int unit, int dimension, int texGenMode, bool identity,
                             const float matrix[16]) override;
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
    void* GetNativeTexturePointer(TextureID texture) override;

    // ---- [Programs] (GfxDeviceGLPrograms.cpp) ----------------------------------------------------------
    GpuProgram* CreateGpuProgram(ShaderProgram* owner, const std::string& source, ShaderErrorList& outErrors) override;
    // Kept for the next draw only: BeforeDrawCall uploads its values to the bound program, then drops it.
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    void SetShaders(ShaderProgram* const programs[kShaderTypeCount],
                    const ShaderPropertySheet* properties) override;
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const UInt8* const paramsBuffer[kShaderTypeCount]) override;
    void CreateShaderParameters(ShaderProgram* program, int fogMode) override;
    bool IsShaderActive(int shaderType) const override;
    void DestroySubProgram(GpuProgram* subprogram) override;
    // A program was bound behind the cache's back (while loading one): the stage's binding is unknown.
    void ForgetProgramBinding(int shaderType);

    // ---- [Geometry and immediate mode] -----------------------------------------------------------
    VBO* CreateVBO() override;
    DynamicVBO& GetDynamicVBO() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;
    // An attribute-less draw: the bound vertex program makes each vertex from its index alone.
    void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    // Uploads the per-object matrices and scale a bound GLSL program reads, and the values of the
    // pending property block.
    void BeforeDrawCall(bool immediateMode) override;
    bool IsPositionRequiredForTexGen() const override { return false; }
    bool IsPositionRequiredForTexGenUnit(int) const override { return false; }
    bool IsNormalRequiredForTexGen() const override { return false; }
    bool IsNormalRequiredForTexGenUnit(int) const override { return false; }

    // Binds the array or element buffer unless it is bound already.
    void BindArrayBuffer(unsigned name);
    void BindElementBuffer(unsigned name);
    // Forgets the binding of a buffer that is being deleted.
    void OnBufferDeleted(unsigned name);
    // Enables exactly the vertex arrays of the targets in wanted (cached), disabling the others.
    void ApplyVertexArrays(UInt32 wanted);

    // ---- [Render surfaces] -------------------------------------------------------------------------
    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples,
                                                 int dimension, int format, UInt32 createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int dimension,
                                                 int depthFormat, UInt32 createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                          int cubeFace) override;
    void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return m_ActiveDepth; }
    void GetRenderSurfaceSize(RenderSurfaceHandle surface, int* outWidth, int* outHeight) override;
    void SetSurfaceFlags(RenderSurfaceHandle, UInt32, UInt32) override {}
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    // Whether the colour target is a depth render texture (no colour is written then).
    bool IsActiveColorDepthOnly() const;

    // ---- [Frames, read-back, contexts] -----------------------------------------------------------
    int GetPresentMode() override { return 0; }
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    void PresentFrame() override;
    bool IsValidState() override { return true; }
    bool HandleInvalidState() override { return true; }
    void FinishRendering() override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, UInt8* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    bool SetActiveContext(void* context) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void OnDeviceCreated(bool onRenderThread) override;
    int GetCurrentTargetWidth() const override { return m_TargetWidth; }
    int GetCurrentTargetHeight() const override { return m_TargetHeight; }
    void SetCurrentTargetSize(int width, int height) override;
    void SetBackBufferSize(int width, int height) override { SetCurrentTargetSize(width, height); }

    // Unbinds every texture unit, program and buffer so that a context can be left or entered without
    // dangling bindings (the cache learns it).
    void ResetBindingsForContextSwitch();

    const GLStateCache& GetStateCache() const { return m_Cache; }
    // True when the target's array must be pointed anew (and records the new pointer).
    bool ChangeArrayPointer(int target, const void* pointer, int stride, unsigned type, int components);

private:
    void ApplyFrontFace();
    void ActivateTextureUnit(int unit);
    void SendMaterialColor(unsigned pname, const float color[4], float cached[4]);
    // Switches off the fixed-function target of a unit beyond the combiners in use.
    void DisableTextureUnit(int unit);
    void ApplyBuiltinValuesGLSL();
    void BindProgramStage(int stage, GpuProgram* program);

    GLStateCache m_Cache;
    std::map<GfxBlendState, DeviceBlendStateGL, ByteWiseLess<GfxBlendState>> m_BlendStates;
    std::map<GfxDepthState, DeviceDepthStateGL, ByteWiseLess<GfxDepthState>> m_DepthStates;
    std::map<GfxStencilState, DeviceStencilStateGL, ByteWiseLess<GfxStencilState>> m_StencilStates;
    std::map<GfxRasterState, DeviceRasterStateGL, ByteWiseLess<GfxRasterState>> m_RasterStates;

    GpuProgram* m_BoundPrograms[kShaderTypeCount] = {};
    MaterialPropertyBlock m_PendingProperties; // a renderer's own values for the next draw
    bool m_InvertProjection = false;
    bool m_Wireframe = false;
    bool m_OddNegativeScale = false;
    bool m_UserBackface = false;
    DeviceRect m_Viewport;
    DeviceRect m_ScissorRect;
    int m_TargetWidth = 0;
    int m_TargetHeight = 0;

    float m_WorldMatrix[16];
    float m_ProjectionMatrix[16];

    // Immediate mode: the calls since ImmediateBegin (the storage is kept for the next one).
    std::vector<ImmediateCommandGL> m_ImmediateCommands;
    GfxPrimitiveType m_ImmediateType = kPrimitiveTriangles;
    int m_ImmediateVertexCount = 0;

    DynamicVBOGL* m_DynamicVBO = nullptr; // made on first use

    // Render targets: what the device's frame buffer object has attached (null: the window).
    RenderSurfaceHandle m_ActiveColor[4] = {};
    RenderSurfaceHandle m_ActiveDepth = nullptr;
    int m_ActiveColorCount = 1;
    int m_AttachedColorCount = 0;
    int m_ActiveCubeFace = -1;
    unsigned m_Framebuffer = 0;        // render textures attach here; made on first need
    unsigned m_ResolveFramebuffer = 0; // only for depth resolves
    bool SwitchRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                             int cubeFace);

    // Bytes of every uploaded texture by name, and their sum (the fit to video memory reads it).
    std::map<TextureID, size_t> m_TextureMemory;
    size_t m_TextureMemoryTotal = 0;
    void SetTextureMemory(TextureID texture, size_t bytes);
    // Forgets the texture's memory, binds it on unit 0 and sets tightly packed unpacking.
    void BeginTextureUpload(TextureID texture, int dimension);
};

// Creates the master context, fills the capabilities and makes the device; null (with the reason
// logged) when OpenGL cannot be used.
GfxDevice* CreateGLGfxDevice();
// Registers CreateGLGfxDevice as the creator of the OpenGL kind.
void RegisterGLGfxDevice();
// The OpenGL device while one exists (the real device, behind any client), else null.
GfxDeviceGL* GetLiveGLDevice();
