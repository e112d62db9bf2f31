/*
 * Script draws go through these entry points to the current device: each one tests the
 * capabilities it needs, logs and returns when one is lacking, then forwards the call and adds it
 * to that device's frame statistics.
 */
#include "Runtime/GfxDevice/GfxDeviceImmediate.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// One draw call whose triangle, submitted-triangle and vertex counts each grow by count.
void CountProceduralDraw(GfxDeviceStats& stats, int count)
{
    if (!stats.active)
        return;
    stats.drawCalls += 1;
    stats.triangleCount += count;
    stats.submittedTriangleCount += count;
    stats.vertexCount += count;
}
} // namespace

void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    // Counts below 2 pass on any device, since a single instance needs no instancing.
    if (instanceCount >= 2 && !GetGraphicsCaps().supportsInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawProcedural(topology, vertexCount, instanceCount);
    // Counted after the device call: 6 vertices in 10 instances add one draw call and 60 to the
    // other counts.
    CountProceduralDraw(device.GetFrameStats(), vertexCount * instanceCount);
}

void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID argsBuffer, UInt32 argsOffset)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.supportsInstancing || !caps.hasComputeShaders)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (argsBuffer == 0)
    {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawProceduralIndirect(topology, argsBuffer, argsOffset);
    // The real counts are in the argument buffer and are not read back here, so the record grows
    // by 1.
    CountProceduralDraw(device.GetFrameStats(), 1);
}
