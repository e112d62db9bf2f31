#pragma once
// The tokens of the shader description language. Single characters are their own codes (below 256);
// kTokenEnd ends the stream; the other kinds follow. Keyword tokens that stand for one of several words
// carry the word's number in PrismalTokenValue::number.

#include <string>

enum PrismalToken
{
    kTokenEnd = 0,
    kTokenFirstKind = 256,
    kTokenIdentifier = kTokenFirstKind,
    kTokenString,
    kTokenBracketedName,
    kTokenNumber,

    // General context.
    kTokenProperties,
    kTokenRange,
    kTokenBind,
    kTokenBindChannels,
    kTokenTags,
    kTokenLOD,
    kTokenShader,
    kTokenSubShader,
    kTokenCategory,
    kTokenFallback,
    kTokenDependency,
    kTokenCustomEditor,
    kTokenOn,  // "On", "True"
    kTokenOff, // "Off", "False"
    kTokenSeparateSpecular,
    kTokenOffset,
    kTokenName,
    kTokenZWrite,
    kTokenZTest,
    kTokenAlphaTest,
    kTokenFog,
    kTokenColorMask,
    kTokenAlphaToMask,
    kTokenCull,
    kTokenCullMode, // Front 1, Back 2
    kTokenMaterial,
    kTokenAmbient,
    kTokenDiffuse,
    kTokenSpecular,
    kTokenEmission,
    kTokenShininess,
    kTokenBlend,
    kTokenBlendFactor,
    kTokenBlendOp,
    kTokenBlendOperation,
    kTokenColorMaterial,
    kTokenColor,
    kTokenLighting,
    kTokenPass,
    kTokenGrabPass,
    kTokenUsePass,
    kTokenSetTexture,
    kTokenTextureDimension, // 2D 2, 3D 3, Cube 4, Rect 2, Any 5
    kTokenProgram,
    kTokenSubProgram,
    kTokenFloat,
    kTokenVector,
    kTokenMatrix,
    kTokenKeywords,
    kTokenConstBuffer,
    kTokenBindCB,
    kTokenSetBuffer,

    // Other contexts.
    kTokenComparison,   // Never 1 ... Always 8
    kTokenColorMaskBits, // R 8, G 4, B 2, A 1
    kTokenConstantColor,
    kTokenCombine,
    kTokenCombinerSource, // Previous 0 ... Primary Alpha 7
    kTokenOne,            // the combiner's one-minus
    kTokenQuad,
    kTokenDouble,
    kTokenLerp,
    kTokenDot3,
    kTokenDot3RGBA,
    kTokenLightmapMode,
    kTokenTexGen,
    kTokenTexGenMode, // SphereMap 1 ... CubeNormal 5
    kTokenBindTarget, // Vertex 1 ... Attr15 28
    kTokenMode,
    kTokenDensity,
    kTokenFogMode,            // Off 0, Linear 1, Exp 2, Exp2 3, Global -1
    kTokenColorMaterialMode, // Emission 1, AmbientAndDiffuse 2

    kTokenKindCount
};

struct PrismalTokenValue
{
    std::string text; // identifier, string, bracketed name
    float number = 0.0f; // number
    int value = 0;       // the word's number for value-carrying keywords
};
