#pragma once
// Per-camera light culling: every listed light that can light anything for the camera gets a
// VisibleLight record, in list order. Lights that cannot be pixel lights are recorded too (visible
// false): they may still light objects per vertex or through spherical harmonics.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Light;
struct ShadowCullData;

struct VisibleLight
{
    Light* light;
    bool inShadowRange; // the volume starts within the shadow distance (and the culling sphere)
    bool visible;       // may be a pixel light for this camera
    float viewDepth;    // view direction . (position - camera position); -infinity for directional
    AABB bounds;        // world bounds of the volume; infinite for directional lights
};

typedef dynamic_array<VisibleLight> VisibleLightList;

// What the camera hands to the light culling.
struct LightCullingParameters
{
    Vector3f viewDirection;
    Vector3f viewPosition;
    Plane frustumPlanes[kPlaneFrustumNum]; // world space
    float farPlaneDistance;
    // Screen rectangles and the shadow range test; its shadowDistance is the camera's shadow distance.
    const ShadowCullData* shadowCullData;
    // The optional shadow culling sphere.
    Vector3f shadowCullCenter;
    float shadowCullRadius;
    bool shadowCullSphereEnabled;
};

// Culls the lights of the list starting at firstLight (linked through m_NextInList) into results, which
// it appends to. Writes each recorded light's screen rectangle.
void CullLightsForCamera(const LightCullingParameters& parameters, Light* firstLight,
                         VisibleLightList& results);
