#pragma once
// ProceduralTexture: one output of a procedural material. Its pixels are baked into the file, come from
// the material's generation, or, until either arrives, are a one-pixel placeholder. It carries the
// identifiers that tie it to an output of the package and, for a readable material, a CPU copy of its
// last RAW output.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Image/TextureFormat.h"

#include <vector>

class ProceduralMaterial;
struct SubstanceTexture;

// The size and format of the texture's device texture, or of its baked data.
struct TextureParameters
{
    int width = 0;
    int height = 0;
    int mipLevels = 0;
    int textureFormat = 41; // no texture format: a first output never matches it

    static const char* GetTypeString() { return "TextureParameters"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
};

class ProceduralTexture : public Texture
{
    REGISTER_DERIVED_CLASS(ProceduralTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum State
    {
        kStateNothing = 0,
        kStatePlaceholder = 1,
        kStateBaked = 3,
        kStateGenerated = 4
    };
    enum Format
    {
        kFormatCompressed = 0,
        kFormatRAW = 1
    };
    enum Flags : UInt32
    {
        kFlagHasDeviceTexture = 0x2,
        kFlagRebindMaterial = 0x4
    };

    ProceduralTexture(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return false; }

    int GetDimension() const override { return 2; }
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return m_UploadParameters.width; }
    int GetDataHeight() const override { return m_UploadParameters.height; }
    bool HasMipMap() const override { return m_UploadParameters.mipLevels != 1; }
    int CountMipmaps() const override { return m_UploadParameters.mipLevels; }
    void ReloadToGfxDevice() override;

    // Uploads a generated output (main thread).
    void ApplyOutput(SubstanceTexture& output);
    void UploadBakedData();
    void UploadPlaceholder();
    void RebindMaterialTextures();
    ProceduralTexture* Clone(ProceduralMaterial* material);
    // A copy of the readable RAW output as RGBA32, width x height pixels; false (with a message for a
    // wrong format or an unreadable material) when there is none.
    bool GetPixels32(int width, int height, ColorRGBA32* destination) const;

    ProceduralMaterial* GetProceduralMaterial() const { return m_Material; }
    void SetProceduralMaterial(ProceduralMaterial* material);
    // The material is going away; the stored handle stays.
    void DetachMaterial() { m_Material = nullptr; }
    PPtr<ProceduralMaterial> GetSubstanceMaterialPPtr() const { return m_SubstanceMaterial; }

    UInt64 GetSubstanceTextureUID() const { return m_SubstanceTextureUID; }
    void SetSubstanceTextureUID(UInt64 uid) { m_SubstanceTextureUID = uid; }
    // The output's identifier in the package.
    UInt32 GetSubstanceBaseTextureUID() const { return UInt32(m_SubstanceTextureUID >> 32); }
    // The output's identifier in the current linked data.
    UInt32 GetSubstanceLinkedTextureUID() const { return UInt32(m_SubstanceTextureUID); }
    void SetSubstanceLinkedTextureUID(UInt32 uid);
    UInt32 GetSourceOutputUID() const { return m_SourceOutputUID; }
    void SetSourceOutputUID(UInt32 uid) { m_SourceOutputUID = uid; }

    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    int GetAlphaSource() const { return m_AlphaSource; }
    void SetAlphaSource(int source) { m_AlphaSource = source; }
    int GetFormat() const { return m_Format; }
    void SetFormat(int format) { m_Format = format; }
    int GetUploadFormat() const { return m_UploadFormat; }
    int GetState() const { return m_State; }
    bool HasBeenGenerated() const { return m_State == kStateGenerated; }
    UInt32 GetFlags() const { return m_Flags; }

    const TextureParameters& GetUploadParameters() const { return m_UploadParameters; }
    // Back to a new texture's values, so that the next output recreates the device texture.
    void ResetUploadParameters() { m_UploadParameters = TextureParameters(); }
    const std::vector<UInt8>& GetBakedData() const { return m_BakedData; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
    // For the asset tool: outputs stored in the file.
    void SetBakedData(std::vector<UInt8> data, const TextureParameters& parameters);

protected:
    ~ProceduralTexture() override;

private:
    void ComputeUploadFormat();
    void DeleteDeviceTexture();
    void UploadData(const UInt8* data, int size, int width, int height, int format, int mipCount, UInt32 uploadFlags,
                    int colorSpace);

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    ProceduralMaterial* m_Material = nullptr;
    UInt64 m_SubstanceTextureUID = 0; // high word: package identifier; low word: linked identifier
    UInt32 m_SourceOutputUID = 0;     // the low word before the last shuffle
    int m_Type = 0;
    int m_AlphaSource = 0; // 0: own alpha; else the Type of the sibling whose first channel is the alpha
    UInt32 m_Flags = 0;
    int m_State = kStateNothing;
    int m_Format = kFormatCompressed;
    int m_UploadFormat = kTexFormatDXT5;
    TextureParameters m_UploadParameters;
    std::vector<UInt8> m_BakedData;
    TextureParameters m_BakedParameters;
    TextureID m_ReplacedTextureID = 0;
};
