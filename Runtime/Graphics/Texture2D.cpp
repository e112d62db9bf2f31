/*
 * Keeps the pixels of a 2D texture in one block, image after image, each with its mip chain, and
 * turns them into one or two device textures. InitTexture or a read through Transfer sets the
 * sizes and allocates the block; UploadTexture sends it directly when the device takes the size,
 * otherwise as a scaled and a padded copy. If the texture is not readable, the upload ends by
 * freeing the pixels, and a later reload has to read them from disk. Two uploaded flags record
 * which device textures exist; deletion, the first-upload flag and GetUnscaledTextureID depend on
 * them.
 */
#include "Runtime/Graphics/Texture2D.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/TextureStorage.h"
#include "Runtime/Image/DXTDecompression.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <climits>
#include <cstring>

IMPLEMENT_CLASS(Texture2D)
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(Texture2D)

// ===================================================================================================
// Sizes and levels
// ===================================================================================================

namespace
{
// The meta flag of the size and structure fields, which only the importer may change.
const int kTextureNotEditableMask = 16;

// The device takes the bytes of an image as an int; the stored size field is 32-bit as well.
bool FitsTextureImageBytes(SInt64 bytes)
{
    return bytes >= 0 && bytes <= INT_MAX;
}

// Bytes of one image with its mip chain, wide enough for any size a caller may ask for.
SInt64 CalculateTextureImageBytes(int width, int height, int format, bool mipMaps)
{
    // The sum is kept in 64 bits for FitsTextureImageBytes to judge. Halving stops at 1 on each
    // side: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
    const int levels = mipMaps ? CalculateMipMapCount(width, height, 1) : 1;
    SInt64 bytes = 0;
    for (int level = 0; level < levels; ++level)
        bytes += CalculateImageSize(std::max(1, width >> level), std::max(1, height >> level), format);
    return bytes;
}

// The source level whose size best matches a destination of destinationWidth x destinationHeight.
int GetBestMatchingMipLevel(int width, int height, int destinationWidth, int destinationHeight,
                            int levelCount)
{
    // Each side counts the halvings that bring it to the destination, and the larger count wins:
    // 256 x 64 for a 64 x 64 destination gives max(0, 2, 0), so level 2, which is 64 x 16. A
    // larger destination gives a negative count, and the 0 then picks the full image.
    const int level = std::max({0, CeilLog2TextureSize(width) - CeilLog2TextureSize(destinationWidth),
                                CeilLog2TextureSize(height) - CeilLog2TextureSize(destinationHeight)});
    // A 100 x 100 image has 7 levels, so a 1 x 1 destination asks for level 7 and gets level 6,
    // itself 1 x 1.
    return std::min(level, levelCount - 1);
}

// Without scaling the level lands in the destination's top-left corner, the rest repeating its edges.
void BlitTextureLevel(const ImageReference& level, const ImageReference& destination, bool scale)
{
    if (scale)
    {
        BlitImage(level, destination, kBlitModeFiltered);
        return;
    }
    BlitImage(level, destination.ClipImage(0, 0, level.GetWidth(), level.GetHeight()), kBlitModeCopy);
    PadImageEdges(destination, level.GetWidth(), level.GetHeight());
}

// A scaled or padded copy made for one upload: images of imageSize bytes, each a chain of mipCount levels.
// Its size is that of the device texture, up to twice the data's on each side; a copy whose image the
// device could not take (see FitsTextureImageBytes) is not allocated and has no data.
struct TextureUploadCopy
{
    UInt8* data = nullptr;
    int width = 0;
    int height = 0;
    int format = 0;
    int mipCount = 1;
    SInt64 imageSize = 0;

    // Members are initialised in declaration order, so width and height are ready for mipCount,
    // and mipCount for imageSize; reordering the fields would break this. A 100 x 60 source on a
    // device without non-power-of-two support becomes 128 x 64.
    TextureUploadCopy(int sourceWidth, int sourceHeight, int copyFormat, bool mipMaps, int imageCount)
        : width(Texture2D::GetGLSize(copyFormat, sourceWidth, mipMaps)),
          height(Texture2D::GetGLSize(copyFormat, sourceHeight, mipMaps)), format(copyFormat),
          mipCount(mipMaps ? CalculateMipMapCount(width, height, 1) : 1),
          imageSize(CalculateMipMapsSize(width, height, copyFormat, mipCount))
    {
        if (!FitsTextureImageBytes(imageSize))
            return;
        // Zeroed memory gives defined bytes to whatever the later copying does not fill;
        // GetBytesFromTextureFormat adds room past the last image.
        const size_t bytes = static_cast<size_t>(imageSize) * imageCount + GetBytesFromTextureFormat(format);
        data = static_cast<UInt8*>(ENGINE_CALLOC(kMemTextureTemp, bytes, 1));
    }
    ~TextureUploadCopy() { ENGINE_FREE(kMemTextureTemp, data); }
    TextureUploadCopy(const TextureUploadCopy&) = delete;
    TextureUploadCopy& operator=(const TextureUploadCopy&) = delete;

    int GetLevelWidth(int level) const { return std::max(1, width >> level); }
    int GetLevelHeight(int level) const { return std::max(1, height >> level); }
    UInt8* GetLevel(int image, int level) const
    {
        // CalculateMipMapsSize with a count of level gives the bytes of the levels before this
        // one: level 2 starts after levels 0 and 1.
        return data + static_cast<size_t>(image) * imageSize +
               CalculateMipMapsSize(width, height, format, level);
    }
    ImageReference GetLevelReference(int image, int level) const
    {
        const int levelWidth = GetLevelWidth(level);
        return ImageReference(levelWidth, GetLevelHeight(level),
                              GetRowBytesFromWidthAndFormat(levelWidth, format), format,
                              GetLevel(image, level));
    }
};

// Byte-swapped files store the multi-byte pixel words of these formats in the other byte order.
void SwapTexturePixelWords(UInt8* data, size_t size, int format)
{
    if (format == kTexFormatARGB4444 || format == kTexFormatRGB565 || format == kTexFormatRGBA4444)
    {
        // The bounds i + 1 here and i + 3 below leave an incomplete word at the end untouched
        // instead of reaching past the data.
        for (size_t i = 0; i + 1 < size; i += 2)
            std::swap(data[i], data[i + 1]);
    }
    else if (format == kTexFormatARGBFloat)
    {
        for (size_t i = 0; i + 3 < size; i += 4)
        {
            std::swap(data[i], data[i + 3]);
            std::swap(data[i + 1], data[i + 2]);
        }
    }
}
} // namespace

int Texture2D::GetGLSize(int format, int size, bool hasMipMaps)
{
    const int blockSize = GetTextureFormatBlockSize(format);
    // Rounds up to whole compression blocks first: 5 with a block size of 4 becomes 8, while a
    // block size of 1 changes nothing.
    size = (size + blockSize - 1) / blockSize * blockSize;
    const int npotSupport = GetGraphicsCaps().npotSupport;
    // Support level 2 covers textures with mips, level 1 only those without; a size of 100 that is
    // not covered rises to 128.
    if ((hasMipMaps && npotSupport == 2) || (!hasMipMaps && npotSupport >= 1))
        return size;
    return 1 << CeilLog2TextureSize(size);
}

// ===================================================================================================
// Life cycle
// ===================================================================================================

Texture2D::Texture2D(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode), m_TextureFormat(kTexFormatARGB32), m_TextureDimension(kTexDim2D),
      m_UnscaledTexID(CreateTextureIDIfDevice())
{
}

// The device textures go first because deleting them needs the IDs: m_UnscaledTexID is freed at
// the end here, and m_TexID later by the base destructor. After MainThreadCleanup the uploaded
// flags are false and the IDs zero, so nothing is left to release on the device.
Texture2D::~Texture2D()
{
    // Level loads and the unloading of unused assets destroy a texture with its destructor alone; the
    // driver would keep its device textures for the rest of the run.
    if (IsGfxDevice())
        UnloadFromGfxDevice();
    FreeTextureData();
    FreeTextureIDIfDevice(m_UnscaledTexID);
}

bool Texture2D::MainThreadCleanup()
{
    UnloadFromGfxDevice();
    FreeTextureIDIfDevice(m_UnscaledTexID);
    return Super::MainThreadCleanup();
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void Texture2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A texture read from a file without pixels still goes to UploadTexture, which reports the
    // lack unless a side is zero.
    if (ShouldUploadOnAwake(m_TexData != nullptr, mode))
        UploadTexture(false);
}

UInt8* Texture2D::GetRawImageData(int imageIndex) const
{
    return m_TexData != nullptr ? m_TexData + static_cast<size_t>(imageIndex) * m_CompleteImageSize : nullptr;
}

bool Texture2D::GetWriteImageReference(ImageReference* image, int imageIndex, int mipLevel) const
{
    if (m_TexData == nullptr || IsAnyCompressedTextureFormat(m_TextureFormat))
        return false;
    const int width = std::max(1, m_Width >> mipLevel);
    const int height = std::max(1, m_Height >> mipLevel);
    // The reference points into m_TexData itself, so it is good until FreeTextureData, and what is
    // written through it reaches the device with the next upload.
    UInt8* level =
        GetRawImageData(imageIndex) + CalculateMipMapsSize(m_Width, m_Height, m_TextureFormat, mipLevel);
    *image = ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, m_TextureFormat),
                            m_TextureFormat, level);
    return true;
}

void Texture2D::FreeTextureData()
{
    FreeTextureMemory(m_TexData);
    m_TexData = nullptr;
}

void Texture2D::ApplySizeRules()
{
    m_PowerOfTwo = IsPowerOfTwoTextureSize(m_Width) && IsPowerOfTwoTextureSize(m_Height);
    // Restricted non-power-of-two support samples such textures only with clamping.
    if (!m_PowerOfTwo && !m_MipMap && GetGraphicsCaps().npotSupport == 1)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    m_GLWidth = GetGLSize(m_TextureFormat, m_Width, m_MipMap);
    m_GLHeight = GetGLSize(m_TextureFormat, m_Height, m_MipMap);
    // The texel size follows the device size, not the data size: 100 pixels held in 128 give
    // 1/128. The test keeps an empty size from dividing by zero.
    if (m_GLWidth > 0 && m_GLHeight > 0)
        SetTexelSize(1.0f / static_cast<float>(m_GLWidth), 1.0f / static_cast<float>(m_GLHeight));
}

// Arguments are checked before anything is released, so a false return leaves the old pixels and
// device textures in place. A zero side is accepted; UploadTexture later returns early for such a
// texture.
bool Texture2D::InitTexture(int width, int height, int format, int flags, int imageCount)
{
    if (width < 0 || height < 0 || width > kMaxTextureSide || height > kMaxTextureSide)
    {
        ErrorStringObject("Texture has out of range widht / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const bool mipMaps = (flags & kTextureInitMipMapFlag) != 0;
    const SInt64 imageSize = CalculateTextureImageBytes(width, height, format, mipMaps);
    const SInt64 total = imageSize * std::max(0, imageCount);
    if (imageCount < 0 || !FitsTextureImageBytes(total + GetBytesFromTextureFormat(format)))
        return false;

    FreeTextureData();
    UnloadFromGfxDevice();
    m_TextureFormat = format;
    m_TexData = AllocateTextureMemory(static_cast<size_t>(total), format);
    m_CompleteImageSize = static_cast<int>(imageSize);
    m_InitFlags = flags;
    m_ImageCount = imageCount;
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_MipMap = mipMaps;
    ApplySizeRules();
    return true;
}

int Texture2D::CountMipmaps() const
{
    // Counts the levels of the device texture, while GetMipmapCount counts those of the data. A
    // 100 x 100 texture held as 128 x 128 has 8 of the first and 7 of the second.
    return m_MipMap ? CalculateMipMapCount(m_GLWidth, m_GLHeight, 1) : 1;
}

int Texture2D::GetMipmapCount() const
{
    return m_MipMap ? CalculateMipMapCount(m_Width, m_Height, 1) : 1;
}

TextureID Texture2D::GetUnscaledTextureID() const
{
    // Falls back to the main texture when the data already had a size the device takes, as no
    // separate unscaled texture is made then.
    return m_UnscaledTextureUploaded ? m_UnscaledTexID : m_TexID;
}

// ===================================================================================================
// Images
// ===================================================================================================

bool Texture2D::ExtractImage(ImageReference* destination, int imageIndex) const
{
    return ExtractImageInternal(*destination, true, imageIndex);
}

// Picks the level closest to the destination's size and blits it, uncompressed pixels straight
// from m_TexData and compressed ones by way of a decoded RGBA32 copy. A false return leaves the
// destination untouched.
bool Texture2D::ExtractImageInternal(const ImageReference& destination, bool scale, int imageIndex) const
{
    if (m_TexData == nullptr)
    {
        ErrorString("Texture is not accessible.");
        return false;
    }
    const int level = GetBestMatchingMipLevel(m_Width, m_Height, destination.GetWidth(),
                                              destination.GetHeight(), GetMipmapCount());
    const int levelWidth = std::max(1, m_Width >> level);
    const int levelHeight = std::max(1, m_Height >> level);
    const UInt8* levelData =
        GetRawImageData(imageIndex) + CalculateMipMapsSize(m_Width, m_Height, m_TextureFormat, level);
    if (!IsAnyCompressedTextureFormat(m_TextureFormat))
    {
        const ImageReference source(levelWidth, levelHeight,
                                    GetRowBytesFromWidthAndFormat(levelWidth, m_TextureFormat),
                                    m_TextureFormat, const_cast<UInt8*>(levelData));
        BlitTextureLevel(source, destination, scale);
        return true;
    }
    // Whole blocks decode into a temporary; its clip to the level's size is what is blitted.
    Image decoded(std::max(4, (levelWidth + 3) / 4 * 4), std::max(4, (levelHeight + 3) / 4 * 4),
                  kTexFormatRGBA32);
    // The temporary is a multiple of 4 on each side and at least 4, so a 5 x 2 level decodes into
    // 8 x 4 and the clip below leaves out the extra pixels.
    if (!DecompressDXTImage(m_TextureFormat, levelWidth, levelHeight, levelData, decoded.GetWidth(),
                            decoded.GetHeight(), reinterpret_cast<ColorRGBA32*>(decoded.GetImageData())))
        return false;
    BlitTextureLevel(decoded.ClipImage(0, 0, levelWidth, levelHeight), destination, scale);
    return true;
}

void Texture2D::RebuildMipMap()
{
    if (m_TexData == nullptr || !m_MipMap)
        return;
    if (IsAnyCompressedTextureFormat(m_TextureFormat))
    {
        ErrorString("Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    // Level 0 of each image is the source and the levels below it are overwritten, so pixels
    // written to a lower level are lost; UpdateImageDataDontTouchMipmap keeps them.
    for (int image = 0; image < m_ImageCount; ++image)
        BuildMipMapChain(GetRawImageData(image), m_Width, m_Height, 1, m_TextureFormat);
}

// ===================================================================================================
// Upload
// ===================================================================================================

void Texture2D::UploadToDevice(TextureID texture, const UInt8* data, int size, int width, int height,
                               int format, int mipCount, bool firstUpload) const
{
    // Value 1 marks a first upload and value 2 carries kTextureInitUploadFlag2 from InitTexture; a
    // first upload with that flag passes 3.
    const UInt32 flags = (firstUpload ? 1u : 0u) | ((m_InitFlags & kTextureInitUploadFlag2) != 0 ? 2u : 0u);
    const int colorSpace = GetActiveTextureColorSpace();
    GetGfxDevice().UploadTexture2D(texture, GetDimension(), data, size, width, height, format, mipCount,
                                   flags, GetMasterTextureLimit(), m_LightmapFormat, colorSpace);
    m_TextureSettings.Apply(texture, GetDimension(), m_MipMap, colorSpace);
}

void Texture2D::UploadTexture(bool forceNew)
{
    // An empty texture (never given a size) has nothing to upload and nothing is missing.
    if (m_Width == 0 || m_Height == 0)
        return;
    if (m_TexData == nullptr)
    {
        ErrorStringObject("No Texture memory available to upload", GetInstanceID());
        return;
    }
    if (!IsGfxDevice())
        return;
    if (m_TextureDimension == 1)
        m_TextureDimension = kTexDim2D;

    if (m_Width == m_GLWidth && m_Height == m_GLHeight)
    {
        UploadToDevice(m_TexID, m_TexData, m_CompleteImageSize, m_Width, m_Height, m_TextureFormat,
                       CountMipmaps(), forceNew || !m_TextureUploaded);
        m_TextureUploaded = true;
    }
    else
    {
        // The main texture samples a copy scaled to a size the device takes (uncompressed when the
        // format is compressed); the unscaled texture holds the pixels unscaled, edges repeated.
        const bool compressed = IsAnyCompressedTextureFormat(m_TextureFormat);
        const TextureUploadCopy scaled(m_Width, m_Height, compressed ? kTexFormatRGBA32 : m_TextureFormat,
                                       m_MipMap, m_ImageCount);
        const TextureUploadCopy padded(m_Width, m_Height, m_TextureFormat, m_MipMap, m_ImageCount);
        // Both copies are allocated before either is uploaded, so a size that is too large ends
        // here with the device unchanged.
        if (scaled.data == nullptr || padded.data == nullptr)
        {
            ErrorStringObject(
                Format("Texture '%s' is too large to upload (%lld bytes for its %d x %d device size)",
                       GetName(), static_cast<long long>(std::max(scaled.imageSize, padded.imageSize)),
                       scaled.width, scaled.height),
                GetInstanceID());
            return;
        }
        for (int image = 0; image < m_ImageCount; ++image)
        {
            // Each device level is made from its own best source: for 100 x 100 on 128 x 128,
            // device level 1 scales the 50 x 50 level up to 64 x 64, and the last one, level 7,
            // uses source level 6.
            for (int level = 0; level < scaled.mipCount; ++level)
                ExtractImageInternal(scaled.GetLevelReference(image, level), true, image);
            for (int level = 0; level < padded.mipCount; ++level)
            {
                if (!compressed)
                    ExtractImageInternal(padded.GetLevelReference(image, level), false, image);
                else if (GetTextureFormatBlockSize(m_TextureFormat) == 4)
                {
                    // Blocks are copied as stored, without decoding, so the padded copy stays in
                    // the compressed format. The source level follows the same rule as in
                    // ExtractImageInternal, with the padded level as the destination.
                    const int source =
                        GetBestMatchingMipLevel(m_Width, m_Height, padded.GetLevelWidth(level),
                                                padded.GetLevelHeight(level), GetMipmapCount());
                    const UInt8* sourceData =
                        GetRawImageData(image) +
                        CalculateMipMapsSize(m_Width, m_Height, m_TextureFormat, source);
                    CopyCompressedImageBlocks(m_TextureFormat, sourceData, std::max(1, m_Width >> source),
                                              std::max(1, m_Height >> source), padded.GetLevel(image, level),
                                              padded.GetLevelWidth(level), padded.GetLevelHeight(level),
                                              true);
                }
            }
        }
        UploadToDevice(m_TexID, scaled.data, static_cast<int>(scaled.imageSize), scaled.width, scaled.height,
                       scaled.format, scaled.mipCount, forceNew || !m_TextureUploaded);
        m_TextureUploaded = true;
        UploadToDevice(m_UnscaledTexID, padded.data, static_cast<int>(padded.imageSize), padded.width,
                       padded.height, padded.format, padded.mipCount, forceNew || !m_UnscaledTextureUploaded);
        m_UnscaledTextureUploaded = true;
    }

    if (!m_IsReadable)
    {
        // Only the device copy stays.
        FreeTextureData();
        m_CompleteImageSize = 0;
    }
}

void Texture2D::UpdateImageData()
{
    // The chain has to be rebuilt before the upload, which may free the pixels.
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    UploadTexture(false);
}

void Texture2D::Apply(bool updateMipMaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        // Set before the upload, since UploadTexture frees the pixels at its end when m_IsReadable
        // is false. m_IsUnreloadable then keeps ReloadToGfxDevice from deleting a device copy that
        // may be the sole holder of these pixels.
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    // Compressed data skips the rebuild, which would merely log an error, and uploads the levels
    // it has.
    if (updateMipMaps && !IsAnyCompressedTextureFormat(m_TextureFormat))
        UpdateImageData();
    else
        UpdateImageDataDontTouchMipmap();
}

void Texture2D::ApplySettings()
{
    const int colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), colorSpace);
    // Without this the unscaled texture would keep the old filter, wrap and anisotropic settings.
    if (m_UnscaledTextureUploaded)
        m_TextureSettings.Apply(m_UnscaledTexID, GetDimension(), HasMipMap(), colorSpace);
    NotifyMipBiasChanged();
}

void Texture2D::DeleteDeviceTextures()
{
    // The flags stay set, so a caller either clears them, as UnloadFromGfxDevice does, or uploads
    // with forceNew, as ReloadToGfxDevice does. The IDs remain allocated for the next upload.
    if (m_TextureUploaded)
        GetGfxDevice().DeleteTexture(m_TexID);
    if (m_UnscaledTextureUploaded)
        GetGfxDevice().DeleteTexture(m_UnscaledTexID);
}

void Texture2D::UnloadFromGfxDevice()
{
    DeleteDeviceTextures();
    m_TextureUploaded = false;
    m_UnscaledTextureUploaded = false;
}

void Texture2D::ReloadToGfxDevice()
{
    if (m_IsUnreloadable)
        return;
    if (m_TexData != nullptr || m_IsReadable)
    {
        DeleteDeviceTextures();
        // forceNew makes this a first upload although m_TextureUploaded may still be set from
        // before the deletion.
        UploadTexture(true);
        return;
    }
    // The pixels were dropped after the upload: read them again, keeping settings changed at run time.
    const GLTextureSettings settings = m_TextureSettings;
    GetPersistentManager().ReloadFromDisk(*this);
    m_TextureSettings = settings;
    // Brings the device in line with the restored settings, since the read may have applied those
    // of the file.
    ApplySettings();
}

// ===================================================================================================
// Serialization
// ===================================================================================================

bool Texture2D::ValidateReadImageData(UInt32 byteCount) const
{
    StoredTextureDescription description;
    description.formatValid = IsValidTextureFormat(m_TextureFormat);
    description.format = m_TextureFormat;
    description.sizeValid = m_Width >= 0 && m_Height >= 0 && m_Width <= kMaxTextureSide &&
                            m_Height <= kMaxTextureSide && m_ImageCount >= 0;
    description.sizeText = std::to_string(m_Width) + " x " + std::to_string(m_Height) + ", " +
                           std::to_string(m_ImageCount) + " images";
    // The size is computed only for a valid format and valid sides; otherwise 0 goes along with
    // the flags that mark the description as invalid.
    description.neededBytes =
        description.formatValid && description.sizeValid
            ? CalculateTextureImageBytes(m_Width, m_Height, m_TextureFormat, m_MipMap) * m_ImageCount
            : 0;
    return CheckStoredTextureData(*this, description, byteCount);
}

template <class TransferFunction> void Texture2D::TransferImageData(TransferFunction& transfer)
{
    // InitTexture and reading keep the data within an int.
    UInt32 byteCount =
        m_TexData != nullptr ? static_cast<UInt32>(SInt64(m_CompleteImageSize) * m_ImageCount) : 0;
    transfer.TransferTypeless(&byteCount, "image data", kHideInEditorMask);
    if (!transfer.IsReading())
    {
        transfer.TransferTypelessData(byteCount, m_TexData);
        return;
    }
    // The old pixels and device textures go before the check, since the size fields already
    // describe the new image.
    FreeTextureData();
    UnloadFromGfxDevice();
    if (!ValidateReadImageData(byteCount))
    {
        // No data: nothing is uploaded and nothing of the stream reaches memory.
        m_CompleteImageSize = 0;
        // A zero size makes UploadTexture return quietly on awaking, without an error about
        // missing pixels.
        m_Width = m_Height = m_ImageCount = 0;
        transfer.TransferTypelessData(byteCount, nullptr);
        return;
    }
    m_TexData = AllocateTextureMemory(byteCount, m_TextureFormat);
    // Computed anew from size and format, so image offsets do not depend on the
    // m_CompleteImageSize read from the stream.
    m_CompleteImageSize =
        m_ImageCount > 0
            ? static_cast<int>(CalculateTextureImageBytes(m_Width, m_Height, m_TextureFormat, m_MipMap))
            : 0;
    transfer.TransferTypelessData(byteCount, m_TexData);
    if (transfer.ConvertEndianess() && m_TexData != nullptr)
        SwapTexturePixelWords(m_TexData, byteCount, m_TextureFormat);
    // The device sizes, the texel size and the clamp rule depend on the device in use and are not
    // in the stream, so they are derived after each read.
    ApplySizeRules();
}

template <class TransferFunction> void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", kTextureNotEditableMask);
    transfer.Transfer(m_Height, "m_Height", kTextureNotEditableMask);
    transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", kTextureNotEditableMask);
    transfer.Transfer(m_TextureFormat, "m_TextureFormat", kHideInEditorMask);
    transfer.Transfer(m_MipMap, "m_MipMap", kTextureNotEditableMask);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kTextureNotEditableMask);
    transfer.Align();
    transfer.Transfer(m_ImageCount, "m_ImageCount", kTextureNotEditableMask);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", kHideInEditorMask);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    // Comes last because reading needs the format, size, mip flag and image count in place to
    // check the data and allocate for it.
    TransferImageData(transfer);
}
