/*
 * Keeps the textures of the Direct3D 9 device under their TextureID and fills them from engine
 * pixel data. An upload checks its arguments and data size, picks a stored format through
 * GetD3D9TextureFormatInfo, reuses or recreates the Direct3D texture, then locks, writes and
 * unlocks level by level. m_Entries maps an id to its texture and sampler settings, while m_Sizes
 * lists the textures created here, which makes it the record of ownership as well as of memory
 * use. SetTextureParams needs an entry to exist, so it has to follow the upload or AddTexture; its
 * settings reach the device at the next ApplyTexture. Recreating a texture makes a new entry, so
 * its parameters must be set again.
 */
#include "Runtime/GfxDevice/d3d9/D3D9Textures.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureUploadHelpers.h"
#include "Runtime/GfxDevice/d3d9/D3D9Caps.h"
#include "Runtime/GfxDevice/d3d9/D3D9Context.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Looked up with the engine format as the index, so a row's position must equal its format number;
// a row added or moved out of order would give other formats the wrong storage. The last column is
// the pixel layout BlitImage writes, with -1 for formats that need their own writer or have none.
// D3DFMT_UNKNOWN marks a row that cannot be stored.
const D3D9TextureFormatInfo kFormatInfos[] = {
    {0, D3DFMT_UNKNOWN, 0, -1},
    {kTexFormatAlpha8, D3DFMT_A8, 1, kTexFormatAlpha8},
    {kTexFormatARGB4444, D3DFMT_A4R4G4B4, 2, kTexFormatARGB4444},
    {kTexFormatRGB24, D3DFMT_X8R8G8B8, 4, kTexFormatBGRA32},
    {kTexFormatRGBA32, D3DFMT_A8R8G8B8, 4, kTexFormatBGRA32},
    {kTexFormatARGB32, D3DFMT_A8R8G8B8, 4, kTexFormatBGRA32},
    {kTexFormatARGBFloat, D3DFMT_UNKNOWN, 0, -1},
    {kTexFormatRGB565, D3DFMT_R5G6B5, 2, kTexFormatRGB565},
    {kTexFormatRGB24Alt, D3DFMT_X8R8G8B8, 4, kTexFormatBGRA32},
    {kTexFormatLum16, D3DFMT_L16, 2, -1},
    {kTexFormatDXT1, D3DFMT_DXT1, 0, -1},
    {kTexFormatDXT3, D3DFMT_DXT3, 0, -1},
    {kTexFormatDXT5, D3DFMT_DXT5, 0, -1},
    {kTexFormatRGBA4444, D3DFMT_A4R4G4B4, 2, kTexFormatARGB4444},
};
// Bounds both the fallback row and direct lookups, so it has to follow the table's length.
const int kFormatInfoCount = int(sizeof(kFormatInfos) / sizeof(kFormatInfos[0]));
// Alpha8 where the adapter has no A8: luminance and alpha, written by hand.
const D3D9TextureFormatInfo kAlpha8AsA8L8 = {kTexFormatAlpha8, D3DFMT_A8L8, 2, -1};

// Next mip size, rounded down and held at 1: 5 gives 2, then 1, then 1 again. A 16x2 level is thus
// followed by 8x1 and 4x1.
int HalveSize(int size)
{
    return size > 1 ? size / 2 : 1;
}

// The caller names the bit for its kind of texture, since Direct3D reports mipmaps of 2D, cube and
// volume textures separately.
bool HasMipCap(DWORD cap)
{
    return (GetD3D9Caps().TextureCaps & cap) != 0;
}

// Writes rows of 16-bit luminance into a level of the 16-bit format's Direct3D format.
// sourceWidth: pixels a source row holds (at least width).
void WriteLuminance16(const UInt8* source, int sourceWidth, int width, int height, UInt8* destination,
                      int pitch, D3DFORMAT target)
{
    // Handles the three formats GetD3D9Luminance16Format can return. With another target the rows
    // stay unwritten.
    for (int y = 0; y < height; ++y)
    {
        // Steps by the full source row even when fewer pixels are written. With sourceWidth 8 and
        // width 4, row 1 starts at byte 16, not at byte 8.
        const UInt16* in = reinterpret_cast<const UInt16*>(source + size_t(y) * size_t(sourceWidth) * 2);
        UInt8* out = destination + size_t(y) * size_t(pitch);
        if (target == D3DFMT_L16)
        {
            // Same layout on both sides, but the pitch may be wider than the pixels, so rows are
            // copied one at a time.
            std::memcpy(out, in, size_t(width) * 2);
            continue;
        }
        for (int x = 0; x < width; ++x)
        {
            UInt16 value;
            // Copied bytewise because the source is a plain byte buffer with no promise of 16-bit
            // alignment.
            std::memcpy(&value, in + x, 2);
            // The 8-bit targets keep the upper byte: 0xABCD becomes 0xAB.
            const UInt8 high = UInt8(value >> 8);
            if (target == D3DFMT_L8)
                out[x] = high;
            else if (target == D3DFMT_A8R8G8B8)
            {
                // The three colour channels are equal, so their order in memory does not matter;
                // the fourth byte is alpha, opaque.
                const UInt8 grey[4] = {high, high, high, 255};
                std::memcpy(out + x * 4, grey, 4);
            }
        }
    }
}

// Alpha bytes into A8L8 pixels (luminance white).
void WriteAlphaAsA8L8(const UInt8* source, int width, int height, UInt8* destination, int pitch)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Two bytes a pixel, luminance first and alpha second, as A8L8 lies in little-endian
            // memory. The source is read as tightly packed rows of width bytes.
            UInt8* out = destination + size_t(y) * size_t(pitch) + size_t(x) * 2;
            out[0] = 255;
            out[1] = source[size_t(y) * size_t(width) + size_t(x)];
        }
}

// Copies whole 4x4 block rows of a DXT level into a lock of the same size.
void CopyBlockRows(int format, const UInt8* source, int width, int height, UInt8* destination, int pitch)
{
    // The size of an image 4 pixels high is that of one row of blocks. For DXT1 at width 16 that
    // is 4 blocks of 8 bytes, so 32 bytes.
    const size_t rowBytes = size_t(CalculateImageSize(width, 4, format));
    // Rounds up, because a partial block is stored whole: height 2 has 1 block row, height 5 has
    // 2.
    const int rows = (height + 3) / 4;
    for (int row = 0; row < rows; ++row)
        std::memcpy(destination + size_t(row) * size_t(pitch), source + size_t(row) * rowBytes, rowBytes);
}

// Writes one uncompressed level (the engine format at width x height) into a lock of the record's
// layout, resampled to the lock's size.
void WritePlainLevel(const D3D9TextureFormatInfo& info, D3DFORMAT d3dFormat, int format, const UInt8* data,
                     int width, int height, void* bits, int pitch, int textureWidth, int textureHeight)
{
    // Tested before the layout, since the 16-bit format's record has layout -1 and would otherwise
    // be skipped. This path does not resample: a source larger than the lock is cropped to it, a
    // smaller one fills the top left part.
    if (format == kTexFormatLum16)
        WriteLuminance16(data, width, std::min(width, textureWidth), std::min(height, textureHeight),
                         static_cast<UInt8*>(bits), pitch, d3dFormat);
    else if (info.d3dFormat == D3DFMT_A8L8 && format == kTexFormatAlpha8)
        WriteAlphaAsA8L8(data, width, height, static_cast<UInt8*>(bits), pitch);
    else if (info.layoutFormat >= 0)
    {
        // The cast is needed because ImageReference takes a writable pointer; the data serves as
        // the source of the blit.
        const ImageReference source(width, height, GetRowBytesFromWidthAndFormat(width, format), format,
                                    const_cast<UInt8*>(data));
        const ImageReference destination(textureWidth, textureHeight, pitch, info.layoutFormat, bits);
        BlitImage(source, destination, kBlitModeCopy);
    }
}

// The 16-bit format keeps the 16-bit rule, every other format its record's.
D3DFORMAT StoredFormat(int format, const D3D9TextureFormatInfo& info)
{
    // The table row says L16, which the device may lack, so the real format is chosen at run time.
    // The second test matters when the caller asked for the alternative format: info is then the
    // fallback row, and that row's format must be kept.
    return format == kTexFormatLum16 && info.engineFormat == kTexFormatLum16 ? GetD3D9Luminance16Format()
                                                                             : info.d3dFormat;
}

// Bytes a pixel of the uncompressed formats textures are stored in; 0 for the others.
int StoredPixelBytes(D3DFORMAT format)
{
    // A result of 0 also covers the DXT formats, which have no whole number of bytes per pixel.
    // UploadTextureSubData2D uses that 0 to refuse the upload.
    switch (format)
    {
    case D3DFMT_A8:
    case D3DFMT_L8:
        return 1;
    case D3DFMT_L16:
    case D3DFMT_A8L8:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_R5G6B5:
        return 2;
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
        return 4;
    default:
        return 0;
    }
}

// The registered texture as its kind, or null when it is absent or of another kind.
template <typename Kind> Kind* AsTexture(IDirect3DBaseTexture9* texture, D3DRESOURCETYPE type)
{
    // The type is asked of Direct3D before the cast, because an id may hold a cube or volume
    // texture while a 2D upload arrives for it. Callers treat null as a reason to stop, leaving
    // the entry as it is.
    return texture != nullptr && texture->GetType() == type ? static_cast<Kind*>(texture) : nullptr;
}

// Whether the levels a cube or 3D upload reads are CPU-convertible data the device can write.
bool IsWritableFormat(int format, const D3D9TextureFormatInfo& info)
{
    // A record of another engine format means the lookup fell back, and cube and 3D uploads have
    // no conversion to that format. Alpha8 stored as A8L8 passes, since that record still names
    // Alpha8 as its engine format.
    return info.engineFormat == format && info.d3dFormat != D3DFMT_UNKNOWN;
}
} // namespace

// Picks the record that decides both the Direct3D format and the writer of a texture. The special
// cases come first, then the capability table, then the fallback. The result refers to constant
// tables, so callers may hold the reference.
const D3D9TextureFormatInfo& GetD3D9TextureFormatInfo(int format, bool alternative)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Clamped so that a fallback number outside the table cannot index past it.
    const int fallback = std::clamp(caps.fallbackTextureFormat, 0, kFormatInfoCount - 1);
    if (alternative)
        return kFormatInfos[fallback];
    // Tested before the general lookup, so that DXT goes to the fallback on a device without DXT
    // whatever the per-format table says.
    if (IsCompressedDXTTextureFormat(format) && !caps.hasDXTCompression)
        return kFormatInfos[fallback];
    // The 16-bit format always has a stored form (the rule of GetD3D9Luminance16Format).
    if (format == kTexFormatLum16)
        return kFormatInfos[kTexFormatLum16];
    // A device without A8 keeps alpha in the second byte of A8L8 if it has that format, and
    // otherwise takes the fallback.
    if (format == kTexFormatAlpha8 && !caps.hasA8)
        return caps.hasA8L8 ? kAlpha8AsA8L8 : kFormatInfos[fallback];
    // Two arrays are indexed here, the records and the capability flags, so the format must lie
    // within both. Format 0 and negative numbers go to the fallback too.
    if (format > 0 && format < kFormatInfoCount && format < GraphicsCaps::kTextureFormatCount &&
        caps.supportsTextureFormat[format])
        return kFormatInfos[format];
    return kFormatInfos[fallback];
}

// Goes from full precision to 8-bit luminance to grey in 32-bit colour. WriteLuminance16 has a
// branch for each of these, so a format added here needs one there.
D3DFORMAT GetD3D9Luminance16Format()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasL16 ? D3DFMT_L16 : caps.hasL8 ? D3DFMT_L8 : D3DFMT_A8R8G8B8;
}

// ===================================================================================================
// Registry and sampler state

TexturesD3D9::~TexturesD3D9()
{
    DeleteAllTextures();
}

// Restarts from the first entry each time because DeleteTexture erases it, which would invalidate
// a running iterator. The loop ends because each call removes the entry it was given.
void TexturesD3D9::DeleteAllTextures()
{
    while (!m_Entries.empty())
        DeleteTexture(m_Entries.begin()->first);
}

// An id that is already present keeps its old texture and sampler settings; to replace a texture,
// delete the id first. Textures added this way get no m_Sizes record, so DeleteTexture does not
// release them.
void TexturesD3D9::AddTexture(TextureID texture, IDirect3DBaseTexture9* d3dTexture)
{
    auto inserted = m_Entries.emplace(texture, Entry());
    if (inserted.second)
        inserted.first->second.texture = d3dTexture;
}

// Hands ownership of a new texture to this class. A null texture, from a failed creation, is not
// counted but still gets an entry. Call it with an id that has no entry, because AddTexture would
// not replace an existing one.
void TexturesD3D9::AddCreatedTexture(TextureID texture, IDirect3DBaseTexture9* d3dTexture, size_t bytes)
{
    if (d3dTexture != nullptr)
    {
        RegisterAllocation(d3dTexture, bytes, nullptr);
        m_Sizes[d3dTexture] = bytes;
        m_TextureMemory += bytes;
    }
    AddTexture(texture, d3dTexture);
}

// The result points into m_Entries and ends with the entry, so it must not be kept across
// DeleteTexture or an upload that may recreate the texture.
const TexturesD3D9::Entry* TexturesD3D9::FindTexture(TextureID texture) const
{
    auto found = m_Entries.find(texture);
    return found != m_Entries.end() ? &found->second : nullptr;
}

// False means that nothing was set: the id is unknown or there is no device. An entry with a null
// texture still gives true, and leaves the stage without a texture.
bool TexturesD3D9::ApplyTexture(int shaderType, int unit, TextureID texture)
{
    auto found = m_Entries.find(texture);
    IDirect3DDevice9* device = GetD3DDevice();
    if (found == m_Entries.end() || device == nullptr)
        return false;
    const Entry& entry = found->second;
    // Vertex shader samplers have their own range in Direct3D 9, starting at
    // D3DVERTEXTEXTURESAMPLER0 (257), so vertex unit 1 is stage 258. Fragment units are stage
    // numbers as they stand, and other shader types use stage 0.
    const DWORD stage = shaderType == kShaderVertex     ? DWORD(unit) + D3DVERTEXTEXTURESAMPLER0
                        : shaderType == kShaderFragment ? DWORD(unit)
                                                        : 0;
    device->SetTexture(stage, entry.texture);
    // In Direct3D 9 these states belong to the stage and not to the texture. They are set at each
    // bind, or the texture would be sampled with the settings of whatever was bound there before.
    device->SetSamplerState(stage, D3DSAMP_ADDRESSU, entry.address);
    device->SetSamplerState(stage, D3DSAMP_ADDRESSV, entry.address);
    device->SetSamplerState(stage, D3DSAMP_ADDRESSW, entry.address);
    device->SetSamplerState(stage, D3DSAMP_MINFILTER, entry.minFilter);
    device->SetSamplerState(stage, D3DSAMP_MAGFILTER, entry.magFilter);
    device->SetSamplerState(stage, D3DSAMP_MIPFILTER, entry.mipFilter);
    device->SetSamplerState(stage, D3DSAMP_MAXANISOTROPY, entry.anisotropy);
    device->SetSamplerState(stage, D3DSAMP_SRGBTEXTURE, entry.sRGB);
    return true;
}

// Translates the engine's settings into Direct3D sampler values and stores them in the entry. The
// device is not touched, so a texture that is already bound changes at its next ApplyTexture.
// Unknown ids are ignored.
void TexturesD3D9::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel,
                                    bool hasMipMaps, int colorSpace)
{
    auto found = m_Entries.find(texture);
    if (found == m_Entries.end())
        return;
    Entry& entry = found->second;
    const GraphicsCaps& caps = GetGraphicsCaps();
    int anisotropy = 1;
    // Volume textures stay at 1. Otherwise the level is limited from both sides: 0 becomes 1, and
    // 16 on a device with a maximum of 8 becomes 8.
    if (caps.hasAnisoFilter && dimension != kTexDim3D)
        anisotropy = std::max(1, std::min(anisoLevel, caps.maxAnisoLevel));
    entry.address = wrap == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    // Filter 2 blends between mip levels; with no mipmaps to blend it is treated as 1, which keeps
    // linear filtering inside the level.
    if (filter == 2 && !hasMipMaps)
        filter = 1;
    entry.minFilter = entry.magFilter = filter == 0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    entry.mipFilter = filter == 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    entry.anisotropy = DWORD(anisotropy);
    // Runs after the plain filters are set, because it overrides them. An anisotropy above 1
    // replaces even point filtering for minification.
    if (anisotropy > 1)
    {
        entry.minFilter = D3DTEXF_ANISOTROPIC;
        // Anisotropic magnification is a separate capability; without it the filter chosen above
        // stays.
        if (GetD3D9Caps().TextureFilterCaps & D3DPTFILTERCAPS_MAGFANISOTROPIC)
            entry.magFilter = D3DTEXF_ANISOTROPIC;
    }
    entry.sRGB = colorSpace == 1 || colorSpace == 2 ? 1 : 0;
}

// Forgets the id and releases the texture if this class created it. Unknown ids are ignored, so
// deleting twice does no harm.
void TexturesD3D9::DeleteTexture(TextureID texture)
{
    auto found = m_Entries.find(texture);
    if (found == m_Entries.end())
        return;
    // Copied out first, since erasing the entry destroys it.
    IDirect3DBaseTexture9* d3dTexture = found->second.texture;
    m_Entries.erase(found);
    if (d3dTexture == nullptr)
        return;
    // Presence in m_Sizes decides ownership. The record must go together with the Release, because
    // Direct3D may hand out the same address for a later texture, which would then be taken for
    // this one.
    auto size = m_Sizes.find(d3dTexture);
    if (size != m_Sizes.end())
    {
        UnregisterAllocation(d3dTexture);
        m_TextureMemory -= size->second;
        m_Sizes.erase(size);
        d3dTexture->Release();
    }
    // Textures registered from elsewhere (render surfaces) stay their owner's to release.
}

// ===================================================================================================
// Uploads

void TexturesD3D9::UploadTexture2D(TextureID texture, int dimension, const UInt8* data, int dataSize,
                                   int width, int height, int format, int mipCount, UInt32 /*uploadFlags*/,
                                   int skipMipLevels, int usageMode, int colorSpace)
{
    if (dimension != kTexDim2D)
    {
        ErrorString("Incorrect texture dimension!");
        return;
    }
    IDirect3DDevice9* device = GetD3DDevice();
    if (width <= 0 || height <= 0 || data == nullptr || device == nullptr)
        return;
    bool isDXT = false, decompress = false;
    CheckCompressedTextureUpload(format, usageMode, colorSpace, isDXT, decompress);
    // DXT is the one compressed family that can be unpacked here; other compressed formats are
    // refused before anything is created.
    if (decompress && !isDXT)
    {
        ErrorString("Texture2D: no decoder for texture format " + std::to_string(format));
        return;
    }
    // Bounded before the size check, so that the check covers the levels that can exist at this
    // size.
    mipCount = BoundUploadMipCount(mipCount, width, height, 1);
    if (!HasUploadLevelData(dataSize, 0, width, height, format, mipCount, "Texture2D"))
        return;
    const int sourceFormat = format;
    // The two formats part when DXT has to be unpacked: the source format keeps describing the
    // incoming bytes and how far to step through them, the upload format selects the texture's
    // storage.
    const int uploadFormat = decompress ? int(kTexFormatRGBA32) : format;
    const D3D9TextureFormatInfo& info = GetD3D9TextureFormatInfo(uploadFormat, usageMode != 0);
    const D3DFORMAT d3dFormat = StoredFormat(uploadFormat, info);
    if (d3dFormat == D3DFMT_UNKNOWN)
    {
        ErrorString("Texture2D: texture format " + std::to_string(format) + " cannot be uploaded");
        return;
    }
    const bool nativeDXT = isDXT && !decompress;

    const UInt8* levelData = data;
    int firstLevel = 0, lastLevel = 0, textureWidth = 0, textureHeight = 0, neededKB = 0;
    // Decides which levels of the data go into the texture and at what size, given the memory in
    // use in kilobytes. Everything below works with its results, so it must come before the reuse
    // check and the creation.
    const bool reduced = ComputeUploadMipRange(skipMipLevels, sourceFormat, uploadFormat, mipCount, isDXT,
                                               int(m_TextureMemory / 1024), levelData, width, height,
                                               firstLevel, lastLevel, textureWidth, textureHeight, neededKB);
    // Without mipmap support the texture gets the first chosen level alone.
    if (!HasMipCap(D3DPTEXTURECAPS_MIPMAP))
        lastLevel = firstLevel;
    // Both ends count: levels 1 to 4 make 4 levels, and level 1 of the data becomes level 0 of the
    // texture.
    const int levels = lastLevel - firstLevel + 1;

    auto found = m_Entries.find(texture);
    IDirect3DTexture9* d3dTexture = nullptr;
    if (found != m_Entries.end())
    {
        d3dTexture = AsTexture<IDirect3DTexture9>(found->second.texture, D3DRTYPE_TEXTURE);
        // Reached for a texture of another kind and for an entry whose creation failed earlier.
        // Uploads to such an id do nothing until it is deleted.
        if (d3dTexture == nullptr)
            return;
        D3DSURFACE_DESC description;
        // More levels than needed are accepted, since the loop below writes just the first ones;
        // fewer would make a lock fail.
        if (FAILED(d3dTexture->GetLevelDesc(0, &description)) || description.Width != UINT(textureWidth) ||
            description.Height != UINT(textureHeight) || d3dTexture->GetLevelCount() < UINT(levels))
        {
            // Data of another size would be written past the texture's levels: it is made anew.
            DeleteTexture(texture);
            d3dTexture = nullptr;
        }
    }
    if (d3dTexture == nullptr)
    {
        // The managed pool keeps a system memory copy, so the levels can be locked directly and
        // the contents survive a device reset.
        HRESULT result = device->CreateTexture(UINT(textureWidth), UINT(textureHeight), UINT(levels), 0,
                                               d3dFormat, D3DPOOL_MANAGED, &d3dTexture, nullptr);
        if (FAILED(result))
        {
            ConsolePrintf("d3d: failed to create 2D texture id=%i w=%i h=%i mips=%i d3dfmt=%i [%s]\n",
                          int(texture), textureWidth, textureHeight, levels, int(d3dFormat),
                          GetD3D9Error(result).c_str());
            d3dTexture = nullptr;
        }
        // An estimate for the memory statistics. A mip chain adds about a third: 256x256 in RGBA32
        // is 262144 bytes, counted as 348651 with mipmaps.
        size_t bytes = size_t(CalculateImageSize(textureWidth, textureHeight, sourceFormat));
        if (mipCount >= 2)
            bytes = size_t(double(bytes) * 1.33);
        // Called after a failure too, which leaves an entry with a null texture, so that the
        // creation is not tried again at each upload.
        AddCreatedTexture(texture, d3dTexture, bytes);
        if (d3dTexture == nullptr)
            return;
    }

    // Declared outside the loop so that their memory is reused from level to level.
    std::vector<UInt8> decompressed, temporary;
    for (int level = 0; level < levels; ++level)
    {
        D3DLOCKED_RECT locked;
        HRESULT result = d3dTexture->LockRect(UINT(level), &locked, nullptr, 0);
        if (FAILED(result))
        {
            ConsolePrintf("d3d: failed to lock level %i of texture %i [%s]\n", level, int(texture),
                          GetD3D9Error(result).c_str());
            // Levels written before the failure stay in the texture.
            return;
        }
        // The layout of 0 stands in for records without one; the conversion branch below tests
        // layoutFormat itself before using this destination.
        const ImageReference destination(textureWidth, textureHeight, int(locked.Pitch),
                                         info.layoutFormat >= 0 ? info.layoutFormat : 0, locked.pBits);
        // A reduced upload may have to shrink the pixels, which calls for filtering; otherwise
        // they are copied.
        const int blitMode = reduced ? kBlitModeFiltered : kBlitModeCopy;
        if (decompress)
        {
            int rowBytes = 0;
            // If unpacking fails the level stays unwritten, but it is still unlocked and the loop
            // goes on.
            if (DecompressUploadLevel(width, height, sourceFormat, levelData, decompressed, rowBytes,
                                      usageMode))
                BlitImage(ImageReference(width, height, rowBytes, kTexFormatRGBA32, decompressed.data()),
                          destination, blitMode);
        }
        else if (sourceFormat == kTexFormatLum16)
            WriteLuminance16(levelData, width, std::min(width, textureWidth), std::min(height, textureHeight),
                             static_cast<UInt8*>(locked.pBits), int(locked.Pitch), d3dFormat);
        else if (nativeDXT)
        {
            // A level the data has at another size than the texture's stays unwritten.
            if (width == textureWidth && height == textureHeight)
                CopyBlockRows(sourceFormat, levelData, width, height, static_cast<UInt8*>(locked.pBits),
                              int(locked.Pitch));
        }
        else
        {
            const ImageReference source(width, height, GetRowBytesFromWidthAndFormat(width, sourceFormat),
                                        sourceFormat, const_cast<UInt8*>(levelData));
            // The layout test comes first so that the conversion is not tried without a valid
            // destination layout. When it declines the level, WritePlainLevel does the work.
            if (info.layoutFormat < 0 ||
                !ConvertUploadLevel(destination, source, blitMode, usageMode, colorSpace, temporary))
                WritePlainLevel(info, d3dFormat, sourceFormat, levelData, width, height, locked.pBits,
                                int(locked.Pitch), textureWidth, textureHeight);
        }
        d3dTexture->UnlockRect(UINT(level));
        // Must come last in the loop, as it moves the data pointer and both sizes on to the next
        // level. It steps by the source format, because that is what the data is stored in.
        AdvanceUploadMipLevel(sourceFormat, levelData, width, height, textureWidth, textureHeight);
    }
}

void TexturesD3D9::UploadTextureSubData2D(TextureID texture, const UInt8* data, int dataSize, int mipLevel,
                                          int x, int y, int width, int height, int format, int /*colorSpace*/)
{
    // Textures have a single level on such a device, so updates of the smaller ones are dropped
    // without an error.
    if (mipLevel != 0 && !HasMipCap(D3DPTEXTURECAPS_MIPMAP))
        return;
    auto found = m_Entries.find(texture);
    if (found == m_Entries.end() || found->second.texture == nullptr || data == nullptr || width <= 0 ||
        height <= 0 || mipLevel < 0)
        return;
    if (IsAnyCompressedTextureFormat(format))
    {
        ErrorString("Texture2D: sub-image uploads of compressed format " + std::to_string(format) +
                    " are not supported");
        return;
    }
    if (!HasUploadLevelData(dataSize, 0, width, height, format, 1, "Texture2D"))
        return;
    IDirect3DTexture9* d3dTexture = AsTexture<IDirect3DTexture9>(found->second.texture, D3DRTYPE_TEXTURE);
    if (d3dTexture == nullptr)
        return;
    // The rectangle must lie inside the level: nothing is written past it.
    D3DSURFACE_DESC description;
    // Asking for a level the texture lacks fails here as well. In a 64 pixel wide level, x 60 with
    // width 8 ends at 68 and is refused.
    if (FAILED(d3dTexture->GetLevelDesc(UINT(mipLevel), &description)) || x < 0 || y < 0 ||
        x + width > int(description.Width) || y + height > int(description.Height))
    {
        ErrorString("Texture2D: sub-image " + std::to_string(width) + "x" + std::to_string(height) + " at " +
                    std::to_string(x) + "," + std::to_string(y) + " lies outside mip level " +
                    std::to_string(mipLevel) + " of texture " + std::to_string(texture));
        return;
    }
    // Pixels of another size than the texture's would be written past the rectangle.
    const D3D9TextureFormatInfo& info = GetD3D9TextureFormatInfo(format, false);
    const int pixelBytes = StoredPixelBytes(StoredFormat(format, info));
    // Compares sizes and not formats: RGB24 stored as X8R8G8B8 may go into an A8R8G8B8 texture,
    // both having 4 bytes, while RGB565 with 2 may not.
    if (pixelBytes == 0 || pixelBytes != StoredPixelBytes(description.Format))
    {
        ErrorString("Texture2D: sub-image of format " + std::to_string(format) +
                    " does not match the format of texture " + std::to_string(texture));
        return;
    }
    const RECT rect = {x, y, x + width, y + height};
    D3DLOCKED_RECT locked;
    // With a rectangle, pBits points at its first pixel, while the pitch remains that of the whole
    // level. The writer therefore starts at offset 0 and needs no x or y.
    HRESULT result = d3dTexture->LockRect(UINT(mipLevel), &locked, &rect, 0);
    if (FAILED(result))
    {
        ConsolePrintf("d3d: failed to lock sub level %i of texture %i [%s]\n", mipLevel, int(texture),
                      GetD3D9Error(result).c_str());
        return;
    }
    // Takes the format from the texture itself, so 16-bit luminance is written in the form that
    // texture really has. Source and target sizes are equal, so nothing is resampled.
    WritePlainLevel(info, description.Format, format, data, width, height, locked.pBits, int(locked.Pitch),
                    width, height);
    d3dTexture->UnlockRect(UINT(mipLevel));
}

void TexturesD3D9::UploadTextureCube(TextureID texture, const UInt8* data, int dataSize, int faceDataSize,
                                     int size, int format, int mipCount, UInt32 /*uploadFlags*/,
                                     int /*colorSpace*/)
{
    IDirect3DDevice9* device = GetD3DDevice();
    if (!GetGraphicsCaps().hasCubeMaps || device == nullptr || data == nullptr || size <= 0)
        return;
    if (!HasMipCap(D3DPTEXTURECAPS_MIPCUBEMAP))
        mipCount = 1;
    mipCount = BoundUploadMipCount(mipCount, size, size, 1);
    const D3D9TextureFormatInfo& info = GetD3D9TextureFormatInfo(format, false);
    // DXT blocks go up only into a DXT texture: on a device without DXT the faces are refused.
    if (!IsWritableFormat(format, info))
    {
        ErrorString("Cubemap: texture format " + std::to_string(format) + " cannot be uploaded");
        return;
    }
    // Multiplied in 64 bits: six faces of 400,000,000 bytes make 2,400,000,000, more than an int
    // holds.
    if (faceDataSize < 0 || dataSize < 0 || SInt64(faceDataSize) * 6 > SInt64(dataSize) ||
        !HasUploadLevelData(faceDataSize, 0, size, size, format, mipCount, "Cubemap"))
    {
        // Tested again to report the total size just when that was the reason; the level check is
        // given its own label for messages.
        if (faceDataSize < 0 || SInt64(faceDataSize) * 6 > SInt64(dataSize))
            ErrorString("Cubemap: texture data too short (" + std::to_string(dataSize) +
                        " bytes for six faces of " + std::to_string(faceDataSize) + ")");
        return;
    }

    auto found = m_Entries.find(texture);
    IDirect3DCubeTexture9* cube = nullptr;
    if (found != m_Entries.end())
    {
        cube = AsTexture<IDirect3DCubeTexture9>(found->second.texture, D3DRTYPE_CUBETEXTURE);
        if (cube == nullptr)
            return;
        D3DSURFACE_DESC description;
        // Cube faces are square, so the width alone settles the size.
        if (FAILED(cube->GetLevelDesc(0, &description)) || description.Width != UINT(size) ||
            cube->GetLevelCount() < UINT(mipCount))
        {
            DeleteTexture(texture);
            cube = nullptr;
        }
    }
    if (cube == nullptr)
    {
        HRESULT result = device->CreateCubeTexture(UINT(size), UINT(mipCount), 0, info.d3dFormat,
                                                   D3DPOOL_MANAGED, &cube, nullptr);
        if (FAILED(result))
        {
            ConsolePrintf("d3d: failed to create cubemap id=%i size=%i mips=%i d3dfmt=%i [%s]\n",
                          int(texture), size, mipCount, int(info.d3dFormat), GetD3D9Error(result).c_str());
            cube = nullptr;
        }
        AddCreatedTexture(texture, cube, size_t(CalculateImageSize(size, size, format)) * 6);
        if (cube == nullptr)
            return;
    }
    for (int face = 0; face < 6; ++face)
    {
        // A face holds its whole mip chain, and faces start faceDataSize apart. Starting anew from
        // data for each face allows unused bytes after a chain: size 4 in RGBA32 with 3 levels
        // needs 64 + 16 + 4 = 84 bytes.
        const UInt8* levelData = data + size_t(face) * size_t(faceDataSize);
        int levelSize = size;
        for (int level = 0; level < mipCount; ++level)
        {
            D3DLOCKED_RECT locked;
            HRESULT result = cube->LockRect(D3DCUBEMAP_FACES(face), UINT(level), &locked, nullptr, 0);
            if (FAILED(result))
            {
                ConsolePrintf("d3d: failed to lock level %i of face %i of cubemap %i [%s]\n", level, face,
                              int(texture), GetD3D9Error(result).c_str());
                return;
            }
            // Block data has no pixel rows to blit, so it is copied as it is.
            if (IsCompressedDXTTextureFormat(format))
                CopyBlockRows(format, levelData, levelSize, levelSize, static_cast<UInt8*>(locked.pBits),
                              int(locked.Pitch));
            else
                WritePlainLevel(info, info.d3dFormat, format, levelData, levelSize, levelSize, locked.pBits,
                                int(locked.Pitch), levelSize, levelSize);
            cube->UnlockRect(D3DCUBEMAP_FACES(face), UINT(level));
            levelData += size_t(CalculateImageSize(levelSize, levelSize, format));
            levelSize = HalveSize(levelSize);
        }
    }
}

void TexturesD3D9::UploadTexture3D(TextureID texture, const UInt8* data, int dataSize, int width, int height,
                                   int depth, int format, int mipCount, UInt32 /*uploadFlags*/)
{
    IDirect3DDevice9* device = GetD3DDevice();
    if (!GetGraphicsCaps().has3DTextures || device == nullptr || data == nullptr || width <= 0 ||
        height <= 0 || depth <= 0)
        return;
    if (!HasMipCap(D3DPTEXTURECAPS_MIPVOLUMEMAP))
        mipCount = 1;
    mipCount = BoundUploadMipCount(mipCount, width, height, depth);
    const D3D9TextureFormatInfo& info = GetD3D9TextureFormatInfo(format, false);
    if (IsAnyCompressedTextureFormat(format) || !IsWritableFormat(format, info))
    {
        ErrorString("Texture3D: texture format " + std::to_string(format) + " cannot be uploaded");
        return;
    }
    // Every slice of every level must lie inside the data.
    SInt64 needed = 0;
    // Depth halves along with width and height. A 4x4x4 texture in RGBA32 with 3 levels needs 4
    // slices of 64 bytes, 2 of 16 and 1 of 4, so 292 bytes.
    for (int level = 0, w = width, h = height, d = depth; level < mipCount; ++level)
    {
        needed += CalculateImageSize(w, h, format) * d;
        w = HalveSize(w);
        h = HalveSize(h);
        d = HalveSize(d);
    }
    if (dataSize < 0 || needed > SInt64(dataSize))
    {
        ErrorString("Texture3D: texture data too short (" + std::to_string(dataSize) + " bytes, " +
                    std::to_string(needed) + " needed)");
        return;
    }
    const D3DFORMAT d3dFormat = StoredFormat(format, info);

    auto found = m_Entries.find(texture);
    IDirect3DVolumeTexture9* volume = nullptr;
    if (found != m_Entries.end())
    {
        volume = AsTexture<IDirect3DVolumeTexture9>(found->second.texture, D3DRTYPE_VOLUMETEXTURE);
        if (volume == nullptr)
            return;
        D3DVOLUME_DESC description;
        // Depth is compared too, because the slice loop below writes as many slices as the new
        // data has.
        if (FAILED(volume->GetLevelDesc(0, &description)) || description.Width != UINT(width) ||
            description.Height != UINT(height) || description.Depth != UINT(depth) ||
            volume->GetLevelCount() < UINT(mipCount))
        {
            DeleteTexture(texture);
            volume = nullptr;
        }
    }
    if (volume == nullptr)
    {
        HRESULT result = device->CreateVolumeTexture(UINT(width), UINT(height), UINT(depth), UINT(mipCount),
                                                     0, d3dFormat, D3DPOOL_MANAGED, &volume, nullptr);
        if (FAILED(result))
        {
            ConsolePrintf("d3d: failed to create 3D texture id=%i w=%i h=%i d=%i mips=%i d3dfmt=%i [%s]\n",
                          int(texture), width, height, depth, mipCount, int(d3dFormat),
                          GetD3D9Error(result).c_str());
            volume = nullptr;
        }
        AddCreatedTexture(texture, volume, size_t(CalculateImageSize(width, height, format)) * size_t(depth));
        if (volume == nullptr)
            return;
    }
    const UInt8* levelData = data;
    for (int level = 0; level < mipCount; ++level)
    {
        D3DLOCKED_BOX locked;
        HRESULT result = volume->LockBox(UINT(level), &locked, nullptr, 0);
        if (FAILED(result))
        {
            ConsolePrintf("d3d: failed to lock level %i of 3D texture %i [%s]\n", level, int(texture),
                          GetD3D9Error(result).c_str());
            return;
        }
        // Taken before the sizes are halved, since it also moves the data pointer at the end of
        // the loop.
        const size_t sliceBytes = size_t(CalculateImageSize(width, height, format));
        // Slices are packed without gaps in the data but lie SlicePitch apart in the lock, so each
        // is written on its own.
        for (int slice = 0; slice < depth; ++slice)
            WritePlainLevel(info, d3dFormat, format, levelData + size_t(slice) * sliceBytes, width, height,
                            static_cast<UInt8*>(locked.pBits) + size_t(slice) * size_t(locked.SlicePitch),
                            int(locked.RowPitch), width, height);
        volume->UnlockBox(UINT(level));
        levelData += sliceBytes * size_t(depth);
        width = HalveSize(width);
        height = HalveSize(height);
        depth = HalveSize(depth);
    }
}
