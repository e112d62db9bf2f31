#pragma once
// ForwardShaderRenderLoop: draws render objects pass by pass with per-object lighting. Each object's
// base pass carries the main directional light, vertex lights and spherical-harmonics ambient; one
// additive pass follows per extra per-pixel light. Shaders without a forward subshader draw their
// vertex-lit passes with fixed-function lights.

#include "Runtime/Camera/Lighting/ForwardLights.h"
#include "Runtime/Camera/RenderLoops/ForwardPassSort.h"
#include "Runtime/GfxDevice/BatchRenderer.h"

class RenderLoop;

class ForwardShaderRenderLoop
{
public:
    ForwardShaderRenderLoop() = default;
    ForwardShaderRenderLoop(const ForwardShaderRenderLoop&) = delete;
    ForwardShaderRenderLoop& operator=(const ForwardShaderRenderLoop&) = delete;

    // Builds the pass list, sorts it and draws it in the render loop's current queue range.
    void PerformRendering(RenderLoop& loop, const RenderObjects& objects, bool opaque, bool linear);

    // The sorted pass list of the last call (for tests and statistics).
    const ForwardPassEntries& GetPassEntries() const { return m_PassEntries; }

private:
    // Per render object, index-aligned with the objects.
    struct ObjectRecord
    {
        int lightsOffset;   // byte offset of the object's light record in m_LightData
        int subShaderIndex; // -1: the object draws nothing
    };

    void BuildPassEntries(const RenderObjects& objects);
    void RenderPasses(RenderLoop& loop, const RenderObjects& objects, bool linear);
    const ForwardLightsBlock& GetLights(int objectIndex) const;

    dynamic_array<ObjectRecord> m_Records;
    ForwardPassEntries m_PassEntries;
    ForwardLightsBuffer m_LightData; // one light record per object; may move while it grows
    LightForObjectArray m_LightScratch;
    BatchRenderer m_Batch; // the current run's entries; flushed before the pass state changes
};
