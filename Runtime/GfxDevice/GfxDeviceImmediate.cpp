#include "Runtime/GfxDevice/GfxDeviceImmediate.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    if (instanceCount >= 2 && !GetGraphicsCaps().supportsInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawProcedural(topology, vertexCount, instanceCount);
    GfxDeviceStats& stats = device.GetFrameStats();
    if (stats.active)
    {
        const int count = vertexCount * instanceCount;
        stats.drawCalls += 1;
        stats.triangleCount += count;
        stats.submittedTriangleCount += count;
        stats.vertexCount += count;
    }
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
    GfxDeviceStats& stats = device.GetFrameStats();
    if (stats.active)
    {
        stats.drawCalls += 1;
        stats.triangleCount += 1;
        stats.submittedTriangleCount += 1;
        stats.vertexCount += 1;
    }
}
