// [Coordinate generation] of GfxDeviceGLES11. ES 1.1 generates no texture coordinates: object and eye
// linear units are fed positions, sphere-mapped units normals, and each unit's texture matrix maps them.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GLESSphereMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES11.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
// Texture-coordinate generation modes.
const int kTexGenSphereMapGLES11 = 1;
const int kTexGenObjectGLES11 = 2;
const int kTexGenEyeLinearGLES11 = 3;
const int kTexGenCubeReflectGLES11 = 4;
const int kTexGenCubeNormalGLES11 = 5;
} // namespace

// Records a unit's mode and matrix without calling GL. BeforeDrawCall loads the result, because
// the sphere and eye modes also depend on the world and view matrices of the draw. Units the
// driver lacks, and those above 7, are ignored.
void GfxDeviceGLES11::SetTextureTransform(int unit, int, int texGenMode, bool identity,
                                          const float matrix[16])
{
    if (unit < 0 || unit >= std::min(GetGraphicsCaps().maxTextureUnits, 8))
        return;
    TextureUnitGLES11& state = m_TextureUnits[unit];
    state.needsPosition = texGenMode == kTexGenObjectGLES11 || texGenMode == kTexGenEyeLinearGLES11;
    state.needsNormal = texGenMode == kTexGenSphereMapGLES11;
    state.texGen = texGenMode;
    // With identity set, the matrix argument is not read; otherwise it must hold 16 floats.
    if (identity)
        state.matrix = Matrix4x4f::identity;
    else
        std::memcpy(state.matrix.m_Data, matrix, sizeof(state.matrix.m_Data));
    state.identity = identity;
    UpdateTexGenMasks(unit);
}

void GfxDeviceGLES11::UpdateTexGenMasks(int unit)
{
    const TextureUnitGLES11& state = m_TextureUnits[unit];
    // Each unit has one bit. For unit 2 the bit is 4, so a position mask of 1 becomes 5 when the
    // unit needs positions and returns to 1 when it no longer does.
    const UInt32 bit = 1u << unit;
    m_TexGenPositionMask = state.needsPosition ? m_TexGenPositionMask | bit : m_TexGenPositionMask & ~bit;
    m_TexGenNormalMask = state.needsNormal ? m_TexGenNormalMask | bit : m_TexGenNormalMask & ~bit;
}

bool GfxDeviceGLES11::IsPositionRequiredForTexGenUnit(int unit) const
{
    return unit >= 0 && unit < 8 && m_TextureUnits[unit].enabled && m_TextureUnits[unit].needsPosition;
}

bool GfxDeviceGLES11::IsNormalRequiredForTexGenUnit(int unit) const
{
    return unit >= 0 && unit < 8 && m_TextureUnits[unit].enabled && m_TextureUnits[unit].needsNormal;
}

void GfxDeviceGLES11::BeforeDrawCall(bool)
{
    const int units = std::min(GetGraphicsCaps().maxTextureUnits, 8);
    bool matrixModeChanged = false;
    for (int unit = 0; unit < units; ++unit)
    {
        TextureUnitGLES11& state = m_TextureUnits[unit];
        if (!state.enabled)
            continue;
        // Mode 2 lands here, and so does any value outside 1, 3, 4 and 5, such as 0: the unit's
        // matrix is used with no world or view part.
        const bool linear =
            state.texGen != kTexGenSphereMapGLES11 && state.texGen != kTexGenEyeLinearGLES11 &&
            state.texGen != kTexGenCubeReflectGLES11 && state.texGen != kTexGenCubeNormalGLES11;
        // A linear unit whose matrix is identity and already in GL needs nothing.
        if (linear && state.identity && state.identityApplied)
            continue;
        if (m_ActiveTextureUnit != unit)
        {
            gGLES.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            m_ActiveTextureUnit = unit;
        }
        // The matrix mode is shared by the units, so it is switched once, at the first unit that
        // needs a load. A draw that skips every unit makes no GL call here.
        if (!matrixModeChanged)
        {
            gGLES.glMatrixMode(GL_TEXTURE);
            matrixModeChanged = true;
        }
        const Matrix4x4f worldView = m_ViewMatrix * m_WorldMatrix;
        if (linear)
        {
            // Object-linear units are fed object positions: the unit's matrix alone maps them.
            gGLES.glLoadMatrixf(state.matrix.m_Data);
            // Lets later draws skip the unit while GL still holds the identity.
            state.identityApplied = state.identity;
        }
        else if (state.texGen == kTexGenSphereMapGLES11)
        {
            // The right factor acts first: normals go through the sphere mapping, then the unit's
            // matrix. The product depends on the world and view matrices, so it is not marked as
            // applied and is loaded again at the next draw.
            gGLES.glLoadMatrixf((state.matrix * SphereMapTextureMatrix(worldView)).m_Data);
            state.identityApplied = false;
        }
        else if (state.texGen == kTexGenEyeLinearGLES11)
        {
            gGLES.glLoadMatrixf((state.matrix * worldView).m_Data);
            state.identityApplied = false;
        }
        else
        {
            gGLES.glLoadMatrixf(Matrix4x4f::identity.m_Data);
            state.identityApplied = false;
            WarningString("TexGen cube modes are not supported by OpenGLES!");
        }
    }
    // Left on GL_TEXTURE, a later model-view load would overwrite a texture matrix instead.
    if (matrixModeChanged)
        gGLES.glMatrixMode(GL_MODELVIEW);
}
