#pragma once
// Fog for compiled Direct3D 11 shaders, which do not implement the fixed-function fog: a patched copy of
// a vertex or domain program writes its clip-space depth to a new output "FOG" (register 14), and a
// patched pixel program reads it back, computes the fog factor of the mode from the constant buffer
// "ZeltaFogPatchCB" at slot 11 (fog colour, then the fog parameters) and blends its colour output
// towards the fog colour. The patch works on the DXBC tokens and rebuilds the checksummed container.
//
// A malformed container (a chunk, an element table, a name or an instruction outside its bounds, an
// instruction length of zero) fails the patch and is left as it was.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

constexpr int kFogPatchConstantBufferSlot = 11;
constexpr int kFogPatchRegister = 14; // the "FOG" output of vertex and domain programs, input of pixel ones

// Replace the array's content with the patched container; false (content untouched) when the program
// cannot be patched: no position output, a signature already using register 14 or above, a container
// without "ISGN", "OSGN" and a program chunk, or a malformed one.
bool PatchVertexProgramFog(dynamic_array<UInt8>& bytecode);
// fogMode 1 linear, 2 exponential, 3 exponential squared; any other mode, no colour output, a program
// that already declares constant buffer 11 or the failures above leave the content untouched.
bool PatchPixelProgramFog(dynamic_array<UInt8>& bytecode, int fogMode);

// The bytecode of a shader's fog variant: a patched copy of bytecode in outPatched, for a vertex, domain
// or pixel shader above program level 3 and fog modes 1-3. False, with nothing printed, for the other
// stages, levels and modes (they have no variant of their own); false, printing "DX11: failed to patch
// vertex shader for fog mode %d" (domain, pixel alike), when the patch fails.
bool MakeFogVariantBytecode(ShaderType stage, int programLevel, const dynamic_array<UInt8>& bytecode,
                            int fogMode, dynamic_array<UInt8>& outPatched);
