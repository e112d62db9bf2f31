/*
 * Works out which part of a camera's view gets shadows, how much of the screen a light covers, and
 * which shadow shader keywords are on. SetupShadowCullData comes first: it fills the
 * ShadowCullData whose planes, sphere and matrices IsInShadowRange and CalculateLightScreenRect
 * then read. The quality settings choose the shape of the shadow range, either a far plane at the
 * shadow distance or the sphere from CalculateStableFitSphere. The keyword functions don't use
 * that data; they change the global keyword set, and each call replaces the shadow state left by
 * the one before.
 */
#include "Runtime/Camera/Lighting/Shadows.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/PolygonClipping.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

namespace
{
// Same order as the ShadowKeyword enum below, whose values index this list.
const char* const kShadowKeywordNames[] = {"SHADOWS_OFF",  "SHADOWS_DEPTH",         "SHADOWS_SCREEN",
                                           "SHADOWS_CUBE", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE",
                                           "SHADOWS_SOFT"};

// The six faces of the box of +-range around a point light, or the five faces of a spot's pyramid.
int LightVolumePolygons(const Light& light, const Matrix4x4f& lightToWorld, ClipPolygon outPolygons[6])
{
    if (light.GetType() == kLightSpot)
    {
        Vector3f p[5];
        CalculateSpotLightPoints(light, lightToWorld, p);
        const int faces[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}};
        for (int f = 0; f < 4; ++f)
        {
            outPolygons[f].count = 3;
            for (int v = 0; v < 3; ++v)
                outPolygons[f].vertices[v] = p[faces[f][v]];
        }
        outPolygons[4].count = 4;
        for (int v = 0; v < 4; ++v)
            outPolygons[4].vertices[v] = p[1 + v];
        return 5;
    }
    if (light.GetType() == kLightPoint)
    {
        const Vector3f c = lightToWorld.GetPosition();
        const float r = light.GetRange();
        Vector3f corners[8];
        // Bits 0, 1 and 2 of i choose the sign of x, y and z, so corner 5 is (+r, -r, +r). The box
        // follows the world axes, whatever the light's rotation.
        for (int i = 0; i < 8; ++i)
            corners[i] = c + Vector3f((i & 1) ? r : -r, (i & 2) ? r : -r, (i & 4) ? r : -r);
        // Neighbours in a row differ in one bit, so each outline runs along box edges and never
        // cuts across a face.
        const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                 {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (int f = 0; f < 6; ++f)
        {
            outPolygons[f].count = 4;
            for (int v = 0; v < 4; ++v)
                outPolygons[f].vertices[v] = corners[faces[f][v]];
        }
        return 6;
    }
    return 0;
}
// Whether the clip-to-world matrix is a frustum with its apex at the view position: each side edge
// continued from the apex through its near corner must reach its far corner.
bool IsProjectionRegularFrustum(const Matrix4x4f& clipToWorld, const Vector3f& apex, float farOverNear)
{
    const Vector3f clipCorners[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0),
                                     Vector3f(-1, 1, 0)};
    for (const Vector3f& corner : clipCorners)
    {
        Vector3f nearCorner, farCorner;
        clipToWorld.PerspectiveMultiplyPoint3(Vector3f(corner.x, corner.y, -1.0f), nearCorner);
        clipToWorld.PerspectiveMultiplyPoint3(Vector3f(corner.x, corner.y, 1.0f), farCorner);
        // In a true frustum, scaling the near corner's offset from the apex by far / near lands on
        // the far corner: with near 1 and far 100, (0.5, 0.3, 1) must reach (50, 30, 100). The
        // test below compares squares, so its 0.01 allows a miss of a tenth of the edge length.
        const Vector3f extended = apex + (nearCorner - apex) * farOverNear;
        if (SqrMagnitude(extended - farCorner) > 0.01f * SqrMagnitude(farCorner - nearCorner))
            return false;
    }
    return true;
}
} // namespace

// On false the outputs keep what the caller put there, and callers rely on that for their
// defaults.
bool CalculateStableFitSphere(const Camera& camera, Vector3f& outCenter, float& outRadius)
{
    QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetCurrent().shadowProjection != 1)
        return false;
    const float r = std::min(quality->GetShadowDistance(), camera.GetFar());
    // k falls from 0.4 for a very narrow view to 0 at 180 degrees. The centre moves k * r ahead
    // and the radius shrinks by as much, so the sphere ends exactly r in front of the camera: 60
    // degrees and r = 100 give a centre at 26.7 and a radius of 73.3.
    const float k = std::min(std::max(1.0f - camera.GetFov() / 180.0f, 0.0f), 1.0f) * 0.4f;
    const Transform& transform = camera.GetGameObject().GetComponent<Transform>();
    outCenter = transform.GetPosition() + transform.TransformDirection(Vector3f(0, 0, 1)) * (k * r);
    outRadius = r * (1.0f - k);
    return true;
}

float GetShadowDistance(const Camera& camera)
{
    QualitySettings* quality = GetQualitySettingsPtr();
    const float distance = quality != nullptr ? quality->GetShadowDistance() : 0.0f;
    return std::min(camera.GetFar(), distance);
}

void SetupShadowCullData(const Camera& camera, const Vector3f& viewPosition, ShadowCullData& data)
{
    const float shadowDistance = GetShadowDistance(camera);
    const Rectf pixels = camera.GetScreenViewportRect();
    data.camera = &camera;
    data.pixelWidth = int(pixels.width);
    data.pixelHeight = int(pixels.height);
    data.viewPosition = viewPosition;
    data.viewDirection =
        camera.GetGameObject().GetComponent<Transform>().TransformDirection(Vector3f(0, 0, 1));

    data.worldToClip = camera.GetWorldToClipMatrix();
    InvertMatrix4x4(data.worldToClip, data.clipToWorld);
    // A projection that isn't a plain frustum from viewPosition is replaced by one computed from
    // the camera's near and far planes. This must happen before the culling planes are extracted,
    // as they come from worldToClip.
    if (!IsProjectionRegularFrustum(data.clipToWorld, viewPosition, camera.GetFar() / camera.GetNear()))
    {
        Matrix4x4f projection;
        camera.CalculateProjectionMatrix(camera.GetNear(), camera.GetFar(), projection);
        MultiplyMatrices4x4(projection, camera.GetWorldToCameraMatrix(), data.worldToClip);
        InvertMatrix4x4(data.worldToClip, data.clipToWorld);
    }

    ExtractProjectionPlanes(data.worldToClip, data.cameraCullPlanes);
    // With this base, a far plane's signed distance is its range minus the point's depth. At a
    // range of 100, depth 60 gives 40, inside, and depth 120 gives -20, beyond.
    data.baseFarDistance = Dot(data.viewDirection, viewPosition);
    // The far plane faces the camera through the point at the given distance along the view.
    data.cameraCullPlanes[kPlaneFrustumFar] =
        Plane(-data.viewDirection, data.baseFarDistance + camera.GetFar());
    for (int i = 0; i < kPlaneFrustumNum; ++i)
        data.shadowCullPlanes[i] = data.cameraCullPlanes[i];
    data.shadowCullPlanes[kPlaneFrustumFar] =
        Plane(-data.viewDirection, data.baseFarDistance + shadowDistance);

    data.shadowCullCenter = Vector3f(0, 0, 0);
    data.shadowCullRadius = 0.0f;
    data.useSphereCulling = CalculateStableFitSphere(camera, data.shadowCullCenter, data.shadowCullRadius);
    data.shadowCullSquareRadius = data.shadowCullRadius * data.shadowCullRadius;

    std::copy(camera.GetLayerCullDistances(), camera.GetLayerCullDistances() + 32, data.layerCullDistances);
    data.layerCullSpherical = camera.GetLayerCullSpherical();
    data.shadowDistance = shadowDistance;
    data.cameraNear = camera.GetNear();
    data.cameraFar = camera.GetFar();
    data.shadowDistanceOverFar = shadowDistance / camera.GetFar();
}

bool IsInShadowRange(const ShadowCullData& data, const AABB& bounds)
{
    if (!data.useSphereCulling)
    {
        // Only the far plane is tested, so a box beside or behind the camera passes; it can still
        // cast a shadow into the view.
        const Plane& far = data.shadowCullPlanes[kPlaneFrustumFar];
        const Vector3f& e = bounds.GetExtent();
        // Half the box's size along the plane normal. With a reach of 3, a box centred 2 beyond
        // the plane still counts, since -2 + 3 is not negative.
        const float reach =
            std::fabs(far.normal.x) * e.x + std::fabs(far.normal.y) * e.y + std::fabs(far.normal.z) * e.z;
        return far.GetDistanceToPoint(bounds.GetCenter()) + reach >= 0.0f;
    }
    if (SqrMagnitude(bounds.GetCenter() - data.shadowCullCenter) < data.shadowCullSquareRadius)
        return true;
    return IntersectSphereAABB(Sphere(data.shadowCullCenter, data.shadowCullRadius), bounds);
}

void CalculateSpotLightPoints(const Light& light, const Matrix4x4f& lightToWorld, Vector3f outPoints[5])
{
    const float range = light.GetRange();
    // Dividing by the cotangent multiplies by the tangent: a 90 degree spot with range 10 gets s =
    // 10. The base is a square around the cone's circle, its corners in order around the edge, as
    // LightVolumePolygons needs.
    const float s = range / light.GetCotanHalfSpotAngle();
    outPoints[0] = lightToWorld.GetPosition();
    outPoints[1] = lightToWorld.MultiplyPoint3(Vector3f(-s, -s, range));
    outPoints[2] = lightToWorld.MultiplyPoint3(Vector3f(s, -s, range));
    outPoints[3] = lightToWorld.MultiplyPoint3(Vector3f(s, s, range));
    outPoints[4] = lightToWorld.MultiplyPoint3(Vector3f(-s, s, range));
}

void CalculateLightScreenRect(const ShadowCullData& data, const Light& light, const Matrix4x4f& lightToWorld,
                              float outRect[4])
{
    if (light.GetType() == kLightDirectional)
    {
        outRect[0] = 0.0f;
        outRect[1] = 0.0f;
        outRect[2] = 1.0f;
        outRect[3] = 1.0f;
        return;
    }
    ClipPolygon polygons[6];
    const int count = LightVolumePolygons(light, lightToWorld, polygons);
    // Pulled slightly towards the camera so that a volume touching the near plane keeps its rectangle.
    Plane nearPlane = data.cameraCullPlanes[kPlaneFrustumNear];
    nearPlane.distance -= 0.0001f * std::fabs(nearPlane.distance);
    MinMaxAABB bounds;
    ClipPolygonsAndBound(polygons, count, nearPlane, data.worldToClip, bounds);
    // Inverted bounds mean there is nothing to cover; written as a negation, the test also catches
    // NaN.
    if (!(bounds.m_Min.x <= bounds.m_Max.x && bounds.m_Min.y <= bounds.m_Max.y))
    {
        std::fill(outRect, outRect + 4, 0.0f);
        return;
    }
    // Clip space runs from -1 to 1, the rectangle from 0 to 1: x from -0.5 to 0.5 becomes a start
    // of 0.25 and a width of 0.5.
    outRect[0] = (bounds.m_Min.x + 1.0f) * 0.5f;
    outRect[1] = (bounds.m_Min.y + 1.0f) * 0.5f;
    outRect[2] = (bounds.m_Max.x - bounds.m_Min.x) * 0.5f;
    outRect[3] = (bounds.m_Max.y - bounds.m_Min.y) * 0.5f;
}

namespace
{
enum ShadowKeyword
{
    kShadowsOff,
    kShadowsDepth,
    kShadowsScreen,
    kShadowsCube,
    kShadowsSplitSpheres,
    kShadowsNative,
    kShadowsSoft
};

void SetShadowKeyword(ShadowKeyword keyword, bool on)
{
    // Entry 0 doubles as the flag for the whole table: while it is -1, a call looks up all seven.
    static int indices[7] = {-1};
    if (indices[0] == -1)
    {
        for (int i = 0; i < 7; ++i)
            indices[i] = GetShaderKeywordIndex(kShadowKeywordNames[i]);
    }
    if (on)
        EnableShaderKeyword(g_ShaderKeywords, indices[keyword]);
    else
        DisableShaderKeyword(g_ShaderKeywords, indices[keyword]);
}
} // namespace

void SetShadowsOffKeywords()
{
    SetShadowKeyword(kShadowsOff, true);
    for (ShadowKeyword keyword :
         {kShadowsDepth, kShadowsScreen, kShadowsCube, kShadowsSplitSpheres, kShadowsNative, kShadowsSoft})
        SetShadowKeyword(keyword, false);
}

void SetShadowKeywords(int lightType, int shadowType, bool screenSpace, bool softAllowed)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool stableFit = quality != nullptr && quality->GetCurrent().shadowProjection == 1;
    SetShadowKeyword(kShadowsOff, false);
    // Cleared up front because neither branch at the end sets it for the cube case.
    SetShadowKeyword(kShadowsNative, false);
    SetShadowKeyword(kShadowsSoft, shadowType == 2 && softAllowed);
    SetShadowKeyword(kShadowsSplitSpheres, lightType == kLightDirectional && shadowType != 0 && stableFit);
    // Exactly one of screen, cube and depth ends up on; a point light in screen space counts as
    // screen.
    const bool cube = !screenSpace && lightType == kLightPoint;
    SetShadowKeyword(kShadowsScreen, screenSpace);
    SetShadowKeyword(kShadowsCube, cube);
    SetShadowKeyword(kShadowsDepth, !screenSpace && !cube);
    if (screenSpace)
        SetShadowKeyword(kShadowsNative, caps.hasNativeShadowMap && !caps.hasShadowMapFiltering);
    else if (!cube)
        SetShadowKeyword(kShadowsNative, caps.hasNativeShadowMap);
}

// Every capability is required whatever the light type: without rendering to cube maps the answer
// is false even for spot and directional lights.
bool PlatformSupportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.shaderLevel >= 20 && caps.hasFragmentPrograms &&
           caps.supportsRenderTextureFormat[GraphicsCaps::kRenderTextureFormatDepth] && caps.hasRenderToCubemap;
}
