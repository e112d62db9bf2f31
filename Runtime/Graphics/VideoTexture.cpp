/*
 * Keeps the frame buffer and device texture of each video and drives all live videos through one
 * shared list. Construction adds a texture to the list and destruction removes it. InitVideoMemory
 * must succeed before frames can flow: a decoded picture is converted into the buffer by
 * ConvertPicture, then UploadFrame pads its edges and sends it to the device. UpdateVideoTextures
 * gives each playing texture its turn to do so.
 */
#include "Runtime/Graphics/VideoTexture.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/YUVConversion.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
std::vector<VideoTexture*>& VideoTextureList()
{
    // A function-local static is built on first use, so it exists before the first texture
    // registers, whatever the order of static initialization.
    static std::vector<VideoTexture*> s_List;
    return s_List;
}

int NextPowerOfTwoAtOrAbove(int value)
{
    int power = 1;
    while (power < value && power < (1 << 30))
        power <<= 1;
    return power;
}

// Opaque black in the byte order alpha, red, green, blue.
void FillOpaqueBlack(UInt8* pixels, size_t count)
{
    std::memset(pixels, 0, count * 4);
    for (size_t i = 0; i < count; ++i)
        pixels[4 * i] = 255;
}
} // namespace

VideoTexture::VideoTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode)
{
    VideoTextureList().push_back(this);
}

// Leaves the list so that the update, pause and stop loops cannot reach a destroyed object. The
// device texture is deleted only while a device still exists.
VideoTexture::~VideoTexture()
{
    ReleaseVideoMemory();
    std::vector<VideoTexture*>& list = VideoTextureList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (m_TexID != 0 && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
}

const std::vector<VideoTexture*>& VideoTexture::GetVideoTextures()
{
    return VideoTextureList();
}

void VideoTexture::InitVideoMemory(int width, int height)
{
    // The old buffer goes first, so each early return below leaves the texture without one.
    ReleaseVideoMemory();
    const int largest = GetGraphicsCaps().maxTextureSize;
    if (width <= 0 || height <= 0 || width > largest || height > largest)
    {
        char message[160];
        std::snprintf(message, sizeof(message), "Video of %d x %d pixels is larger than the largest texture (%d)",
                      width, height, largest);
        ErrorStringObject(std::string(message), GetInstanceID());
        return;
    }
    m_VideoWidth = width;
    m_VideoHeight = height;
    const bool npot = GetGraphicsCaps().npotSupport >= 1;
    m_TextureWidth = npot ? width : NextPowerOfTwoAtOrAbove(width);
    m_TextureHeight = npot ? height : NextPowerOfTwoAtOrAbove(height);
    // One pixel of padding beyond the video, where the texture has room for it. Without
    // non-power-of-two support a 100 x 64 video gets a 128 x 64 texture and a 101 x 64 buffer: a
    // spare column but no spare row. With support, the texture and buffer are exactly the video's
    // size.
    m_BufferHeight = std::min(height + 1, m_TextureHeight);
    m_BufferWidth = std::min(width + 1, m_TextureWidth);

    // In 32 bits, as the buffer's size is kept.
    UInt32 rows = 0, pixels = 0, bytes = 0;
    // The added row is the spare one in front of the frame. For a 101 x 64 buffer that makes 65 *
    // 101 * 4 = 26260 bytes.
    if (__builtin_add_overflow(UInt32(m_BufferHeight), 1u, &rows))
    {
        ErrorStringObject("integer overflow in addition", GetInstanceID());
        return;
    }
    if (__builtin_mul_overflow(rows, UInt32(m_BufferWidth), &pixels) || __builtin_mul_overflow(pixels, 4u, &bytes))
    {
        ErrorStringObject("integer overflow in multiplication", GetInstanceID());
        return;
    }
    m_FrameAllocation = static_cast<UInt8*>(ENGINE_MALLOC_ALIGNED(GetMemoryLabel(), bytes, 4));
    // Points past the spare row, so only m_FrameAllocation may be passed to the free call.
    m_FrameBuffer = m_FrameAllocation + size_t(m_BufferWidth) * 4;
    FillOpaqueBlack(m_FrameBuffer, size_t(m_BufferWidth) * size_t(m_BufferHeight));

    const int colorSpace = GetActiveTextureColorSpace();
    if (IsGfxDevice())
    {
        // Uploads the whole texture once. Later frames replace only the part the buffer covers,
        // and the rest stays black.
        std::vector<UInt8> black(size_t(m_TextureWidth) * size_t(m_TextureHeight) * 4);
        FillOpaqueBlack(black.data(), black.size() / 4);
        GetGfxDevice().UploadTexture2D(m_TexID, kTexDim2D, black.data(), int(black.size()), m_TextureWidth,
                                       m_TextureHeight, GetBufferTextureFormat(), 1, 1, 0, 0, colorSpace);
        GetGfxDevice().SetTextureParams(m_TexID, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false,
                                        colorSpace);
    }
    m_FrameUpdated = true;
    // The share of the texture that the picture fills: a 100 x 64 video in a 128 x 64 texture
    // gives 0.78125 and 1.
    m_UVScale = Vector2f(float(m_VideoWidth) / float(m_TextureWidth), float(m_VideoHeight) / float(m_TextureHeight));
    NotifyUVScaleChanged();
}

void VideoTexture::ReleaseVideoMemory()
{
    if (m_FrameAllocation != nullptr)
        ENGINE_FREE(GetMemoryLabel(), m_FrameAllocation);
    // Clearing both pointers makes a second release harmless and lets UploadFrame and ExtractImage
    // see that there is no buffer.
    m_FrameAllocation = nullptr;
    m_FrameBuffer = nullptr;
}

void VideoTexture::ConvertPicture(const YUVPicture& picture)
{
    ConvertYUV420ToARGB(picture, m_FrameBuffer, m_BufferWidth, m_BufferHeight);
}

void VideoTexture::UploadFrame()
{
    if (m_FrameBuffer == nullptr)
        return;
    const size_t pitch = size_t(m_BufferWidth) * 4;
    // Bilinear sampling at the picture's edge then repeats its last row and column instead of mixing in
    // black.
    if (m_VideoHeight < m_BufferHeight && m_BufferHeight >= 2)
        std::memcpy(m_FrameBuffer + m_VideoHeight * pitch, m_FrameBuffer + (m_VideoHeight - 1) * pitch, pitch);
    // Runs after the row copy and over every buffer row, the padding row included, so the corner
    // pixel is filled too.
    if (m_VideoWidth < m_BufferWidth && m_BufferWidth >= 2)
        for (int row = 0; row < m_BufferHeight; ++row)
        {
            UInt8* line = m_FrameBuffer + row * pitch;
            std::memcpy(line + 4 * m_VideoWidth, line + 4 * (m_VideoWidth - 1), 4);
        }
    if (IsGfxDevice())
        GetGfxDevice().UploadTextureSubData2D(m_TexID, m_FrameBuffer, int(pitch * m_BufferHeight), 0, 0, 0,
                                              m_BufferWidth, m_BufferHeight, GetBufferTextureFormat(),
                                              GetActiveTextureColorSpace());
    m_FrameUpdated = true;
}

bool VideoTexture::ExtractImage(ImageReference* destination, int) const
{
    if (m_FrameBuffer == nullptr)
        return false;
    // A view of the video's size with the buffer's row stride, which leaves the padding out of the
    // copied image.
    const ImageReference frame(m_VideoWidth, m_VideoHeight, m_BufferWidth * 4, GetBufferTextureFormat(), m_FrameBuffer);
    BlitImage(frame, *destination, 0);
    return true;
}

void UpdateVideoTextures()
{
    // By index: an update may end in a texture being made or destroyed.
    std::vector<VideoTexture*>& list = VideoTextureList();
    for (size_t i = 0; i < list.size(); ++i)
    {
        VideoTexture* texture = list[i];
        // Cleared before Update, for paused textures too, so the flag set by UploadFrame lasts
        // until the next pass.
        texture->m_FrameUpdated = false;
        if (texture->m_IsPlaying)
            texture->Update();
    }
}

void PauseVideoTextures()
{
    // Pause must not make or destroy a video texture, since changing the list would invalidate
    // this loop's iterators; the same holds for the calls in StopVideoTextures.
    for (VideoTexture* texture : VideoTextureList())
        texture->Pause();
}

void StopVideoTextures()
{
    for (VideoTexture* texture : VideoTextureList())
    {
        texture->Stop();
        texture->ReloadToGfxDevice();
    }
}
