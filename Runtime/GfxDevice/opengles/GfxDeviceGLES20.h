#pragma once
// GfxDeviceGLES20: the OpenGL ES 2.0 device. It draws through the EGL context of GLESContext.h and calls
// EGL and OpenGL ES only through gGLES.
//
// Passes with GLSL ES programs draw with them; passes without draw through programs generated from the
// fixed-function state.

#include "Platform/Window/Window.h"
#include "Runtime/GfxDevice/DeviceStateMaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/opengles/GLESImmediateList.h"
#include "Runtime/GfxDevice/opengles/GLESRasterState.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESCommon.h"
#include "Runtime/Math/Matrix4x4.h"

#include <map>
#include <vector>

class DynamicVBOGLES20;
class GlslGpuProgramGLES20;

// A blend state with its factors and equations translated once.
struct DeviceBlendStateGLES20 : DeviceBlendState
{
    unsigned srcColor, dstColor, srcAlpha, dstAlpha;
    unsigned colorEquation, alphaEquation;
};

// A stencil state with its comparisons and operations translated once.
struct DeviceStencilStateGLES20 : DeviceStencilState
{
    unsigned funcFront, failFront, zFailFront, passFront;
    unsigned funcBack, failBack, zFailBack, passBack;
};

// A depth state with its comparison translated once.
struct DeviceDepthStateGLES20 : DeviceDepthState
{
    unsigned depthFunc;
};

class GfxDeviceGLES20 : public GfxDeviceGLESCommon<GfxThreadableDevice>
{
public:
    GfxDeviceGLES20();
    ~GfxDeviceGLES20() override;

    void InvalidateState() override;
    // OpenGL's clip space and texture origin: nothing to invert.
    void SetInvertProjectionMatrix(bool enable) override { m_InvertProjection = enable; }
    bool GetInvertProjectionMatrix() const override { return m_InvertProjection; }
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    // ES draws no wireframe.
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }
    void SetSurfaceFlags(RenderSurfaceHandle, UInt32, UInt32) override {}
    int GetPresentMode() override { return 0; }
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    bool IsValidState() override { return true; }
    bool HandleInvalidState() override { return true; }
    // The full reset, for a device whose GL objects are gone or must be made anew: every live buffer and
    // the dynamic geometry recreate theirs, textures upload and shaders load again, render textures give
    // up their surfaces, the generated programs and the render targets' frame buffers are dropped and the
    // state is invalidated.
    void OnDeviceCreated(bool) override;
    // Texture units whose coordinate generation reads the vertex position or normal.
    bool IsPositionRequiredForTexGen() const override;
    bool IsPositionRequiredForTexGenUnit(int unit) const override;
    bool IsNormalRequiredForTexGen() const override;
    bool IsNormalRequiredForTexGenUnit(int unit) const override;
    void Clear(UInt32 clearFlags, const float color[4], float depth, int stencil) override;
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    // Front faces are clockwise while the user's and the object's reversal agree.
    void SetUserBackfaceMode(bool enable) override;
    void SetNormalizationAndBackface(int normalization, bool flipBackface) override;

    // Transforms (GfxDeviceGLES20Transforms.cpp). The model-view matrix is recomputed only when the
    // world or view matrix changed since.
    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const float matrix[16]) override;
    void GetWorldViewMatrix(float outMatrix[16]) const override;
    const float* GetWorldMatrix() const override { return m_WorldMatrix.GetPtr(); }
    const float* GetViewMatrix() const override;
    const float* GetProjectionMatrix() const override { return m_ProjectionMatrix.GetPtr(); }
    const float* GetDeviceProjectionMatrix() const override { return m_ProjectionMatrix.GetPtr(); }

    // Lights (GfxDeviceGLES20Lights.cpp): the first four, published as built-in values in view space.
    void DisableLights(int firstLight) override;
    void SetLight(int index, const GfxVertexLight& light) override;
    void SetAmbient(const float ambient[4]) override;
    int GetEnabledLightCount() const { return m_LightCount; }

    // Programs (GfxDeviceGLES20Programs.cpp): "!!GLES" texts become GlslGpuProgramGLES20, drawn with the
    // variant of the fog mode in force when SetShaders runs.
    GpuProgram* CreateGpuProgram(ShaderProgram* owner, const std::string& source,
                                 ShaderErrorList& outErrors) override;
    void SetShaders(ShaderProgram* const programs[kShaderTypeCount],
                    const ShaderPropertySheet* properties) override;
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const UInt8* const paramsBuffer[kShaderTypeCount]) override;
    void CreateShaderParameters(ShaderProgram* program, int fogMode) override;
    bool IsShaderActive(int shaderType) const override;
    void DestroySubProgram(GpuProgram* subprogram) override;
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    // Uploads the built-in matrices the program in use reads and the renderer's own values.
    void BeforeDrawCall(bool immediateMode) override;
    void SetFog(const GfxFogParams& fog) override { m_FogParams = fog; }
    void DisableFog() override { m_FogParams.mode = kFogDisabled; }

    // Textures (GfxDeviceGLES20Textures.cpp): units bound only on change, uploads in the formats the
    // driver takes, converting or decompressing the others.
    void SetTexture(int shaderType, int unit, int samplerUnit, TextureID texture, int dimension,
                    float mipBias) override;
    void SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel,
                          bool hasMipMaps, int colorSpace) override;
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

    // Immediate geometry (GfxDeviceGLES20Immediate.cpp): listed vertices drawn with one copy and one draw
    // per begin and end, long lists split on primitive boundaries.
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;

    // Render surfaces (GfxDeviceGLES20Surfaces.cpp): textures and render buffers attached to one frame buffer
    // object per target size.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples,
                                                 int dimension, int format, UInt32 createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int dimension,
                                                 int depthFormat, UInt32 createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                          int cubeFace) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return m_ActiveDepth; }
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    int GetRenderTargetFramebufferCount() const { return int(m_Framebuffers.size()); }

    // The emulated fixed-function pipeline (GfxDeviceGLES20FixedFunction.cpp): state kept for the key of
    // the generated programs, which draw every pass without a program of its own.
    void SetFFLighting(bool on, bool separateSpecular, int colorMaterialMode) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                     const float emissive[4], float shininess) override;
    void SetColor(const float color[4]) override;
    TextureCombinersHandle CreateTextureCombiners(int count, const TextureBinding* texEnvs,
                                                  const ShaderPropertySheet* properties, bool hasVertexColor,
                                                  bool addSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners,
                             const ShaderPropertySheet* properties) override;
    void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners,
                                       const TexEnvUnitData* texUnitData, const float colors[][4]) override;
    void SetTextureTransform(int unit, int dimension, int texGenMode, bool identity,
                             const float matrix[16]) override;
    // Whether the geometry of the next draw has colours (the generated programs use "_glesFFColor" if not).
    void SetVertexHasColor(bool hasColor) { m_VertexHasColor = hasColor; }

    // Geometry: mesh buffers in GL buffer objects, dynamic chunks through rings of streaming buffers.
    VBO* CreateVBO() override;
    DynamicVBO& GetDynamicVBO() override;

    void PresentFrame() override;

    // glUseProgram only when the program differs from the one in use.
    void SetCurrentProgram(unsigned program);

    // The alpha test the fixed-function programs apply (ES 2.0 has none of its own): a CompareFunction
    // and its reference.
    int GetAlphaTestFunction() const { return m_AlphaFunc; }
    float GetAlphaTestReference() const { return m_AlphaRef; }

private:
    enum MatrixDirtyBits
    {
        kWorldDirty = 1,
        kViewDirty = 2,
        kProjectionDirty = 4
    };
    void ApplyFrontFace();
    void UpdateWorldViewMatrix() const;
    void UploadBuiltinMatrices();
    // Builds the key of the fixed-function state, binds its generated program with its values and takes
    // its built-in slots.
    void ApplyFixedFunctionProgram();
    // The matrix a unit's coordinates go through: its texture matrix, or the generation's own.
    Matrix4x4f TextureGenerationMatrix(int unit) const;
    void ResetTransforms();

    static const int kMaxLights = 4;
    int m_LightCount = 0;

    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldViewMatrix;
    mutable int m_MatrixDirty = 0;

    // The GL state mirror; -1 is unknown, so the next setter makes its call.
    int m_ColorMask = -1; // red 8, green 4, blue 2, alpha 1
    int m_BlendEnabled = -1;
    unsigned m_BlendFactors[4] = {~0u, ~0u, ~0u, ~0u}; // source and destination colour, then alpha
    unsigned m_BlendEquations[2] = {~0u, ~0u};         // colour, alpha
    int m_AlphaFunc = -1;
    float m_AlphaRef = -1.0f;
    int m_DepthFunc = -1; // CompareFunction
    int m_DepthWrite = -1;
    bool m_InvertProjection = false;
    bool m_SRGBWrite = false;
    int m_Normalization = 0; // the object's scale kind: 1 uniform, corrected in the normal matrices
    bool m_UserBackface = false;
    bool m_FlipBackface = false;
    unsigned m_FrontFace = 0; // 0: unknown
    GLESRasterMirror m_RasterMirror;
    const DeviceBlendState* m_CurrentBlendState = nullptr;
    float m_CurrentAlphaRef = -1.0f;
    const DeviceDepthState* m_CurrentDepthState = nullptr;
    const DeviceStencilState* m_CurrentStencilState = nullptr;
    int m_CurrentStencilRef = -1;
    const DeviceRasterState* m_CurrentRasterState = nullptr;

    // Made once per description, kept as long as the device.
    std::map<GfxBlendState, DeviceBlendStateGLES20, ByteWiseLess<GfxBlendState>> m_BlendStates;
    std::map<GfxDepthState, DeviceDepthStateGLES20, ByteWiseLess<GfxDepthState>> m_DepthStates;
    std::map<GfxStencilState, DeviceStencilStateGLES20, ByteWiseLess<GfxStencilState>> m_StencilStates;
    std::map<GfxRasterState, DeviceRasterState, ByteWiseLess<GfxRasterState>> m_RasterStates;
    int m_CurrentProgram = -1;
    GlslGpuProgramGLES20* m_UserProgram = nullptr; // the loaded program bound by SetShaders
    int m_UserProgramVariant = 0;
    MaterialPropertyBlock m_PendingProperties; // a renderer's own values for the next draw
    DynamicVBOGLES20* m_DynamicVBO = nullptr;  // made on first use

    // What each texture unit holds; -1: unknown.
    static const int kMaxTextureUnits = 8;
    struct TextureUnit
    {
        int texture = -1;
        int dimension = 0;
    };
    TextureUnit m_TextureUnits[kMaxTextureUnits];
    int m_ActiveTextureUnit = -1;

    // Fixed-function state.
    struct TextureStage
    {
        UInt32 colorCombiner = ~0u;
        UInt32 alphaCombiner = ~0u;
        float constantColor[4] = {};
        int texGen = 0;
        bool identity = true;
        Matrix4x4f matrix = Matrix4x4f::identity;
    };
    TextureStage m_Stages[kMaxTextureUnits];
    int m_StageCount = 0;
    bool m_FFLighting = false;
    bool m_SeparateSpecular = false;
    int m_ColorMaterial = 0;
    float m_FFColor[4] = {1, 1, 1, 1};
    bool m_VertexHasColor = true;
    int m_LightTypes[kMaxLights] = {};
    const ShaderPropertySheet* m_FixedFunctionProperties = nullptr;

    // Immediate geometry: the vertex being built and the list.
    struct ImmediateVertexGLES20
    {
        float position[3];
        float normal[3];
        UInt8 color[4];
        float texCoords[8][3];
    };
    static_assert(sizeof(ImmediateVertexGLES20) == 124, "immediate vertices are 124 bytes");
    GLESImmediateList<ImmediateVertexGLES20> m_Immediate;

    // Render targets: none active means the window's frame buffer.
    unsigned FramebufferForSize(int width, int height);
    void DeleteRenderTargetFramebuffers();
    static const int kMaxColorTargets = 4;
    RenderSurfaceHandle m_ActiveColors[kMaxColorTargets] = {};
    int m_ActiveColorCount = 1;
    RenderSurfaceHandle m_ActiveDepth = nullptr;
    int m_ActiveFace = -1;
    int m_WindowFramebuffer = -1; // learned on the first switch
    std::map<std::pair<int, int>, unsigned> m_Framebuffers;
};

// Makes the ES 2.0 context on the window (on Mesa's surfaceless platform with a pbuffer of the given size
// when the window is null), fills the global GraphicsCaps and constructs the device. Null when no context
// could be made (the failing step or missing entry point is on the console), so that the device choice
// falls back to OpenGL.
GfxDevice* CreateGLES20GfxDevice(WindowHandle window, int width, int height);

// Offers the device to the device choice (kind 8), drawing into the given window (the player's).
void RegisterGLES20GfxDevice(WindowHandle window);
