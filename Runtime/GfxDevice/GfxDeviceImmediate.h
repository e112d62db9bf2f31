#pragma once
// Drawing entry points of the scripts that go straight to the current device.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/BaseTypes.h"

// Draws without vertex buffers. More than one instance needs a device that can instance; otherwise
// logs "Can't do instanced Graphics.DrawProcedural" and draws nothing.
void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount);
// The same with the arguments read from a compute buffer (0: no buffer); needs instancing and compute
// support.
void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID argsBuffer, UInt32 argsOffset);
