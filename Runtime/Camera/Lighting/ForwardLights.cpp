/*
 * Chooses and ranks the lights that reach an object and packs them into a block for the forward
 * loop. FindLightsForObject filters the visible lights and sorts them by importance;
 * FindForwardLightsForObject then deals them out as main light, pixel lights, vertex lights or
 * spherical harmonics. Lights next to a cut-off are given a blend, so that they fade instead of
 * popping when ranks change. The result is a ForwardLightsBlock followed directly by its light
 * pointers, additive ones first, in a growing byte buffer. The records array is scratch space, cut
 * back to its old length before returning.
 */
#include "Runtime/Camera/Lighting/ForwardLights.h"

#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/SphericalHarmonicsLighting.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <algorithm>
#include <cstring>

namespace
{
// Render modes bias the ranking so that forced lights sort above or below every automatic one.
const float kForcePixelBias = 1000.0f;
// Keeps fades from spanning a forced and an automatic light: importances of 1000.5 and 0.4 around
// the faded light lie 1000.1 apart, so no fade is computed.
const float kMaxFadeImportanceSpan = 1000.0f;
const int kMaxVertexLitOnlyLights = 8;
// The constant spherical harmonic is 1 / (2 * sqrt(pi)), about 0.2821, so a colour multiplied by
// this factor is the coefficient that evaluates back to the colour.
const float kTwoSqrtPi = 3.5449078f;

float RenderModeBias(int renderMode)
{
    if (renderMode == kLightRenderModeForcePixel)
        return kForcePixelBias;
    if (renderMode == kLightRenderModeForceVertex)
        return -kForcePixelBias;
    return 0.0f;
}

bool PointLightReachesObject(const Light& light, const TransformInfo& info)
{
    const Matrix4x4f& m = info.worldMatrix;
    const Vector3f offset = light.GetWorldPosition() - m.GetPosition();
    // M^T (p - t), scaled by invScale^2: the light's position in the object's unscaled space.
    const Vector3f local(Dot(m.GetAxisX(), offset), Dot(m.GetAxisY(), offset), Dot(m.GetAxisZ(), offset));
    // The matrix axes have the length of the scale, so the dot products carry that factor once too
    // often, and dividing by its square gives local units. With scale 2 and a light 6 units along
    // x, the dot product is 12 and 12 * 0.25 = 3; a range of 4 becomes 2. This needs a uniform
    // scale.
    const Vector3f center = local * (info.invScale * info.invScale);
    return IntersectSphereAABB(Sphere(center, light.GetRange() * info.invScale), info.localAABB);
}

bool SpotLightReachesObject(const Light& light, const TransformInfo& info)
{
    const float range = light.GetRange();
    Matrix4x4f projection;
    // The near plane follows the range but does not go below 0.0001: range 50 gives 0.0005, range
    // 5 gives 0.0001.
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), std::max(range * 0.00001f, 0.0001f), range);
    Matrix4x4f flip;
    // The light looks along its positive z axis and the projection along negative z, so z is
    // turned over between the two.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f temp, temp2, objectToSpotClip;
    MultiplyMatrices4x4(projection, flip, temp);
    MultiplyMatrices4x4(temp, light.GetWorldToLocalMatrix(), temp2);
    MultiplyMatrices4x4(temp2, info.worldMatrix, objectToSpotClip);
    Plane planes[kPlaneFrustumNum];
    // Planes taken from the object-to-clip matrix are in object space, so the local box can be
    // tested without being transformed.
    ExtractProjectionPlanes(objectToSpotClip, planes);
    return IntersectAABBPlaneBounds(info.localAABB, planes, kPlaneFrustumNum);
}

// Room for extra bytes at the end; capacity doubles, or becomes twice the need when doubling is short.
UInt8* GrowBlocks(ForwardLightsBuffer& blocks, size_t extra)
{
    const size_t offset = blocks.size();
    const size_t needed = offset + extra;
    // With capacity 64, size 60 and 40 extra bytes the need is 100, and max(128, 200) reserves
    // 200. Growing can move the buffer, so pointers into it do not survive a call; callers keep
    // offsets. The new bytes are uninitialised.
    if (needed > blocks.capacity())
        blocks.reserve(std::max(blocks.capacity() * 2, needed * 2));
    blocks.resize_uninitialized(needed);
    return blocks.data() + offset;
}

void AppendLightPointer(ForwardLightsBuffer& blocks, Light* light)
{
    std::memcpy(GrowBlocks(blocks, sizeof(Light*)), &light, sizeof(Light*));
}

// The per-object state while its lights are sorted into the block.
struct ForwardSelection
{
    // Built outside the buffer, because appending pointers can move the buffer; it is copied in at
    // the end.
    ForwardLightsBlock block;
    // One slot more than the limit, since a fading pixel light is inserted at the front before the
    // count is cut back.
    Light* vertexLights[kMaxForwardVertexLights + 1];
    int lastAddRecord; // record index of the light that filled the pixel-light budget; -1 none
};

// Fade of the light that filled the pixel budget and of the last vertex light.
void AdjustLastLightFades(ForwardSelection& s, const LightForObject* records, int count, bool lightmapped,
                          const TransformInfo& info)
{
    ForwardLightsBlock& block = s.block;
    const int addCount = block.addLightCount;
    const int vertexCount = block.vertexLightCount;
    bool dropped = false;
    block.lastAddLightBlend = 1.0f;
    // A record index of -1 makes ComputeLightFade return false, so nothing fades when no automatic
    // light filled the budget. On lightmapped objects the blend is still stored, but the light is
    // not added elsewhere to make up for it.
    if (ComputeLightFade(s.lastAddRecord, count, records, block.lastAddLightBlend) && !lightmapped)
    {
        Light* light = records[s.lastAddRecord].light;
        if (light->GetType() == kLightDirectional)
        {
            AddLightToSH(*light, block.sh, info, 1.0f - block.lastAddLightBlend);
        }
        else
        {
            // Fading out per pixel, the light fades in per vertex: it is listed in both places.
            std::memmove(s.vertexLights + 1, s.vertexLights, sizeof(Light*) * size_t(vertexCount));
            s.vertexLights[0] = light;
            block.vertexLightCount = vertexCount + 1;
            // With a full list the last vertex light, the least important one, gives way to the
            // fading light.
            if (block.vertexLightCount > kMaxForwardVertexLights)
            {
                block.vertexLightCount = kMaxForwardVertexLights;
                dropped = true;
            }
        }
    }
    if (block.vertexLightCount > 0)
    {
        // ComputeLightFade leaves its output alone when it returns false, so full strength must be
        // set first.
        block.lastVertexLightBlend = 1.0f;
        ComputeLightFade(addCount + vertexCount - 1 - (dropped ? 1 : 0), count, records,
                         block.lastVertexLightBlend);
    }
}
} // namespace

float CalculateLightImportance(const AABB& objectWorldBounds, const Light& light)
{
    const float luminance = light.GetLuminance();
    // Directional lights have no distance falloff. Shadows count sixteenfold, so a shadowed light
    // of luminance 0.5 ranks as 8, ahead of an unshadowed one of 7.
    if (light.GetType() == kLightDirectional)
        return light.GetShadows() != 0 ? luminance * 16.0f : luminance;
    return luminance *
           light.AttenuateApprox(SqrMagnitude(objectWorldBounds.GetCenter() - light.GetWorldPosition()));
}

// Measures how far a light stands above the next one in the ranking. Importances of 1.0, 0.6 and
// 0.5 give 0.1 / 0.501, about 0.2. As the light sinks to its successor the blend reaches 0, so the
// two can swap ranks without a visible jump. The records must be sorted from high to low.
bool ComputeLightFade(int index, int count, const LightForObject* records, float& outBlend)
{
    // Both neighbours are needed, so the first and the last record have no fade.
    if (index < 1 || index > count - 2)
        return false;
    const float a = records[index - 1].importance;
    const float b = records[index].importance;
    const float c = records[index + 1].importance;
    if (!(a - c < kMaxFadeImportanceSpan))
        return false;
    // The small addend avoids a division by zero when the three importances are equal; the blend
    // is then 0.
    outBlend = std::min(std::max((b - c) / (a - c + 0.001f), 0.0f), 1.0f);
    return true;
}

int LightManager::FindLightsForObject(const TransformInfo& info, UInt32 layerMask, bool excludeAuto,
                                      LightForObjectArray& records) const
{
    // An index and not a pointer, since adding records may move the array. Records from before
    // this call are neither sorted nor counted.
    const size_t first = records.size();
    for (const VisibleLight& visible : m_VisibleLights)
    {
        const Light& light = *visible.light;
        if (excludeAuto && light.GetLightmappingForRender() == kLightmappingAuto)
            continue;
        if ((light.GetCullingMask() & layerMask) == 0 || !light.IsValidToRender())
            continue;
        bool reaches = true;
        if (light.GetType() == kLightPoint)
            reaches = IntersectAABBAABBStrict(info.worldAABB, visible.bounds) &&
                      PointLightReachesObject(light, info);
        else if (light.GetType() == kLightSpot)
            reaches = IntersectAABBAABBStrict(info.worldAABB, visible.bounds) &&
                      SpotLightReachesObject(light, info);
        if (!reaches)
            continue;
        const float importance =
            CalculateLightImportance(info.worldAABB, light) + RenderModeBias(light.GetRenderMode());
        records.push_back(LightForObject{visible.light, importance, UInt8(visible.visible ? 1 : 0)});
    }
    std::sort(records.begin() + first, records.end(),
              [](const LightForObject& a, const LightForObject& b) { return a.importance > b.importance; });
    return int(records.size() - first);
}

void LightManager::FindForwardLightsForObject(const TransformInfo& info, int layer,
                                              const ForwardLightsQuery& query, ForwardLightsBuffer& blocks,
                                              LightForObjectArray& records) const
{
    const size_t recordsOnEntry = records.size();
    const UInt32 layerMask = 1u << layer;
    // Probes light the object in place of the lights baked into them (unless dual lightmaps keep those
    // lights for the near range).
    const bool probeReplacesAuto = query.lightProbes != nullptr && !query.dualLightmaps;
    const int count = FindLightsForObject(info, layerMask, query.lightmapped || probeReplacesAuto, records);
    const LightForObject* sorted = records.data() + recordsOnEntry;
    const size_t blockOffset = blocks.size();
    // Reserves the place of the header before any pointer is appended, so that the pointers follow
    // it directly.
    GrowBlocks(blocks, sizeof(ForwardLightsBlock));

    ForwardSelection s;
    ForwardLightsBlock& block = s.block;
    std::fill(block.sh, block.sh + kSHFloatCount, 0.0f);
    block.mainLight = nullptr;
    block.addLightCount = 0;
    block.vertexLightCount = 0;
    block.lastAddLightBlend = 1.0f;
    block.lastVertexLightBlend = 1.0f;
    s.lastAddRecord = -1;

    // Here the highest ranked lights are listed as they are, with no main light, no ambient and no
    // fades.
    if (query.vertexLitOnly)
    {
        block.vertexLightCount =
            std::min(std::min(kMaxVertexLitOnlyLights, GetGraphicsCaps().maxLights), count);
        for (int i = 0; i < block.vertexLightCount; ++i)
            AppendLightPointer(blocks, sorted[i].light);
        std::memcpy(blocks.data() + blockOffset, &block, sizeof(block));
        records.resize_uninitialized(recordsOnEntry);
        return;
    }

    Light* candidate = m_MainLight;
    // The manager's main light is refused when it misses the object's layer, has a cookie, or is
    // already contained in the probes.
    if (candidate != nullptr && (candidate->GetCullingMask() & layerMask) != 0 && !candidate->HasCookie() &&
        !(probeReplacesAuto && candidate->GetLightmappingForRender() == kLightmappingAuto))
        block.mainLight = candidate;

    for (int c = 0; c < 3; ++c)
        block.sh[c] = query.ambient.GetPtr()[c] * kTwoSqrtPi;

    for (int i = 0; i < count; ++i)
    {
        Light* light = sorted[i].light;
        const int mode = light->GetRenderMode();
        const bool realtimeOnLightmapped =
            query.lightmapped && light->GetLightmappingForRender() == kLightmappingRealtimeOnly;
        if (light == block.mainLight && !realtimeOnLightmapped)
            continue;
        // Without a main light so far, the highest ranked directional light that qualifies takes
        // the place, as the records are visited in order of importance.
        if (block.mainLight == nullptr && light->GetType() == kLightDirectional &&
            mode != kLightRenderModeForceVertex && !light->HasCookie() && !realtimeOnLightmapped)
        {
            block.mainLight = light;
            continue;
        }
        // With a budget of 2, two automatic lights become pixel lights and a third goes on to the
        // vertex lights. Forced pixel lights ignore the budget but count towards it, and their
        // bias ranks them first.
        const bool wantsPixel =
            mode == kLightRenderModeForcePixel ||
            (mode != kLightRenderModeForceVertex && block.addLightCount < query.maxAdditionalLights);
        if (wantsPixel && !query.noAdditionalPass)
        {
            // A light not marked visible gets no pass and is not moved to the vertex lights
            // either, because the continue below applies to both cases.
            if (sorted[i].visible)
            {
                AppendLightPointer(blocks, light);
                ++block.addLightCount;
                // Remembers the automatic light that uses up the budget, as that is the one to
                // fade against its successor.
                if (block.addLightCount == query.maxAdditionalLights && mode != kLightRenderModeForcePixel)
                    s.lastAddRecord = i;
            }
            continue;
        }
        if (query.lightmapped)
            continue;
        // Directional lights, and whatever no longer fits among the vertex lights, are folded into
        // the harmonics at full strength.
        if (light->GetType() == kLightDirectional || block.vertexLightCount == kMaxForwardVertexLights)
            AddLightToSH(*light, block.sh, info, 1.0f);
        else
            s.vertexLights[block.vertexLightCount++] = light;
    }

    AdjustLastLightFades(s, sorted, count, query.lightmapped, info);
    if (query.lightProbes != nullptr)
    {
        float probe[kSHFloatCount], weights[4], hullParameter = 0.0f;
        int hint = -1;
        query.lightProbes->GetInterpolatedLightProbe(query.probePosition, query.probeCell, probe, hint,
                                                     weights, hullParameter);
        // Probe light is added on top of the ambient and the lights already gathered, not put in
        // their place.
        for (int i = 0; i < kSHFloatCount; ++i)
            block.sh[i] += probe[i];
    }
    // The vertex lights wait until here because the fades may still insert or drop one, and they
    // must follow the additive pointers.
    for (int i = 0; i < block.vertexLightCount; ++i)
        AppendLightPointer(blocks, s.vertexLights[i]);
    std::memcpy(blocks.data() + blockOffset, &block, sizeof(block));
    records.resize_uninitialized(recordsOnEntry);
}
