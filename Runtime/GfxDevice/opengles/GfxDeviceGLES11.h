#pragma once
// GfxDeviceGLES11: the OpenGL ES 1.1 device, with the fixed-function pipeline of ES 1.1. It draws through
// the EGL context of GLESContext.h and calls EGL and OpenGL ES only through gGLES.
//
// Programs do not exist on ES 1.1; the few operations no fixed-function device has come from the null
// device.

#include "Platform/Window/Window.h"
#include "Runtime/GfxDevice/DeviceStateMaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESImmediateList.h"
#include "Runtime/GfxDevice/opengles/GLESRasterState.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESCommon.h"
#include "Runtime/Math/Matrix4x4.h"

#include <map>
#include <vector>

// A blend state with its colour factors (all bits set for one ES 1.1 cannot blend with) and alpha test
// translated once.
struct DeviceBlendStateGLES11 : DeviceBlendState
{
    unsigned srcColor, dstColor;
    unsigned alphaFunc;
};

// A depth state with its comparison translated once.
struct DeviceDepthStateGLES11 : DeviceDepthState
{
    unsigned depthFunc;
};

// A stencil state with its front comparison and operations translated once (ES 1.1 has one face).
struct DeviceStencilStateGLES11 : DeviceStencilState
{
    unsigned stencilFunc, failOp, depthFailOp, passOp;
};

class DynamicVBOGLES11;

class GfxDeviceGLES11 : public GfxDeviceGLESCommon<NullGfxDevice>
{
public:
    GfxDeviceGLES11();
    ~GfxDeviceGLES11() override;

    // The colour and depth write masks are forced on first, as a clear must reach every channel.
    void Clear(UInt32 clearFlags, const float color[4], float depth, int stencil) override;
    // State objects (GfxDeviceGLES11State.cpp), one per description; their calls are sent only on change.
    void InvalidateState() override;
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    // Factors ES 1.1 cannot blend with are refused with a warning and blending is switched off.
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetDepthState(const DeviceDepthState* state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetUserBackfaceMode(bool enable) override;
    void SetNormalizationAndBackface(int normalization, bool flipBackface) override;
    // Fixed function (GfxDeviceGLES11FixedFunction.cpp): GL's own matrices and lights.
    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const float matrix[16]) override;
    // Read back from GL.
    void GetWorldViewMatrix(float outMatrix[16]) const override;
    const float* GetWorldMatrix() const override { return m_WorldMatrix.GetPtr(); }
    const float* GetViewMatrix() const override { return m_ViewMatrix.GetPtr(); }
    const float* GetProjectionMatrix() const override { return m_ProjectionMatrix.GetPtr(); }
    const float* GetDeviceProjectionMatrix() const override { return m_ProjectionMatrix.GetPtr(); }
    void SetLight(int index, const GfxVertexLight& light) override;
    void DisableLights(int firstLight) override;
    void SetAmbient(const float ambient[4]) override;
    void SetColor(const float color[4]) override;
    // Colour material: ES 1.1 has only the ambient-and-diffuse mode; others warn and use it.
    void SetFFLighting(bool on, bool separateSpecular, int colorMaterialMode) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                     const float emissive[4], float shininess) override;
    void SetFog(const GfxFogParams& fog) override;
    void DisableFog() override;
    // Textures (GfxDeviceGLES11Textures.cpp): 2D only, on the fixed-function units.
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
    // Coordinate generation (GfxDeviceGLES11TexGen.cpp): ES 1.1 has none, so positions or normals are fed
    // as coordinates and the texture matrix set before each draw turns them into the generated ones.
    void SetTextureTransform(int unit, int dimension, int texGenMode, bool identity,
                             const float matrix[16]) override;
    void BeforeDrawCall(bool immediateMode) override;
    bool IsPositionRequiredForTexGen() const override { return m_TexGenPositionMask != 0; }
    bool IsPositionRequiredForTexGenUnit(int unit) const override;
    bool IsNormalRequiredForTexGen() const override { return m_TexGenNormalMask != 0; }
    bool IsNormalRequiredForTexGenUnit(int unit) const override;
    // Texture combiners (GfxDeviceGLES11Combiners.cpp) through ES 1.1's combine environment; of the
    // three-argument operations only interpolation exists there.
    TextureCombinersHandle CreateTextureCombiners(int count, const TextureBinding* texEnvs,
                                                  const ShaderPropertySheet* properties, bool hasVertexColor,
                                                  bool addSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners,
                             const ShaderPropertySheet* properties) override;
    // Immediate geometry (GfxDeviceGLES11Immediate.cpp): client arrays over the listed vertices, drawn in
    // batches of at most 252 so that quads stay within the quad index list.
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;
    // Mesh and dynamic geometry (VBOGLES11.cpp, DynamicVBOGLES11.cpp) through the fixed vertex arrays.
    VBO* CreateVBO() override;
    DynamicVBO& GetDynamicVBO() override;
    // Render surfaces (GfxDeviceGLES11Surfaces.cpp) on the OES frame buffer object extension: the window
    // or one frame buffer object with the active colour and depth surfaces attached.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples,
                                                 int dimension, int format, UInt32 createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int dimension,
                                                 int depthFormat, UInt32 createFlags) override;
    // Destroying the active target logs an error and goes back to the window.
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    // Only the first colour surface is used; a null colour or depth surface means the window.
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                          int face) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int) override { return m_ActiveColor; }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return m_ActiveDepth; }
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    // The active colour surface's format, else the one matching the window's bit depths.
    int GetDefaultRTFormat() const override;
    // ES 1.1 runs no programs: any is refused with an error.
    void SetShaders(ShaderProgram* const programs[kShaderTypeCount],
                    const ShaderPropertySheet* properties) override;
    void PresentFrame() override;
    void EndFrame() override { m_InsideFrame = false; }

private:
    // GL_CW when the odd-negative-scale flag equals the reversed-backface flag; culling is re-applied.
    void ApplyFrontFace();
    // Learns the window's frame buffer before the first switch away from it.
    void EnsureWindowFramebufferKnown();

    // The GL state mirror; -1 is unknown, so the next setter makes its call.
    int m_ColorMask = -1;
    int m_BlendEnabled = -1;
    unsigned m_BlendFactors[2] = {~0u, ~0u};
    int m_AlphaFunc = -1;
    float m_AlphaRef = -1.0f;
    int m_DepthFunc = -1;
    int m_DepthWrite = -1;
    const DeviceBlendState* m_CurrentBlendState = nullptr;
    float m_CurrentAlphaRef = -1.0f;
    const DeviceDepthState* m_CurrentDepthState = nullptr;
    const DeviceStencilState* m_CurrentStencilState = nullptr;
    int m_StencilRef = -1;
    const DeviceRasterState* m_CurrentRasterState = nullptr;
    GLESRasterMirror m_RasterMirror;
    bool m_OddNegativeScale = false;
    bool m_UserBackface = false;
    int m_Normalization = -1;
    int m_Lighting = -1;
    int m_ColorMaterial = -1;
    // Ambient, diffuse, specular, emission as sent.
    float m_Material[4][4] = {};
    float m_Shininess = -1.0f;
    int m_FogMode = -1;
    float m_FogStart = -1.0f, m_FogEnd = -1.0f, m_FogDensity = -1.0f;
    float m_FogColor[4] = {-1, -1, -1, -1};
    Matrix4x4f m_WorldMatrix = Matrix4x4f::identity;
    Matrix4x4f m_ViewMatrix = Matrix4x4f::identity;
    Matrix4x4f m_ProjectionMatrix = Matrix4x4f::identity;
    static const int kMaxLights = 8;
    struct LightRecord
    {
        int enabled = -1;
        float quadAtten = -1.0f;
        float spotAngle = -1000.0f;
    };
    LightRecord m_Lights[kMaxLights];
    float m_Ambient[4] = {-1, -1, -1, -1};
    float m_Color[4] = {-1, -1, -1, -1};
    // What GL holds on each texture unit.
    struct TextureUnitGLES11
    {
        int texture = -1;
        bool enabled = false;
        float mipBias = 1000000.0f;
        UInt32 colorCombiner = ~0u;
        UInt32 alphaCombiner = ~0u;
        int texGen = -1;
        Matrix4x4f matrix = Matrix4x4f::identity;
        bool identity = true;
        bool identityApplied = false; // GL holds identity for this unit
        bool needsPosition = false;
        bool needsNormal = false;
    };
    TextureUnitGLES11 m_TextureUnits[8];
    int m_ActiveTextureUnit = -1;
    // Units whose generation is fed positions, and normals (bit n: unit n).
    UInt32 m_TexGenPositionMask = 0;
    UInt32 m_TexGenNormalMask = 0;
    void UpdateTexGenMasks(int unit);
    // Immediate geometry: the vertex being built, the list and the triangle indices of 256 quads.
    struct ImmediateVertexGLES11
    {
        float position[3];
        float normal[3];
        UInt8 color[4];
        float texCoords[8][2];
    };
    static_assert(sizeof(ImmediateVertexGLES11) == 92, "immediate vertices are 92 bytes");
    GLESImmediateList<ImmediateVertexGLES11> m_Immediate;
    std::vector<UInt16> m_QuadIndices;
    DynamicVBOGLES11* m_DynamicVBO = nullptr; // made on first use
    // Render targets: null surfaces mean the window.
    RenderSurfaceHandle m_ActiveColor = nullptr;
    RenderSurfaceHandle m_ActiveDepth = nullptr;
    int m_ActiveFace = -1;
    int m_WindowFramebuffer = -1; // learned on the first switch or clear
    unsigned m_Framebuffer = 0;   // made on first use
    std::map<GfxBlendState, DeviceBlendStateGLES11, ByteWiseLess<GfxBlendState>> m_BlendStates;
    std::map<GfxDepthState, DeviceDepthStateGLES11, ByteWiseLess<GfxDepthState>> m_DepthStates;
    std::map<GfxStencilState, DeviceStencilStateGLES11, ByteWiseLess<GfxStencilState>> m_StencilStates;
    std::map<GfxRasterState, DeviceRasterState, ByteWiseLess<GfxRasterState>> m_RasterStates;
};

// Makes the ES 1.1 context on the window (on Mesa's surfaceless platform with a pbuffer of the given size
// when the window is null), fills the global GraphicsCaps and constructs the device. Null when no context
// could be made (the failing step or missing entry point is on the console).
GfxDevice* CreateGLES11GfxDevice(WindowHandle window, int width, int height);

// Offers the device to the device choice (kind 7), drawing into the given window (the player's).
void RegisterGLES11GfxDevice(WindowHandle window);
