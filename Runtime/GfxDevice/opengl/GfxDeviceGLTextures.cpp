// [Textures] of GfxDeviceGL: texture units and their targets, sampler settings, texture matrices and
// coordinate generation, texture combiners, uploads in the native formats, and deletion.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

#include <algorithm>
#include <limits>

namespace
{
// Engine texture dimensions 1 to 4; 0 and 5 have no target.
const GLenum kGLTextureTargets[6] = {0, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, 0};

// A result of 0 stands for no target and makes the callers return early: dimension 4 gives
// GL_TEXTURE_CUBE_MAP, while 0, 5, -1 and 9 all give 0.
GLenum GLTextureTarget(int dimension)
{
    return dimension >= 0 && dimension < 6 ? kGLTextureTargets[dimension] : 0;
}

// Every target but keep, off.
void DisableOtherGLTextureTargets(GLenum keep)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // A target the caps rule out is entered as 0 and skipped by the loop, since glDisable with an
    // enum the driver does not know raises GL_INVALID_ENUM.
    const GLenum targets[4] = {GL_TEXTURE_1D, GL_TEXTURE_2D, caps.has3DTextures ? GLenum(GL_TEXTURE_3D) : 0u,
                               caps.hasCubeMaps ? GLenum(GL_TEXTURE_CUBE_MAP) : 0u};
    for (GLenum target : targets)
        if (target != 0 && target != keep)
            gGL.Disable(target);
}
} // namespace

// ===================================================================================================
// Units and parameters

void GfxDeviceGL::SetTexture(int, int unit, int, TextureID texture, int dimension, float mipBias)
{
    if (unit < 0 || unit >= GLStateCache::kMaxUnits)
        return;
    const GLenum target = GLTextureTarget(dimension);
    if (target == 0)
        return;
    GLStateCache::TextureUnit& state = m_Cache.units[unit];
    if (GetGraphicsCaps().maxTextureUnits > 1)
        ActivateTextureUnit(unit);
    // A fragment shader's samplers choose the target themselves, so the enables are left as they
    // are and -1 records that their state is unknown. The next call without a fragment shader then
    // switches off the other targets before it enables its own. With a known target only that one
    // is disabled, and 0 means that none is on.
    if (IsShaderActive(kShaderFragment))
        state.enabledTarget = -1;
    else if (state.enabledTarget != int(target))
    {
        if (state.enabledTarget == -1)
            DisableOtherGLTextureTargets(target);
        else if (state.enabledTarget != 0)
            gGL.Disable(GLenum(state.enabledTarget));
        gGL.Enable(target);
        state.enabledTarget = int(target);
    }
    if (state.boundTexture != int(texture))
    {
        gGL.BindTexture(target, texture);
        state.boundTexture = int(texture);
    }
    // Infinity means "leave the bias alone"; SetTextureParams passes it so that changing sampler
    // settings does not disturb the unit's cached bias.
    if (GetGraphicsCaps().hasMipLevelBias && mipBias != state.mipBias &&
        mipBias != std::numeric_limits<float>::infinity())
    {
        gGL.TexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, mipBias);
        state.mipBias = mipBias;
    }
}

// Sampler settings belong to the texture object, and glTexParameter reaches it through the active
// unit's binding. The texture is therefore bound to unit 0 first, and it stays bound there
// afterwards.
void GfxDeviceGL::SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel,
                                   bool hasMipMaps, int)
{
    const GLenum target = GLTextureTarget(dimension);
    if (target == 0)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    SetTexture(kShaderFragment, 0, 0, texture, dimension, std::numeric_limits<float>::infinity());
    if (caps.hasAnisoFilter && target != GL_TEXTURE_3D)
        gGL.TexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(std::min(anisoLevel, caps.maxAnisoLevel)));
    const GLint wrap = wrapMode == 0 ? GL_REPEAT : caps.hasClampTextureAddress ? GL_CLAMP_TO_EDGE : GL_CLAMP;
    gGL.TexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    gGL.TexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    if (target == GL_TEXTURE_3D || target == GL_TEXTURE_CUBE_MAP)
        gGL.TexParameteri(target, GL_TEXTURE_WRAP_R, wrap);
    // Trilinear needs mip maps; without them it is bilinear.
    if (filterMode == 2 && !hasMipMaps)
        filterMode = 1;
    const GLint magFilter = filterMode == 0 ? GL_NEAREST : GL_LINEAR;
    static const GLint kMipFilters[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
    // A mip-map filter on a texture without mip maps would make it incomplete, so the minifying
    // filter then equals the magnifying one. For example, filterMode 2 without mip maps has become
    // 1 here, and both filters are GL_LINEAR.
    const GLint minFilter = hasMipMaps ? kMipFilters[std::min(std::max(filterMode, 0), 2)] : magFilter;
    gGL.TexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
    gGL.TexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
}

void GfxDeviceGL::SetTextureTransform(int unit, int, int texGenMode, bool, const float matrix[16])
{
    if (unit < 0 || unit >= std::min(GetGraphicsCaps().maxTextureUnits, int(GLStateCache::kMaxUnits)))
        return;
    ActivateTextureUnit(unit);
    gGL.MatrixMode(GL_TEXTURE);
    gGL.LoadMatrixf(matrix);
    // Modelview is made current again, so later matrix calls do not land in the texture matrix.
    gGL.MatrixMode(GL_MODELVIEW);
    // A vertex program writes its own texture coordinates, so generation is treated as off.
    if (IsShaderActive(kShaderVertex))
        texGenMode = 0;
    GLStateCache::TextureUnit& state = m_Cache.units[unit];
    if (texGenMode == state.texGen)
        return;
    state.texGen = texGenMode;
    const GLenum coords[3] = {GL_S, GL_T, GL_R};
    const GLenum genSwitches[3] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
    // Generates the first count coordinates with mode and switches off the rest. A count of 2
    // turns S and T on and R off; a count of 0 turns all three off and never uses mode.
    auto setAll = [&](GLint mode, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            gGL.TexGeni(coords[i], GL_TEXTURE_GEN_MODE, mode);
            gGL.Enable(genSwitches[i]);
        }
        for (int i = count; i < 3; ++i)
            gGL.Disable(genSwitches[i]);
    };
    switch (texGenMode)
    {
    case 0:
        setAll(0, 0);
        break;
    case 1:
        setAll(GL_SPHERE_MAP, 2);
        break;
    case 2:
    {
        // GL's default object planes already give s = x and t = y, but the default for R is all
        // zero. This plane makes r = z, so the object position passes through as the coordinate.
        const float objectPlaneR[4] = {0, 0, 1, 0};
        gGL.TexGenfv(GL_R, GL_OBJECT_PLANE, objectPlaneR);
        setAll(GL_OBJECT_LINEAR, 3);
        break;
    }
    case 3:
        setAll(GL_EYE_LINEAR, 3);
        break;
    case 4:
        setAll(GL_REFLECTION_MAP, 3);
        break;
    case 5:
        setAll(GL_NORMAL_MAP, 3);
        break;
    default:
        break;
    }
}
