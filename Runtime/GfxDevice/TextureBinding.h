#pragma once
// TextureBinding: one fixed-function texture stage of a pass, as the device's texture combiners read
// it: the texture and matrix properties it samples and its colour and alpha combiners.

#include "Runtime/GfxDevice/ShaderValues.h"

// One fixed-function texture stage.
struct TextureBinding
{
    int textureName = -1; // FastPropertyName
    int matrixName = -1;  // FastPropertyName, -1 none
    unsigned colorCombiner = 0x01010000;
    unsigned alphaCombiner = 0x01050004;
    ShaderVectorValue constantColor;
};
