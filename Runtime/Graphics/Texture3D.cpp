/*
 * Keeps a volume texture in one block of system memory, level after level, and sends it to the
 * device. InitTexture and the reading half of Transfer are the two ways to get storage; both check
 * format and size, and both release the old block and the device texture through FreeData.
 * m_TextureUploaded records whether there is a device texture to delete and whether the next
 * upload must pass flag 1. Pixel access treats a level as one tall image of stacked slices, so the
 * two-dimensional helpers serve volumes too.
 */
#include "Runtime/Graphics/Texture3D.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Graphics/TextureStorage.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <string>

IMPLEMENT_CLASS(Texture3D)
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(Texture3D)

namespace
{
const int kMaxVolumeSide = 1024;
// The meta flag of the stored size and structure fields, which only the importer may change.
const int kVolumeNotEditableMask = 16;

// Bytes of the first `levels` levels: each level's width x height x depth texels, one after another.
SInt64 CalculateVolumeLevelsSize(int width, int height, int depth, int format, int levels)
{
    // Summed in 64 bits, since large sides overflow an int. 4 x 4 x 2 in ARGB32 over three levels
    // gives 128 + 16 + 4 = 148 bytes, depth being halved as well. Zero levels give 0, which
    // GetLevelData uses as the offset of level 0.
    SInt64 bytes = 0;
    for (int level = 0; level < levels; ++level)
        bytes += static_cast<SInt64>(std::max(1, width >> level)) * std::max(1, height >> level) *
                 std::max(1, depth >> level) * GetBytesFromTextureFormat(format);
    return bytes;
}

SInt64 CalculateVolumeDataSize(int width, int height, int depth, int format, bool mipMaps)
{
    return CalculateVolumeLevelsSize(width, height, depth, format,
                                     mipMaps ? CalculateMipMapCount(width, height, depth) : 1);
}

// Relies on the enum order: values from kTexFormatDXT1 up are refused, which lets the size math
// multiply texels by a fixed byte count.
bool IsVolumeTextureFormat(int format)
{
    return format < kTexFormatDXT1 && IsValidTextureFormat(format);
}
} // namespace

Texture3D::Texture3D(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode), m_Format(kTexFormatARGB32)
{
}

Texture3D::~Texture3D()
{
    FreeData();
}

bool Texture3D::MainThreadCleanup()
{
    if (m_TextureUploaded)
        GetGfxDevice().DeleteTexture(m_TexID);
    // Clearing the flag keeps the destructor's FreeData from deleting the same device texture
    // again.
    m_TextureUploaded = false;
    return Super::MainThreadCleanup();
}

void Texture3D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void Texture3D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (ShouldUploadOnAwake(m_Data != nullptr, mode))
        UploadTexture(false);
}

void Texture3D::FreeData()
{
    FreeTextureMemory(m_Data);
    m_Data = nullptr;
    if (m_TextureUploaded)
        GetGfxDevice().DeleteTexture(m_TexID);
    m_TextureUploaded = false;
}

int Texture3D::CountMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount(m_Width, m_Height, m_Depth) : 1;
}

bool Texture3D::InitTexture(int width, int height, int depth, int format, bool mipMaps)
{
    if (!IsPowerOfTwoTextureSize(width) || !IsPowerOfTwoTextureSize(height) ||
        !IsPowerOfTwoTextureSize(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    if (!IsVolumeTextureFormat(format))
    {
        ErrorStringObject("Invalid texture foramt for Texture3D", GetInstanceID());
        return false;
    }
    // Sides of 1024 can add up to 16 GiB; the device takes the data's bytes as an int and the stored
    // size is 32-bit, so a volume past that is refused before anything is allocated.
    const bool sidesInRange = width <= kMaxVolumeSide && height <= kMaxVolumeSide && depth <= kMaxVolumeSide;
    // Side limits alone are not enough: 1024 x 1024 x 1024 in ARGB32 is 4,294,967,296 bytes, above
    // INT_MAX. The test below counts one texel more than the data holds.
    const SInt64 size = sidesInRange ? CalculateVolumeDataSize(width, height, depth, format, mipMaps) : 0;
    if (!sidesInRange || size + GetBytesFromTextureFormat(format) > INT_MAX)
    {
        ErrorStringObject("Texture3D has out of range widht / height / depth", GetInstanceID());
        return false;
    }
    // Nothing was changed up to here, so a refused call leaves the old volume intact. The release
    // also clears m_TextureUploaded, which makes the next upload a first one for the new size.
    FreeData();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = static_cast<UInt32>(format);
    m_MipMap = mipMaps;
    m_Data = AllocateTextureMemory(static_cast<size_t>(size), format);
    m_DataSize = static_cast<UInt32>(size);
    SetTexelSize(1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
    return true;
}

void Texture3D::UploadTexture(bool forceNew)
{
    // Without data nothing reaches the device (a stored texture whose data was refused).
    if (!GetGraphicsCaps().has3DTextures || m_Data == nullptr || !IsGfxDevice())
        return;
    const UInt32 flags = forceNew || !m_TextureUploaded ? 1u : 0u;
    GetGfxDevice().UploadTexture3D(m_TexID, m_Data, static_cast<int>(m_DataSize), m_Width, m_Height, m_Depth,
                                   static_cast<int>(m_Format), CountMipmaps(), flags);
    ApplySettings();
    m_TextureUploaded = true;
}

void Texture3D::Apply(bool updateMipMaps)
{
    // Rebuilding comes first so that the upload carries the new smaller levels; afterwards they
    // would lag behind level 0 on the device.
    if (updateMipMaps)
        RebuildMipMap();
    UploadTexture(false);
}

void Texture3D::RebuildMipMap()
{
    if (!m_MipMap || m_Data == nullptr)
        return;
    if (IsAnyCompressedTextureFormat(static_cast<int>(m_Format)))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    BuildMipMapChain(m_Data, m_Width, m_Height, m_Depth, static_cast<int>(m_Format));
}

// Call only after CheckPixelAccess: neither m_Data nor level is tested here.
UInt8* Texture3D::GetLevelData(int level) const
{
    return m_Data + CalculateVolumeLevelsSize(m_Width, m_Height, m_Depth, static_cast<int>(m_Format), level);
}

// Slices follow one another without gaps, so a level can be read as a single image with height
// times depth rows. An 8 x 4 x 4 volume at level 1 is 4 wide with 2*2 = 4 rows.
void Texture3D::GetLevelImageSize(int level, int& width, int& rows) const
{
    width = std::max(1, m_Width >> level);
    rows = std::max(1, m_Height >> level) * std::max(1, m_Depth >> level);
}

bool Texture3D::CheckPixelAccess(int mipLevel) const
{
    if (m_Data == nullptr)
    {
        ErrorStringObject("Texture has no data", GetInstanceID());
        return false;
    }
    if (mipLevel < 0 || mipLevel >= CountMipmaps())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    return true;
}

bool Texture3D::SetPixels(const ColorRGBAf* colors, int count, int mipLevel)
{
    if (colors == nullptr || !CheckPixelAccess(mipLevel))
        return false;
    int width, rows;
    GetLevelImageSize(mipLevel, width, rows);
    return SetImagePixelsRect(GetLevelData(mipLevel), width, rows, static_cast<int>(m_Format), 0, 0, width,
                              rows, count, colors);
}

bool Texture3D::GetPixels(ColorRGBAf* colors, int mipLevel) const
{
    // A null array asks for nothing and succeeds, even without data or with a bad level; SetPixels
    // returns false for null instead.
    if (colors == nullptr)
        return true;
    if (!CheckPixelAccess(mipLevel))
        return false;
    int width, rows;
    GetLevelImageSize(mipLevel, width, rows);
    return GetImagePixelsRect(GetLevelData(mipLevel), width, rows, static_cast<int>(m_Format), 0, 0, width,
                              rows, colors);
}

bool Texture3D::ExtractImage(ImageReference* destination, int) const
{
    if (m_Data == nullptr)
        return false;
    const int format = static_cast<int>(m_Format);
    // The reference starts at m_Data and covers m_Height rows, so the picture is the first slice
    // of level 0, filtered to the destination's size. The image index is ignored.
    BlitImage(
        ImageReference(m_Width, m_Height, GetRowBytesFromWidthAndFormat(m_Width, format), format, m_Data),
        *destination, kBlitModeFiltered);
    return true;
}

bool Texture3D::ValidateReadData(UInt32 byteCount) const
{
    StoredTextureDescription description;
    description.formatValid = IsVolumeTextureFormat(static_cast<int>(m_Format));
    description.format = static_cast<int>(m_Format);
    description.sizeValid = m_Width >= 0 && m_Height >= 0 && m_Depth >= 0 && m_Width <= kMaxVolumeSide &&
                            m_Height <= kMaxVolumeSide && m_Depth <= kMaxVolumeSide;
    description.sizeText =
        std::to_string(m_Width) + " x " + std::to_string(m_Height) + " x " + std::to_string(m_Depth);
    // The fields come from the stream, so the size is computed only once format and sides have
    // passed; otherwise it stays 0 rather than resting on meaningless values.
    description.neededBytes =
        description.formatValid && description.sizeValid
            ? CalculateVolumeDataSize(m_Width, m_Height, m_Depth, description.format, m_MipMap)
            : 0;
    return CheckStoredTextureData(*this, description, byteCount);
}

template <class TransferFunction> void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", kVolumeNotEditableMask);
    transfer.Transfer(m_Height, "m_Height", kVolumeNotEditableMask);
    transfer.Transfer(m_Depth, "m_Depth", kVolumeNotEditableMask);
    transfer.Transfer(m_Format, "m_Format", kVolumeNotEditableMask);
    transfer.Transfer(m_MipMap, "m_MipMap", kVolumeNotEditableMask);
    transfer.Align();
    // Written as 0 when there are no pixels, whatever m_DataSize holds. On reading, this value is
    // not used further: the count of the image data block decides.
    UInt32 dataSize = m_Data != nullptr ? m_DataSize : 0;
    transfer.Transfer(dataSize, "m_DataSize", kVolumeNotEditableMask);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");

    UInt32 byteCount = dataSize;
    transfer.TransferTypeless(&byteCount, "image data", kVolumeNotEditableMask);
    if (!transfer.IsReading())
    {
        transfer.TransferTypelessData(byteCount, m_Data);
        return;
    }
    // The sizes already hold the stream's values while m_Data is still the old block, so it goes
    // before anything can pair the two.
    FreeData();
    m_DataSize = 0;
    if (!ValidateReadData(byteCount))
    {
        // No data: nothing is uploaded and nothing of the stream reaches memory.
        m_Width = m_Height = m_Depth = 0;
        // The block must still be consumed, or whatever is read next would start inside the image
        // data.
        transfer.TransferTypelessData(byteCount, nullptr);
        return;
    }
    m_Data = AllocateTextureMemory(byteCount, static_cast<int>(m_Format));
    m_DataSize = byteCount;
    transfer.TransferTypelessData(byteCount, m_Data);
    // Sides of zero pass the range test in ValidateReadData and would divide by zero here.
    if (m_Width > 0 && m_Height > 0)
        SetTexelSize(1.0f / static_cast<float>(m_Width), 1.0f / static_cast<float>(m_Height));
}
