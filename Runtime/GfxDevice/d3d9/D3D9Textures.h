#pragma once
// The Direct3D 9 device's textures: the registry from TextureID to Direct3D texture and sampler state,
// the Direct3D format and memory layout of each engine texture format, and the level-by-level uploads
// of 2D, cube and 3D textures. Every upload checks the levels it reads against the data size it was
// given: short data is refused with an error, never read past.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/d3d9/D3D9Includes.h"

#include <map>

// How one engine texture format is stored: its Direct3D format, bytes per pixel (0 for block
// formats) and the engine format whose memory layout matches the Direct3D one (what the pixel blitter
// writes; -1 where the device converts by hand).
struct D3D9TextureFormatInfo
{
    int engineFormat;
    D3DFORMAT d3dFormat;
    int bytesPerPixel;
    int layoutFormat;
};

// The record for an engine format: the fallback format's with alternative set, for DXT without DXT
// support and for formats the adapter lacks; Alpha8 without A8 becomes A8L8 where that exists.
const D3D9TextureFormatInfo& GetD3D9TextureFormatInfo(int format, bool alternative);
// The Direct3D format of the 16-bit luminance format: L16, else L8, else A8R8G8B8.
D3DFORMAT GetD3D9Luminance16Format();

class TexturesD3D9
{
public:
    struct Entry
    {
        IDirect3DBaseTexture9* texture = nullptr;
        DWORD address = D3DTADDRESS_CLAMP;
        DWORD minFilter = D3DTEXF_POINT;
        DWORD magFilter = D3DTEXF_POINT;
        DWORD mipFilter = D3DTEXF_NONE;
        DWORD anisotropy = 1;
        UInt8 sRGB = 0;
    };

    TexturesD3D9() = default;
    ~TexturesD3D9();
    TexturesD3D9(const TexturesD3D9&) = delete;
    TexturesD3D9& operator=(const TexturesD3D9&) = delete;

    // An existing entry is left as it is.
    void AddTexture(TextureID texture, IDirect3DBaseTexture9* d3dTexture);
    // shaderType 1 (vertex) binds a vertex-texture sampler; false when the ID is not registered.
    bool ApplyTexture(int shaderType, int unit, TextureID texture);
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel,
                          bool hasMipMaps, int colorSpace);
    // Releases a texture the uploads made (render surfaces release their own) and forgets the entry.
    void DeleteTexture(TextureID texture);
    // Releases every texture; the device does it before the Direct3D device and library go.
    void DeleteAllTextures();
    // Null when absent.
    const Entry* FindTexture(TextureID texture) const;

    void UploadTexture2D(TextureID texture, int dimension, const UInt8* data, int dataSize, int width,
                         int height, int format, int mipCount, UInt32 uploadFlags, int skipMipLevels,
                         int usageMode, int colorSpace);
    void UploadTextureSubData2D(TextureID texture, const UInt8* data, int dataSize, int mipLevel, int x,
                                int y, int width, int height, int format, int colorSpace);
    void UploadTextureCube(TextureID texture, const UInt8* data, int dataSize, int faceDataSize, int size,
                           int format, int mipCount, UInt32 uploadFlags, int colorSpace);
    void UploadTexture3D(TextureID texture, const UInt8* data, int dataSize, int width, int height, int depth,
                         int format, int mipCount, UInt32 uploadFlags);

    // Estimated bytes of every texture made here.
    size_t GetTextureMemory() const { return m_TextureMemory; }

private:
    // Registers a texture this registry made, with its estimated memory.
    void AddCreatedTexture(TextureID texture, IDirect3DBaseTexture9* d3dTexture, size_t bytes);

    std::map<TextureID, Entry> m_Entries;
    std::map<IDirect3DBaseTexture9*, size_t> m_Sizes;
    size_t m_TextureMemory = 0;
};
