#pragma once
// Texture3D: a volume texture of an uncompressed format with an optional mip chain, kept in system
// memory (it never drops its copy) and uploaded as one device 3D texture.

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"

class Texture3D : public Texture
{
    REGISTER_DERIVED_CLASS(Texture3D, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    Texture3D(MemLabelId label, ObjectCreationMode mode);

    bool MainThreadCleanup() override;
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Power-of-two sides up to 1024 and an uncompressed format; zeroed storage. False (logging, keeping
    // the previous data) otherwise.
    bool InitTexture(int width, int height, int depth, int format, bool mipMaps);
    void UploadTexture(bool forceNew);
    void Apply(bool updateMipMaps);
    void RebuildMipMap();
    // A level is read and written as a 2D image of its width by height x depth rows.
    bool SetPixels(const ColorRGBAf* colors, int count, int mipLevel);
    bool GetPixels(ColorRGBAf* colors, int mipLevel) const;

    int GetDimension() const override { return kTexDim3D; }
    bool ExtractImage(ImageReference* destination, int imageIndex = 0) const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDepth() const { return m_Depth; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void ReloadToGfxDevice() override {}

    UInt8* GetImageData() const { return m_Data; }
    UInt32 GetDataSize() const { return m_DataSize; }
    int GetFormat() const { return static_cast<int>(m_Format); }

protected:
    ~Texture3D() override;

private:
    // The start of a level and its size as a 2D image (width by height x depth rows).
    UInt8* GetLevelData(int level) const;
    void GetLevelImageSize(int level, int& width, int& rows) const;
    bool CheckPixelAccess(int mipLevel) const;
    void FreeData();
    // False (logging with the texture's name) when the read fields cannot describe byteCount bytes.
    bool ValidateReadData(UInt32 byteCount) const;

    int m_Width = 0;
    int m_Height = 0;
    int m_Depth = 0;
    UInt32 m_Format;
    UInt8* m_Data = nullptr;
    UInt32 m_DataSize = 0;
    bool m_MipMap = false;
    bool m_TextureUploaded = false;
};
