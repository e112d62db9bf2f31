/*
 * Filters the linked lights and appends a record for each one left: a directional light gets a
 * fixed record that needs no geometry, other types are tested as a sphere against the frustum, the
 * shadow range and the screen. A failed test in LocalLightRecord clears a flag but keeps the
 * record. The screen rectangle is written into the Light itself, so it belongs to the camera
 * culled last and two cullings must not overlap.
 */
#include "Runtime/Camera/Lighting/LightCulling.h"

#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/Shadows.h"
#include "Runtime/Geometry/Intersection.h"

#include <algorithm>
#include <limits>

namespace
{
// Lights this dim light nothing a player could see.
const float kMinCulledIntensity = 0.01f;
const float kMinScreenRectSize = 1e-05f;

bool IsCulledOut(const Light& light)
{
    return light.GetType() == kLightArea || light.GetLightmappingForRender() == kLightmappingBakedOnly ||
           light.GetCullingMask() == 0 || light.GetIntensity() < kMinCulledIntensity;
}

VisibleLight DirectionalRecord(Light& light)
{
    light.SetScreenRect(0.0f, 0.0f, 1.0f, 1.0f);
    // The infinite extent keeps the bounds from excluding an object, and the depth of minus
    // infinity sorts before that of a local light.
    const float infinity = std::numeric_limits<float>::infinity();
    return VisibleLight{&light, true, true, -infinity,
                        AABB(Vector3f(0, 0, 0), Vector3f(infinity, infinity, infinity))};
}

VisibleLight LocalLightRecord(const LightCullingParameters& parameters, float shadowDistance, float d0,
                              Light& light)
{
    Matrix4x4f lightToWorld;
    InvertMatrix4x4(light.GetWorldToLocalMatrix(), lightToWorld);
    const Vector3f p = light.GetWorldPosition();
    const bool isSpot = light.GetType() == kLightSpot;
    // The rim of a spot's cone lies farther from the apex than its range: with a half angle of 60
    // degrees and range 10, the radius is 10 * 2 = 20.
    const float r = isSpot ? light.GetRange() * light.GetInvCosHalfSpotAngle() : light.GetRange();

    VisibleLight record{&light, false, IntersectSphereFrustum(p, r, parameters.frustumPlanes),
                        Dot(parameters.viewDirection, p) + d0, AABB(p, Vector3f(r, r, r))};
    float nearestDepth = record.viewDepth - r;
    if (isSpot)
    {
        Vector3f points[5];
        CalculateSpotLightPoints(light, lightToWorld, points);
        MinMaxAABB box;
        float pointsNearest = std::numeric_limits<float>::infinity();
        for (const Vector3f& point : points)
        {
            pointsNearest = std::min(pointsNearest, Dot(parameters.viewDirection, point) + d0);
            box.Encapsulate(point);
        }
        // The sphere and the spot's points each estimate where the volume begins; the larger depth
        // is the tighter one.
        nearestDepth = std::max(nearestDepth, pointsNearest);
        if (nearestDepth > parameters.farPlaneDistance)
            record.visible = false;
        record.bounds = AABB(box.GetCenter(), box.GetExtent());
    }

    record.inShadowRange = shadowDistance > 0.0f && nearestDepth < shadowDistance;
    if (record.inShadowRange && parameters.shadowCullSphereEnabled)
    {
        // Comparing squares avoids a square root: radius 50 and r 10 accept centres up to 60
        // apart.
        const float reach = parameters.shadowCullRadius + r;
        record.inShadowRange = reach * reach >= SqrMagnitude(p - parameters.shadowCullCenter) &&
                               IsInShadowRange(*parameters.shadowCullData, record.bounds);
    }
    // An auto-lightmapped light is baked beyond the shadow distance: there it must not be a pixel light.
    if (light.GetLightmappingForRender() == kLightmappingAuto && !record.inShadowRange)
        record.visible = false;

    if (record.visible)
    {
        float rect[4];
        CalculateLightScreenRect(*parameters.shadowCullData, light, lightToWorld, rect);
        light.SetScreenRect(rect[0], rect[1], rect[2], rect[3]);
        // Written as a negated comparison so that a NaN size also hides the light.
        if (!(rect[2] > kMinScreenRectSize && rect[3] > kMinScreenRectSize))
            record.visible = false;
    }
    else
    {
        // Overwrites the rectangle an earlier camera may have left in the light.
        light.SetScreenRect(0.0f, 0.0f, 0.0f, 0.0f);
    }
    return record;
}
} // namespace

void CullLightsForCamera(const LightCullingParameters& parameters, Light* firstLight,
                         VisibleLightList& results)
{
    // Computed once, so that a point's view depth costs one dot product and one addition.
    const float d0 = -Dot(parameters.viewDirection, parameters.viewPosition);
    const float shadowDistance = parameters.shadowCullData->shadowDistance;
    for (Light* light = firstLight; light != nullptr; light = light->m_NextInList)
    {
        if (IsCulledOut(*light))
            continue;
        if (light->GetType() == kLightDirectional)
            results.push_back(DirectionalRecord(*light));
        else
            results.push_back(LocalLightRecord(parameters, shadowDistance, d0, *light));
    }
}
