/*
 * Resets, sanitizes and applies a texture's sampler settings, with the process-wide anisotropy
 * limits read at the moment of applying, so a changed limit reaches a texture only when Apply runs
 * again.
 */
#include "Runtime/Graphics/TextureSettings.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/TextureFormat.h"

#include <algorithm>

int gUserMinAniso = 1;
int gUserMaxAniso = 16;

void GLTextureSettings::Reset()
{
    m_FilterMode = kTexFilterBilinear;
    m_Aniso = 1;
    m_MipBias = 0.0f;
    m_WrapMode = kTexWrapRepeat;
}

void GLTextureSettings::CheckConsistency()
{
    m_FilterMode =
        std::clamp(m_FilterMode, static_cast<int>(kTexFilterNearest), static_cast<int>(kTexFilterTrilinear));
    m_WrapMode = std::clamp(m_WrapMode, static_cast<int>(kTexWrapRepeat), static_cast<int>(kTexWrapClamp));
}

void GLTextureSettings::Apply(TextureID texture, int dimension, bool hasMipMaps, int colorSpace) const
{
    int aniso = 1;
    // The minimum is tested first and wins over the maximum: with limits 9 and 16, a setting of 1
    // gives 9, 12 stays and 20 gives 16.
    if (m_Aniso != 0 && m_FilterMode != kTexFilterNearest)
        aniso = m_Aniso < gUserMinAniso ? gUserMinAniso : std::min(m_Aniso, gUserMaxAniso);
    if (IsGfxDevice())
        GetGfxDevice().SetTextureParams(texture, dimension, m_FilterMode, m_WrapMode, aniso, hasMipMaps,
                                        colorSpace);
}
