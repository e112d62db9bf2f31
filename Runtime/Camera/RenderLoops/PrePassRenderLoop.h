#pragma once
// PrePassRenderLoop: the opaque phase of the deferred-lighting (light pre-pass) path. A base pass draws
// every object's normals into a screen-sized buffer, its depth into the camera target's depth buffer; a
// light pass adds every light into a light buffer from that depth and those normals; a final pass draws
// every object again with its material, reading the light buffer. Objects whose shader has no deferred
// subshader are handed back for the forward loop.
//
// The stencil buffer carries each pixel's class from the base pass to the light pass: bit 0 drawn by the
// base pass, bit 1 neither lightmapped nor probe-lit, bit 2 wholly beyond the shadow distance, bits 3 to 6
// the first four layers that some light does not light.

#include "Runtime/Camera/RenderLoops/RenderObjectData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Math/Vector4.h"

class GfxDevice;
class Light;
class Material;
struct Matrix4x4f;
class RenderLoop;
class RenderTexture;
struct ShadowCullData;

struct LayerStencilTable
{
    UInt32 excludedLayers; // layers that at least one light does not light
    SInt8 stencilBit[32];  // the stencil bit of each of the first four excluded layers, else -1
};

// The table for lights with these culling masks; lights with mask 0 light nothing and exclude nothing.
void BuildLayerStencilTable(const UInt32* cullingMasks, int count, LayerStencilTable& out);
// The base pass's stencil value of an object's pixels.
int CalculateBaseStencilRef(bool lightmappedOrProbeLit, bool beyondShadowDistance, int layer,
                            const LayerStencilTable& table);
// The bits a light pass compares: drawn; the lightmapped class unless the light is real-time only; the
// distance class on a light's second pass; and the layers the light does not light.
UInt8 CalculateLightStencilReadMask(int lightmapping, bool secondPass, UInt32 cullingMask,
                                    const LayerStencilTable& table);
// The stencil reference of each pass a light draws (one or two) by its effective lightmapping.
int GetLightPassReferences(int lightmapping, bool dualLightmaps, int outReferences[2]);

enum LightVolume
{
    kLightVolumeQuad = 0,
    kLightVolumeSphere = 1,
    kLightVolumeCube = 2
};
// Lights well outside the camera's reach are drawn as a closed volume around them, the others (and
// every directional light) as a quad over their screen rectangle.
LightVolume ChooseLightVolume(int lightType, float distance, float range, float projectionNear);
// The light pass's texture projection "_LightMatrix0" from the light's world-to-light matrix: a spot
// light's cone onto its cookie's 0..1 square (divided by w), a point light's cookie cube in light space,
// a directional light's cookie tiled by its size. False, out untouched, for a point or directional light
// without cookie.
bool CalculatePrePassLightMatrix(const Light& light, const Matrix4x4f& worldToLight, Matrix4x4f& out);

class PrePassRenderLoop
{
public:
    struct Result
    {
        RenderTexture* depthTexture;        // the scene depth the catch-up adds the leftovers to
        RenderTexture* depthNormalsTexture; // on request of the camera's depthTextureMode, else null
        RenderTexture* mainShadowTexture;   // the main directional light's collected shadows, or null
        bool separateDepth;
    };

    PrePassRenderLoop() = default;
    PrePassRenderLoop(const PrePassRenderLoop&) = delete;
    PrePassRenderLoop& operator=(const PrePassRenderLoop&) = delete;

    // The whole deferred opaque phase into the camera's current target texture. Objects it cannot draw
    // are appended to leftovers.
    void PerformRendering(RenderLoop& loop, const RenderObjects& objects, RenderObjects& leftovers,
                          Result& out, bool linear);

private:
    RenderTexture* RenderBasePass(RenderTexture* target, RenderObjects& leftovers, MinMaxAABB& receiverBounds);
    // A depth texture holding a copy of the target's depth buffer, or null.
    RenderTexture* ResolveDepth(RenderTexture* target);
    // Every visible light into the light buffer (a 16 x 16 neutral one when no light drew).
    RenderTexture* RenderLighting(RenderTexture* target, RenderTexture* normals, RenderTexture* sceneDepth,
                                  const Vector4f& fade, const MinMaxAABB& receiverBounds,
                                  RenderTexture*& outMainShadow);
    struct LightPassContext;
    RenderTexture* RenderLight(LightPassContext& context, const Light& light, bool castsShadows, bool isMain);
    // The directional light's map compared per pixel into a screen-sized texture, blurred for soft
    // shadows; gives the map back.
    RenderTexture* CollectShadows(RenderTexture* shadowMap, float softness, float softnessFade, int shadowType);
    // A closed volume around the light, or a quad over its screen rectangle.
    void DrawLightShape(const Light& light);
    void RenderFinalPass(RenderTexture* target, RenderTexture* lightBuffer, bool hdr, bool linear);
    RenderTexture* CombineDepthNormals();
    int GetDeferredSubShader(const RenderObjectData& object) const;

    RenderLoop* m_Loop = nullptr;
    const RenderObjects* m_Objects = nullptr;
    RenderObjects m_Sorted;
    LayerStencilTable m_LayerTable = {};
    BatchRenderer m_Batch;
};
