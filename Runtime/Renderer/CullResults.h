#pragma once
// What one cull reads and what it yields: the culling parameters of a view (built by the camera, or by
// the shadow caster culling) and the visible nodes the render loops draw from.

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Renderer/BaseRenderer.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDevice;

// The layer count (kNumLayers) is the tag manager's.
enum
{
    kMaxCullingPlanes = 10
};

// How the per-layer far values of the culling parameters are read.
enum LayerCullMode
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,    // per layer, the distance term of the far plane
    kLayerCullSpherical = 2, // per layer, the distance from the view position; 0 = not culled
};

struct CullingParameters
{
    Vector3f lodPosition;                   // origin of level-of-detail distances
    float lodFieldOfView;                   // vertical field of view in degrees
    float orthoSize;                        // half the view height of an orthographic view
    int cameraPixelHeight;                  // height of the view in pixels, truncated
    Plane cullingPlanes[kMaxCullingPlanes]; // left, right, bottom, top, near, far, then extra planes
    int cullingPlaneCount;
    UInt32 cullingMask;                      // the layers that are culled at all
    float layerFarCullDistances[kNumLayers]; // read as layerCull says
    int layerCull;                           // LayerCullMode
    bool isOrthographic;
    bool useOcclusionCulling;
    const UInt8* lodMasks; // the level mask of each group for this cull; set by the scene while it culls
    void* occlusionQuery;  // the occlusion work buffer while the scene culls; null otherwise
    Matrix4x4f worldToClipMatrix;
    Vector3f position; // the view position

    // Every plane, vector and value zero.
    CullingParameters();
};

// Fills the per-layer far values from a camera's layer cull distances. Spherical: the distances as they
// are. Planar: each layer's far plane distance term, base + the layer's distance (the far plane's for a
// layer distance of 0), base being the far plane's distance term minus the far plane distance.
void SetLayerCullDistances(CullingParameters& parameters, const float layerCullDistances[kNumLayers],
                           bool spherical, float farPlane, float base);

// One renderer seen by one cull. Its placement is copied from the renderer after the cull's script
// messages, so a renderer moved there draws where it was moved to.
struct VisibleNode : TransformInfo
{
    BaseRenderer* renderer; // not owned; valid until the next cull or flush of the list
    float lodFade;          // kLODFadeNone when the renderer is not cross-fading
};
typedef dynamic_array<VisibleNode> VisibleNodes;

// The lodFade of a renderer that is not fading between two levels.
const float kLODFadeNone = 0.999f;

// Before a node is drawn: its inverse scale and level-of-detail fade on the device's per-object vector
// (0, 0, lodFade, inverse scale), and "ENABLE_LOD_FADE" on unless the node is not fading.
void SetupVisibleNodeDeviceParams(GfxDevice& device, float lodFade, float invScale);
