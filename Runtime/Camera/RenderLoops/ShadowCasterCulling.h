#pragma once
// Shadow caster culling: which renderers can throw a shadow into the part of the camera's view within
// the shadow distance, found with a volume built from that frustum and the light, and their drawing
// with their shaders' shadow caster passes.

#include "Runtime/Camera/Lighting/Shadows.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Utilities/dynamic_array.h"

class BaseRenderer;
class Light;
class Material;
class Shader;

enum
{
    kMaxShadowCasterPlanes = 10
};

// One renderer that casts into the map.
struct ShadowCaster
{
    BaseRenderer* renderer;
    AABB worldBounds;
    int firstPart;
    int endPart;
    UInt32 cascadeMask; // the cascades (or the current cube face) it is drawn into
};

// One of a caster's materials that has a shadow caster pass.
struct ShadowCasterPart
{
    int subsetIndex;
    int subShaderIndex; // the subshader whose shadow caster pass draws it
    Shader* shader;
    Material* material;
};

typedef dynamic_array<ShadowCaster> ShadowCasters;
typedef dynamic_array<ShadowCasterPart> ShadowCasterParts;

// The casters of the light for the cull data's camera (the render manager's current one), and the
// bounds of those that count towards the shadow volume. skipLightmapped leaves lightmapped renderers
// out. False when there is none.
bool CullShadowCasters(const Light& light, const ShadowCullData& data, bool skipLightmapped,
                       ShadowCasters& outCasters, ShadowCasterParts& outParts, MinMaxAABB& outCasterBounds);

// The planes of the volume holding everything that can shadow the frustum, for a light with this
// forward direction (directional) or position (others). skipPlane flags frustum planes to leave out.
// Returns the plane count, at most kMaxShadowCasterPlanes.
int CalculateShadowCasterPlanes(const Plane frustumPlanes[kPlaneFrustumNum], const Matrix4x4f& clipToWorld,
                                const Vector3f& viewPosition, float nearScale, float farScale,
                                bool directional, const Vector3f& lightVector,
                                Plane outPlanes[kMaxShadowCasterPlanes],
                                const bool skipPlane[kPlaneFrustumNum]);

// Draws the casters whose mask has the cascade's bit, in list order, with their shadow caster passes.
void DrawShadowCasters(int cascade, const ShadowCasters& casters, const ShadowCasterParts& parts);
