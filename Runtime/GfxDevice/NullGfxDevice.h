#pragma once
// NullGfxDevice: the graphics device of runs without graphics (batch mode, or asked for by kind). The
// whole engine runs unchanged on it while nothing is drawn: every operation does nothing or returns a
// neutral value that keeps callers on their normal path.

#include "Runtime/GfxDevice/GfxDevice.h"

class NullDynamicVBO;

class NullGfxDevice : public GfxThreadableDevice
{
public:
    NullGfxDevice();
    ~NullGfxDevice() override;

    void InvalidateState() override {}
    void Clear(UInt32 /*clearFlags*/, const float /*color*/[4], float /*depth*/, int /*stencil*/) override {}
    void SetInvertProjectionMatrix(bool /*enable*/) override {}
    bool GetInvertProjectionMatrix() const override { return false; }
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* /*state*/, float /*alphaRef*/) override {}
    void SetRasterState(const DeviceRasterState* /*state*/) override {}
    void SetDepthState(const DeviceDepthState* /*state*/) override {}
    void SetStencilState(const DeviceStencilState* /*state*/, int /*stencilRef*/) override {}
    void SetSRGBWrite(bool /*enable*/) override {}
    bool GetSRGBWrite() override { return false; }
    void SetUserBackfaceMode(bool /*enable*/) override {}
    void SetWireframe(bool /*wire*/) override {}
    bool GetWireframe() const override { return false; }
    void SetWorldMatrix(const float /*matrix*/[16]) override {}
    void SetViewMatrix(const float /*matrix*/[16]) override {}
    void SetProjectionMatrix(const float /*matrix*/[16]) override {}
    void GetWorldViewMatrix(float outMatrix[16]) const override;
    const float* GetWorldMatrix() const override;
    const float* GetViewMatrix() const override;
    const float* GetProjectionMatrix() const override;
    const float* GetDeviceProjectionMatrix() const override { return GetProjectionMatrix(); }
    void SetNormalizationAndBackface(int /*normalization*/, bool /*flipBackface*/) override {}
    void SetFFLighting(bool /*on*/, bool /*separateSpecular*/, int /*colorMaterialMode*/) override {}
    void SetMaterial(const float /*ambient*/[4], const float /*diffuse*/[4], const float /*specular*/[4],
                     const float /*emissive*/[4], float /*shininess*/) override
    {
    }
    void SetColor(const float /*color*/[4]) override {}
    void SetViewport(int /*x*/, int /*y*/, int /*width*/, int /*height*/) override {}
    void GetViewport(int outRect[4]) const override;
    void SetScissorRect(int /*x*/, int /*y*/, int /*width*/, int /*height*/) override {}
    void DisableScissor() override {}
    bool IsScissorEnabled() const override { return false; }
    void GetScissorRect(int outRect[4]) const override;

    // The device itself stands for every combiner set, so that every pass counts as supported.
    TextureCombinersHandle CreateTextureCombiners(int /*count*/, const TextureBinding* /*texEnvs*/,
                                                  const ShaderPropertySheet* /*properties*/,
                                                  bool /*hasVertexColor*/, bool /*addSpecular*/) override
    {
        return this;
    }
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override
    {
        textureCombiners = nullptr;
    }
    void SetTextureCombiners(TextureCombinersHandle /*textureCombiners*/,
                             const ShaderPropertySheet* /*properties*/) override
    {
    }
    void SetTexture(int /*shaderType*/, int /*unit*/, int /*samplerUnit*/, TextureID /*texture*/,
                    int /*dimension*/, float /*mipBias*/) override
    {
    }
    void SetTextureParams(TextureID /*texture*/, int /*dimension*/, int /*filterMode*/, int /*wrapMode*/,
                          int /*anisoLevel*/, bool /*hasMipMaps*/, int /*colorSpace*/) override
    {
    }
    void SetTextureTransform(int /*unit*/, int /*dimension*/, int /*texGenMode*/, bool /*identity*/,
                             const float /*matrix*/[16]) override
    {
    }
    void SetMaterialProperties(const MaterialPropertyBlock& /*block*/) override {}
    void SetShaders(ShaderProgram* const /*programs*/[kShaderTypeCount],
                    const ShaderPropertySheet* /*properties*/) override
    {
    }
    bool IsShaderActive(int /*shaderType*/) const override { return false; }
    void DestroySubProgram(GpuProgram* /*subprogram*/) override {}
    void DisableLights(int /*firstLight*/) override {}
    void SetLight(int /*index*/, const GfxVertexLight& /*light*/) override {}
    void SetAmbient(const float /*ambient*/[4]) override {}
    void SetFog(const GfxFogParams& /*fog*/) override {}
    void DisableFog() override {}

    VBO* CreateVBO() override;
    DynamicVBO& GetDynamicVBO() override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID /*textureID*/, int /*width*/, int /*height*/,
                                                 int /*samples*/, int /*dimension*/, int /*format*/,
                                                 UInt32 /*createFlags*/) override
    {
        return nullptr;
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID /*textureID*/, int /*width*/, int /*height*/,
                                                 int /*dimension*/, int /*depthFormat*/,
                                                 UInt32 /*createFlags*/) override
    {
        return nullptr;
    }
    void DestroyRenderSurface(RenderSurfaceHandle& /*surface*/) override {}
    void SetRenderTargets(int /*count*/, RenderSurfaceHandle* /*colorHandles*/,
                          RenderSurfaceHandle /*depthHandle*/, int /*cubeFace*/) override
    {
    }
    RenderSurfaceHandle GetActiveRenderColorSurface(int /*index*/) override { return nullptr; }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return nullptr; }
    void GetRenderSurfaceSize(RenderSurfaceHandle /*surface*/, int* /*outWidth*/, int* /*outHeight*/) override
    {
    }
    void SetSurfaceFlags(RenderSurfaceHandle /*surface*/, UInt32 /*flags*/, UInt32 /*keepFlags*/) override {}
    void UploadTexture2D(TextureID /*texture*/, int /*dimension*/, const UInt8* /*srcData*/, int /*srcSize*/,
                         int /*width*/, int /*height*/, int /*format*/, int /*mipCount*/,
                         UInt32 /*uploadFlags*/, int /*skipMipLevels*/, int /*usageMode*/,
                         int /*colorSpace*/) override
    {
    }
    void UploadTextureSubData2D(TextureID /*texture*/, const UInt8* /*srcData*/, int /*srcSize*/,
                                int /*mipLevel*/, int /*x*/, int /*y*/, int /*width*/, int /*height*/,
                                int /*format*/, int /*colorSpace*/) override
    {
    }
    void UploadTextureCube(TextureID /*texture*/, const UInt8* /*srcData*/, int /*srcSize*/,
                           int /*faceDataSize*/, int /*size*/, int /*format*/, int /*mipCount*/,
                           UInt32 /*uploadFlags*/, int /*colorSpace*/) override
    {
    }
    void UploadTexture3D(TextureID /*texture*/, const UInt8* /*srcData*/, int /*srcSize*/, int /*width*/,
                         int /*height*/, int /*depth*/, int /*format*/, int /*mipCount*/,
                         UInt32 /*uploadFlags*/) override
    {
    }
    void DeleteTexture(TextureID /*texture*/) override {}

    int GetPresentMode() override { return 0; }
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    void PresentFrame() override {}
    bool IsValidState() override { return true; }
    bool HandleInvalidState() override { return true; }
    void FinishRendering() override {}
    void ImmediateVertex(float /*x*/, float /*y*/, float /*z*/) override {}
    void ImmediateNormal(float /*x*/, float /*y*/, float /*z*/) override {}
    void ImmediateColor(float /*r*/, float /*g*/, float /*b*/, float /*a*/) override {}
    void ImmediateTexCoordAll(float /*x*/, float /*y*/, float /*z*/) override {}
    void ImmediateTexCoord(int /*unit*/, float /*x*/, float /*y*/, float /*z*/) override {}
    void ImmediateBegin(GfxPrimitiveType /*type*/) override {}
    void ImmediateEnd() override {}
    // Succeed without writing any pixels.
    bool CaptureScreenshot(int /*left*/, int /*bottom*/, int /*width*/, int /*height*/,
                           UInt8* /*rgba32*/) override
    {
        return true;
    }
    bool ReadbackImage(ImageReference& /*image*/, int /*left*/, int /*bottom*/, int /*width*/, int /*height*/,
                       int /*destX*/, int /*destY*/) override
    {
        return true;
    }
    void GrabIntoRenderTexture(RenderSurfaceHandle /*color*/, RenderSurfaceHandle /*depth*/, int /*x*/,
                               int /*y*/, int /*width*/, int /*height*/) override
    {
    }
    void BeforeDrawCall(bool /*immediateMode*/) override {}
    bool IsPositionRequiredForTexGen() const override { return false; }
    bool IsPositionRequiredForTexGenUnit(int /*unit*/) const override { return false; }
    bool IsNormalRequiredForTexGen() const override { return false; }
    bool IsNormalRequiredForTexGenUnit(int /*unit*/) const override { return false; }

    void OnDeviceCreated(bool /*onRenderThread*/) override {}

private:
    NullDynamicVBO* m_DynamicVBO; // made on first use
};

// Fills the capabilities of the null device, makes it and logs its identity. Fails only when memory
// runs out.
GfxDevice* CreateNullGfxDevice();
