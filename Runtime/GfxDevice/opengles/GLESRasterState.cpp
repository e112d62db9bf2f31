/*
 * Sends culling and depth bias as two independent groups, each compared with the mirror, sent and
 * then recorded.
 */
#include "Runtime/GfxDevice/opengles/GLESRasterState.h"

#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"

void ApplyGLESRasterState(const GfxRasterState& state, GLESRasterMirror& mirror)
{
    if (state.cullMode != mirror.cullMode)
    {
        // With culling off the face choice is left as it was, since every change to a culling mode
        // sends the face again.
        if (state.cullMode == kCullOff)
            gGLES.glDisable(GL_CULL_FACE);
        else
        {
            gGLES.glCullFace(state.cullMode == kCullFront ? GL_FRONT : GL_BACK);
            gGLES.glEnable(GL_CULL_FACE);
        }
        mirror.cullMode = state.cullMode;
    }
    const float units = float(state.depthBias);
    // One GL call carries both values, so a change in either resends both; only 0 with 0 switches
    // the offset off.
    if (state.slopeScaledDepthBias != mirror.polygonOffsetFactor || units != mirror.polygonOffsetUnits)
    {
        gGLES.glPolygonOffset(state.slopeScaledDepthBias, units);
        if (state.slopeScaledDepthBias != 0.0f || units != 0.0f)
            gGLES.glEnable(GL_POLYGON_OFFSET_FILL);
        else
            gGLES.glDisable(GL_POLYGON_OFFSET_FILL);
        mirror.polygonOffsetFactor = state.slopeScaledDepthBias;
        mirror.polygonOffsetUnits = units;
    }
}
