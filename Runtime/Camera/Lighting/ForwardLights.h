#pragma once
// Per-object light selection for the forward loop: the camera's culled lights that reach an object,
// ranked by importance, split into the main directional light, additional per-pixel lights, up to four
// per-vertex lights and the rest folded into spherical harmonics, with fades that blend a light in and
// out as its rank changes.
//
// The block a render loop gets per object (ForwardLightsBlock) is appended to a byte buffer followed
// by its light pointers: first the additional (pixel) lights, then the vertex lights. The buffer may
// move when it grows, so callers keep the block's offset, not its address.

#include "Runtime/Math/Color.h"
#include "Runtime/Renderer/BaseRenderer.h"
#include "Runtime/Utilities/dynamic_array.h"

class Light;
class LightProbes;

struct LightForObject
{
    Light* light;
    float importance;
    UInt8 visible; // from the light's VisibleLight record
};
typedef dynamic_array<LightForObject> LightForObjectArray;

// Nine SH coefficients, each as R, G, B.
enum
{
    kSHCoefficientCount = 9,
    kSHFloatCount = 27,
    kMaxForwardVertexLights = 4
};

struct ForwardLightsBlock
{
    float sh[kSHFloatCount];
    Light* mainLight;           // drawn in the base pass; null for none
    int addLightCount;          // pixel lights drawn by the additive pass
    int vertexLightCount;       // 0..4
    float lastAddLightBlend;    // fade of the last pixel light (1 = fully per pixel)
    float lastVertexLightBlend; // fade of the last vertex light (1 = fully on)

    Light* const* GetLights() const { return reinterpret_cast<Light* const*>(this + 1); }
};
static_assert(sizeof(ForwardLightsBlock) % alignof(Light*) == 0, "the light pointers follow a block aligned");

// The render loop's buffer of blocks, aligned for them: every block and pointer keeps that alignment.
typedef dynamic_array<UInt8, alignof(ForwardLightsBlock)> ForwardLightsBuffer;

// The options the render loop gives for one object.
struct ForwardLightsQuery
{
    bool lightmapped;
    bool dualLightmaps;
    bool vertexLitOnly;
    int maxAdditionalLights; // the quality level's pixel light count
    bool noAdditionalPass;   // the shader has no additive pass
    ColorRGBAf ambient;
    // Probe lighting: the scene's probes when they light the object (else null), the place the object
    // samples them at and the cell its last search ended in (read and updated).
    const LightProbes* lightProbes;
    Vector3f probePosition;
    int* probeCell;
};

// How much the light matters to an object: L = its luminance x intensity; x 16 with shadows for a
// directional light, x the attenuation at the object's bounds centre for other lights.
float CalculateLightImportance(const AABB& objectWorldBounds, const Light& light);
// The fade of record i between its neighbours; false (out untouched) outside 1..count-2 or when the
// neighbours' importances differ by 1000 or more.
bool ComputeLightFade(int index, int count, const LightForObject* records, float& outBlend);
