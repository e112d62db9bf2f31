#pragma once
// The shadow helpers: the camera's shadow cull record with its cascade splits, the shadow distance and
// range test, the spot light's pyramid and a light's screen rectangle, the shadow keywords, the fade
// parameters shaders read and the size of a light's shadow map.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Camera;
class Light;

// One per camera render.
struct ShadowCullData
{
    const void* camera;     // the camera being rendered (opaque here)
    Matrix4x4f clipToWorld; // inverse of worldToClip
    Matrix4x4f worldToClip;
    Vector3f viewPosition;
    Vector3f viewDirection; // the camera's forward axis
    int pixelWidth;
    int pixelHeight;
    float layerCullDistances[32];
    bool layerCullSpherical;
    float baseFarDistance;                    // the far plane's base distance term
    Plane cameraCullPlanes[kPlaneFrustumNum]; // far plane at the camera's far plane
    Plane shadowCullPlanes[kPlaneFrustumNum]; // far plane at the shadow distance
    Vector3f shadowCullCenter;                // the stable-fit sphere
    float shadowCullRadius;
    float shadowCullSquareRadius;
    bool useSphereCulling;
    float shadowDistance;
    float cameraNear;
    float cameraFar;
    float shadowDistanceOverFar;
    int cascadeCount;           // 1, 2 or 4
    float splitDistances[5];    // cascade boundaries along the view, from the near plane
    float splitFractions[5];    // the same as fractions of the shadow range
    Vector4f cascadeSpheres[4]; // centre and squared radius of each cascade (stable fit)
    int resolutionShift;        // 3 minus the light's shadow resolution
};

enum
{
    kMaxShadowCascades = 4
};

// The smaller of the camera's far plane and the quality level's shadow distance.
float GetShadowDistance(const Camera& camera);
// The sphere the stable shadow fit keeps shadows in; false (outputs untouched) unless the quality
// level asks for the stable fit.
bool CalculateStableFitSphere(const Camera& camera, Vector3f& outCenter, float& outRadius);
// The cull record of a camera seen from viewPosition.
void SetupShadowCullData(const Camera& camera, const Vector3f& viewPosition, ShadowCullData& data);
// Whether the box lies in the shadow range of the cull data.
bool IsInShadowRange(const ShadowCullData& data, const AABB& bounds);
// The spot light's apex and the four far corners of its pyramid, through lightToWorld.
void CalculateSpotLightPoints(const Light& light, const Matrix4x4f& lightToWorld, Vector3f outPoints[5]);
// The light's normalized screen rectangle (x, y, width, height): its volume clipped by the camera's
// near plane and projected; (0, 0, 1, 1) for directional lights; zero when nothing of it is in front.
void CalculateLightScreenRect(const ShadowCullData& data, const Light& light, const Matrix4x4f& lightToWorld,
                              float outRect[4]);
// "SHADOWS_OFF" on, the six other shadow keywords off.
void SetShadowsOffKeywords();
// The keywords of a light's shadow read from its own map or, screenSpace, from the collected texture.
void SetShadowKeywords(int lightType, int shadowType, bool screenSpace, bool softAllowed);
// What shaders need to fade shadows out towards the shadow distance: fade (1 - strength, far over the
// shadow range, scale, offset) and the fade centre with 1 in w for the stable-fit sphere.
void CalculateShadowFadeParams(const Camera& camera, float strength, Vector4f& outFade,
                               Vector4f& outCenterAndType);
// Cascade boundaries between near and far: count + 1 distances and their fractions of the range.
void CalculateCascadeSplits(float nearPlane, float farPlane, int count, float outSplits[5],
                            float outFractions[5]);
// The cascade count, splits, empty spheres and resolution shift of a light in the cull data; the
// world-to-shadow matrices of the cascades past the count are zeroed.
void SetupShadowCascades(const Light& light, ShadowCullData& data,
                         Matrix4x4f outMatrices[kMaxShadowCascades]);
// The side of the light's square shadow map (before the memory budget) for the cull data's view.
int CalculateShadowMapSize(const Light& light, const ShadowCullData& data);
// Whether the device can draw real-time shadows: render textures with depth, cube targets and programs.
bool PlatformSupportsShadows();
