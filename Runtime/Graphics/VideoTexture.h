#pragma once
// VideoTexture: the base of the textures whose pixels come from a stream of frames (movies, cameras).
// It owns an ARGB frame buffer in system memory sized for the video, a device texture of power-of-two
// size (or the video's own where the device allows), the upload of each new frame, and the process-wide
// list of live video textures that the player loop updates each frame, pauses on a level load and
// stops at quit. Not a class of its own in the class registry.

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Image/TextureFormat.h"

#include <vector>

struct YUVPicture;

class VideoTexture : public Texture
{
public:
    VideoTexture(MemLabelId label, ObjectCreationMode mode);

    // ---- What each kind answers, in slot order ----------------------------------------------------
    // Fetches and uploads the next frame when one is due.
    virtual void Update() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    virtual bool IsPlaying() const { return m_IsPlaying; }
    virtual int GetBufferTextureFormat() const { return kTexFormatARGB32; }

    bool ExtractImage(ImageReference* destination, int imageIndex = 0) const override;
    int GetDimension() const override { return kTexDim2D; }
    int GetDataWidth() const override { return m_VideoWidth; }
    int GetDataHeight() const override { return m_VideoHeight; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }

    // Allocates the frame buffer (opaque black) for a video of the size and creates the device texture.
    // A size past the largest texture, or whose buffer bytes overflow, is refused with an error and
    // leaves no buffer.
    void InitVideoMemory(int width, int height);
    void ReleaseVideoMemory();
    // Copies the picture's last row and column into the padding row and column, then uploads the frame
    // buffer into the device texture as one sub-image; nothing without a buffer.
    void UploadFrame();
    // Converts a decoded picture into the frame buffer; nothing without a buffer.
    void ConvertPicture(const YUVPicture& picture);

    int GetTextureWidth() const { return m_TextureWidth; }
    int GetTextureHeight() const { return m_TextureHeight; }
    int GetBufferWidth() const { return m_BufferWidth; }
    int GetBufferHeight() const { return m_BufferHeight; }
    // bufferWidth x bufferHeight ARGB pixels, bottom row first; null without video memory.
    UInt8* GetFrameBuffer() const { return m_FrameBuffer; }
    bool DidUpdateThisFrame() const { return m_FrameUpdated; }

    // The live video textures in the order they were made.
    static const std::vector<VideoTexture*>& GetVideoTextures();

protected:
    ~VideoTexture() override;

private:
    friend void UpdateVideoTextures();

    int m_VideoWidth = 16, m_VideoHeight = 16;
    int m_TextureWidth = 16, m_TextureHeight = 16;
    int m_BufferWidth = 0, m_BufferHeight = 0;
    UInt8* m_FrameAllocation = nullptr; // one spare row, then the frame buffer
    UInt8* m_FrameBuffer = nullptr;
    bool m_IsPlaying = false;
    bool m_FrameUpdated = false;
};

// Once a frame before rendering: clears each video texture's frame-updated flag and updates the playing.
void UpdateVideoTextures();
// On a level load: pauses every video texture.
void PauseVideoTextures();
// At quit: stops every video texture and re-creates its device texture.
void StopVideoTextures();
