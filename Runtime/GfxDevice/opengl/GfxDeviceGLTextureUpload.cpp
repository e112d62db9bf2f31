// [Textures] of GfxDeviceGL, continued: uploads of textures (converted, decompressed or RGBM-decoded
// where the driver cannot take the data as it is), the fit to the maximum size and to video memory,
// partial updates and deletion. Every upload checks each level it reads against the data it was given:
// short data is refused, never read past.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/GfxDevice/opengl/GLTextureConversion.h"
#include "Runtime/GfxDevice/opengl/GLTextureFormats.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
// Sends texture data to GL and keeps count of the bytes each texture takes. A whole-texture upload
// settles the format that goes up, checks the data size, and only then calls BeginTextureUpload,
// which binds the texture and drops its old memory record. It then sends the levels and records
// the new total with SetTextureMemory. The running sum, m_TextureMemoryTotal, feeds into the
// choice of levels for later 2D uploads. A partial update leaves the record alone, and deletion
// clears both it and the cached bindings.
const float kGLNoMipBias = std::numeric_limits<float>::infinity();

// Rounds down but stops at 1, so an 8x2 image goes to 4x1, 2x1 and 1x1.
int HalveSize(int size)
{
    return size > 1 ? size / 2 : 1;
}

// The format data of a texture format goes up in: the format itself, or without BGRA and packed-pixel
// uploads its fallback; -1 for a format OpenGL takes no data of.
int GetUploadFormat(int format)
{
    const GLTextureFormatInfo* info = GetGLTextureFormatInfo(format);
    if (info == nullptr)
        return -1;
    return GetGraphicsCaps().gl.hasBGRA ? format : info->fallbackFormat;
}

// The row of the format data goes up in, or null with the reason logged.
const GLTextureFormatInfo* GetUploadFormatInfo(int format, int uploadFormat, const char* what)
{
    // A negative uploadFormat is how callers refuse a format. The message names the texture's own
    // format, not the fallback.
    const GLTextureFormatInfo* info = uploadFormat >= 0 ? GetGLTextureFormatInfo(uploadFormat) : nullptr;
    if (info == nullptr)
        DebugStringToFile(std::string(what) + ": texture format " + std::to_string(format) +
                              " cannot be uploaded",
                          0, __FILE__, __LINE__, kError);
    return info;
}

// For compressed data the result also tells GL how the bytes are encoded, since UploadGLLevel
// passes it on as the data's format.
GLint InternalFormat(const GLTextureFormatInfo& info, int colorSpace)
{
    return colorSpace == 1 || colorSpace == 2 ? info.srgbInternalFormat : info.internalFormat;
}

// Sends one level; creating allocates it, else it is updated in place.
void UploadGLLevel(GLenum target, int level, const GLTextureFormatInfo& info, GLint internalFormat, int width,
                   int height, const UInt8* data, int size, bool create)
{
    // An uploadFormat of 0 marks a compressed format. It has no pixel format and type, so GL needs
    // the byte count; size is used on this path only.
    if (info.uploadFormat == 0)
    {
        if (create)
            gGL.CompressedTexImage2D(target, level, GLenum(internalFormat), width, height, 0, size, data);
        else
            gGL.CompressedTexSubImage2D(target, level, 0, 0, width, height, GLenum(internalFormat), size,
                                        data);
    }
    else if (create)
        gGL.TexImage2D(target, level, internalFormat, width, height, 0, info.uploadFormat, info.uploadType,
                       data);
    else
        gGL.TexSubImage2D(target, level, 0, 0, width, height, info.uploadFormat, info.uploadType, data);
}

// Point-samples an uncompressed image down to the target size (the data had no smaller level left).
std::vector<UInt8> ScaleDownLevel(const UInt8* source, int width, int height, int format, int targetWidth,
                                  int targetHeight)
{
    // Copies whole pixels, so it cannot work on block-compressed data; UploadTexture2D refuses
    // that case before it gets here.
    const int pixelBytes = GetBytesFromTextureFormat(format);
    std::vector<UInt8> scaled(size_t(targetWidth) * targetHeight * pixelBytes);
    for (int y = 0; y < targetHeight; ++y)
    {
        // Scaling 8 rows to 4 picks rows 0, 2, 4 and 6. As y stays below targetHeight, the result
        // stays below height, and the 64-bit product cannot overflow for large images.
        const int sourceY = int((long long)y * height / targetHeight);
        for (int x = 0; x < targetWidth; ++x)
        {
            const int sourceX = int((long long)x * width / targetWidth);
            std::copy_n(source + (size_t(sourceY) * width + sourceX) * pixelBytes, pixelBytes,
                        scaled.data() + (size_t(y) * targetWidth + x) * pixelBytes);
        }
    }
    return scaled;
}

} // namespace

// The old entry is subtracted before the new one is added, so the total stays the sum of the map.
// Going from 4096 to 1024 bytes lowers it by 3072, and 0 just removes the entry.
void GfxDeviceGL::SetTextureMemory(TextureID texture, size_t bytes)
{
    auto found = m_TextureMemory.find(texture);
    if (found != m_TextureMemory.end())
    {
        m_TextureMemoryTotal -= found->second;
        m_TextureMemory.erase(found);
    }
    if (bytes == 0)
        return;
    m_TextureMemory[texture] = bytes;
    m_TextureMemoryTotal += bytes;
}

// Call this only after the last check that can refuse the data: it clears the memory record, and a
// return after it would leave the texture uncounted.
void GfxDeviceGL::BeginTextureUpload(TextureID texture, int dimension)
{
    SetTextureMemory(texture, 0);
    SetTexture(kShaderFragment, 0, 0, texture, dimension, kGLNoMipBias);
    gGL.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Rows are tightly packed. With GL's default alignment of 4, a row of three 3-byte pixels
    // would be read as 12 bytes instead of 9.
    gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// The returns that refuse an upload come before BeginTextureUpload, so a refused texture keeps its
// contents and its memory record.
void GfxDeviceGL::UploadTexture2D(TextureID texture, int dimension, const UInt8* srcData, int srcSize,
                                  int width, int height, int format, int mipCount, UInt32 uploadFlags,
                                  int skipMipLevels, int usageMode, int colorSpace)
{
    if (dimension != 2)
    {
        ErrorString("Incorrect texture dimension!");
        return;
    }
    // Data the driver cannot take as it is goes up as 32-bit RGBA, or in the fallback format.
    const int requestedUsage = usageMode;
    bool isDXT = false, decompress = false;
    CheckCompressedTextureUpload(format, usageMode, colorSpace, isDXT, decompress);
    // Only DXT data can be decoded here, so other compressed data that needs decoding is refused.
    if (decompress && !isDXT)
    {
        ErrorString("Texture2D: no decoder for texture format " + std::to_string(format));
        return;
    }
    int uploadFormat = decompress ? kTexFormatRGBA32 : GetUploadFormat(format);
    // Going up as RGBA32 makes the convert test below true for any other source format, so the
    // pixels then pass through ConvertGLUploadLevel.
    if (!decompress && (requestedUsage == 1 || requestedUsage == 4))
        uploadFormat = kTexFormatRGBA32;
    const GLTextureFormatInfo* info = GetUploadFormatInfo(format, uploadFormat, "Texture2D");
    if (info == nullptr || srcData == nullptr || width <= 0 || height <= 0)
        return;
    // RGBM data is converted even if the format stays the same, because its values change and not
    // just their layout.
    const bool convert = decompress || uploadFormat != format || usageMode == kTexUsageRGBMEncoded;
    const bool compressed = info->uploadFormat == 0;
    // Has to come before the size check and the mip range, which both work with the bounded count.
    mipCount = BoundUploadMipCount(mipCount, width, height, 1);
    if (!HasUploadLevelData(srcSize, 0, width, height, format, mipCount, "Texture2D"))
        return;

    // Levels to skip and the fit to the maximum size and to the video memory left.
    const UInt8* levelData = srcData;
    int firstLevel = 0, lastLevel = 0, targetWidth = 0, targetHeight = 0, neededKB = 0;
    ComputeUploadMipRange(skipMipLevels, format, uploadFormat, mipCount, isDXT,
                          int(m_TextureMemoryTotal / 1024), levelData, width, height, firstLevel, lastLevel,
                          targetWidth, targetHeight, neededKB);
    // A target size that differs from the level's own means the pixels must be scaled, which
    // compressed blocks do not allow.
    if (compressed && (targetWidth != width || targetHeight != height))
    {
        ErrorString("Texture2D: compressed texture too large and without smaller levels");
        return;
    }

    // Has to be asked before BeginTextureUpload: GL counts a new name as a texture only once it
    // has been bound, so after the bind the test would say yes and storage would never be
    // allocated.
    const bool create = (uploadFlags & 1) != 0 || gGL.IsTexture(texture) != GL_TRUE;
    BeginTextureUpload(texture, kGLTexDim2D);
    const GLint internalFormat = InternalFormat(*info, colorSpace);
    size_t total = 0;
    // uploadData may point into either buffer, so they must outlive the call that sends the level.
    // Declared outside the loop, they can also reuse their memory.
    std::vector<UInt8> converted, scaled;
    // GL levels are numbered from 0 whatever was skipped: with firstLevel 2 and lastLevel 5,
    // source levels 2 to 5 become GL levels 0 to 3.
    for (int level = 0; level <= lastLevel - firstLevel; ++level)
    {
        const UInt8* uploadData = levelData;
        // Within the data, whose size is an int, as checked above.
        int uploadSize = int(CalculateImageSize(width, height, format));
        if (convert)
        {
            ConvertGLUploadLevel(levelData, width, height, format, uploadFormat, decompress, usageMode,
                                 converted);
            uploadData = converted.data();
            uploadSize = int(converted.size());
        }
        int uploadWidth = width, uploadHeight = height;
        // Scaling comes after conversion, so the pixel size follows uploadFormat and not format.
        if (targetWidth != width || targetHeight != height)
        {
            scaled = ScaleDownLevel(uploadData, width, height, uploadFormat, targetWidth, targetHeight);
            uploadData = scaled.data();
            uploadWidth = targetWidth;
            uploadHeight = targetHeight;
            uploadSize = int(scaled.size());
        }
        // A compressed level below one block must be created whole.
        const bool createLevel = create || (compressed && (uploadWidth < 4 || uploadHeight < 4));
        UploadGLLevel(GL_TEXTURE_2D, level, *info, internalFormat, uploadWidth, uploadHeight, uploadData,
                      uploadSize, createLevel);
        // Counts the bytes sent, not those given: a source of 2 bytes a pixel that goes up as
        // RGBA32 counts 4.
        total += size_t(uploadSize);
        // Nothing else in the loop changes levelData or the sizes, so this step is what moves on
        // to the next level.
        AdvanceUploadMipLevel(format, levelData, width, height, targetWidth, targetHeight);
    }
    SetTextureMemory(texture, total);
}

// Replaces a rectangle of a level that already has storage; x and y are pixels of that level, and
// GL rejects a rectangle that reaches outside it. Compressed formats are turned away by the
// uploadFormat test.
void GfxDeviceGL::UploadTextureSubData2D(TextureID texture, const UInt8* srcData, int srcSize, int mipLevel,
                                         int x, int y, int width, int height, int format, int)
{
    const int uploadFormat = GetUploadFormat(format);
    const GLTextureFormatInfo* info = GetUploadFormatInfo(format, uploadFormat, "Texture2D");
    if (info == nullptr || info->uploadFormat == 0 || srcData == nullptr || width <= 0 || height <= 0)
        return;
    if (!HasUploadLevelData(srcSize, 0, width, height, format, 1, "Texture2D"))
        return;
    // srcData may be pointed into this buffer below, so it has to live until the upload call.
    std::vector<UInt8> converted;
    if (uploadFormat != format)
    {
        ConvertGLUploadLevel(srcData, width, height, format, uploadFormat, false, 0, converted);
        srcData = converted.data();
    }
    SetTexture(kShaderFragment, 0, 0, texture, kGLTexDim2D, kGLNoMipBias);
    gGL.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gGL.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, info->uploadFormat, info->uploadType,
                      srcData);
}

// The data holds six faces, faceDataSize bytes apart, each with its own levels from the largest
// down. The face index is added to GL's positive X target, so the faces must come in GL's order.
void GfxDeviceGL::UploadTextureCube(TextureID texture, const UInt8* srcData, int srcSize, int faceDataSize,
                                    int size, int format, int mipCount, UInt32, int colorSpace)
{
    if (!GetGraphicsCaps().hasCubeMaps)
        return;
    // Compressed data the driver cannot take goes up decompressed, as 32-bit RGBA.
    const bool isDXT = IsCompressedDXTTextureFormat(format);
    const bool decompress =
        IsAnyCompressedTextureFormat(format) && (!isDXT || !GetGraphicsCaps().hasDXTCompression);
    if (decompress && !isDXT)
    {
        ErrorString("Cubemap: no decoder for texture format " + std::to_string(format));
        return;
    }
    const int uploadFormat = decompress ? kTexFormatRGBA32 : GetUploadFormat(format);
    const GLTextureFormatInfo* info = GetUploadFormatInfo(format, uploadFormat, "Cubemap");
    if (info == nullptr || srcData == nullptr || size <= 0 || faceDataSize < 0)
        return;
    const bool convert = decompress || uploadFormat != format;
    mipCount = BoundUploadMipCount(mipCount, size, size, 1);
    // Every face's levels lie inside its own share of the data, and six shares inside the data.
    if ((long long)faceDataSize * 6 > (long long)srcSize)
    {
        ConsolePrintf("Cubemap: texture data too short (%i bytes for six faces of %i)\n", srcSize,
                      faceDataSize);
        return;
    }
    // Measured against one face's share and not the whole data, so the levels of one face cannot
    // run into the next.
    if (!HasUploadLevelData(faceDataSize, 0, size, size, format, mipCount, "Cubemap"))
        return;
    BeginTextureUpload(texture, kGLTexDimCube);
    const GLint internalFormat = InternalFormat(*info, colorSpace);
    size_t total = 0;
    std::vector<UInt8> converted;
    for (int face = 0; face < 6; ++face)
    {
        // Each face starts from its own offset, since a share may be longer than the levels read
        // from it.
        const UInt8* data = srcData + size_t(face) * size_t(faceDataSize);
        int levelSize = size;
        for (int level = 0; level < mipCount; ++level)
        {
            // Within the face's share, checked above.
            const int bytes = int(CalculateImageSize(levelSize, levelSize, format));
            const UInt8* levelData = data;
            int uploadBytes = bytes;
            if (convert)
            {
                ConvertGLUploadLevel(data, levelSize, levelSize, format, uploadFormat, decompress, 0,
                                     converted);
                levelData = converted.data();
                uploadBytes = int(converted.size());
            }
            // Passing true allocates each level anew, so the texture's earlier size or format does
            // not matter.
            UploadGLLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level, *info, internalFormat, levelSize,
                          levelSize, levelData, uploadBytes, true);
            // Steps by the source size; uploadBytes differs from it once the level was converted.
            data += bytes;
            total += size_t(uploadBytes);
            levelSize = HalveSize(levelSize);
        }
    }
    SetTextureMemory(texture, total);
}

// Each level holds its slices one after another, and depth halves along with width and height. A
// 4x4x4 volume of 4-byte pixels with three levels needs 256 + 32 + 4 = 292 bytes.
void GfxDeviceGL::UploadTexture3D(TextureID texture, const UInt8* srcData, int srcSize, int width, int height,
                                  int depth, int format, int mipCount, UInt32)
{
    if (!GetGraphicsCaps().has3DTextures)
        return;
    // Volume data goes up as it is: a format the driver does not take directly is refused.
    const GLTextureFormatInfo* info =
        GetUploadFormatInfo(format, GetUploadFormat(format) == format ? format : -1, "Texture3D");
    if (info == nullptr || info->uploadFormat == 0 || srcData == nullptr || width <= 0 || height <= 0 ||
        depth <= 0)
        return;
    mipCount = BoundUploadMipCount(mipCount, width, height, depth);
    size_t needed = 0;
    for (int level = 0, w = width, h = height, d = depth; level < mipCount;
         ++level, w = HalveSize(w), h = HalveSize(h), d = HalveSize(d))
        needed += size_t(CalculateImageSize(w, h, format)) * size_t(d);
    // The sign is tested first because a negative size cast to size_t would become huge and pass
    // the comparison.
    if (srcSize < 0 || needed > size_t(srcSize))
    {
        ConsolePrintf("Texture3D: texture data too short (%i bytes, %zu needed)\n", srcSize, needed);
        return;
    }
    BeginTextureUpload(texture, kGLTexDim3D);
    const UInt8* data = srcData;
    for (int level = 0; level < mipCount; ++level)
    {
        gGL.TexImage3D(GL_TEXTURE_3D, level, info->internalFormat, width, height, depth, 0,
                       info->uploadFormat, info->uploadType, data);
        // Uses the size of the level just sent, so it has to come before the halving below.
        data += size_t(CalculateImageSize(width, height, format)) * size_t(depth);
        width = HalveSize(width);
        height = HalveSize(height);
        depth = HalveSize(depth);
    }
    // Nothing was converted, so the bytes needed are also the bytes sent.
    SetTextureMemory(texture, needed);
}

// GL may hand out a deleted name again. Units that still recorded it could then pass for having
// the new texture bound, so their entries are reset to -1.
void GfxDeviceGL::DeleteTexture(TextureID texture)
{
    SetTextureMemory(texture, 0);
    const GLuint name = texture;
    gGL.DeleteTextures(1, &name);
    for (GLStateCache::TextureUnit& unit : m_Cache.units)
        if (unit.boundTexture == int(texture))
            unit.boundTexture = -1;
}

// The pointer is the texture name itself in pointer form, not an address. It must be cast back to
// an integer and never dereferenced.
void* GfxDeviceGL::GetNativeTexturePointer(TextureID texture)
{
    return reinterpret_cast<void*>(uintptr_t(texture));
}
