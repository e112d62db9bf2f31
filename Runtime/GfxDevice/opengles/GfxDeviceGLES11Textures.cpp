// [Textures] of GfxDeviceGLES11: 2D textures on the fixed-function units, sampler settings, and uploads in
// the formats the driver takes, converting or decompressing the others. ES 1.1 has no cube or 3D
// textures.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLES20TextureFormats.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES11.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <limits>

namespace
{
// ES 2.0's choice, except that ES 1.1 has no half-float or BGRA uploads: those go up as RGBA 32.
bool ChooseGLES11Upload(int format, GLES20UploadChoice& outChoice)
{
    if (!ChooseGLESUpload(format, outChoice))
        return false;
    if (outChoice.uploadFormat == kTexFormatARGBFloat || outChoice.uploadFormat == kTexFormatBGRA32)
        outChoice.uploadFormat = kTexFormatRGBA32;
    return true;
}

// Passed by callers that bind a texture only to work on it. SetTexture then leaves the unit's bias
// as it was, both in GL and in its record: a unit at 0.5 stays at 0.5.
const float kNoMipBias = std::numeric_limits<float>::infinity();
} // namespace

void GfxDeviceGLES11::SetTexture(int, int unit, int, TextureID texture, int, float mipBias)
{
    if (unit < 0 || unit >= std::min(GetGraphicsCaps().maxTextureUnits, 8))
        return;
    // The unit is made active even when the texture is already bound, because callers such as
    // SetTextureParams go on to change whatever the active unit holds.
    if (m_ActiveTextureUnit != unit)
    {
        gGLES.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        m_ActiveTextureUnit = unit;
    }
    TextureUnitGLES11& state = m_TextureUnits[unit];
    // The bias is looked at only with a new texture.
    if (state.enabled && state.texture == int(texture))
        return;
    // The enable, the binding and the bias below belong to the active unit, so the switch above
    // must come first.
    gGLES.glEnable(GL_TEXTURE_2D);
    gGLES.glBindTexture(GL_TEXTURE_2D, texture);
    state.texture = int(texture);
    state.enabled = true;
    UpdateTexGenMasks(unit);
    if (GetGraphicsCaps().hasMipLevelBias && mipBias != state.mipBias && mipBias != kNoMipBias)
    {
        gGLES.glTexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, mipBias);
        state.mipBias = mipBias;
    }
}

void GfxDeviceGLES11::SetTextureParams(TextureID texture, int, int filterMode, int wrapMode, int anisoLevel,
                                       bool hasMipMaps, int)
{
    // Binding through SetTexture keeps the record of unit 0 true. The texture stays bound and
    // enabled there afterwards.
    SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, kNoMipBias);
    ApplyGLESSamplerParams(GL_TEXTURE_2D, filterMode, wrapMode, anisoLevel, hasMipMaps);
}

void GfxDeviceGLES11::UploadTexture2D(TextureID texture, int dimension, const UInt8* srcData, int srcSize,
                                      int width, int height, int format, int mipCount, UInt32,
                                      int skipMipLevels, int, int)
{
    if (dimension != kTexDim2D)
    {
        ErrorString(Format("Incorrect texture dimension! (dimension = %d)", dimension));
        return;
    }
    GLES20UploadChoice choice;
    // Asked before the binding, so a format without an upload leaves the bound texture alone.
    if (!ChooseGLES11Upload(format, choice))
        return;
    SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, kNoMipBias);
    // Rows are read without padding. At GL's default alignment of 4, a row of three RGB pixels, 9
    // bytes, would be stepped over as 12 and the following rows would slip.
    gGLES.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    UploadGLESTexture2DLevels(srcData, srcSize, width, height, format, mipCount, skipMipLevels, choice,
                              false);
}

void GfxDeviceGLES11::UploadTextureSubData2D(TextureID texture, const UInt8* srcData, int srcSize,
                                             int mipLevel, int x, int y, int width, int height, int format,
                                             int)
{
    GLES20UploadChoice choice;
    // Textures that go up compressed, or that must be decompressed first, take no partial update:
    // the call returns without a message.
    if (!ChooseGLES11Upload(format, choice) || choice.compressed || choice.decompress)
        return;
    // Only the rectangle has to be covered: 4 x 4 pixels of a 4-byte format need 64 bytes. With
    // null or shorter data nothing is bound or uploaded.
    if (srcData == nullptr || CalculateImageSize(width, height, format) > srcSize)
    {
        ErrorString(Format("Texture data of %d bytes is too short for its rectangle", srcSize));
        return;
    }
    SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, kNoMipBias);
    gGLES.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    UploadGLESSubRectangle(srcData, mipLevel, x, y, width, height, format, choice, false);
}

void GfxDeviceGLES11::UploadTextureCube(TextureID, const UInt8*, int, int, int, int, int, UInt32, int)
{
    ErrorString("Cube textures are not supported by OpenGLES!");
}

void GfxDeviceGLES11::UploadTexture3D(TextureID, const UInt8*, int, int, int, int, int, int, UInt32)
{
    ErrorString("3D textures are not supported by OpenGLES!");
}

void GfxDeviceGLES11::DeleteTexture(TextureID texture)
{
    gGLES.glDeleteTextures(1, &texture);
    // GL may hand the deleted name out again. Were the record kept, SetTexture would take the new
    // texture for the one already bound and skip glBindTexture.
    for (TextureUnitGLES11& unit : m_TextureUnits)
        if (unit.texture == int(texture))
            unit = TextureUnitGLES11();
}
