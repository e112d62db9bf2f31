/*
 * Renders the shadow map of one light and hands the shaders the matrices to look it up.
 * RenderShadowMap splits the view into cascades, picks a size and format within a memory budget,
 * culls the casters and then branches by light type: a directional light fits a box per cascade
 * into cells of one texture, a spot light draws once, and a point light draws six cube faces. The
 * fits are all made before casters are assigned to cascades, since the assignment reads them. The
 * steps share the cull data, which collects the cascade spheres, and the device's view and
 * projection, which must be set before the casters are drawn.
 */
#include "Runtime/Camera/RenderLoops/ShadowMapRendering.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightingShaderParams.h"
#include "Runtime/Camera/RenderLoops/ShadowCasterCulling.h"
#include "Runtime/Geometry/FrustumCorners.h"
#include "Runtime/Geometry/PolygonClipping.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/ShaderNames.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/HookTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The farthest depth in each channel, so texels that no caster covers read as unshadowed.
const float kShadowClearColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The offset selects a vector following the named one, as the split spheres need.
void SetLightingVector(LightingVector which, float x, float y, float z, float w, int offset = 0)
{
    float* v = GetLightingVector(which, offset);
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = w;
}

// Takes clip space (-1..1) to texture space (0..1) in x, y and depth.
Matrix4x4f ShadowBiasMatrix()
{
    Matrix4x4f bias;
    bias.SetIdentity();
    for (int i = 0; i < 3; ++i)
    {
        bias.Get(i, i) = 0.5f;
        // The shift sits in the column multiplied by w, so it survives the perspective divide: x
        // becomes 0.5 * x + 0.5 * w, which divides to 0.5 * x / w + 0.5.
        bias.Get(i, 3) = 0.5f;
    }
    return bias;
}

// Applied to a point from right to left: view, projection, then the move into texture space.
Matrix4x4f WorldToShadow(const Matrix4x4f& projection, const Matrix4x4f& view)
{
    Matrix4x4f projectionView, result;
    MultiplyMatrices4x4(projection, view, projectionView);
    MultiplyMatrices4x4(ShadowBiasMatrix(), projectionView, result);
    return result;
}

// A rough size of the map with its depth buffer, in KB, to keep it within the memory budget.
int EstimateShadowMapKB(int width, int height, bool cube)
{
    const long long pixels = static_cast<long long>(width) * height;
    // Four bytes per pixel for each face plus one depth buffer shared by all faces. A 1024x1024
    // map comes to 8192 KB, a cube of that size to 28672 KB. The 64-bit product keeps large sizes
    // from overflowing.
    const long long bytes = pixels * 4 * (cube ? 6 : 1) + pixels * 4;
    return int(bytes / 1024);
}

// How far along the shadow distance the stable fit's sphere has its centre: 60 degrees give (1 -
// 1/3) * 0.4, about 0.27. The result stays within 0 to 0.4, which keeps 1 - 2k positive under the
// square root in FitDirectionalCascade.
float ShadowSphereOffsetFactor(const Camera& camera)
{
    return std::clamp(1.0f - camera.GetFov() / 180.0f, 0.0f, 1.0f) * 0.4f;
}

// The result of fitting one cascade. While empty is set the matrices are not for drawing. The
// worldToShadow matrix covers the whole 0 to 1 square; the cascade's cell in the map is applied
// later.
struct CascadeFit
{
    Matrix4x4f view;
    Matrix4x4f projection;
    Matrix4x4f worldToShadow;
    float nearDistance; // along the view, of the slice this cascade covers
    float farDistance;
    bool empty;
};

// Fits cascade n of a directional light around its slice of the camera's shadow range; the sphere
// of the stable fit goes to the cull data.
CascadeFit FitDirectionalCascade(ShadowCullData& data, const Light& light, int n, float cellWidth,
                                 float cellHeight, const MinMaxAABB& casterBounds,
                                 const MinMaxAABB& receiverBounds)
{
    CascadeFit fit = {};
    fit.empty = true;
    const Camera& camera = *static_cast<const Camera*>(data.camera);
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Mode 0 fits the box tightly around receivers in the slice, mode 1 around a sphere that keeps
    // its size as the camera turns, and other values around the slice's corners. Without quality
    // settings mode 0 applies.
    const int projectionMode = quality != nullptr ? quality->GetCurrent().shadowProjection : 0;
    const bool stableFit = projectionMode == 1;
    const float nearPlane = data.cameraNear;
    const float farPlane = data.cameraFar;

    Matrix4x4f implicitProjection, inverseProjection;
    camera.CalculateProjectionMatrix(nearPlane, farPlane, implicitProjection);
    InvertMatrix4x4(implicitProjection, inverseProjection);

    float rangeFactor = 1.0f;
    if (stableFit)
    {
        const float k = ShadowSphereOffsetFactor(camera);
        Vector3f farCorner;
        inverseProjection.PerspectiveMultiplyPoint3(Vector3f(1, 1, 1), farCorner);
        const float c = Magnitude(farCorner) / farPlane;
        // Solves for the depth at which the frustum's corners meet a sphere centred at k times the
        // shadow distance with radius (1 - k) times it, so the sphere ends exactly at that
        // distance on the view axis. For 90 degrees and a square view, k is 0.2 and c * c is 3,
        // giving about 0.519: at distance 100 the corners lie at depth 51.9, 80 units from the
        // centre at depth 20.
        rangeFactor = (k + std::sqrt(k * k + c * c * (1.0f - 2.0f * k))) / (c * c);
    }
    const float ratio = (rangeFactor * data.shadowDistance - nearPlane) / (farPlane - nearPlane);
    // Shadows that end at or before the near plane give an empty fit. Written as a negation, the
    // test also catches a value that is not a number.
    if (!(ratio > 0.00001f))
        return fit;

    Vector3f corners[8];
    // The stable fit works in view space, where the corners do not depend on where the camera
    // stands or looks; the other modes take world-space corners.
    GetFrustumCorners(stableFit ? inverseProjection : data.clipToWorld, corners);
    // The split fractions cover the shadow range, and the ratio maps them to the whole frustum.
    // With near 1, far 101, shadow distance 51 and a factor of 1 the ratio is 0.5, so a split at
    // 0.25 becomes 0.125 and lies at depth 1 + 12.5 = 13.5.
    const float f0 = ratio * data.splitFractions[n];
    const float f1 = ratio * data.splitFractions[n + 1];
    Vector3f slice[8];
    LerpFrustumCorners(corners, f0, f1, slice);
    fit.nearDistance = nearPlane + f0 * (farPlane - nearPlane);
    fit.farDistance = nearPlane + f1 * (farPlane - nearPlane);

    const Transform& lightTransform = light.GetGameObject().GetComponent<Transform>();
    const Vector3f right = lightTransform.TransformDirection(Vector3f(1, 0, 0));
    const Vector3f up = lightTransform.TransformDirection(Vector3f(0, 1, 0));
    const Vector3f forward = lightTransform.TransformDirection(Vector3f(0, 0, 1));

    Vector3f hull[kMaxFrustumBoxHullPoints];
    int hullCount = 0;
    if (projectionMode == 0)
    {
        hullCount = CalculateFrustumBoxHullPoints(slice, forward, receiverBounds, hull);
        // No receiver lies in this slice, so the fit stays empty and the caller draws nothing for
        // it.
        if (hullCount == 0)
        {
            fit.projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
            return fit;
        }
    }

    const Vector3f casterCenter = casterBounds.GetCenter();
    // A reference point on the light's side of the casters. The extents below are measured from it
    // and it is added back into the box's centre.
    const Vector3f origin = casterCenter - forward * (1.2f * Magnitude(casterBounds.GetExtent()));
    MinMaxAABB all;
    CombineMinMaxAABB(all, casterBounds, receiverBounds);
    Vector3f allCorners[8];
    all.GetVertices(allCorners);
    // The depth range spans casters and receivers together, not just the slice, so an object far
    // towards the light still falls inside the box and throws its shadow into it.
    float minDepth = 1e30f, maxDepth = -1e30f;
    for (const Vector3f& corner : allCorners)
    {
        const float depth = Dot(corner - origin, forward);
        minDepth = std::min(minDepth, depth);
        maxDepth = std::max(maxDepth, depth);
    }
    const float halfDepth = 0.5f * (maxDepth - minDepth);
    const float depthCenter = 0.5f * (maxDepth + minDepth);

    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    auto extend = [&](const Vector3f& p)
    {
        const float x = Dot(p - origin, right);
        const float y = Dot(p - origin, up);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    if (projectionMode == 0)
        for (int i = 0; i < hullCount; ++i)
            extend(hull[i]);
    else if (stableFit)
    {
        Vector3f sphereCenter;
        float radius;
        BoundingSphereOfFrustumCorners(slice, sphereCenter, radius);
        const Vector3f worldCenter = camera.GetCameraToWorldMatrix().MultiplyPoint3(sphereCenter);
        // The sphere is kept in world space with its squared radius, for AssignCastersToCascades.
        data.cascadeSpheres[n] = Vector4f(worldCenter.x, worldCenter.y, worldCenter.z, radius * radius);
        const float x = Dot(worldCenter - origin, right);
        const float y = Dot(worldCenter - origin, up);
        minX = x - radius;
        maxX = x + radius;
        minY = y - radius;
        maxY = y + radius;
        // View-space z is negative in front of the camera, hence the absolute value. The sphere
        // reaches beyond the slice, and the stored end follows it up to the shadow distance.
        fit.farDistance = std::min(std::fabs(sphereCenter.z) + radius, data.shadowDistance);
    }
    else
        for (const Vector3f& corner : slice)
            extend(corner);

    const float width = maxX - minX;
    const float height = maxY - minY;
    Vector3f center =
        origin + right * (0.5f * (minX + maxX)) + up * (0.5f * (minY + maxY)) + forward * depthCenter;
    // Moving the box by whole texels keeps the shadow edges still while the camera moves.
    const float texelX = width / cellWidth;
    const float texelY = height / cellHeight;
    // With a box 102.4 units wide and 1024 texels, a texel is 0.1 units; a centre at 5.03 along
    // the right axis has a remainder of 0.03 and moves to 5.0. A flat box would mean a remainder
    // by zero, hence the test.
    if (texelX > 0.0f)
        center -= right * std::fmod(Dot(center, right), texelX);
    if (texelY > 0.0f)
        center -= up * std::fmod(Dot(center, up), texelY);
    // Together with the projection's near and far distances this encloses the depth range with
    // some room behind: for a half depth of 50 the eye is 55 before the centre, near is 5 and far
    // is 110, covering 50 before to 55 behind the centre.
    const Vector3f eye = center - forward * (1.1f * halfDepth);

    fit.projection.SetOrtho(-0.5f * width, 0.5f * width, -0.5f * height, 0.5f * height, 0.1f * halfDepth,
                            2.2f * halfDepth);
    // The light looks along its forward axis; the view looks down its negative z.
    Matrix4x4f lightMatrix;
    lightMatrix.SetIdentity();
    const Vector3f back = -forward;
    for (int i = 0; i < 3; ++i)
    {
        lightMatrix.Get(i, 0) = right[i];
        lightMatrix.Get(i, 1) = up[i];
        lightMatrix.Get(i, 2) = back[i];
        lightMatrix.Get(i, 3) = eye[i];
    }
    // The matrix places the light's camera in the world; its inverse takes world points into that
    // camera's space.
    InvertMatrix4x4(lightMatrix, fit.view);
    fit.worldToShadow = WorldToShadow(fit.projection, fit.view);
    fit.empty = false;
    return fit;
}

// With more than one cascade, or the stable fit, a caster is drawn only into the cascades it can reach.
void AssignCastersToCascades(ShadowCasters& casters, const CascadeFit fits[], int count, const Light& light,
                             const ShadowCullData& data)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool stableFit = quality != nullptr && quality->GetCurrent().shadowProjection == 1;
    // Returning here leaves the masks as AddShadowCaster set them, with bit 0 alone, which is the
    // single cascade.
    if (!stableFit && count == 1)
        return;
    const Transform& lightTransform = light.GetGameObject().GetComponent<Transform>();
    const Vector3f right = lightTransform.TransformDirection(Vector3f(1, 0, 0));
    const Vector3f up = lightTransform.TransformDirection(Vector3f(0, 1, 0));
    const Vector3f forward = lightTransform.TransformDirection(Vector3f(0, 0, 1));
    for (ShadowCaster& caster : casters)
        caster.cascadeMask = (1u << count) - 1u;

    if (stableFit)
        for (ShadowCaster& caster : casters)
        {
            const Vector3f c = caster.worldBounds.GetCenter();
            const float r = Magnitude(caster.worldBounds.GetExtent());
            for (int n = 0; n < count; ++n)
            {
                if (fits[n].empty)
                    continue;
                const Vector4f& sphere = data.cascadeSpheres[n];
                const Vector3f d = c - Vector3f(sphere.x, sphere.y, sphere.z);
                const float dx = Dot(d, right), dy = Dot(d, up);
                // Only the distance across the light's direction counts, as a caster may stand any
                // way up the light and still shadow the sphere. With a caster radius of 2 and a
                // squared sphere radius of 100 the reach is 12, so one 13 units to the side is
                // dropped.
                const float reach = r + std::sqrt(std::max(sphere.w, 0.0f));
                if (dx * dx + dy * dy > reach * reach)
                    caster.cascadeMask &= ~(1u << n);
            }
        }
    if (count == 1)
        return;
    for (int n = 0; n < count; ++n)
    {
        if (fits[n].empty)
            continue;
        Plane frustum[kPlaneFrustumNum];
        std::copy(data.shadowCullPlanes, data.shadowCullPlanes + kPlaneFrustumNum, frustum);
        // Moves the near plane forward to the slice's start: with the near plane at 0.3 and a
        // split at 10 the distance drops by 9.7.
        frustum[kPlaneFrustumNear].distance -= data.splitDistances[n] - data.cameraNear;
        frustum[kPlaneFrustumFar] =
            Plane(-data.viewDirection, data.baseFarDistance + data.splitDistances[n + 1]);
        // The side planes were already applied when the casters were culled. The same holds for
        // the near end of the first cascade and the far end of the last, so only the cuts between
        // cascades are tested.
        const bool skip[kPlaneFrustumNum] = {true, true, true, true, n == 0, n == count - 1};
        Plane planes[kMaxShadowCasterPlanes];
        // The scales carry the camera's near and far corners to the slice's ends: with near 0.5
        // and a split at 10 the near corners move out twentyfold.
        const int planeCount = CalculateShadowCasterPlanes(
            frustum, data.clipToWorld, data.viewPosition, data.splitDistances[n] / data.cameraNear,
            data.splitDistances[n + 1] / data.cameraFar, true, forward, planes, skip);
        // Bits are only cleared, so under the stable fit a caster must pass both this test and the
        // sphere test to stay in a cascade.
        for (ShadowCaster& caster : casters)
            if (!IntersectAABBPlaneBounds(caster.worldBounds, planes, planeCount))
                caster.cascadeMask &= ~(1u << n);
    }
}

void RenderDirectionalShadowMap(ShadowCullData& data, const Light& light, RenderTexture& map,
                                const MinMaxAABB& casterBounds, const MinMaxAABB& receiverBounds,
                                ShadowCasters& casters, const ShadowCasterParts& parts,
                                Matrix4x4f outMatrices[kMaxShadowCascades])
{
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(&map);
    device.Clear(kGfxClearAll, kShadowClearColor, 1.0f, 0);
    const int count = data.cascadeCount;
    // One cascade fills the map, two lie side by side and four form a square of two by two.
    const int columns = count == 1 ? 1 : 2;
    const int rows = count == 4 ? 2 : 1;
    const int cellWidth = map.GetDataWidth() / columns;
    const int cellHeight = map.GetDataHeight() / rows;

    CascadeFit fits[kMaxShadowCascades];
    for (int n = 0; n < count; ++n)
    {
        // A radius of 1e9, in effect no limit, remains for cascades whose fit sets no sphere.
        data.cascadeSpheres[n] = Vector4f(0, 0, 0, 1e18f);
        fits[n] = FitDirectionalCascade(data, light, n, float(cellWidth), float(cellHeight), casterBounds,
                                        receiverBounds);
        outMatrices[n] = fits[n].worldToShadow;
    }
    // Needs all fits and spheres, so it cannot move into the loop above.
    AssignCastersToCascades(casters, fits, count, light, data);

    for (int n = 0; n < count; ++n)
    {
        const bool hasCasters = !fits[n].empty && std::any_of(casters.begin(), casters.end(),
                                                              [n](const ShadowCaster& c)
                                                              { return (c.cascadeMask & (1u << n)) != 0; });
        if (!hasCasters)
        {
            // Nothing is drawn, so the cell keeps its cleared depth. The identity replaces a
            // matrix that may belong to an empty fit.
            outMatrices[n].SetIdentity();
            continue;
        }
        const CascadeFit& fit = fits[n];
        device.SetViewMatrix(fit.view.GetPtr());
        device.SetProjectionMatrix(fit.projection.GetPtr());
        // The depth scale of an orthographic projection is -2 / (far - near), so this turns the
        // bias from world units into clip depth: over a range of 105 units, 0.05 becomes about
        // 0.00095.
        SetLightingVector(kLightingLightShadowBias,
                          -fit.projection.Get(2, 2) * light.GetShadowSettings().m_Bias, 1, 0, 0);
        GetGlobalProperties().SetVector(kPropShadowProjectionParams, 0.0f, fit.nearDistance, fit.farDistance,
                                        0.0f);

        const int column = n % columns;
        const int row = n / columns;
        // A single cascade keeps a one-texel border, so lookups clamped at the edge read "no shadow".
        const int inset = count == 1 ? 1 : 0;
        const int x = column * cellWidth + inset, y = row * cellHeight + inset;
        const int width = cellWidth - 2 * inset, height = cellHeight - 2 * inset;
        // Lookups land where the casters are drawn: in the cascade's cell, within its border.
        const float mapWidth = float(map.GetDataWidth()), mapHeight = float(map.GetDataHeight());
        // Squeezes the 0 to 1 square into the viewport's part of the map. For the second of two
        // cascades, 1024 wide in a 2048 map, scale and shift are both 0.5 in x, so 0.2 becomes
        // 0.6. A single 1024 map gets 1022/1024 and 1/1024 for its border. This must match the
        // viewport set below, or lookups miss the drawn depth.
        Matrix4x4f cell;
        cell.SetIdentity();
        cell.Get(0, 0) = float(width) / mapWidth;
        cell.Get(1, 1) = float(height) / mapHeight;
        cell.Get(0, 3) = float(x) / mapWidth;
        cell.Get(1, 3) = float(y) / mapHeight;
        MultiplyMatrices4x4(cell, fit.worldToShadow, outMatrices[n]);
        device.SetViewport(x, y, width, height);
        DrawShadowCasters(n, casters, parts);
    }
}

// Sets the device up for the whole map and writes the one matrix that a spot light uses. The view
// is built as in CullCasterNode, with the light's forward axis mirrored.
void SetupSpotLightShadow(const Light& light, Matrix4x4f& outMatrix)
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f worldToLight, flip, view, projection;
    light.GetGameObject().GetComponent<Transform>().GetWorldToLocalMatrixNoScale(worldToLight);
    flip.SetScale(Vector3f(1, 1, -1));
    MultiplyMatrices4x4(flip, worldToLight, view);
    // The near plane grows with the range, 0.4 for a range of 10, which keeps the ratio of far to
    // near at 25 and so the depth precision alike for lights of any size.
    const float nearPlane = 0.04f * light.GetRange();
    const float farPlane = light.GetRange();
    projection.SetPerspective(light.GetSpotAngle(), 1.0f, nearPlane, farPlane);
    device.SetViewMatrix(view.GetPtr());
    device.SetProjectionMatrix(projection.GetPtr());
    SetLightingVector(kLightingLightShadowBias, light.GetShadowSettings().m_Bias, 0, 0, 0);
    outMatrix = WorldToShadow(projection, view);
    GetGlobalProperties().SetVector(kPropShadowProjectionParams, 0.0f, nearPlane, farPlane, 0.0f);
}

// Sets the view and projection for one cube face, numbered 0 to 5 in the order of the tables
// below. RenderPointShadowMap reads both back from the device.
void SetupPointLightFace(int face, const Vector3f& position, float range)
{
    // Look and up directions of the cube faces +x, -x, +y, -y, +z, -z.
    static const Vector3f kLook[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                      Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    static const Vector3f kUp[6] = {Vector3f(0, -1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1),
                                    Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(0, -1, 0)};
    const Vector3f look = kLook[face];
    const Vector3f up = kUp[face];
    // For the first face, looking along +x with up at -y, the side axis comes out as -z.
    const Vector3f side = Cross(look, up);
    Matrix4x4f rotation;
    rotation.SetIdentity();
    for (int i = 0; i < 3; ++i)
    {
        // The axes fill the rows rather than the columns, which makes this the inverse of the
        // camera's rotation; the translation by the negated position is applied before it.
        rotation.Get(0, i) = side[i];
        rotation.Get(1, i) = up[i];
        rotation.Get(2, i) = -look[i];
    }
    Matrix4x4f translation, view, projection;
    translation.SetTranslate(-position);
    MultiplyMatrices4x4(rotation, translation, view);
    // The near plane is 0.01, or less for ranges below 1: a range of 0.5 gives 0.005. The far
    // plane lies one percent past the range, so a surface right at the range is not clipped.
    const float nearPlane = std::min(0.01f * range, 0.01f);
    const float farPlane = 1.01f * range;
    // With 90 degrees and a square shape the six faces meet without gap or overlap.
    projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(view.GetPtr());
    device.SetProjectionMatrix(projection.GetPtr());
    GetGlobalProperties().SetVector(kPropShadowProjectionParams, 0.0f, nearPlane, farPlane, 0.0f);
}

void RenderPointShadowMap(const Light& light, RenderTexture& map, ShadowCasters& casters,
                          const ShadowCasterParts& parts)
{
    const Vector3f position = light.GetGameObject().GetComponent<Transform>().GetPosition();
    const float range = light.GetRange();
    // The inverse range lets a shader scale distances to 0 to 1: a range of 20 gives 0.05.
    SetLightingVector(kLightingLightPositionRange, position.x, position.y, position.z, 1.0f / range);
    GfxDevice& device = GetGfxDevice();
    for (int face = 0; face < 6; ++face)
    {
        // Each face is a target of its own, so it is selected and cleared before anything is drawn
        // to it.
        RenderTexture::SetActive(&map, face);
        device.Clear(kGfxClearAll, kShadowClearColor, 1.0f, 0);
        SetupPointLightFace(face, position, range);
        Matrix4x4f viewProjection;
        MultiplyMatrices4x4(Matrix4x4f(device.GetProjectionMatrix()), Matrix4x4f(device.GetViewMatrix()),
                            viewProjection);
        Plane planes[kPlaneFrustumNum];
        ExtractProjectionPlanes(viewProjection, planes);
        // The first four planes are the sides; near and far are left out, as culling already
        // tested the casters against the range. The mask is written anew for each face, using bit
        // 0 for the current one, so a caster across a border is drawn into several faces.
        for (ShadowCaster& caster : casters)
            caster.cascadeMask = IntersectAABBPlaneBounds(caster.worldBounds, planes, 4) ? 1u : 0u;
        DrawShadowCasters(0, casters, parts);
    }
}
// Null until a function is installed; RenderShadowMap then goes without it.
void (*s_CullAllTerrainsShadowCaster)(const Light& light) = nullptr;
} // namespace

// Replaces the function that RenderShadowMap calls before culling casters. Null takes it out
// again.
void SetTerrainShadowCasterCullFunction(void (*cullAllTerrainsShadowCaster)(const Light& light))
{
    RecordHookTableInstalled("TerrainShadowCasterCullFunction", cullAllTerrainsShadowCaster != nullptr);
    s_CullAllTerrainsShadowCaster = cullAllTerrainsShadowCaster;
}

// On success the returned texture is still taken from the pool, and giving it back is up to the
// caller. A null result means there are no shadows to apply, and a map already taken has then been
// returned. The cull data is changed on the way, so its cascade values belong to this light
// afterwards.
RenderTexture* RenderShadowMap(ShadowCullData& data, const MinMaxAABB& receiverBounds,
                               bool excludeLightmapped, const Light& light,
                               Matrix4x4f outMatrices[kMaxShadowCascades])
{
    if (!receiverBounds.IsValid())
        return nullptr;
    // Comes before the sizes, which depend on the cascade count. Two cascades halve the height, so
    // a 2048x1024 map has two square cells of 1024.
    SetupShadowCascades(light, data, outMatrices);
    const int size = CalculateShadowMapSize(light, data);
    int width = size;
    int height = light.GetType() == kLightDirectional && data.cascadeCount == 2 ? size / 2 : size;

    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool point = light.GetType() == kLightPoint;
    if (point && !caps.hasRenderToCubemap)
        return nullptr;
    const int format = point                     ? kRTFormatARGB32
                       : caps.hasNativeShadowMap ? kRTFormatShadowMap
                                                 : kRTFormatDepth;

    const int freeKB = int(caps.videoMemoryMB * 1024.0f) - RenderTexture::GetTotalMemorySize() / 1024;
    // The map may take up to 30 percent of the video memory left. With 200 MB free the limit is
    // 61440 KB: a 4096x4096 map needs 131072 KB and is halved once to 2048x2048 with 32768 KB.
    // With nothing free, no size passes and the loop ends in null.
    const float budgetKB = 0.3f * float(freeKB);
    while (float(EstimateShadowMapKB(width, height, point)) >= budgetKB)
    {
        width /= 2;
        height /= 2;
        if (width < 5 || height < 5)
            return nullptr;
    }

    RenderTexturePool* pool = GetRenderTexturePoolPtr();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* map = pool->GetTemporary(width, height, kDepthFormat24, format,
                                            point ? kTempBufferCubemap : 0, kTempBufferLinear);
    if (map == nullptr)
        return nullptr;
    // Hardware shadow maps filter the results of depth comparisons. In the other formats,
    // filtering would mix stored depths into one that belongs to no surface.
    const bool bilinear =
        format == kRTFormatShadowMap && (caps.hasShadowMapFiltering || light.GetShadows() == 2);
    map->SetFilterMode(bilinear ? kTexFilterBilinear : kTexFilterNearest);
    if (!map->IsCreated() && !map->Create())
    {
        pool->ReleaseTemporary(map);
        return nullptr;
    }

    Camera& camera = *const_cast<Camera*>(static_cast<const Camera*>(data.camera));
    IntermediateRenderers& intermediates = camera.GetIntermediateRenderers();
    // Remembers the list's length before the terrain function runs, so that renderers appended
    // from here on can be removed again. The function has to come before CullShadowCasters, which
    // passes this list to the scene.
    const size_t intermediateCount = intermediates.size();
    if (s_CullAllTerrainsShadowCaster != nullptr)
        s_CullAllTerrainsShadowCaster(light);
    ShadowCasters casters;
    ShadowCasterParts parts;
    casters.reserve(64);
    parts.reserve(64);
    MinMaxAABB casterBounds;
    if (!CullShadowCasters(light, data, excludeLightmapped, casters, parts, casterBounds))
    {
        DeleteRenderersFrom(intermediates, intermediateCount);
        pool->ReleaseTemporary(map);
        return nullptr;
    }

    GfxDevice& device = GetGfxDevice();
    const bool wireframe = device.GetWireframe();
    // Wireframe drawing would leave holes in the shadows, so the map is drawn filled and the
    // setting put back at the end.
    device.SetWireframe(false);
    // The bounds stay empty when every caster is intermediate or outside the view. The receivers'
    // bounds then give the directional fit a usable box.
    if (!casterBounds.IsValid())
        casterBounds = receiverBounds;
    switch (light.GetType())
    {
    case kLightPoint:
        RenderPointShadowMap(light, *map, casters, parts);
        break;
    case kLightSpot:
        // The target has to be active before the clear, which acts on the current one.
        RenderTexture::SetActive(map);
        device.Clear(kGfxClearAll, kShadowClearColor, 1.0f, 0);
        SetupSpotLightShadow(light, outMatrices[0]);
        DrawShadowCasters(0, casters, parts);
        break;
    default:
        RenderDirectionalShadowMap(data, light, *map, casterBounds, receiverBounds, casters, parts,
                                   outMatrices);
        break;
    }
    // Waits until all drawing is done, because the caster list holds plain pointers to these
    // renderers.
    DeleteRenderersFrom(intermediates, intermediateCount);
    device.SetWireframe(wireframe);
    return map;
}

void SetCascadedShadowShaderParams(const Matrix4x4f matrices[kMaxShadowCascades],
                                   const float splitDistances[5],
                                   const Vector4f cascadeSpheres[kMaxShadowCascades])
{
    // Starts at 1: the first cascade's matrix is not written here.
    for (int i = 1; i < kMaxShadowCascades; ++i)
        std::memcpy(GetWorldToShadowMatrixParam(i), matrices[i].GetPtr(), sizeof(float) * 16);
    // Five distances bound four cascades, so the two vectors hold the same list shifted by one.
    // With splits at 0.3, 10, 25, 60 and 150, the second cascade finds 10 in the near vector and
    // 25 in the far one.
    SetLightingVector(kLightingLightSplitsNear, splitDistances[0], splitDistances[1], splitDistances[2],
                      splitDistances[3]);
    SetLightingVector(kLightingLightSplitsFar, splitDistances[1], splitDistances[2], splitDistances[3],
                      splitDistances[4]);
    for (int i = 0; i < kMaxShadowCascades; ++i)
        SetLightingVector(kLightingShadowSplitSpheres0, cascadeSpheres[i].x, cascadeSpheres[i].y,
                          cascadeSpheres[i].z, cascadeSpheres[i].w, i);
    // The squared radii once more, gathered in one vector so that four distances can be compared
    // at once.
    SetLightingVector(kLightingShadowSplitSqRadii, cascadeSpheres[0].w, cascadeSpheres[1].w,
                      cascadeSpheres[2].w, cascadeSpheres[3].w);
}
