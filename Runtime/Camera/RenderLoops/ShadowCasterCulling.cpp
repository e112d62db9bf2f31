/*
 * Finds the renderers that can shadow the camera's view for one light, and draws them.
 * CullShadowCasters turns the frustum and the light into a convex set of planes, lets the renderer
 * scene walk its nodes against them, and has a callback refine each hit by flags, layer distances
 * and the light's own shape. The result is two linked lists: casters, and the material parts each
 * caster owns as an index range. Both must stay unchanged in order between culling and drawing.
 * DrawShadowCasters then replays them for the cascade whose bit is set in a caster's mask; the
 * caller sets the target and projection beforehand.
 */
#include "Runtime/Camera/RenderLoops/ShadowCasterCulling.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Renderer/BaseRenderer.h"
#include "Runtime/Renderer/CullResults.h"
#include "Runtime/Renderer/RendererScene.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <cstring>

namespace
{
// Clip-space direction of each frustum face: left, right, bottom, top, near, far.
const Vector3f kFaceDirections[kPlaneFrustumNum] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0),
                                                    Vector3f(0, -1, 0), Vector3f(0, 1, 0),
                                                    Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
// The side planes in the order they follow each other around the frustum: left, bottom, right, top.
const int kSideCycle[4] = {kPlaneFrustumLeft, kPlaneFrustumBottom, kPlaneFrustumRight, kPlaneFrustumTop};

// What the silhouette helpers share for one light. The view position is the fixed point from which
// the frustum's corners are scaled nearer or farther.
struct SilhouetteInput
{
    const Matrix4x4f* clipToWorld;
    Vector3f viewPosition;
    float nearScale;
    float farScale;
    bool directional;
    // The light's forward direction when directional is set, otherwise its position.
    Vector3f lightVector;
};

// Unprojects a clip-space corner and slides it along the ray from the eye, which shortens or
// lengthens the frustum without a new matrix. With farScale 0.1, a far corner 1000 units from the
// eye ends up 100 units from it. Corners with negative z belong to the near plane and take
// nearScale.
Vector3f ScaledEdgeEnd(const SilhouetteInput& in, const Vector3f& clipPoint)
{
    Vector3f world;
    in.clipToWorld->PerspectiveMultiplyPoint3(clipPoint, world);
    const float scale = clipPoint.z < 0.0f ? in.nearScale : in.farScale;
    return in.viewPosition + (world - in.viewPosition) * scale;
}

// The plane through the light and the frustum edge shared by planes a and b, whose ends lie on the
// faces along the third direction e; false when the light runs along the edge.
bool CalculateSilhouettePlane(const SilhouetteInput& in, const Plane frustumPlanes[], int a, int b, int e,
                              Plane& outPlane)
{
    // Adding the two face directions gives the edge's middle in clip space: left and bottom give
    // (-1, -1, 0), and stepping along far gives the ends (-1, -1, -1) and (-1, -1, 1).
    const Vector3f middle = kFaceDirections[a] + kFaceDirections[b];
    const Vector3f end1 = ScaledEdgeEnd(in, middle - kFaceDirections[e]);
    const Vector3f end2 = ScaledEdgeEnd(in, middle + kFaceDirections[e]);
    // Both face normals point into the frustum, so their sum tells which way the new plane must
    // face. This makes the order of the ends irrelevant.
    const Vector3f inward = frustumPlanes[a].normal + frustumPlanes[b].normal;
    if (in.directional)
    {
        const Vector3f cross = Cross(in.lightVector, Normalize(end2 - end1));
        const float length = Magnitude(cross);
        // For a unit light direction this length is the sine of the angle to the edge, so 0.001 is
        // about 0.06 degrees. Below that the normal is too uncertain to use; going without the
        // plane only enlarges the volume.
        if (length < 0.001f)
            return false;
        Vector3f normal = cross / length;
        if (Dot(normal, inward) < 0.0f)
            normal = -normal;
        outPlane = Plane(normal, -Dot(normal, end1));
        return true;
    }
    // For a light with a position, the plane holds both ends of the edge and the light itself, so
    // it opens outwards from the light like the side of a cone.
    const Vector3f normal = Normalize(Cross(end2 - end1, in.lightVector - end1));
    outPlane = Plane(normal, -Dot(normal, end1));
    if (Dot(normal, inward) < 0.0f)
        outPlane = Plane(-normal, Dot(normal, end1));
    return true;
}
} // namespace

// The volume has two kinds of planes: frustum faces with the light on their inner side, beyond
// which nothing can throw a shadow inwards, and planes through the silhouette edges, where such a
// face meets one of the other kind. A point light inside the frustum gives six faces and no edges;
// one outside a single face gives five faces and that face's four edges, nine planes. A plane left
// out for any reason makes the volume larger, so casters may be kept needlessly but not lost.
int CalculateShadowCasterPlanes(const Plane frustumPlanes[kPlaneFrustumNum], const Matrix4x4f& clipToWorld,
                                const Vector3f& viewPosition, float nearScale, float farScale,
                                bool directional, const Vector3f& lightVector,
                                Plane outPlanes[kMaxShadowCasterPlanes],
                                const bool skipPlane[kPlaneFrustumNum])
{
    bool facing[kPlaneFrustumNum];
    bool usable[kPlaneFrustumNum];
    Plane planes[kPlaneFrustumNum];
    int count = 0;
    for (int i = 0; i < kPlaneFrustumNum; ++i)
    {
        planes[i] = frustumPlanes[i];
        usable[i] = true;
        // Light travelling against the inward normal leaves the frustum through this face, so
        // objects beyond it lie downstream and cannot shadow the inside.
        if (directional)
            facing[i] = Dot(planes[i].normal, lightVector) < 0.0f;
        else
        {
            const float s = planes[i].GetDistanceToPoint(lightVector);
            facing[i] = s > -0.01f;
            // A light on the plane cannot tell which side of it shadows come from.
            usable[i] = !(facing[i] && s < 0.01f);
            if (s < 0.0f)
                planes[i].distance -= s;
        }
        if (facing[i] && usable[i] && !skipPlane[i] && count < kMaxShadowCasterPlanes)
            outPlanes[count++] = planes[i];
    }

    const SilhouetteInput input = {&clipToWorld, viewPosition, nearScale, farScale, directional, lightVector};
    auto addSilhouette = [&](int a, int b, int e)
    {
        // An edge between two faces of the same kind is no silhouette. The count is checked here
        // too, so the output array cannot overflow.
        if (count >= kMaxShadowCasterPlanes || facing[a] == facing[b] || !usable[a] || !usable[b])
            return;
        Plane plane;
        if (CalculateSilhouettePlane(input, planes, a, b, e, plane))
            outPlanes[count++] = plane;
    };
    // The four edges running from near to far, each between a side and the next one in the cycle.
    for (int k = 0; k < 4; ++k)
    {
        const int a = kSideCycle[k];
        if (!skipPlane[a])
            addSilhouette(a, kSideCycle[(k + 1) % 4], kPlaneFrustumFar);
    }
    for (int capPlane : {int(kPlaneFrustumNear), int(kPlaneFrustumFar)})
    {
        if (skipPlane[capPlane])
            continue;
        // The cap's edge with each side runs along the direction of the neighbouring side, for
        // example the left edge along bottom to top.
        for (int k = 0; k < 4; ++k)
            addSilhouette(capPlane, kSideCycle[k], kSideCycle[(k + 1) % 4]);
    }
    return count;
}

namespace
{
// Carries the arguments of CullShadowCasters through the scene's untyped callback pointer. It owns
// nothing: the pointers refer to the caller's objects and are used during the cull.
struct CasterCullContext
{
    const ShadowCullData* data;
    const Light* light;
    bool skipLightmapped;
    UInt32 layerMask;
    Vector3f lightPosition;
    ShadowCasters* casters;
    ShadowCasterParts* parts;
    MinMaxAABB* casterBounds;
};

// The tests on the node itself, independent of the light's shape. The layer must lie within 0 to
// 31, as it is both a bit number and an index.
bool IsShadowCaster(const CasterCullContext& context, const SceneNode& node, const AABB& bounds)
{
    const BaseRenderer& renderer = *node.renderer;
    if (!renderer.GetCastShadows())
        return false;
    if (context.skipLightmapped && renderer.GetLightmapIndex() != -1)
        return false;
    if ((context.layerMask & (1u << node.layer)) == 0)
        return false;
    const ShadowCullData& data = *context.data;
    const float layerDistance = data.layerCullDistances[node.layer];
    // Zero means the layer has no distance limit of its own.
    if (layerDistance == 0.0f)
        return true;
    if (data.layerCullSpherical)
        return SqrMagnitude(bounds.GetCenter() - data.viewPosition) <= layerDistance * layerDistance;
    // Keeps a box when some part of it lies before the layer's distance along the view. Looking
    // along +z with baseFarDistance 0 and a layer distance of 50, the plane accepts points up to z
    // = 50.
    const Plane layerFar(-data.viewDirection, data.baseFarDistance + layerDistance);
    return IntersectAABBPlaneBounds(bounds, &layerFar, 1);
}

// Appends the renderer's drawable parts first and then the caster that refers to them, so the
// range from firstPart up to, but not including, endPart is complete when stored.
void AddShadowCaster(CasterCullContext& context, const SceneNode& node, const AABB& bounds, bool growBounds)
{
    BaseRenderer& renderer = *node.renderer;
    const int firstPart = int(context.parts->size());
    for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
    {
        Material* material = renderer.GetMaterial(slot);
        Shader* shader = material != nullptr ? material->GetShader() : nullptr;
        if (shader == nullptr || shader->GetParsedForm() == nullptr)
            continue;
        const int subShader = shader->GetActiveSubShaderIndex();
        if (shader->GetShadowCasterPass(subShader) == nullptr)
            continue;
        context.parts->push_back(
            ShadowCasterPart{renderer.GetSubsetIndex(slot), subShader, shader, material});
    }
    const int endPart = int(context.parts->size());
    // A renderer none of whose materials has a caster pass leaves no entry, so each listed caster
    // has at least one part and does not affect the bounds in vain.
    if (endPart == firstPart)
        return;
    // The mask starts with bit 0 alone. A spot light or a single cascade draws with index 0 and
    // thus needs no further assignment.
    context.casters->push_back(ShadowCaster{&renderer, bounds, firstPart, endPart, 1u});
    if (growBounds)
        context.casterBounds->Encapsulate(bounds);
}

// Called by the scene for nodes that passed the plane test. It returns true when the node passes
// the light's own test, even if AddShadowCaster then finds no part to draw.
bool CullCasterNode(void* userData, const SceneNode& node, const AABB& bounds)
{
    CasterCullContext& context = *static_cast<CasterCullContext*>(userData);
    if (!IsShadowCaster(context, node, bounds))
        return false;
    switch (context.light->GetType())
    {
    case kLightDirectional:
        // Casters outside the view shadow it all the same but do not widen the map.
        AddShadowCaster(context, node, bounds,
                        IntersectAABBPlaneBounds(bounds, context.data->cameraCullPlanes, kPlaneFrustumNum));
        return true;
    case kLightPoint:
    {
        if (!IntersectSphereAABB(Sphere(context.lightPosition, context.light->GetRange()), bounds))
            return false;
        AddShadowCaster(context, node, bounds, true);
        return true;
    }
    default:
    {
        Matrix4x4f worldToLight;
        context.light->GetGameObject().GetComponent<Transform>().GetWorldToLocalMatrixNoScale(worldToLight);
        Matrix4x4f projection;
        projection.SetPerspective(context.light->GetSpotAngle(), 1.0f, 0.0001f, context.light->GetRange());
        Matrix4x4f flip;
        // The light looks along its positive z, while the projection expects a view down negative
        // z, hence the mirrored axis.
        flip.SetScale(Vector3f(1, 1, -1));
        Matrix4x4f view, cone;
        MultiplyMatrices4x4(flip, worldToLight, view);
        MultiplyMatrices4x4(projection, view, cone);
        Plane conePlanes[kPlaneFrustumNum];
        ExtractProjectionPlanes(cone, conePlanes);
        if (!IntersectAABBPlaneBounds(bounds, conePlanes, kPlaneFrustumNum))
            return false;
        // Intermediate renderers are drawn but do not widen the caster bounds.
        AddShadowCaster(context, node, bounds, !node.intermediate);
        return true;
    }
    }
}
} // namespace

bool CullShadowCasters(const Light& light, const ShadowCullData& data, bool skipLightmapped,
                       ShadowCasters& outCasters, ShadowCasterParts& outParts, MinMaxAABB& outCasterBounds)
{
    Camera& camera = *const_cast<Camera*>(static_cast<const Camera*>(data.camera));
    // A layer has to be enabled in both the camera and the light to cast.
    const UInt32 layerMask = camera.GetCullingMask() & light.GetCullingMask();
    if (data.cameraNear >= data.shadowDistance || layerMask == 0)
        return false;

    const Transform& lightTransform = light.GetGameObject().GetComponent<Transform>();
    const bool directional = light.GetType() == kLightDirectional;
    const Vector3f lightVector =
        directional ? lightTransform.TransformDirection(Vector3f(0, 0, 1)) : lightTransform.GetPosition();
    const bool noSkip[kPlaneFrustumNum] = {};
    CullingParameters parameters;
    // The near corners stay where they are, while the far ones are pulled in to the shadow
    // distance: a ratio of 0.05 puts them at a twentieth of their distance from the eye.
    parameters.cullingPlaneCount = CalculateShadowCasterPlanes(
        data.shadowCullPlanes, data.clipToWorld, data.viewPosition, 1.0f, data.shadowDistanceOverFar,
        directional, lightVector, parameters.cullingPlanes, noSkip);
    parameters.cullingMask = layerMask;
    // The scene applies no layer distances here, because IsShadowCaster measures them from the
    // camera's position, whereas this cull is placed at the light.
    parameters.layerCull = kLayerCullNone;
    parameters.position = lightTransform.GetPosition();
    // Levels of detail are the camera's: a caster throws the shadow of the level the camera draws. From
    // the light's position (meaningless for a directional light) a shadow could show, and the scene
    // report as visible, a level the camera has culled.
    parameters.lodPosition = data.viewPosition;
    parameters.lodFieldOfView = camera.GetFov();
    parameters.orthoSize = camera.GetOrthographicSize();
    parameters.isOrthographic = camera.GetOrthographic();
    parameters.cameraPixelHeight = data.pixelHeight;

    CasterCullContext context = {
        &data,       &light,    skipLightmapped, layerMask, lightTransform.GetPosition(),
        &outCasters, &outParts, &outCasterBounds};
    GetRendererScene().CullRenderers(parameters, CullCasterNode, &context,
                                     &camera.GetIntermediateRenderers());
    return !outCasters.empty();
}

void DrawShadowCasters(int cascade, const ShadowCasters& casters, const ShadowCasterParts& parts)
{
    GfxDevice& device = GetGfxDevice();
    float savedWorld[16], savedView[16];
    // The getters hand out pointers, so the values are copied before the loop replaces the world
    // matrix.
    std::memcpy(savedWorld, device.GetWorldMatrix(), sizeof(savedWorld));
    std::memcpy(savedView, device.GetViewMatrix(), sizeof(savedView));
    // Parts in a row with the same material and subshader share one application of the caster pass:
    // applying it again would only set the same program, values and textures once more, a draw's worth of
    // work in the engine and the driver. A renderer's own values change them, so the part after it
    // applies the pass again.
    const ShadowCasterPart* applied = nullptr;
    const ChannelAssigns* channels = nullptr;
    for (const ShadowCaster& caster : casters)
    {
        if ((caster.cascadeMask & (1u << cascade)) == 0)
            continue;
        // The transform data must be brought up to date before it is read for the world matrix.
        caster.renderer->RefreshTransformInfo();
        const TransformInfo& info = caster.renderer->GetTransformInfo();
        for (int p = caster.firstPart; p < caster.endPart; ++p)
        {
            const ShadowCasterPart& part = parts[p];
            // The world matrix is set for each part, even when the pass is shared, since only the
            // pass is common to different renderers.
            device.SetWorldMatrixAndType(info.worldMatrix.GetPtr(), int(info.transformType));
            if (applied == nullptr || applied->material != part.material ||
                applied->subShaderIndex != part.subShaderIndex)
            {
                channels = part.material->SetShadowCasterPass(part.subShaderIndex);
                applied = &part;
            }
            // A null result is remembered together with the material, so following parts with the
            // same pass are skipped without another attempt.
            if (channels == nullptr)
                continue;
            caster.renderer->Render(part.subsetIndex, *channels);
            if (caster.renderer->GetCustomProperties() != nullptr)
                applied = nullptr;
        }
    }
    // The view goes back first and then the world matrix. The projection is left as the caller set
    // it.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrixAndType(savedWorld, 0);
}
