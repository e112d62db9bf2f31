#pragma once
// Texture2D: the ordinary image texture. It keeps one or more images, each with its mip chain, in
// system memory, serializes them and uploads them to the device. Where the device cannot take the
// data's size (no or restricted non-power-of-two support, block formats of partial blocks) the upload
// sends a scaled copy to the main device texture and a pixel-exact padded copy to a second, unscaled
// device texture.

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"

#include <vector>

enum
{
    kTextureInitMipMapFlag = 1 << 0, // the images carry full mip chains
    kTextureInitUploadFlag2 = 1 << 3 // adds device upload flag 2 to every upload
};

// The largest width and height InitTexture takes.
const int kMaxTextureSide = 10000;

class Texture2D : public Texture
{
    REGISTER_DERIVED_CLASS(Texture2D, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    Texture2D(MemLabelId label, ObjectCreationMode mode);

    bool MainThreadCleanup() override;
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Sizes and allocates zeroed storage for imageCount images; false (keeping the previous state) for
    // sizes above 10000, invalid formats and sizes that do not fit in 32 bits.
    virtual bool InitTexture(int width, int height, int format, int flags = kTextureInitMipMapFlag,
                             int imageCount = 1);
    virtual void UploadTexture(bool forceNew);
    virtual void UpdateImageData();
    virtual void UpdateImageDataDontTouchMipmap();
    virtual void RebuildMipMap();
    // Uploads the pixels; with makeNoLongerReadable the system-memory copy goes after the upload and
    // reloads leave the texture alone.
    void Apply(bool updateMipMaps, bool makeNoLongerReadable);
    void UnloadFromGfxDevice();
    void ReloadToGfxDevice() override;

    int GetDimension() const override { return m_TextureDimension; }
    bool ExtractImage(ImageReference* destination, int imageIndex = 0) const override;
    TextureID GetUnscaledTextureID() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    bool HasMipMap() const override { return m_MipMap; }
    // Levels of the device texture.
    int CountMipmaps() const override;
    void ApplySettings() override;
    // Levels of the data.
    int GetMipmapCount() const;

    UInt8* GetRawImageData(int imageIndex = 0) const;
    // A reference on level mipLevel of image imageIndex; false without data or for compressed formats.
    bool GetWriteImageReference(ImageReference* image, int imageIndex, int mipLevel) const;
    int GetTextureFormat() const { return m_TextureFormat; }
    int GetImageCount() const { return m_ImageCount; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }
    bool IsUploaded() const { return m_TextureUploaded; }

    // True when the system-memory pixels exist; otherwise logs, with the texture's name, whether there
    // is no data or the texture was made unreadable.
    bool CheckReadable() const;
    // One pixel of level 0, out-of-range coordinates wrapped by the wrap mode; white on any refusal.
    ColorRGBAf GetPixel(int image, int x, int y) const;
    void SetPixel(int image, int x, int y, const ColorRGBAf& color);
    // A sample of level 0 between the four pixels nearest to normalised u, v; white on any refusal.
    ColorRGBAf GetPixelBilinear(int image, float u, float v) const;
    // Writes width x height colours (row-major, colorCount of them) into a rectangle of one level.
    void SetPixels(int x, int y, int width, int height, const ColorRGBAf* colors, int colorCount,
                   int mipLevel, int image);
    // Reads a rectangle of one level, decoding DXT blocks; true at once for an empty rectangle.
    bool GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* colors, int image) const;
    // Replaces a whole level of image 0 when count matches its pixel count; nothing otherwise.
    void SetPixels32(int mipLevel, const ColorRGBA32* colors, int count);
    // Level mipLevel of image 0 as max(1, width>>mipLevel) x max(1, height>>mipLevel) colours; DXT data
    // is decoded. False without pixels, for a bad level and for formats the CPU cannot decode.
    bool GetPixels32(int mipLevel, ColorRGBA32* colors) const;
    // Reads a rectangle of the active render target (the back buffer when none) into image at
    // (destX, destY), clipped to both; flip mirrors the written rows. The device copy is not updated.
    void ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, bool flip,
                    bool recalculateMipMaps);
    // Re-initialises an uncompressed texture (the old pixels are not kept); false with a logged reason
    // for compressed formats and unreadable textures.
    bool ResizeWithFormat(int width, int height, int format, bool hasMipMaps);
    // Compresses the pixels to DXT1, or DXT5 when the format has alpha, and uploads them.
    void Compress(bool highQuality);

    // Encodes level 0 of image 0 as a PNG file image into buffer; false, logging why, for compressed
    // formats and textures without pixels.
    bool EncodeToPNG(std::vector<UInt8>& buffer) const;

    // The size of one side of the device texture for the format and mip structure.
    static int GetGLSize(int format, int size, bool hasMipMaps);

protected:
    ~Texture2D() override;

    // Copies the best-matching level of image imageIndex into the destination: filtered to its size
    // when scaling, else unscaled into its top-left corner with the edges repeated.
    bool ExtractImageInternal(const ImageReference& destination, bool scale, int imageIndex) const;
    // The upload of one prepared source into a device texture.
    void UploadToDevice(TextureID texture, const UInt8* data, int size, int width, int height, int format,
                        int mipCount, bool firstUpload) const;

    UInt8* m_TexData = nullptr; // m_ImageCount images of m_CompleteImageSize bytes, or null
    int m_Width = 0;
    int m_Height = 0;
    int m_CompleteImageSize = 0;
    int m_TextureFormat;
    int m_ImageCount = 0;
    int m_TextureDimension;
    int m_GLWidth = 0;
    int m_GLHeight = 0;
    int m_InitFlags = 0;
    TextureID m_UnscaledTexID;
    bool m_MipMap = false;
    bool m_PowerOfTwo = true;
    bool m_TextureUploaded = false;
    bool m_UnscaledTextureUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true; // serialized and kept, never consulted here
    bool m_IsUnreloadable = false;

    void FreeTextureData();

private:
    // False, logging why, for an image or a data mip level out of range; operation names the caller.
    bool IsValidImageAndLevel(const char* operation, int image, int mipLevel) const;
    UInt8* GetLevelData(int image, int mipLevel) const;
    void ApplySizeRules();
    void DeleteDeviceTextures();
    // False (logging with the texture's name) when the read fields cannot describe byteCount bytes.
    bool ValidateReadImageData(UInt32 byteCount) const;
    template <class TransferFunction> void TransferImageData(TransferFunction& transfer);
};
