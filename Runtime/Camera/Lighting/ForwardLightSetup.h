#pragma once
// The shader parameters the forward loop sets per object from its ForwardLightsBlock: the base pass
// (SH, four vertex lights, the main directional light), one additive pass per pixel light, the
// fixed-function vertex lights, and the scissor rectangle of a light.

#include "Runtime/Camera/Lighting/LightingShaderParams.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"

struct ForwardLightsBlock;
class Light;

void SetupForwardBaseLights(const ForwardLightsBlock& block);
void SetupForwardAddLight(Light& light, float scale);

// SetupForwardAddLight for the passes of one render loop run: a light's position, matrix and texture are
// taken at its first pass and written again for its later ones; its keyword, colour and texture are set
// each time. The loop clears it when anything but its own passes ran, which might have changed a light.
class ForwardAddLightSetups
{
public:
    void Setup(Light& light, float scale);
    // Forgets every light; the next one is written to the first entry, the only one then searched.
    void Clear()
    {
        m_Count = 0;
        m_Next = 0;
        m_LightTexture = nullptr;
        m_AssignedTexture = nullptr;
    }

private:
    static constexpr int kEntryCount = 4;
    struct Entry
    {
        const Light* light;
        float position[4];
        bool hasMatrix;
        float matrix[16];
        TexEnvTexture* texture; // the light's cookie or attenuation texture; null when none
    };
    LightSetupParams m_Params = {};
    bool m_HasParams = false;
    // The global "_LightTexture0", looked up at the first light with a texture, and the texture this run
    // assigned it last.
    ShaderPropertySheet::TexEnvEntry* m_LightTexture = nullptr;
    TexEnvTexture* m_AssignedTexture = nullptr;
    Entry m_Entries[kEntryCount];
    int m_Count = 0;
    int m_Next = 0;
};
// The first min(count, device maximum) lights as device vertex lights; the rest are switched off.
void SetupVertexLights(int count, Light* const* lights);
// The scripts' vertex lights: half the scene's ambient light, then each light of the list that is not
// null as the next vertex light (null entries leave no gap), up to the device maximum; the rest of the
// list is dropped and the device's other lights are switched off.
void SetupVertexLightsWithAmbient(int count, Light* const* lights);
// rect: normalized (x, y, width, height); viewport: pixels (x, y, width, height). The device gets the
// rectangle in its own orientation (FlipScreenRectForTarget).
void SetLightScissorRect(const float rect[4], const int viewport[4], bool noOffset);
// The whole-pixel rectangle (x, y, width, height) from the target's bottom-left corner that
// SetLightScissorRect sets.
void GetLightScissorPixels(const float rect[4], const int viewport[4], bool noOffset, int out[4]);

// The pixel rectangles of the last two light rectangles, looked up by the rectangle's bits: the additive
// passes of object after object use the same lights. For one viewport (one render loop's run).
class LightScissorCache
{
public:
    explicit LightScissorCache(const int viewport[4]);
    // SetLightScissorRect(rect, viewport, false).
    void Set(const float rect[4]);

private:
    struct Entry
    {
        float rect[4];
        int pixels[4];
    };
    int m_Viewport[4];
    Entry m_Entries[2];
    int m_Count = 0;
    int m_Next = 0;
};
// A pixel rectangle (x, y, width, height) rounded to whole pixels and made the scissor; or none.
void SetOrDisableScissor(bool enable, const float rect[4]);
