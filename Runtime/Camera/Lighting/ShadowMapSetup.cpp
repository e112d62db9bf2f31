// The numbers a light's shadow map is made from: its fade towards the shadow distance, its cascade
// splits and its size.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/Shadows.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstring>
#include <limits>

// The last two fade values form a ramp, distance * z + w, that is 0 where the fade starts and 1 at
// the radius. With a range of 100 and no stable fit, the fade starts at 80, z is 0.05 and w is -4,
// so 80 gives 0 and 100 gives 1.
void CalculateShadowFadeParams(const Camera& camera, float strength, Vector4f& outFade,
                               Vector4f& outCenterAndType)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const float shadowRange =
        std::min(quality != nullptr ? quality->GetShadowDistance() : 0.0f, camera.GetFar());
    Vector3f center = camera.GetGameObject().GetComponent<Transform>().GetPosition();
    float radius = shadowRange;
    // Without stable fit the call leaves center and radius alone, so the fade is measured from the
    // camera over the full shadow range.
    const bool stableFit = CalculateStableFitSphere(camera, center, radius);

    outFade.x = 1.0f - strength;
    if (radius > 0.0f)
    {
        outFade.y = camera.GetFar() / shadowRange;
        // Shadows fade out over the last fifth of the shadow range.
        const float fadeStart = radius - 0.2f * shadowRange;
        outFade.z = 1.0f / (radius - fadeStart);
        outFade.w = -fadeStart * outFade.z;
    }
    else
    {
        // With no range to divide by, the ramp is set to 1 at every finite distance, its fully
        // faded end.
        outFade.y = std::numeric_limits<float>::infinity();
        outFade.z = 0.0f;
        outFade.w = 1.0f;
    }
    outCenterAndType = Vector4f(center.x, center.y, center.z, stableFit ? 1.0f : 0.0f);
}

// count must be 1, 2 or 4, as no other has inner fractions here. Each cascade is twice as long as
// the one before: four from 0 to 150 split at 10, 30 and 70. Entries past count aren't written.
void CalculateCascadeSplits(float nearPlane, float farPlane, int count, float outSplits[5],
                            float outFractions[5])
{
    outFractions[0] = 0.0f;
    if (count == 2)
        outFractions[1] = 1.0f / 3.0f;
    else if (count == 4)
    {
        outFractions[1] = 1.0f / 15.0f;
        outFractions[2] = 3.0f / 15.0f;
        outFractions[3] = 7.0f / 15.0f;
    }
    outFractions[count] = 1.0f;
    for (int i = 0; i <= count; ++i)
        outSplits[i] = nearPlane + (farPlane - nearPlane) * outFractions[i];
}

void SetupShadowCascades(const Light& light, ShadowCullData& data, Matrix4x4f outMatrices[kMaxShadowCascades])
{
    // A resolution outside the four levels would shift by a negative amount.
    data.resolutionShift = 3 - std::clamp(light.GetShadowResolution(), 0, 3);

    const Camera& camera = *static_cast<const Camera*>(data.camera);
    int count = 1;
    if (light.GetType() == kLightDirectional && !camera.GetOrthographic())
    {
        const QualitySettings* quality = GetQualitySettingsPtr();
        if (GetGfxDevice().GetRenderer() != kGfxRendererOpenGLES20 && quality != nullptr)
            count = quality->GetCurrent().shadowCascades;
        // CalculateCascadeSplits has no fractions for other counts.
        if (count != 2 && count != 4)
            count = 1;
    }
    CalculateCascadeSplits(data.cameraNear, data.shadowDistance, count, data.splitDistances,
                           data.splitFractions);
    // Unused entries keep growing past the shadow distance instead of holding old values: one
    // cascade to 100 is followed by 110, 121 and 133.1.
    for (int i = count + 1; i < 5; ++i)
    {
        data.splitDistances[i] = data.splitDistances[i - 1] * 1.1f;
        data.splitFractions[i] = data.splitFractions[i - 1] * 1.1f;
    }
    data.cascadeCount = count;

    for (Vector4f& sphere : data.cascadeSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, -std::numeric_limits<float>::infinity());
    for (int i = count; i < kMaxShadowCascades; ++i)
        std::memset(outMatrices[i].GetPtr(), 0, sizeof(float) * 16);
}

namespace
{
// Rounds up and keeps exact powers: 1024 stays, 1025 becomes 2048, and 0 or less gives 1. value
// must not exceed 2^30, or the doubling overflows.
int NextPowerOfTwo(int value)
{
    int power = 1;
    while (power < value)
        power *= 2;
    return power;
}
} // namespace

int CalculateShadowMapSize(const Light& light, const ShadowCullData& data)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool bigVideoMemory = caps.videoMemoryMB >= 480.0f;
    const float* rect = light.GetScreenRect();
    const float rectPixels = std::max(rect[2] * float(data.pixelWidth), rect[3] * float(data.pixelHeight));

    float requested = 128.0f;
    int minimum = 1;
    int maximum = std::numeric_limits<int>::max();
    switch (light.GetType())
    {
    case kLightSpot:
        requested = 2.0f * rectPixels;
        minimum = 16;
        maximum = std::min(bigVideoMemory ? 2048 : 1024, caps.maxRenderTextureSize);
        break;
    case kLightDirectional:
        requested = 3.8f * float(std::max(data.pixelWidth, data.pixelHeight));
        minimum = 32;
        maximum = std::min(bigVideoMemory ? 4096 : 2048, caps.maxRenderTextureSize);
        break;
    case kLightPoint:
        requested = rectPixels;
        minimum = 16;
        maximum = std::min(bigVideoMemory ? 1024 : 512, caps.maxCubeMapSize);
        break;
    default:
        break;
    }
    // Rounding comes before the shift, so each step of the shift halves the size. A directional
    // light at 1920 pixels asks for 7296, rounds to 8192, and a shift of 1 gives 4096.
    // SetupShadowCascades sets the shift and must have run.
    const int size = NextPowerOfTwo(int(requested)) >> data.resolutionShift;
    // The maximum is applied last, so a device limit wins even over the minimum.
    return std::min(std::max(size, minimum), maximum);
}
