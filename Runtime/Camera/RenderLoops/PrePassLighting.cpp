// The deferred path's light pass: every visible light added into a screen-sized light buffer from the
// base pass's depth and normals, limited by stencil to the pixels of the classes it lights; shadowed
// lights render their map first, directional ones collected into screen space. The main directional
// light goes last, and its collected shadow outlives the pass for the forward drawing of the leftovers.
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightingShaderParams.h"
#include "Runtime/Camera/Lighting/Shadows.h"
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ScreenShadowBlur.h"
#include "Runtime/Camera/RenderLoops/ShadowMapRendering.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/DeviceMatrices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/BuiltinShaderMaterial.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderNames.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/ColorSpace.h"

#include <cstring>

namespace
{
// Copies the four floats that start at value.x, so it relies on Vector4f keeping x, y, z and w
// next to each other. The offset picks an element of a parameter that is an array, such as the
// four shadow offsets 0 to 3.
void SetLightingVector(LightingVector which, const Vector4f& value, int offset = 0)
{
    std::memcpy(GetLightingVector(which, offset), &value.x, sizeof(float) * 4);
}

// A pixel passes when its stencil value and the reference agree in the bits of readMask. With a
// mask of 0xC0 and a reference of 0x80, a stencil value of 0x85 passes and 0xC5 does not. Every
// operation is keep, so the classes the base pass wrote are still there for the next light.
GfxStencilState LightStencilState(UInt8 readMask)
{
    GfxStencilState state;
    state.stencilEnable = true;
    state.readMask = readMask;
    state.writeMask = 0xFF;
    state.stencilFuncFront = state.stencilFuncBack = kFuncEqual;
    state.stencilPassOpFront = state.stencilPassOpBack = kStencilOpKeep;
    state.stencilFailOpFront = state.stencilFailOpBack = kStencilOpKeep;
    state.stencilZFailOpFront = state.stencilZFailOpBack = kStencilOpKeep;
    return state;
}

// Used while shadow maps are drawn and again after the last light, so that the stencil test of a
// light pass does not cut into other drawing.
GfxStencilState StencilOffState()
{
    GfxStencilState state;
    state.stencilEnable = false;
    state.readMask = state.writeMask = 0xFF;
    state.stencilFuncFront = state.stencilFuncBack = kFuncAlways;
    state.stencilPassOpFront = state.stencilPassOpBack = kStencilOpKeep;
    state.stencilFailOpFront = state.stencilFailOpBack = kStencilOpKeep;
    state.stencilZFailOpFront = state.stencilZFailOpBack = kStencilOpKeep;
    return state;
}

// Pairs the light buffer's colour with the target's depth and stencil, because the light passes
// are tested against what the base pass left there. It has to be called again whenever shadow work
// has switched the render target.
void BindLightBuffer(RenderTexture* lightBuffer, RenderTexture* target)
{
    RenderTexture* colorOwner = lightBuffer != nullptr ? lightBuffer : target;
    RenderSurfaceHandle color = colorOwner->GetColorSurfaceHandle();
    RenderTexture::SetActiveBuffers(1, &color, target->GetDepthSurfaceHandle(), colorOwner,
                                    colorOwner->GetDataWidth(), colorOwner->GetDataHeight(), -1, 2);
}
} // namespace

// Holds what is shared by the lights of one RenderLighting call. RenderLight takes it by reference
// because the first light that draws also creates the light buffer in it.
struct PrePassRenderLoop::LightPassContext
{
    RenderTexture* target;
    // Null until a light with a non-empty screen rectangle needs it. It comes from the temporary
    // pool and is what RenderLighting returns.
    RenderTexture* lightBuffer;
    // May be null. The lights then still set their parameters and render their shadows, but draw
    // nothing into the buffer.
    Material* lighting;
    const DeviceStencilState* stencilOff;
    ShadowCullData cullData;
    MinMaxAABB receiverBounds;
    Vector4f fade;
    // 0 turns shadows off, 1 lowers each shadowed light to shadow type 1, and higher values leave
    // the light's own type. Without quality settings it is 0.
    int qualityShadows;
    bool dualLightmaps;
    bool hdr;
    // The camera's matrices, put back after each shadow map, since rendering and collecting
    // shadows change the device's view and projection.
    float savedView[16];
    float savedProjection[16];
};

// Builds the matrix from world space to the light's cookie coordinates. A spot light gets one even
// without a cookie, because RenderLight then gives it the default spot cookie. Point and
// directional lights without a cookie return false and leave out untouched, so the caller must not
// use it in that case.
bool CalculatePrePassLightMatrix(const Light& light, const Matrix4x4f& worldToLight, Matrix4x4f& out)
{
    Matrix4x4f translate, scale, projection, temp;
    translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    switch (light.GetType())
    {
    case kLightSpot:
        // The light looks down +z: the flip puts the cone's axis at the square's centre once divided by w.
        scale.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
        // Read from right to left, the product moves a point into light space, flips and halves x
        // and y, projects, then shifts by half. The shift is multiplied by w, so it is a plain 0.5
        // after the divide and the cone's -1 to 1 becomes 0 to 1. The projection variable is
        // reused for the result once temp holds its product.
        projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0f, light.GetRange());
        MultiplyMatrices4x4(translate, projection, temp);
        MultiplyMatrices4x4(temp, scale, projection);
        MultiplyMatrices4x4(projection, worldToLight, out);
        return true;
    case kLightPoint:
        if (!light.HasCookie())
            return false;
        out = worldToLight;
        return true;
    case kLightDirectional:
    {
        if (!light.HasCookie())
            return false;
        // Centres the cookie on the light's axis: with a size of 10, local x from -5 to 5 maps to
        // 0 to 1. The zero z scale drops the distance along the light, so the cookie looks the
        // same at every depth.
        const float invSize = 1.0f / light.GetCookieSize();
        scale.SetScale(Vector3f(invSize, invSize, 0.0f));
        MultiplyMatrices4x4(translate, scale, temp);
        MultiplyMatrices4x4(temp, worldToLight, out);
        return true;
    }
    default:
        return false;
    }
}

// Returns the light buffer, a pool texture that is not released here, or null if the pool gave
// none. On return the shadow keywords and the stencil test are off, and the wireframe setting is
// as it was.
RenderTexture* PrePassRenderLoop::RenderLighting(RenderTexture* target, RenderTexture* normals,
                                                 RenderTexture* sceneDepth, const Vector4f& fade, const MinMaxAABB& receiverBounds,
                                                 RenderTexture*& outMainShadow)
{
    outMainShadow = nullptr;
    static PPtr<Material> s_Lighting;

    GfxDevice& device = GetGfxDevice();
    const QualitySettings* quality = GetQualitySettingsPtr();
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    LightPassContext context;
    context.target = target;
    context.lightBuffer = nullptr;
    context.lighting = FindBuiltinShaderMaterial(s_Lighting, "Hidden/Internal-PrePassLighting",
                                                 "deferred cameras draw no lights");
    context.cullData = m_Loop->GetShadowCullData();
    context.receiverBounds = receiverBounds;
    // Receivers that lie in one plane would give a box without thickness. Growing it turns a floor
    // at y = 0 into a box from -0.01 to 0.01.
    const Vector3f grow(0.01f, 0.01f, 0.01f);
    context.receiverBounds.m_Min -= grow;
    context.receiverBounds.m_Max += grow;
    context.fade = fade;
    context.qualityShadows = quality ? quality->GetCurrent().shadows : 0;
    context.dualLightmaps = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
    context.hdr = m_Loop->GetCamera().GetUsingHDR();

    ShaderPropertySheet& globals = GetGlobalProperties();
    if (sceneDepth != nullptr)
        globals.SetTexture(kPropCameraDepthTexture, sceneDepth);
    if (normals != nullptr)
    {
        static FastPropertyName normalsName;
        normalsName.SetName("_CameraNormalsTexture");
        globals.SetTexture(normalsName, normals);
    }

    // The light shapes have to fill the pixels they cover, so wireframe is off for the whole pass
    // and put back at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    context.stencilOff = device.CreateStencilState(StencilOffState());
    // Set before the matrices are copied below, so that the saved view is the camera's.
    device.SetViewMatrix(m_Loop->GetWorldToCameraMatrix().GetPtr());
    {
        DeviceMVPMatricesState savedMatrices(device);
        std::memcpy(context.savedView, device.GetViewMatrix(), sizeof(context.savedView));
        std::memcpy(context.savedProjection, device.GetProjectionMatrix(), sizeof(context.savedProjection));
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // DrawLightShape passes world-space positions for its volumes, so the world matrix must
        // not move them.
        device.SetWorldMatrix(identity);

        if (LightManager* lights = GetLightManagerPtr())
        {
            // The main light and the visible records are read right after this, so the culling has
            // to be complete first.
            lights->FinishLightCulling();
            const Light* mainLight = lights->GetMainLight();
            const VisibleLight* mainRecord = nullptr;
            for (const VisibleLight& record : lights->GetVisibleLights())
            {
                if (!record.visible)
                    continue;
                // The main light is only remembered here and drawn after the loop. If there is
                // none, or it is not visible, mainRecord stays null and outMainShadow keeps its
                // null.
                if (record.light == mainLight)
                    mainRecord = &record;
                else
                    RenderLight(context, *record.light, record.inShadowRange, false);
            }
            if (mainRecord != nullptr)
            {
                // The main light's shadow comes back unreleased. It goes to the render loop's
                // temporary textures instead of the pool, because the caller goes on using it
                // through outMainShadow.
                outMainShadow = RenderLight(context, *mainRecord->light, mainRecord->inShadowRange, true);
                if (outMainShadow != nullptr)
                    m_Loop->AddTemporaryTexture(outMainShadow);
            }
        }

        SetShadowsOffKeywords();
        // Each light pass overwrote this vector with its own values, so it is set once more for
        // the drawing that follows.
        const Vector4f lightmapFade = context.dualLightmaps ? fade : Vector4f(fade.x, fade.y, 1, 1);
        SetLightingVector(kLightingLightmapFade, lightmapFade);
        device.SetStencilState(context.stencilOff, 0);

        // No light created a buffer, but the caller still needs one that reads as "no light".
        // Every pixel has the same value, so 16 by 16 is enough and a screen-sized texture is
        // saved. The neutral value is 0 with HDR and 1 without, the same as RenderLight's clear.
        if (context.lightBuffer == nullptr)
        {
            context.lightBuffer = GetRenderTexturePool().GetTemporary(16, 16, kDepthFormatNone, kRTFormatARGB32, 0,
                                                                      kTempBufferLinear);
            if (context.lightBuffer != nullptr)
            {
                RenderTexture::SetActive(context.lightBuffer);
                const float neutral[4] = {context.hdr ? 0.0f : 1.0f, context.hdr ? 0.0f : 1.0f,
                                          context.hdr ? 0.0f : 1.0f, context.hdr ? 0.0f : 1.0f};
                device.Clear(kGfxClearColor, neutral, 1.0f, 0);
            }
        }
    }
    device.SetWireframe(wireframe);
    return context.lightBuffer;
}

// Adds one light to the buffer: it settles the shadow type, skips a light that covers no screen
// area, sets the light's globals, renders its shadow and then draws its stencil passes. It returns
// a texture only for the main light, and the caller then owns it; other lights give theirs back to
// the pool here.
RenderTexture* PrePassRenderLoop::RenderLight(LightPassContext& context, const Light& light, bool castsShadows,
                                              bool isMain)
{
    GfxDevice& device = GetGfxDevice();
    const int lightmapping = light.GetLightmappingForRender();
    const Transform& transform = light.GetGameObject().GetComponent<Transform>();
    const Vector3f position = transform.GetPosition();
    const Vector3f forward = light.GetWorldForward();

    // A light without valid receiver bounds has nothing to shadow. Type 2 is the one
    // CollectShadows blurs, so with quality 1 a light of type 2 drops to 1 and its collected
    // shadow stays unblurred.
    int shadowType = castsShadows && context.receiverBounds.IsValid() ? light.GetShadows() : 0;
    if (context.qualityShadows == 1 && shadowType != 0)
        shadowType = 1;

    // The rectangle is x, y, width and height as fractions of the viewport. A directional light
    // reaches every pixel and takes the full one.
    const float* rect = light.GetType() == kLightDirectional ? nullptr : light.GetScreenRect();
    const float fullRect[4] = {0, 0, 1, 1};
    if (rect == nullptr)
        rect = fullRect;
    // On a screen 1920 pixels wide, 1e-5 is about 0.02 of a pixel. Returning before the buffer is
    // created means that lights without any area do not cause a screen-sized texture.
    if (rect[2] <= 1e-5f || rect[3] <= 1e-5f)
        return nullptr;

    // If the pool gives no texture, this light is dropped and the next one tries again.
    if (context.lightBuffer == nullptr)
    {
        context.lightBuffer = GetRenderTexturePool().GetTemporary(
            -1, -1, kDepthFormatNone, context.hdr ? device.GetDefaultHDRRTFormat() : kRTFormatARGB32, 0,
            kTempBufferLinear);
        if (context.lightBuffer == nullptr)
            return nullptr;
        context.lightBuffer->SetFilterMode(kTexFilterNearest);
        // The surfaces have to exist before BindLightBuffer asks for the colour handle.
        context.lightBuffer->Create();
        BindLightBuffer(context.lightBuffer, context.target);
        const float neutral = context.hdr ? 0.0f : 1.0f;
        const float clear[4] = {neutral, neutral, neutral, neutral};
        // Clears colour alone: the bound depth and stencil belong to the target, and the light
        // passes still need them.
        device.Clear(kGfxClearColor, clear, 1.0f, 0);
    }

    light.SetLightKeyword();
    ShaderPropertySheet& globals = GetGlobalProperties();
    // The doubling comes before the colour space conversion. A grey of 0.5 at intensity 1 becomes
    // 1.0, which stays 1.0 in linear space; converting first would give about 0.43.
    const ColorRGBAf color = GammaToActiveColorSpace(light.GetColor() * (2.0f * light.GetIntensity()));
    globals.SetVector(kPropLightColor, color.r, color.g, color.b, color.a);
    Matrix4x4f lightMatrix;
    if (CalculatePrePassLightMatrix(light, light.GetWorldToLocalMatrix(), lightMatrix))
        std::memcpy(GetLightMatrixParam(), lightMatrix.GetPtr(), sizeof(float) * 16);
    // With w as one over the squared range, squared distance times w runs from 0 at the light to 1
    // at its range, without a square root. For a range of 10, w is 0.01 and a point 5 away gives
    // 0.25. SetupShadowReceiver stores one over the plain range in its own vector, so the two are
    // not interchangeable.
    globals.SetVector(kPropLightPos, position.x, position.y, position.z, 1.0f / (light.GetRange() * light.GetRange()));
    globals.SetVector(kPropLightDir, forward.x, forward.y, forward.z, 0.0f);
    if (light.HasCookie())
        globals.SetTexture(kPropLightTexture0, light.GetCookie());
    else if (light.GetType() == kLightSpot && GetRenderSettingsPtr() != nullptr)
        globals.SetTexture(kPropLightTexture0, GetRenderSettingsPtr()->GetDefaultSpotCookie());
    globals.SetTexture(kPropLightTextureB0, GetBuiltinAttenuationTexture());

    RenderTexture* shadowTexture = nullptr;
    const float strength = light.GetShadowSettings().m_Strength;
    if (shadowType != 0 && context.qualityShadows != 0)
    {
        SetShadowKeywords(light.GetType(), shadowType, false, true);
        device.SetViewMatrix(m_Loop->GetWorldToCameraMatrix().GetPtr());
        // The previous light's stencil test is still set and would otherwise reject parts of the
        // shadow casters.
        device.SetStencilState(context.stencilOff, 0);
        Matrix4x4f cascades[kMaxShadowCascades];
        RenderTexture* map = RenderShadowMap(context.cullData, context.receiverBounds, false, light, cascades);
        if (map == nullptr)
            SetShadowsOffKeywords();
        else
        {
            // With a strength of 0.8, x is 0.2. This is set before the shadows are collected; the
            // light passes below write the vector again with the fade.
            SetLightingVector(kLightingLightShadowData, Vector4f(1.0f - strength, 0, 0, 0));
            if (light.GetType() != kLightPoint)
                std::memcpy(GetWorldToShadowMatrixParam(0), cascades[0].GetPtr(), sizeof(float) * 16);
            if (light.GetType() == kLightDirectional)
            {
                // A directional light needs the matrices of all its cascades; the copy above
                // covers just the first.
                SetCascadedShadowShaderParams(cascades, context.cullData.splitDistances,
                                              context.cullData.cascadeSpheres);
                const ShadowSettings& settings = light.GetShadowSettings();
                // CollectShadows releases the map whether or not it succeeds, so afterwards only
                // its result is left to give back. For other light types the map itself is the
                // shadow texture.
                shadowTexture = CollectShadows(map, settings.m_Softness, settings.m_SoftnessFade, shadowType);
            }
            else
                shadowTexture = map;
            if (shadowTexture != nullptr)
            {
                // Half a texel in each direction, so the four offsets are the corners of a square
                // one texel wide. A texture 1024 wide gives h = 0.5 / 1024, about 0.0005.
                const float h = 0.5f / float(shadowTexture->GetDataWidth());
                const float v = 0.5f / float(shadowTexture->GetDataHeight());
                SetLightingVector(kLightingShadowOffsets0, Vector4f(-h, -v, 0, 0), 0);
                SetLightingVector(kLightingShadowOffsets0, Vector4f(h, -v, 0, 0), 1);
                SetLightingVector(kLightingShadowOffsets0, Vector4f(-h, v, 0, 0), 2);
                SetLightingVector(kLightingShadowOffsets0, Vector4f(h, v, 0, 0), 3);
                globals.SetTexture(kPropShadowMapTexture, shadowTexture);
            }
            // Done even when the collection returned null, because by then the render target, view
            // and projection have changed and the light shape needs the camera's again.
            BindLightBuffer(context.lightBuffer, context.target);
            device.SetViewMatrix(context.savedView);
            device.SetProjectionMatrix(context.savedProjection);
        }
    }
    else
        SetShadowsOffKeywords();

    // Some lights draw twice, each time for pixels with a different stencil reference. The array
    // has room for two, so the count must not exceed that.
    int references[2];
    const int passCount = GetLightPassReferences(lightmapping, context.dualLightmaps, references);
    const Vector4f& f = context.fade;
    for (int i = 0; i < passCount; ++i)
    {
        // The first pass, and each pass of a realtime-only light, fades the shadow and leaves z
        // and w of the lightmap fade at zero. The second pass of other lights does the reverse:
        // full lightmap fade, no shadow fade.
        if (i == 0 || lightmapping == kLightmappingRealtimeOnly)
        {
            SetLightingVector(kLightingLightmapFade, Vector4f(f.x, f.y, 0, 0));
            SetLightingVector(kLightingLightShadowData, Vector4f(1.0f - strength, f.y, f.z, f.w));
        }
        else
        {
            SetLightingVector(kLightingLightmapFade, f);
            SetLightingVector(kLightingLightShadowData, Vector4f(1.0f - strength, f.y, 0, 0));
        }
        if (context.lighting == nullptr)
            continue;
        // Pass 1 serves HDR; a shader with a single pass falls back to pass 0.
        const int pass = context.hdr && context.lighting->GetPassCount() >= 2 ? 1 : 0;
        // Applying the pass sends the current property values, so it has to follow the vectors set
        // above and be repeated for each stencil pass.
        context.lighting->SetPassWithShader(pass, context.lighting->GetShader(), 0);
        const UInt8 readMask = CalculateLightStencilReadMask(lightmapping, i == 1, light.GetCullingMask(), m_LayerTable);
        device.SetStencilState(device.CreateStencilState(LightStencilState(readMask)), references[i]);
        DrawLightShape(light);
    }

    // Released only after the last pass has read it, so that the next light can reuse the texture.
    if (shadowTexture != nullptr && !isMain)
    {
        GetRenderTexturePool().ReleaseTemporary(shadowTexture);
        return nullptr;
    }
    return isMain ? shadowTexture : nullptr;
}

// Covers the pixels the light can reach, with a volume scaled by its range or, when
// ChooseLightVolume says so from the camera distance, range and near plane, with a quad over its
// screen rectangle. The shader pass and stencil state must already be set.
void PrePassRenderLoop::DrawLightShape(const Light& light)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = m_Loop->GetCamera();
    const Vector3f position = light.GetGameObject().GetComponent<Transform>().GetPosition();
    const Vector3f cameraPosition = camera.GetGameObject().GetComponent<Transform>().GetPosition();
    const float distance = Magnitude(position - cameraPosition);
    const float near = camera.GetProjectionNear();
    switch (ChooseLightVolume(light.GetType(), distance, light.GetRange(), near))
    {
    case kLightVolumeSphere:
        device.ImmediateShape(position.x, position.y, position.z, light.GetRange(), kImmediateShapeDodecahedron);
        return;
    case kLightVolumeCube:
        device.ImmediateShape(position.x, position.y, position.z, light.GetRange(), kImmediateShapeCube);
        return;
    case kLightVolumeQuad:
        break;
    }
    const float fullRect[4] = {0, 0, 1, 1};
    const float* rect = light.GetType() == kLightDirectional ? fullRect : light.GetScreenRect();
    // Turns position and size into edges: {0.25, 0.5, 0.5, 0.25} spans x from 0.25 to 0.75 and y
    // from 0.5 to 0.75. The corners then go round the rectangle in order, as a quad needs.
    const float x0 = rect[0], y0 = rect[1], x1 = rect[0] + rect[2], y1 = rect[1] + rect[3];
    const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    // Camera-space points just beyond the near plane, one per corner. They are sent as normals but
    // are view rays: interpolated over the quad, they give each pixel its own direction from the
    // camera.
    Vector3f rays[4];
    for (int i = 0; i < 4; ++i)
        rays[i] = camera.ViewportToCameraPoint(Vector3f(corners[i][0], corners[i][1], near * 1.001f));
    // The quad is drawn in 0 to 1 screen coordinates. The camera's matrices are put back
    // afterwards because the next pass or light may draw a world-space volume.
    float view[16], projection[16];
    std::memcpy(view, device.GetViewMatrix(), sizeof(view));
    std::memcpy(projection, device.GetProjectionMatrix(), sizeof(projection));
    LoadFullScreenOrthoMatrix(device, 0.0f, camera.GetFar());
    device.ImmediateBegin(kPrimitiveQuads);
    for (int i = 0; i < 4; ++i)
    {
        device.ImmediateNormal(rays[i].x, rays[i].y, rays[i].z);
        device.ImmediateVertex(corners[i][0], corners[i][1], 0.0f);
    }
    device.ImmediateEnd();
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
}

// Turns a directional light's shadow map into a screen-sized texture. It takes over shadowMap and
// releases it on every path; the result belongs to the caller, and null means there is no shadow.
// The render target and matrices are left changed for the caller to restore.
RenderTexture* PrePassRenderLoop::CollectShadows(RenderTexture* shadowMap, float softness, float softnessFade,
                                                 int shadowType)
{
    static PPtr<Material> s_Collect;
    Material* collect = FindBuiltinShaderMaterial(s_Collect, "Hidden/Internal-PrePassCollectShadows",
                                                  "directional lights on deferred cameras cast no shadows");
    GfxDevice& device = GetGfxDevice();
    Camera& camera = m_Loop->GetCamera();
    RenderTexturePool& pool = GetRenderTexturePool();
    SetShadowKeywords(kLightDirectional, shadowType, false, false);
    RenderTexture* collected = pool.GetTemporary(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0, kTempBufferLinear);
    // Either the texture or the material may be missing, so whatever was obtained goes back to the
    // pool.
    if (collected == nullptr || collect == nullptr)
    {
        pool.ReleaseTemporary(shadowMap);
        if (collected != nullptr)
            pool.ReleaseTemporary(collected);
        return nullptr;
    }
    RenderTexture::SetActive(collected);
    LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
    GetGlobalProperties().SetTexture(kPropShadowMapTexture, shadowMap);
    collect->SetPassWithShader(0, collect->GetShader(), 0);

    Matrix4x4f worldToCamera;
    // Taken without scale, so that a scaled camera object does not stretch the rays.
    camera.GetGameObject().GetComponent<Transform>().GetWorldToLocalMatrixNoScale(worldToCamera);
    const float far = camera.GetFar();
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    device.ImmediateBegin(kPrimitiveQuads);
    for (const auto& corner : uv)
    {
        // Each ray ends on the far plane, so multiplying it by a depth from 0 to 1 gives the
        // position in camera space: with far at 1000, a depth of 0.25 lies 250 in front of the
        // camera.
        const Vector3f farPoint = camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], far));
        const Vector3f ray = worldToCamera.MultiplyPoint3(farPoint);
        device.ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
        device.ImmediateNormal(ray.x, ray.y, ray.z);
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();
    // The quad samples the map, so it can go back only after the quad has been drawn.
    pool.ReleaseTemporary(shadowMap);
    // The light pass that follows reads the collected texture instead of the map. The keywords
    // change only now because the collection itself had to be drawn with the earlier ones.
    SetShadowKeywords(kLightDirectional, shadowType, true, true);
    // The blur's return value replaces collected, so the caller must release that one.
    if (shadowType == 2)
        return BlurScreenShadowMap(collected, far, softness, softnessFade);
    return collected;
}
