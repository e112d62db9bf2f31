#pragma once
// The shader parameters the forward loop sets per object from its ForwardLightsBlock: the base pass
// (SH, four vertex lights, the main directional light), one additive pass per pixel light, the
// fixed-function vertex lights, and the scissor rectangle of a light.

struct ForwardLightsBlock;
class Light;

void SetupForwardBaseLights(const ForwardLightsBlock& block);
void SetupForwardAddLight(Light& light, float scale);
// The first min(count, device maximum) lights as device vertex lights; the rest are switched off.
void SetupVertexLights(int count, Light* const* lights);
// The scripts' vertex lights: half the scene's ambient light, then each light of the list that is not
// null as the next vertex light (null entries leave no gap), up to the device maximum; the rest of the
// list is dropped and the device's other lights are switched off.
void SetupVertexLightsWithAmbient(int count, Light* const* lights);
// rect: normalized (x, y, width, height); viewport: pixels (x, y, width, height).
void SetLightScissorRect(const float rect[4], const int viewport[4], bool noOffset);
// A pixel rectangle (x, y, width, height) rounded to whole pixels and made the scissor; or none.
void SetOrDisableScissor(bool enable, const float rect[4]);
