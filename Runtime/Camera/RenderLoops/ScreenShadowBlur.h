#pragma once
// Soft shadows in screen space: the collected shadow texture blurred by a Poisson disc whose size follows
// the light's softness, the view's size and, through the softness fade, the distance.

class Material;
class RenderTexture;

// The blur material: the rotated disc where its shader works and the card is fast enough (or unknown),
// with the softness scaled by 0.8 (outSoftnessScale), else the plain disc with 1. Null without either
// shader. Made once each (again after a level change destroyed them), each with the shader its name
// finds now.
Material* GetScreenShadowBlurMaterial(float& outSoftnessScale);

// A new temporary texture holding the blurred collected texture, which goes back to the pool; the
// collected texture itself when no blur material is found or no texture can be had.
RenderTexture* BlurScreenShadowMap(RenderTexture* collected, float cameraFar, float softness,
                                   float softnessFade);
