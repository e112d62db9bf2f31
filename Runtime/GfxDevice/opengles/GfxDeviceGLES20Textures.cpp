// [Textures] of GfxDeviceGLES20: texture units, sampler settings, and uploads of 2D and cube textures in the
// formats the driver takes, converting or decompressing the others.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLTextureConversion.h"
#include "Runtime/GfxDevice/opengles/GLES20TextureFormats.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES20.h"
#include "Runtime/Image/ETC1Decompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <GLES2/gl2ext.h>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
// Keeps GL's texture bindings, sampler settings and images in line with what the renderer asks
// for. An upload first has ChooseGLESUpload find a format the driver takes, then binds the
// texture, sets the unpack alignment and sends its levels compressed, unchanged or converted
// through a scratch buffer. SetTexture records bindings in m_TextureUnits to avoid repeated GL
// calls, and DeleteTexture has to clear the same records. Uploads of whole textures also register
// their source size under a key made from the texture name.
GLenum GLES20TextureTarget(int dimension)
{
    // For other dimensions 0 is returned, and callers test it: SetTexture then binds nothing and
    // SetTextureParams returns.
    return dimension == kTexDim2D ? GL_TEXTURE_2D : dimension == kTexDimCube ? GL_TEXTURE_CUBE_MAP : 0;
}

const int kETC1Format = 34;

// One level of the source, the way the driver takes it.
struct GLES20Level
{
    // Borrowed from the caller's source data, which must outlive the upload.
    const UInt8* pixels;
    int width, height;
};

// Decodes or converts the level into scratch in the upload format. False for compressed data nothing here
// decodes: only DXT and ETC1 (into the RGBA 32 it falls back to) are.
bool ConvertGLES20Level(const GLES20Level& level, int format, const GLES20UploadChoice& choice,
                        std::vector<UInt8>& scratch)
{
    // Handled ahead of the DXT test below, which would turn ETC1 away.
    if (format == kETC1Format && choice.uploadFormat == kTexFormatRGBA32)
    {
        // Four bytes per pixel: an 8x8 level of 32 compressed bytes grows to 256.
        scratch.resize(size_t(level.width) * size_t(level.height) * 4);
        return DecodeETC1Image(level.pixels, size_t(CalculateImageSize(level.width, level.height, format)),
                               level.width, level.height, scratch.data());
    }
    // Plain conversions do not set decompress and pass this test whatever their format.
    if (choice.decompress && !IsCompressedDXTTextureFormat(format))
        return false;
    return ConvertGLUploadLevel(level.pixels, level.width, level.height, format, choice.uploadFormat,
                                choice.decompress, 0, scratch);
}

// Sends one level to target: compressed data as it is, other data converted (or decompressed) into
// scratch when the upload format differs. Compressed data nothing here decodes becomes magenta, so that a
// texture the driver cannot show stands out instead of showing garbage.
void UploadGLES20Level(GLenum target, int glLevel, const GLES20Level& level, int format,
                       const GLES20UploadChoice& choice, bool srgb, std::vector<UInt8>& scratch)
{
    // Dereferenced without a test, so the choice must come from a ChooseGLESUpload call that
    // returned true.
    const GLES20TextureFormat& gl = *GetGLES20TextureFormat(choice.uploadFormat);
    // An entry of 0 means the format has no sRGB version, and the linear one is used.
    const GLenum glFormat = srgb && gl.srgbFormat != 0 ? gl.srgbFormat : gl.format;
    if (choice.compressed)
    {
        // GL rejects the call unless the byte count is exactly what the format and size imply, so
        // it is computed for this level and not taken from the remaining data.
        gGLES.glCompressedTexImage2D(target, glLevel, glFormat, level.width, level.height, 0,
                                     GLsizei(CalculateImageSize(level.width, level.height, format)),
                                     level.pixels);
        return;
    }
    const UInt8* pixels = level.pixels;
    // With equal formats the source is passed on directly and scratch is not touched.
    if (choice.uploadFormat != format)
    {
        if (!ConvertGLES20Level(level, format, choice, scratch))
        {
            const UInt8 magenta[4] = {255, 0, 255, 255};
            // Sized anew, since a failed conversion may have left scratch at another length. A 2x2
            // level in RGBA 32 has two rows of 8 bytes, so the loop writes four pixels.
            scratch.resize(size_t(GetRowBytesFromWidthAndFormat(level.width, choice.uploadFormat)) *
                           level.height);
            for (size_t i = 0; i + 4 <= scratch.size(); i += 4)
                std::copy(magenta, magenta + 4, scratch.begin() + std::ptrdiff_t(i));
        }
        pixels = scratch.data();
    }
    // GL ES 2.0 wants the internal format equal to the format, hence glFormat twice. GL copies the
    // pixels before it returns, which lets the next level reuse scratch.
    gGLES.glTexImage2D(target, glLevel, GLint(glFormat), level.width, level.height, 0, glFormat, gl.type,
                       pixels);
}

// The result serves as a lookup key and does not point to memory. Texture 5 gives 0xC0000005.
const void* GLES20TextureMemoryKey(TextureID texture)
{
    // The top two bits keep the texture's key apart from those of other GL objects of the same name.
    return reinterpret_cast<const void*>(uintptr_t(texture) | 0xC0000000u);
}
} // namespace

// Callers must stop on false: a true result is what lets the upload functions dereference the
// format entry unchecked. outChoice is written in either case.
bool ChooseGLESUpload(int format, GLES20UploadChoice& outChoice)
{
    outChoice = ChooseGLES20UploadFormat(format);
    const GLES20TextureFormat* gl = GetGLES20TextureFormat(outChoice.uploadFormat);
    if (gl != nullptr && gl->format != 0)
        return true;
    ErrorString(Format("Format not supported: %u!", unsigned(outChoice.uploadFormat)));
    return false;
}

// Expects the texture to be bound and the unpack alignment to be 1 already.
void UploadGLESTexture2DLevels(const UInt8* srcData, int srcSize, int width, int height, int format,
                               int mipCount, int skipMipLevels, const GLES20UploadChoice& choice, bool srgb)
{
    // The last level is kept at least: with 4 levels, a request to skip 9 skips 3.
    const int skip = std::max(0, std::min(skipMipLevels, mipCount - 1));
    const int maxSize = GetGraphicsCaps().maxTextureSize;
    std::vector<UInt8> scratch;
    // Kept in 64 bits so that adding a level cannot overflow before the comparison with srcSize.
    SInt64 offset = 0;
    // Closes the gap in GL's numbering. With a limit of 2048, a width of 8192 and one level to
    // skip, level 0 is skipped, level 1 (4096) is dropped, and level 2 (2048) becomes GL level 2 -
    // 1 - 1 = 0.
    int dropped = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        const SInt64 levelSize = CalculateImageSize(width, height, format);
        // Tested before the level is read. Levels sent earlier stay in the texture.
        if (srcData == nullptr || offset + levelSize > srcSize)
        {
            ErrorString(Format("Texture data of %d bytes is too short for its levels", srcSize));
            return;
        }
        // Levels above the driver's largest size are left out; the next level takes their place.
        if (level >= skip && (width > maxSize || height > maxSize))
            ++dropped;
        else if (level >= skip)
            UploadGLES20Level(GL_TEXTURE_2D, level - skip - dropped,
                              GLES20Level{srcData + offset, width, height}, format, choice, srgb, scratch);
        // Skipped and dropped levels occupy source data too, so the offset moves past them as
        // well.
        offset += levelSize;
        // Each side stops at 1 on its own: 8x2 is followed by 4x1, 2x1 and 1x1.
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
}

// Works on the bound texture; mipLevel counts GL's levels, after any that the full upload left
// out.
void UploadGLESSubRectangle(const UInt8* srcData, int mipLevel, int x, int y, int width, int height,
                            int format, const GLES20UploadChoice& choice, bool srgb)
{
    const GLES20TextureFormat& gl = *GetGLES20TextureFormat(choice.uploadFormat);
    const GLenum glFormat = srgb && gl.srgbFormat != 0 ? gl.srgbFormat : gl.format;
    std::vector<UInt8> scratch;
    const UInt8* pixels = srcData;
    if (choice.uploadFormat != format)
    {
        // Decompression is off, since UploadTextureSubData2D turns such formats away. A failed
        // conversion leaves the texture as it was.
        if (!ConvertGLUploadLevel(srcData, width, height, format, choice.uploadFormat, false, 0, scratch))
            return;
        pixels = scratch.data();
    }
    // The format has to match the one the texture was created with, so srgb must be the same as in
    // the full upload.
    gGLES.glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, glFormat, gl.type, pixels);
}

// These settings are stored in the texture bound to target, not in the texture unit.
void ApplyGLESSamplerParams(GLenum target, int filterMode, int wrapMode, int anisoLevel, bool hasMipMaps)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Held to the driver's limit: a level of 16 becomes 8 where 8 is the maximum.
    if (caps.hasAnisoFilter)
        gGLES.glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                              float(std::min(anisoLevel, caps.maxAnisoLevel)));
    const GLint wrap = wrapMode == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gGLES.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    gGLES.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    // Trilinear needs mip maps; without them it is bilinear.
    if (filterMode == 2 && !hasMipMaps)
        filterMode = 1;
    const GLint magFilter = filterMode == 0 ? GL_NEAREST : GL_LINEAR;
    // Indexed by filterMode: nearest, bilinear, trilinear.
    static const GLint kMipFilters[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                         GL_LINEAR_MIPMAP_LINEAR};
    gGLES.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
    // A mip map filter on a texture without its levels would make it incomplete and sample as
    // black, so the magnification filter is used there.
    gGLES.glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                          hasMipMaps ? kMipFilters[std::clamp(filterMode, 0, 2)] : magFilter);
}

void GfxDeviceGLES20::SetTexture(int, int unit, int, TextureID texture, int dimension, float)
{
    if (unit < 0 || unit >= kMaxTextureUnits)
        return;
    TextureUnit& state = m_TextureUnits[unit];
    // The dimension is compared too, because 2D and cube textures have separate binding points
    // within a unit.
    if (state.texture == int(texture) && state.dimension == dimension)
        return;
    if (m_ActiveTextureUnit != unit)
    {
        // glBindTexture affects the active unit, so the unit is switched first.
        gGLES.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        m_ActiveTextureUnit = unit;
    }
    const GLenum target = GLES20TextureTarget(dimension);
    if (target != 0)
        gGLES.glBindTexture(target, texture);
    state.texture = int(texture);
    state.dimension = dimension;
}

void GfxDeviceGLES20::SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode,
                                       int anisoLevel, bool hasMipMaps, int)
{
    const GLenum target = GLES20TextureTarget(dimension);
    if (target == 0)
        return;
    // Replaces whatever unit 0 held, and the record says so: a draw that needs another texture
    // there has to set it again.
    SetTexture(kShaderFragment, 0, 0, texture, dimension, 0.0f);
    ApplyGLESSamplerParams(target, filterMode, wrapMode, anisoLevel, hasMipMaps);
}

void GfxDeviceGLES20::UploadTexture2D(TextureID texture, int dimension, const UInt8* srcData, int srcSize,
                                      int width, int height, int format, int mipCount, UInt32,
                                      int skipMipLevels, int, int colorSpace)
{
    if (dimension != kTexDim2D)
    {
        ErrorString(Format("Incorrect texture dimension! (dimension = %d)", dimension));
        return;
    }
    GLES20UploadChoice choice;
    if (!ChooseGLESUpload(format, choice))
        return;
    // The earlier record goes first, so that uploading a texture again does not count it twice. A
    // format refused above leaves the record alone.
    UnregisterAllocation(GLES20TextureMemoryKey(texture));
    SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f);
    // GL's default alignment of 4 would expect padded rows: three RGB pixels take 9 bytes, but it
    // would step 12.
    gGLES.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    UploadGLESTexture2DLevels(srcData, srcSize, width, height, format, mipCount, skipMipLevels, choice,
                              colorSpace == 1 || colorSpace == 2);
    // A negative size is counted as 0 instead of wrapping to a huge unsigned number. The figure is
    // that of the source, not of the converted data.
    RegisterAllocation(GLES20TextureMemoryKey(texture), size_t(std::max(srcSize, 0)), nullptr);
}

void GfxDeviceGLES20::UploadTextureSubData2D(TextureID texture, const UInt8* srcData, int srcSize,
                                             int mipLevel, int x, int y, int width, int height, int format,
                                             int colorSpace)
{
    GLES20UploadChoice choice;
    // Formats that are compressed at either end are left out without an error message.
    if (!ChooseGLESUpload(format, choice) || choice.compressed || choice.decompress)
        return;
    // The size is worked out in the source format, before anything is bound or converted.
    if (srcData == nullptr || CalculateImageSize(width, height, format) > srcSize)
    {
        ErrorString(Format("Texture data of %d bytes is too short for its rectangle", srcSize));
        return;
    }
    SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f);
    gGLES.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    UploadGLESSubRectangle(srcData, mipLevel, x, y, width, height, format, choice,
                           colorSpace == 1 || colorSpace == 2);
}

void GfxDeviceGLES20::UploadTextureCube(TextureID texture, const UInt8* srcData, int srcSize,
                                        int faceDataSize, int size, int format, int mipCount, UInt32,
                                        int colorSpace)
{
    GLES20UploadChoice choice;
    if (!ChooseGLESUpload(format, choice))
        return;
    // Two conditions: six faces fit into the data, computed in 64 bits, and one face holds its
    // whole mip chain. At size 4 in RGBA 32 with three levels a face needs 64 + 16 + 4 = 84 bytes.
    if (srcData == nullptr || SInt64(faceDataSize) * 6 > srcSize ||
        CalculateMipMapsSize(size, size, format, mipCount) > faceDataSize)
    {
        ErrorString(Format("Cube map data of %d bytes is too short for its faces", srcSize));
        return;
    }
    UnregisterAllocation(GLES20TextureMemoryKey(texture));
    SetTexture(kShaderFragment, 0, 0, texture, kTexDimCube, 0.0f);
    gGLES.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool srgb = colorSpace == 1 || colorSpace == 2;
    std::vector<UInt8> scratch;
    for (int face = 0; face < 6; ++face)
    {
        // Starts from the stride and not from the end of the previous face, as faceDataSize may
        // exceed what the levels use.
        const UInt8* faceData = srcData + SInt64(face) * faceDataSize;
        int side = size;
        for (int level = 0; level < mipCount; ++level)
        {
            UploadGLES20Level(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), level,
                              GLES20Level{faceData, side, side}, format, choice, srgb, scratch);
            faceData += CalculateImageSize(side, side, format);
            side = std::max(side / 2, 1);
        }
    }
    RegisterAllocation(GLES20TextureMemoryKey(texture), size_t(srcSize), nullptr);
}

void GfxDeviceGLES20::UploadTexture3D(TextureID, const UInt8*, int, int, int, int, int, int, UInt32)
{
    ErrorString("3D textures are not supported by OpenGLES!");
}

void GfxDeviceGLES20::DeleteTexture(TextureID texture)
{
    UnregisterAllocation(GLES20TextureMemoryKey(texture));
    gGLES.glDeleteTextures(1, &texture);
    // GL may give the deleted name to a new texture. If a unit still recorded it, SetTexture would
    // take the new texture for bound and skip the bind.
    for (TextureUnit& unit : m_TextureUnits)
        if (unit.texture == int(texture))
            unit = TextureUnit();
}
