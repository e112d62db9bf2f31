#pragma once
// VertexLitRenderLoop: the render loop of cameras on the vertex-lit path. Every object draws the passes
// of its vertex-lit subshader ("ALWAYS", "VERTEX" unlightmapped, "VERTEXLM" or "VERTEXLMRGBM"
// lightmapped) once, with its strongest lights (at most eight, at most the device's fixed-function
// lights) as device lights and its lightmap bound: no per-pixel lights, shadows or spherical harmonics.
// It shares the forward loop's pass entries, sorting, batching and render-queue callbacks.

#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

class VertexLitRenderLoop
{
public:
    VertexLitRenderLoop() = default;
    VertexLitRenderLoop(const VertexLitRenderLoop&) = delete;
    VertexLitRenderLoop& operator=(const VertexLitRenderLoop&) = delete;

    // Builds the pass list, sorts it and draws it in the render loop's current queue range.
    void PerformRendering(RenderLoop& loop, const RenderObjects& objects, bool opaque, bool linear)
    {
        m_Passes.PerformRendering(loop, objects, opaque, linear, true);
    }
    // The sorted pass list of the last call.
    const ForwardPassEntries& GetPassEntries() const { return m_Passes.GetPassEntries(); }

private:
    ForwardShaderRenderLoop m_Passes;
};
