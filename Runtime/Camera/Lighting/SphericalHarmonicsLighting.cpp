/*
 * Projects lights onto nine spherical-harmonic coefficients per colour channel, then turns the
 * sums into seven shader vectors. AddLightToSH evaluates the basis for the light's direction and
 * adds it times the light's colour at the object, so the caller must initialise the array first.
 * SetSHConstants reads the finished sums and overwrites the shared lighting parameters.
 */
#include "Runtime/Camera/Lighting/SphericalHarmonicsLighting.h"

#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightingShaderParams.h"
#include "Runtime/Utilities/ColorSpace.h"

#include <algorithm>
#include <cmath>

namespace
{
// 16 pi / 17: the clamped-cosine convolution folded into the projection of one light.
const float kSHLightProjection = 2.9567930698394775f;
// A light closer than this to the bounds' centre has no usable direction. The zero vector used
// instead leaves just basis 0 at 0.2821 and basis 6 at -0.3154.
const float kMinSHDirectionLength = 1e-05f;

// The light's colour as it reaches an object whose bounds are info's.
ColorRGBAf GetLightColorForObject(const Light& light, const TransformInfo& info)
{
    const ColorRGBAf color = GammaToActiveColorSpace(light.GetColor());
    if (light.GetType() == kLightDirectional)
        return color * light.GetIntensity();
    // An object larger than the light's reach gets the light scaled down by how much of it is reached.
    const float scale = 1.0f / info.invScale;
    const float objectRadiusSq = SqrMagnitude(info.localAABB.GetExtent() * scale);
    const float rangeSq = light.GetRange() * light.GetRange();
    // With range 2 and half extents of 2 on each axis, 4 < 12, so the intensity falls to a third.
    const float intensity =
        rangeSq < objectRadiusSq ? light.GetIntensity() * rangeSq / objectRadiusSq : light.GetIntensity();
    // The squared radius as a lower limit keeps a light inside the bounds from growing brighter as
    // it nears the centre.
    const float distanceSq =
        std::max(SqrMagnitude(light.GetWorldPosition() - info.worldAABB.GetCenter()), objectRadiusSq);
    return color * (intensity * light.AttenuateApprox(distanceSq));
}
} // namespace

void SHEvaluateBasis9(const Vector3f& d, float outBasis[9])
{
    outBasis[0] = 0.282094806432724f;
    outBasis[1] = -0.48860251903533936f * d.y;
    outBasis[2] = 0.48860251903533936f * d.z;
    outBasis[3] = -0.48860251903533936f * d.x;
    outBasis[4] = 1.0925484895706177f * d.x * d.y;
    outBasis[5] = -1.0925484895706177f * d.y * d.z;
    outBasis[6] = 0.946174681186676f * (d.z * d.z - 0.3333333432674408f);
    outBasis[7] = -1.0925484895706177f * d.x * d.z;
    outBasis[8] = 0.5462742447853088f * (d.x * d.x - d.y * d.y);
}

void AddLightToSH(const Light& light, float sh[27], const TransformInfo& info, float weight)
{
    Vector3f direction;
    if (light.GetType() == kLightDirectional)
    {
        direction = -light.GetWorldForward();
    }
    else
    {
        direction = light.GetWorldPosition() - info.worldAABB.GetCenter();
        const float length = Magnitude(direction);
        direction = length > kMinSHDirectionLength ? direction / length : Vector3f(0, 0, 0);
    }
    const ColorRGBAf color = GetLightColorForObject(light, info);
    const float channels[3] = {color.r * 2.0f * weight, color.g * 2.0f * weight, color.b * 2.0f * weight};
    float basis[9];
    SHEvaluateBasis9(direction, basis);
    for (int k = 0; k < 9; ++k)
    {
        for (int c = 0; c < 3; ++c)
            sh[3 * k + c] += basis[k] * channels[c] * kSHLightProjection;
    }
}

void SetSHConstants(const float sh[27])
{
    static const float kSqrtPi = std::sqrt(3.14159265358979323846f);
    // The basis factors times 1, 2/3 and 1/4 for bands 0, 1 and 2, the cosine's weight per band:
    // c1 is 0.4886 * 2/3 = 0.3257. An ambient of 0.2 stored as 0.2 * 3.5449 comes back as 0.2
    // through c0.
    const float c0 = 1.0f / (2.0f * kSqrtPi);
    const float c1 = std::sqrt(3.0f) / (3.0f * kSqrtPi);
    const float c2 = std::sqrt(15.0f) / (8.0f * kSqrtPi);
    const float c3 = std::sqrt(5.0f) / (16.0f * kSqrtPi);
    float* vectors[7]; // SHAr, SHAg, SHAb, SHBr, SHBg, SHBb, SHC
    GetLightingVectors(kLightingSHAr, 7, vectors);
    for (int c = 0; c < 3; ++c)
    {
        float* a = vectors[c];
        a[0] = -c1 * sh[3 * 3 + c];
        a[1] = -c1 * sh[3 * 1 + c];
        a[2] = c1 * sh[3 * 2 + c];
        // Basis 6 holds z squared minus a third: its constant part goes here as -c3, its z squared
        // part into b[2] as 3 c3.
        a[3] = c0 * sh[c] - c3 * sh[3 * 6 + c];
        float* b = vectors[3 + c];
        b[0] = c2 * sh[3 * 4 + c];
        b[1] = -c2 * sh[3 * 5 + c];
        b[2] = 3.0f * c3 * sh[3 * 6 + c];
        b[3] = -c2 * sh[3 * 7 + c];
    }
    float* shc = vectors[6];
    for (int c = 0; c < 3; ++c)
        shc[c] = 0.5f * c2 * sh[3 * 8 + c];
    shc[3] = 1.0f;
}
