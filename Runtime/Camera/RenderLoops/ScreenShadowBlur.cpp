/*
 * Softens the collected screen-space shadows by drawing them once, as a full-screen quad, into a
 * second temporary texture with a blur material. The material choice also yields a softness scale,
 * which is multiplied with the light's softness, the view's size and the texel size into eight tap
 * offsets handed to the shader. The collected texture is an input the function consumes: it goes
 * back to the pool once the quad has been drawn, so a caller goes on with the returned texture
 * alone. When no material or texture can be had, the input itself is returned and stays taken.
 */
#include "Runtime/Camera/RenderLoops/ScreenShadowBlur.h"

#include "PlatformDependent/Linux/GraphicsCardFillrate.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/DeviceMatrices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/BuiltinShaderMaterial.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderNames.h"

#include <algorithm>

namespace
{
// The disc's taps, in units of the blur's size.
const float kBlurTaps[8][2] = {{-0.957152f, -0.387798f}, {-0.799006f, 0.953368f},   {0.940856f, 0.726248f},
                               {0.59923f, -0.8810998f},  {-0.288248f, -0.8555254f}, {0.038728f, 0.890072f},
                               {0.9541f, -0.130284f},    {-0.455428f, 0.317178f}};
const int kFastFillrate = 4000;

// Builds each name on its first use and keeps it, so later frames do no string work. The tap must
// be within 0 to 7, the size of the table.
FastPropertyName BlurOffsetsName(int tap)
{
    static FastPropertyName names[8];
    if (!names[tap].IsValid())
        names[tap].SetName(("_BlurOffsets" + std::to_string(tap)).c_str());
    return names[tap];
}
} // namespace

Material* GetScreenShadowBlurMaterial(float& outSoftnessScale)
{
    static PPtr<Material> s_Plain;
    static PPtr<Material> s_Rotated;
    Material* plain = FindBuiltinShaderMaterial(
        s_Plain, "Hidden/Shadow-ScreenBlur", "soft shadows stay hard where the rotated blur does not serve");
    // The plain blur serves every device: the rotated one is missed only when the plain one is gone too.
    Material* rotated = FindBuiltinShaderMaterial(s_Rotated, "Hidden/Shadow-ScreenBlurRotated",
                                                  plain == nullptr ? "soft shadows stay hard" : nullptr);
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int fillrate = GetGraphicsCardFillrate(UInt32(caps.vendorID), UInt32(caps.rendererID));
    // An unknown fillrate (-1) counts as fast, so an unrecognised card still gets the rotated disc
    // if its shader is supported.
    if (rotated != nullptr && rotated->GetShader() != nullptr && rotated->GetShader()->IsSupported() &&
        (fillrate >= kFastFillrate || fillrate == -1))
    {
        outSoftnessScale = 0.8f;
        return rotated;
    }
    outSoftnessScale = 1.0f;
    return plain;
}

RenderTexture* BlurScreenShadowMap(RenderTexture* collected, float cameraFar, float softness,
                                   float softnessFade)
{
    static FastPropertyName blurParams;
    if (!blurParams.IsValid())
        blurParams.SetName("zelta_ShadowBlurParams");
    // Dividing by the far distance turns lengths along the view into fractions of it: with a far
    // plane at 1000 the first value is 0.0002. These are global properties, set before the
    // material is chosen.
    GetGlobalProperties().SetVector(blurParams, 0.2f / cameraFar, 4.0f / cameraFar * softnessFade, 0.0f,
                                    0.0f);

    float softnessScale = 1.0f;
    Material* material = GetScreenShadowBlurMaterial(softnessScale);
    if (material == nullptr || material->GetShader() == nullptr)
        return collected;
    RenderTexturePool& pool = GetRenderTexturePool();
    RenderTexture* blurred = pool.GetTemporary(-1, -1, 0, kRTFormatARGB32, 0, kTempBufferLinear);
    if (blurred == nullptr)
        return collected;
    // Each tap must read its own texel: filtering would blur across depth steps.
    collected->SetFilterMode(kTexFilterNearest);
    RenderTexture::SetActive(blurred);
    GfxDevice& device = GetGfxDevice();
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);

    const int* viewport = GetRenderManager().GetCurrentViewport();
    // The disc grows with the view's area relative to 640x480, within limits: 800x600 gives 1.25 *
    // 1.25 = 1.5625, while 1280x960 would give 4 and is held at 2. Smaller views stay at 1.
    const float k = std::clamp(float(viewport[2]) / 640.0f * (float(viewport[3]) / 480.0f), 1.0f, 2.0f);
    const Vector2f& texel = collected->GetTexelSize();
    const float sx = k * softness * softnessScale * texel.x;
    const float sy = k * softness * softnessScale * texel.y;
    for (int tap = 0; tap < 8; ++tap)
        material->SetColor(BlurOffsetsName(tap),
                           ColorRGBAf(sx * kBlurTaps[tap][0], sy * kBlurTaps[tap][1], 0, 0));
    material->SetTexture(kPropMainTex, TextureRef::FromInstanceID(collected->GetInstanceID()));

    {
        // The block ends the life of the saved matrices before the textures are handed over below.
        DeviceMVPMatricesState savedMatrices(device);
        LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
        if (material->SetPass(0, material->GetShader()->GetActiveSubShaderIndex(), true) != nullptr)
        {
            device.ImmediateBegin(kPrimitiveQuads);
            // The same unit-square corners serve as positions and texture coordinates, so the
            // source covers the target exactly once.
            const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            for (const auto& corner : corners)
            {
                device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
                device.ImmediateVertex(corner[0], corner[1], 0.1f);
            }
            device.ImmediateEnd();
        }
    }
    // Only now may the pool have the source back, since the quad above samples it.
    pool.ReleaseTemporary(collected);
    device.SetWireframe(wireframe);
    return blurred;
}
