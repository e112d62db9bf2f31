#pragma once
// The sampler settings every texture carries (serialized as "GLTextureSettings") and the process-wide
// anisotropy limits they are applied under.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/BaseTypes.h"

enum TextureFilterMode
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2
};

enum TextureAnisoMode
{
    kTexAnisoDisable = 0,
    kTexAnisoPerTexture = 1,
    kTexAnisoForceEnable = 2
};

// Every texture's anisotropy is clamped to these (1 and 16 until the anisotropic mode changes them).
extern int gUserMinAniso;
extern int gUserMaxAniso;

struct GLTextureSettings
{
    int m_FilterMode;
    int m_Aniso;     // 0 means none
    float m_MipBias; // reaches shaders through the texture environments, never the device
    int m_WrapMode;

    GLTextureSettings() { Reset(); }
    // Bilinear, anisotropy 1, bias 0, repeat.
    void Reset();
    // Filter mode into 0..2 and wrap mode into 0..1, for values read from data.
    void CheckConsistency();
    // Hands the settings to the device; the anisotropy is 1 for nearest filtering or m_Aniso 0, else
    // m_Aniso within the global limits.
    void Apply(TextureID texture, int dimension, bool hasMipMaps, int colorSpace) const;

    static const char* GetTypeString() { return "GLTextureSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};
