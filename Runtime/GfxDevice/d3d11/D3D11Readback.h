#pragma once
// Reading the current render target of the Direct3D 11 device back to the CPU: screenshots (RGBA bytes)
// and readbacks into engine images, each through a staging texture made for the call. A multisampled
// target is resolved first into a texture of a small pool that grabs into render textures share.
// Rectangles come from the engine with rows counted from the bottom of the target.

#include "Runtime/GfxDevice/d3d11/D3D11Includes.h"
#include "Runtime/Utilities/BaseTypes.h"

class ImageReference;

// Bits per pixel of a DXGI format number; 0 for none or an unknown number. Grabs copy directly between
// formats of equal size.
int GetDXGIFormatBitsPerPixel(int format);

// What the readbacks take from the device object.
class D3D11ReadbackHost
{
public:
    virtual ~D3D11ReadbackHost() = default;
    // Brings the applied sRGB-write flag to the requested one (re-binding the targets when they differ)
    // and returns the applied flag.
    virtual bool ApplyPendingSRGBWrite() = 0;
    // The render-texture format of the active colour surface; -1 when there is none.
    virtual int GetActiveColorSurfaceFormat() = 0;
    // The height of the current render target as the last change of targets reported it.
    virtual int GetCurrentTargetHeight() = 0;
    // The texture format of a render-texture format at the device's level, and the view format of it in
    // one colour space.
    virtual DXGI_FORMAT GetRenderTextureDXGIFormat(int renderTextureFormat) = 0;
    virtual DXGI_FORMAT GetRenderTextureViewFormat(int renderTextureFormat, bool sRGB) = 0;
};

// One resolve texture: a single-sample copy of a multisampled target of that size, format and colour
// space. Width 0: the entry is empty.
struct D3D11ResolveTexture
{
    int width = 0;
    int height = 0;
    int format = 0; // render-texture format
    UInt8 sRGB = 0;
    ID3D11Texture2D* texture = nullptr;
    ID3D11ShaderResourceView* shaderResourceView = nullptr;
    UInt32 stamp = 0; // the pool's use counter when last handed out

    void Release();
};

class D3D11Readback
{
public:
    static const int kResolvePoolSize = 8;

    explicit D3D11Readback(D3D11ReadbackHost& host) : m_Host(host) {}
    ~D3D11Readback() { ReleaseResolvePool(); }
    D3D11Readback(const D3D11Readback&) = delete;
    D3D11Readback& operator=(const D3D11Readback&) = delete;

    // The pool's texture of exactly that size, format and colour space, made when missing (evicting the
    // least recently used when all eight are taken); null when it cannot be made.
    D3D11ResolveTexture* GetResolveTexture(int width, int height, int renderTextureFormat, bool sRGB);
    void ReleaseResolvePool();
    const D3D11ResolveTexture* GetResolvePool() const { return m_ResolvePool; }

    // width x height pixels of the current target as R, G, B, A bytes, the bottom row first. The target
    // must be 8-bit RGBA (any of its forms) or 8-bit BGRA; false otherwise, or when it cannot be read.
    bool CaptureScreenshot(int left, int bottom, int width, int height, UInt8* rgba32);
    // Into an ARGB32 or RGB24 image with the rectangle's bottom row at image row destY + height - 1 and
    // its left column at destX. The target must be 8-bit RGBA. False, with the image untouched, for
    // another image format, a rectangle that does not fit the image, or a target that cannot be read.
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY);

private:
    struct MappedRectangle;
    // Resolves when needed, copies the rectangle into a new staging texture and maps it; false (with
    // everything released) when any step fails.
    bool ReadCurrentTarget(bool screenshot, int left, int bottom, int width, int height, MappedRectangle& out);

    D3D11ReadbackHost& m_Host;
    D3D11ResolveTexture m_ResolvePool[kResolvePoolSize];
    UInt32 m_UseCounter = 0;
};
