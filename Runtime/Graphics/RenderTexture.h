#pragma once
// RenderTexture: a texture the GPU renders into. It owns a colour and a depth surface on the device,
// created on first use (2D, cube map or volume), is the unit the render loops bind as the current
// target, and refuses changes to its description while its surfaces exist.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture.h"

enum RenderTextureFormat
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatDefault = 7,
    kRTFormatDefaultHDR = 9,
    kRTFormatCount = 16
};

bool IsDepthRTFormat(int format);

// Until cameras exist the back buffer's viewport (the render manager's current viewport, in device
// coordinates) comes through this seam; without one the viewport is left alone.
typedef bool (*BackBufferViewportFunction)(int viewport[4]);
void SetBackBufferViewportFunction(BackBufferViewportFunction function);

class RenderTexture : public Texture
{
    REGISTER_DERIVED_CLASS(RenderTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    RenderTexture(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    int GetRuntimeMemorySize() const override;

    bool Create();
    bool IsCreated() const { return m_ColorHandle != nullptr || m_DepthHandle != nullptr; }
    void Release();
    void DiscardContents();
    static void ReleaseAll();
    // The texture with its surfaces (made when it has none); null when render textures are unavailable,
    // for null, or when creation fails.
    static RenderTexture* EnsureCreated(RenderTexture* texture);

    // Binds the texture (null: the back buffer); face -1 outside cube maps. False when nothing changed.
    static bool SetActive(RenderTexture* texture, int cubeFace = -1, UInt32 flags = 0);
    static bool SetActiveBuffers(int count, RenderSurfaceHandle* colorHandles,
                                 RenderSurfaceHandle depthHandle, RenderTexture* texture, int width,
                                 int height, int cubeFace, UInt32 flags);
    static RenderTexture* GetActive();
    static bool IsEnabled();
    static void SetEnabled(bool enabled);
    // The device's render-texture memory: the estimates of every created render texture.
    static int GetTotalMemorySize();

    // Copies a rectangle of the current target into the texture (made first when needed).
    void GrabPixels(int x, int y, int width, int height);
    void CorrectVerticalTexelSize(bool positive);

    // ---- Description: refused while surfaces exist ------------------------------------------------
    void SetWidth(int width);
    void SetHeight(int height);
    void SetDepthFormat(int format);
    void SetColorFormat(int format);
    void SetMipMap(bool mipMap);
    void SetSRGBReadWrite(bool sRGB);
    void SetDimension(int dimension);
    void SetVolumeDepth(int depth);
    void SetEnableRandomWrite(bool enable);
    void SetCreatedFromScript(bool fromScript) { m_CreatedFromScript = fromScript; }
    void SetTemporaryFlag(bool temporary) { m_TemporaryFlag = temporary; }

    int GetColorFormat() const { return m_ColorFormat; }
    int GetDepthFormat() const { return m_DepthFormat; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetTemporaryFlag() const { return m_TemporaryFlag; }
    bool GetEnableRandomWrite() const { return m_EnableRandomWrite; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    RenderSurfaceHandle GetColorSurfaceHandle() const { return m_ColorHandle; }
    RenderSurfaceHandle GetDepthSurfaceHandle() const { return m_DepthHandle; }

    int GetDimension() const override { return m_Dimension; }
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override { return 1; }
    void ApplySettings() override;
    void ReloadToGfxDevice() override {}

protected:
    ~RenderTexture() override;

private:
    // False, logging the refusal, while surfaces exist.
    bool CanChangeDescription(const char* refusal) const;
    // Destroys both surfaces and takes their estimate off the device total.
    void DestroySurfaces();
    bool CheckCreationSupport();
    void SetTexelSizeFromSize();

    int m_Width = 256;
    int m_Height = 256;
    int m_VolumeDepth = 1;
    int m_ColorFormat = kRTFormatARGB32;
    int m_DepthFormat = kDepthFormat24;
    int m_Dimension = kTexDim2D;
    bool m_MipMap = false;
    bool m_SRGB = false;
    bool m_EnableRandomWrite = false;
    bool m_CreatedFromScript = false;
    bool m_TemporaryFlag = false;
    bool m_SecondaryTexIDUsed = false; // the depth buffer is a texture under m_SecondaryTexID
    bool m_Linked = false;             // in the list of every render texture
    TextureID m_SecondaryTexID;
    RenderSurfaceHandle m_ColorHandle = nullptr;
    RenderSurfaceHandle m_DepthHandle = nullptr;
};

// Has the device write sRGB when the player is in the linear colour space and the target wants it: the
// back buffer (null) always, a texture when made with sRGB reads and writes.
void SetSRGBWriteForRenderTarget(const RenderTexture* target);
