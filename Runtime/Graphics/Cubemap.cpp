/*
 * A cube texture kept as a 2D texture with six images, one per face, using Texture2D's storage and
 * mip chain. InitTexture enforces the shape the other methods count on: square power-of-two faces
 * and an image count of six. UploadTexture passes all faces to the device as one block, while
 * SmoothEdges rewrites the CPU copy level by level and leaves the upload to its caller.
 */
#include "Runtime/Graphics/Cubemap.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/CubemapSmoothing.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Graphics/TextureStorage.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

IMPLEMENT_CLASS(Cubemap)
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(Cubemap)

namespace
{
const int kCubemapFaceCount = 6;
// SmoothEdges blends inner texels towards the edge mean with smooth-step weights.
const int kCubemapSmoothBlendMode = 4;
} // namespace

Cubemap::Cubemap(MemLabelId label, ObjectCreationMode mode)
    : Texture2D(label, mode), m_SourceTextures(kCubemapFaceCount)
{
}

// The image count in the last parameter is ignored; six is passed on whatever the caller gives.
bool Cubemap::InitTexture(int width, int height, int format, int flags, int)
{
    if (!IsPowerOfTwoTextureSize(width) || !IsPowerOfTwoTextureSize(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    return Texture2D::InitTexture(width, width, format, flags, kCubemapFaceCount);
}

void Cubemap::UploadTexture(bool forceNew)
{
    if (!GetGraphicsCaps().hasCubeMaps)
        return;
    // A non-square size is only reported and the upload goes on; a wrong image count ends it.
    if (GetGLWidth() != GetGLHeight() || m_ImageCount != kCubemapFaceCount)
    {
        AssertString("GetGLWidth() != GetGLHeight() || m_ImageCount != 6");
        // The device reads six faces: with fewer images that would run past the data.
        if (m_ImageCount != kCubemapFaceCount)
            return;
    }
    if (m_TexData == nullptr || !IsGfxDevice())
        return;
    // 1 on the first upload or when forced, 0 for a repeated one.
    const UInt32 flags = forceNew || !m_TextureUploaded ? 1u : 0u;
    GetGfxDevice().UploadTextureCube(m_TexID, m_TexData, kCubemapFaceCount * m_CompleteImageSize,
                                     m_CompleteImageSize, GetGLWidth(), m_TextureFormat, CountMipmaps(),
                                     flags, GetActiveTextureColorSpace());
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    ApplySettings();
    m_TextureUploaded = true;
    // The CPU copy of an unreadable texture is needed only for the upload, so it is dropped here
    // and its memory saved.
    if (!m_IsReadable)
    {
        FreeTextureData();
        m_CompleteImageSize = 0;
    }
}

void Cubemap::RebuildMipMap()
{
    // The face count matters only when there are levels to build; without data, without a mip
    // chain or with a compressed format the call goes on to the base class.
    if (m_TexData != nullptr && m_MipMap && !IsAnyCompressedTextureFormat(m_TextureFormat) &&
        m_ImageCount != kCubemapFaceCount)
    {
        ErrorString("Cubemap must have 6 faces");
        return;
    }
    Texture2D::RebuildMipMap();
}

void Cubemap::SmoothEdges(int regionWidth)
{
    if (m_TexData == nullptr || !m_MipMap)
        return;
    std::vector<ColorRGBAf> buffers[kCubemapFaceCount];
    float* faces[kCubemapFaceCount];
    for (int face = 0; face < kCubemapFaceCount; ++face)
    {
        // Sized for level 0 and reused for the smaller levels, which fill only the first size ×
        // size entries, packed without gaps.
        buffers[face].resize(static_cast<size_t>(m_Width) * m_Width);
        faces[face] = buffers[face].front().GetPtr();
    }
    for (int level = 0; level < CountMipmaps(); ++level)
    {
        const int size = std::max(1, m_Width >> level);
        ImageReference images[kCubemapFaceCount];
        for (int face = 0; face < kCubemapFaceCount; ++face)
        {
            // A failure ends the whole pass; levels already written back stay smoothed.
            if (!GetWriteImageReference(&images[face], face, level))
            {
                ErrorStringObject("Can't draw into cubemap", GetInstanceID());
                return;
            }
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    buffers[face][y * size + x] = GetImagePixel(images[face].GetImageData(), size, size,
                                                                m_TextureFormat, kTexWrapClamp, x, y);
        }
        // All six faces must be read before this, since every cube edge is shared by two of them.
        // regionWidth is passed unscaled, so the same width covers a larger share of each smaller
        // level.
        SmoothCubemapFaces(faces, size, 4, kCubemapSmoothBlendMode, regionWidth);
        for (int face = 0; face < kCubemapFaceCount; ++face)
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    SetImagePixel(images[face], x, y, kTexWrapClamp, buffers[face][y * size + x]);
    }
}

template <class TransferFunction> void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}
