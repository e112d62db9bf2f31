/*
 * Puts one texture's pixels on the graphics device, from a one-pixel placeholder, baked bytes or a
 * generated output, and m_State records which was uploaded last. The three paths share UploadData
 * and DeleteDeviceTexture, with kFlagHasDeviceTexture telling the latter whether there is
 * something to delete. m_UploadParameters lets ApplyOutput decide whether the device texture can
 * be reused, while m_BakedParameters describes the bytes of m_BakedData. A clone starts on the
 * placeholder and takes the original's place in its material when its first output arrives.
 */
#include "Runtime/Substance/ProceduralTexture.h"

#include "Platform/ProceduralKit/SubstanceEngineKit.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Utilities/ColorSpace.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <string>

IMPLEMENT_CLASS(ProceduralTexture)
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(ProceduralTexture)

namespace
{
// Formats a stored Format outside 0..1 becomes compressed.
int ClampedFormat(int format)
{
    return format == ProceduralTexture::kFormatRAW ? format : ProceduralTexture::kFormatCompressed;
}
} // namespace

ProceduralTexture::ProceduralTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

ProceduralTexture::~ProceduralTexture()
{
    // The pointer may be null while the stored handle still names a material, since DetachMaterial
    // clears the pointer alone. Looking it up here lets the loop below clear that material's list
    // too. The class is checked because the lookup returns a plain Object.
    if (m_Material == nullptr)
    {
        Object* material = Object::IDToPointer(m_SubstanceMaterial.GetInstanceID());
        if (material != nullptr && material->IsDerivedFrom(ClassID(ProceduralMaterial)))
            m_Material = static_cast<ProceduralMaterial*>(material);
    }
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->NotifyTextureDestroyed(this);
    // The material's texture list must not keep this texture once it is gone.
    if (m_Material != nullptr)
        for (ProceduralTexture*& texture : m_Material->GetTextures())
            if (texture == this)
                texture = nullptr;
    DeleteDeviceTexture();
}

template <class TransferFunction> void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    transfer.Transfer(m_SubstanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Type, "Type");
    transfer.Transfer(m_AlphaSource, "AlphaSource");
    transfer.Transfer(m_Format, "Format");
    m_Format = ClampedFormat(m_Format);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    // The baked bytes can have any length, so the stream is padded before the next field: 5 bytes
    // are followed by 3 of padding.
    transfer.Align();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
}

void ProceduralTexture::ComputeUploadFormat()
{
    m_UploadFormat = m_Format == kFormatRAW ? kTexFormatARGB32 : kTexFormatDXT5;
}

void ProceduralTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Converting the stored handle to a pointer is done to resolve the material, and the result is
    // dropped; m_Material stays as it is. Modes with kLoadedOnAThreadBit skip this.
    if ((mode & kLoadedOnAThreadBit) == 0)
        (void)static_cast<ProceduralMaterial*>(m_SubstanceMaterial);
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        // Below 2 are kStateNothing and kStatePlaceholder. A texture already baked (3) or
        // generated (4) keeps its device pixels when it awakes again.
        if (m_State < 2)
            UploadBakedData();
    }
    else if (m_State == kStateNothing)
        UploadPlaceholder();
    ComputeUploadFormat();
}

void ProceduralTexture::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    ComputeUploadFormat();
}

void ProceduralTexture::SetProceduralMaterial(ProceduralMaterial* material)
{
    m_Material = material;
    m_SubstanceMaterial = material;
}

void ProceduralTexture::SetSubstanceLinkedTextureUID(UInt32 uid)
{
    // Replaces the low word and keeps the high one: 0x0000000500000005 with uid 9 becomes
    // 0x0000000500000009.
    m_SubstanceTextureUID = (m_SubstanceTextureUID & 0xFFFFFFFF00000000ull) | uid;
}

void ProceduralTexture::SetBakedData(std::vector<UInt8> data, const TextureParameters& parameters)
{
    m_BakedData = std::move(data);
    m_BakedParameters = parameters;
}

// ---------------------------------------------------------------------------------------------------
// Uploads

void ProceduralTexture::DeleteDeviceTexture()
{
    if ((m_Flags & kFlagHasDeviceTexture) != 0 && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    // Cleared without a device too, because the upload methods set the flag whether or not
    // UploadData had a device to use.
    m_Flags &= ~kFlagHasDeviceTexture;
}

void ProceduralTexture::UploadData(const UInt8* data, int size, int width, int height, int format, int mipCount,
                                   UInt32 uploadFlags, int colorSpace)
{
    if (!IsGfxDevice())
        return;
    GetGfxDevice().UploadTexture2D(m_TexID, GetDimension(), data, size, width, height, format, mipCount, uploadFlags,
                                   GetMasterTextureLimit(), m_LightmapFormat, colorSpace);
}

void ProceduralTexture::UploadPlaceholder()
{
    DeleteDeviceTexture();
    // Alpha 255, red 0, green 0, blue 255 in ARGB32.
    const UInt8 blue[4] = {0xFF, 0x00, 0x00, 0xFF};
    // m_UploadParameters is not changed, so a new texture still holds format 41 there, and its
    // first output recreates the device texture instead of updating this pixel.
    UploadData(blue, 4, 1, 1, kTexFormatARGB32, 1, 1, 0);
    m_Flags |= kFlagHasDeviceTexture;
    m_State = kStatePlaceholder;
    if (IsGfxDevice())
        m_TextureSettings.Apply(m_TexID, GetDimension(), false, 0);
}

void ProceduralTexture::UploadBakedData()
{
    DeleteDeviceTexture();
    const int colorSpace = GetActiveTextureColorSpace();
    UploadData(m_BakedData.data(), int(m_BakedData.size()), m_BakedParameters.width, m_BakedParameters.height,
               m_BakedParameters.textureFormat, m_BakedParameters.mipLevels, 1, colorSpace);
    m_Flags |= kFlagHasDeviceTexture;
    m_State = kStateBaked;
    if (IsGfxDevice())
        m_TextureSettings.Apply(m_TexID, GetDimension(), m_BakedParameters.mipLevels != 1, colorSpace);
    m_UploadParameters = m_BakedParameters;
    // The bytes are dropped once uploaded, while m_BakedParameters stays: its nonzero width lets
    // ReloadToGfxDevice go on to read the pixels from disk again.
    m_BakedData.clear();
}

void ProceduralTexture::ApplyOutput(SubstanceTexture& output)
{
    // A count of 0 stands for the full chain and is resolved in the caller's record: 256 x 256
    // gives 9 levels, down to 1 x 1.
    if (output.mipmapCount == 0)
        output.mipmapCount = UInt8(CalculateMipMapCount(output.level0Width, output.level0Height, 1));
    const int width = output.level0Width;
    const int height = output.level0Height;
    const int mipCount = output.mipmapCount;
    // An exact match in size, level count and format lets the upload go into the existing device
    // texture with flag 0. Otherwise that texture is deleted first and flag 1 is passed, as in the
    // placeholder and baked uploads.
    const bool same = width == m_UploadParameters.width && height == m_UploadParameters.height &&
                      mipCount == m_UploadParameters.mipLevels && m_UploadFormat == m_UploadParameters.textureFormat;
    if (!same)
        DeleteDeviceTexture();
    const int colorSpace = GetActiveTextureColorSpace();
    // The size is computed, not taken from output, so the buffer must hold the whole chain: 4 x 4
    // in ARGB32 with 3 levels needs 64 + 16 + 4 = 84 bytes.
    const int size = int(CalculateMipMapsSize(width, height, m_UploadFormat, mipCount));
    UploadData(static_cast<const UInt8*>(output.buffer), size, width, height, m_UploadFormat, mipCount, same ? 0 : 1,
               colorSpace);
    m_Flags |= kFlagHasDeviceTexture;
    m_UploadParameters = {width, height, mipCount, m_UploadFormat};
    const bool rgba = m_UploadFormat == kTexFormatRGBA32 || m_UploadFormat == kTexFormatARGB32;
    if (m_Material != nullptr && m_Material->IsReadable() && rgba)
    {
        const UInt8* pixels = static_cast<const UInt8*>(output.buffer);
        m_BakedData.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
        m_BakedParameters = m_UploadParameters;
    }
    if ((m_Flags & kFlagRebindMaterial) != 0)
        RebindMaterialTextures();
    if (IsGfxDevice())
        m_TextureSettings.Apply(m_TexID, GetDimension(), mipCount != 1, colorSpace);
    m_State = kStateGenerated;
}

void ProceduralTexture::ReloadToGfxDevice()
{
    // A generated output keeps its device texture: the baked fields then hold a readable material's CPU
    // copy of the first level only, which must not replace the uploaded chain (nor be emptied).
    if (m_BakedParameters.width == 0 || m_State == kStateGenerated)
        return;
    if (!m_BakedData.empty())
        UploadBakedData();
    else
        GetPersistentManager().ReloadFromDisk(*this);
}

// ---------------------------------------------------------------------------------------------------
// Clones and the material's properties

ProceduralTexture* ProceduralTexture::Clone(ProceduralMaterial* material)
{
    ProceduralTexture* clone = Object::Produce<ProceduralTexture>();
    clone->Reset();
    // Runs before the fields are copied: a new object has no baked data and is in kStateNothing,
    // so this uploads the placeholder. The upload format it derives comes from the default
    // m_Format, which is why ComputeUploadFormat runs again below.
    clone->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    clone->SetProceduralMaterial(material);
    clone->m_SubstanceTextureUID = m_SubstanceTextureUID;
    clone->m_Type = m_Type;
    clone->m_AlphaSource = m_AlphaSource;
    clone->m_Format = m_Format;
    clone->ComputeUploadFormat();
    clone->m_Flags |= kFlagRebindMaterial;
    clone->m_ReplacedTextureID = m_TexID;
    clone->SetUsageMode(m_LightmapFormat);
    return clone;
}

void ProceduralTexture::RebindMaterialTextures()
{
    if (m_Material != nullptr)
    {
        // The saved texture properties name the textures the sheet shows.
        const ZeltaPropertySheet::TexEnvMap texEnvs = m_Material->GetSavedProperties().m_TexEnvs;
        // The loop walks a copy of the map, so SetTexture can change the material's own one
        // meanwhile. Properties are matched by device texture ID: if the original had ID 7, those
        // showing ID 7 get the clone and the others keep their texture.
        for (const auto& [name, texEnv] : texEnvs)
        {
            Object* shown = Object::IDToPointer(texEnv.m_Texture.GetInstanceID());
            if (shown != nullptr && shown->IsDerivedFrom(ClassID(Texture)) &&
                static_cast<Texture*>(shown)->GetTextureID() == m_ReplacedTextureID)
                m_Material->SetTexture(name, TextureRef::FromInstanceID(GetInstanceID()));
        }
    }
    m_Flags &= ~kFlagRebindMaterial;
}

bool ProceduralTexture::GetPixels32(int width, int height, ColorRGBA32* destination) const
{
    const char* materialName = m_Material != nullptr ? m_Material->GetName() : "";
    if (m_Format != kFormatRAW)
    {
        WarningString(std::string("Substance ") + materialName +
                      " should be set to RAW in order to use GetPixels32 on its texture outputs.");
        return false;
    }
    if (m_Material == nullptr || !m_Material->IsReadable())
    {
        WarningString(std::string("The isReadable property of Substance ") + materialName +
                      " should be set to true in order to use GetPixels32 on its texture outputs.");
        return false;
    }
    const int format = m_BakedParameters.textureFormat;
    if (m_BakedData.empty() || (format != kTexFormatRGBA32 && format != kTexFormatARGB32))
        return false;
    // Only the overlap of the image and the destination is copied; the rest of the destination is zero.
    std::memset(static_cast<void*>(destination), 0, size_t(width) * size_t(height) * sizeof(ColorRGBA32));
    // A 256 x 256 image read into a 128 x 512 destination copies 128 x 256 pixels and leaves the
    // other 256 rows zero.
    const int copyWidth = std::min(width, m_BakedParameters.width);
    const int copyHeight = std::min(height, m_BakedParameters.height);
    // Row strides use the full widths, not copyWidth, so that a partial copy still steps by whole
    // rows: for the sizes above, 1024 bytes in the source and 512 in the target. The blit also
    // reorders ARGB32 into RGBA32.
    const ImageReference source(copyWidth, copyHeight, m_BakedParameters.width * 4, format,
                                const_cast<UInt8*>(m_BakedData.data()));
    const ImageReference target(copyWidth, copyHeight, width * 4, kTexFormatRGBA32, destination);
    BlitImage(source, target, kBlitModeCopy);
    return true;
}
