#pragma once
// The shadow helpers that lighting needs before shadow maps exist: the camera's shadow cull record,
// the shadow distance and range test, the spot light's pyramid and a light's screen rectangle, and
// the shadow keywords of a render without shadows.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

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
};

// The smaller of the camera's far plane and the quality level's shadow distance.
float GetShadowDistance(const Camera& camera);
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
// Real-time shadows are not drawn yet.
bool PlatformSupportsShadows();
