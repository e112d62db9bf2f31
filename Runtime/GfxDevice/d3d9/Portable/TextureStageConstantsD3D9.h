#pragma once
// The Direct3D 9 texture-stage values the combiner translation writes, as plain numbers, so that the
// translation builds without a Direct3D header. They are the values of Direct3D's D3DTEXTUREOP,
// D3DTA_* and D3DTEXOPCAPS_* definitions; the device, which has the header, can check them against it.

#include "Runtime/Utilities/BaseTypes.h"

// Texture operations (D3DTEXTUREOP).
enum TextureOpD3D9 : UInt32
{
    kD3D9TopDisable = 1,
    kD3D9TopSelectArg1 = 2,
    kD3D9TopModulate = 4,
    kD3D9TopModulate2x = 5,
    kD3D9TopModulate4x = 6,
    kD3D9TopAdd = 7,
    kD3D9TopAddSigned = 8,
    kD3D9TopAddSigned2x = 9,
    kD3D9TopSubtract = 10,
    kD3D9TopDotProduct3 = 24,
    kD3D9TopMultiplyAdd = 25,
    kD3D9TopLerp = 26,
};

// The capability bit of a texture operation (D3DTEXOPCAPS_*): bit (operation - 1).
inline UInt32 TextureOpCapD3D9(UInt32 op)
{
    return 1u << (op - 1);
}

// Texture arguments (D3DTA_*): a source and modifier bits.
enum TextureArgD3D9 : UInt32
{
    kD3D9TaDiffuse = 0,
    kD3D9TaCurrent = 1,
    kD3D9TaTexture = 2,
    kD3D9TaTFactor = 3,
    kD3D9TaComplement = 0x10,
    kD3D9TaAlphaReplicate = 0x20,
};
