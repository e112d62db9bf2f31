/*
 * Manages textures that the device can draw into: their description, the colour and depth surfaces
 * made from it, and their binding as the current target. Create turns the description into
 * surfaces, and while these exist the setters refuse to change it. SetActive creates missing
 * surfaces on demand and passes their handles to SetActiveBuffers, which sets the device's
 * targets, viewport and projection inversion. Awoken textures are linked into a shared list so
 * that all can be released together, and a shared counter follows the estimated memory of the
 * created ones.
 */
#include "Runtime/Graphics/RenderTexture.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/TextureStorage.h"
#include "Runtime/Utilities/ColorSpace.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <vector>

IMPLEMENT_CLASS(RenderTexture)
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(RenderTexture)

namespace
{
// Bytes per pixel of each render-texture format, for the memory estimate.
const int kRTFormatBytes[kRTFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2};
// Indexed by depth format; GetRuntimeMemorySize checks the range before the lookup.
const int kDepthFormatBytes[3] = {0, 2, 4};

// Colour surface flags, depth surface flags and the target-binding flag that keeps the viewport.
const UInt32 kSurfaceMipMaps = 2;
const UInt32 kSurfaceSRGB = 4;
const UInt32 kSurfaceRandomWrite = 0x10;
const UInt32 kSurfaceShadowMap = 8;
const UInt32 kSurfaceTemporary = 32;
const UInt32 kSetActiveKeepViewport = 1;

std::vector<RenderTexture*> s_RenderTextures; // every awoken render texture, newest first
bool s_RenderTexturesEnabled = true;
// Estimated bytes of the textures with surfaces: Create adds a texture's estimate and
// DestroySurfaces takes it off again.
int s_RenderTextureMemory = 0;
BackBufferViewportFunction s_BackBufferViewport = nullptr;

// Depth formats the device samples directly: the depth buffer is then the texture itself.
bool IsNativelySampledDepthFormat(int format)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return (format == kRTFormatDepth && caps.hasNativeDepthTexture) ||
           (format == kRTFormatShadowMap && caps.hasNativeShadowMap);
}

int GetRTFormatBytes(int format)
{
    // An unknown format counts as 0 bytes instead of reading outside the table.
    return format >= 0 && format < kRTFormatCount ? kRTFormatBytes[format] : 0;
}

void BindBackBuffer()
{
    // One null colour handle with a null depth handle stands for the back buffer. It needs a
    // variable because SetActiveBuffers takes an array that it reads and may overwrite.
    RenderSurfaceHandle none = nullptr;
    RenderTexture::SetActiveBuffers(1, &none, nullptr, nullptr, 0, 0, -1, 0);
}
} // namespace

bool IsDepthRTFormat(int format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

void SetBackBufferViewportFunction(BackBufferViewportFunction function)
{
    // Null uninstalls the function; binding the back buffer then leaves the viewport as it was.
    RecordHookTableInstalled("BackBufferViewportFunction", function != nullptr);
    s_BackBufferViewport = function;
}

// ===================================================================================================
// Life cycle
// ===================================================================================================

RenderTexture::RenderTexture(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode), m_SecondaryTexID(CreateTextureIDIfDevice())
{
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

RenderTexture::~RenderTexture()
{
    // Has to run before the secondary texture ID is freed, since the depth surface may be using
    // it.
    Release();
    // Only an awoken texture is in the list. For any other, find would return the end iterator,
    // which erase does not accept.
    if (m_Linked)
        s_RenderTextures.erase(std::find(s_RenderTextures.begin(), s_RenderTextures.end(), this));
    FreeTextureIDIfDevice(m_SecondaryTexID);
}

void RenderTexture::SetTexelSizeFromSize()
{
    m_UVScale = Vector2f(1.0f, 1.0f);
    NotifyUVScaleChanged();
    // Both sizes must be above zero: callers clamp or check them first. A 256 x 128 texture gets
    // 0.00390625 and 0.0078125. Both values come out positive, which undoes an earlier negative
    // height from CorrectVerticalTexelSize.
    SetTexelSize(1.0f / static_cast<float>(m_Width), 1.0f / static_cast<float>(m_Height));
}

void RenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Stored sizes may be zero or negative; raising them to 1 keeps the texel size computed at the
    // end finite.
    m_Width = std::max(1, m_Width);
    m_Height = std::max(1, m_Height);
    m_VolumeDepth = std::max(1, m_VolumeDepth);
    if (IsDepthRTFormat(m_ColorFormat))
        m_MipMap = false;
    // Cube faces are square, so the height follows the width. This comes before the power-of-two
    // test, which has to see the corrected height.
    if (m_Dimension == kTexDimCube)
        m_Height = m_Width;
    const bool powerOfTwo = IsPowerOfTwoTextureSize(m_Width) && IsPowerOfTwoTextureSize(m_Height);
    // Repeat is kept only for power-of-two sizes: 128 x 64 may repeat, while 100 x 64 is clamped.
    // Depth formats are clamped whatever their size or stored mode.
    if ((!powerOfTwo && m_TextureSettings.m_WrapMode == kTexWrapRepeat) || IsDepthRTFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    // Awaking can happen more than once. The flag keeps a single entry per texture, which is all
    // the destructor removes.
    if (!m_Linked)
    {
        s_RenderTextures.insert(s_RenderTextures.begin(), this);
        m_Linked = true;
    }
    SetTexelSizeFromSize();
}

int RenderTexture::GetRuntimeMemorySize() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Computed in 64 bits because large textures overflow an int: 16384 x 16384 pixels of 16 bytes
    // are 4294967296 bytes. The result is capped to the int range at the end.
    const long long pixels = static_cast<long long>(m_Width) * m_Height;
    // A natively sampled depth format has no colour storage of its own; its bytes are counted with
    // the depth buffer below.
    long long bytes =
        IsNativelySampledDepthFormat(m_ColorFormat) ? 0 : pixels * GetRTFormatBytes(m_ColorFormat);
    if (m_Dimension == kTexDim3D)
        bytes *= m_VolumeDepth;
    else if (m_Dimension == kTexDimCube)
        bytes *= 6;
    // A full mip chain adds about a third: 256 x 256 pixels of 4 bytes go from 262144 to 349525
    // bytes.
    if (m_MipMap && caps.hasAutoMipGeneration)
        bytes += bytes / 3;
    // Added after the factors for volume depth and cube faces, so the depth buffer counts as a
    // single layer without mips.
    if (m_DepthFormat >= 0 && m_DepthFormat <= kDepthFormat24)
        bytes += pixels * kDepthFormatBytes[m_DepthFormat];
    return static_cast<int>(std::min<long long>(bytes, 0x7FFFFFFF));
}

int RenderTexture::GetTotalMemorySize()
{
    return s_RenderTextureMemory;
}

// ===================================================================================================
// Creation and release
// ===================================================================================================

bool RenderTexture::CheckCreationSupport()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const char* failure = nullptr;
    const bool powerOfTwo = IsPowerOfTwoTextureSize(m_Width) && IsPowerOfTwoTextureSize(m_Height);
    // The range test has to come first, as the format then indexes the support table. The chain
    // stops at the first obstacle, so one failure is logged per attempt.
    if (m_ColorFormat < 0 || m_ColorFormat >= GraphicsCaps::kRenderTextureFormatCount ||
        !caps.supportsRenderTextureFormat[m_ColorFormat])
        failure = "RenderTexture.Create failed: format unsupported.";
    else if (!powerOfTwo && caps.npotRenderTextures == 0)
        failure = "RenderTexture.Create failed: non-power-of-two sizes not supported.";
    else if (m_Dimension == kTexDimCube &&
             (!caps.hasRenderToCubemap || !caps.hasCubeMaps || IsDepthRTFormat(m_ColorFormat)))
        failure = "RenderTexture.Create failed: cubemap not supported.";
    else if (m_Dimension == kTexDim3D && (!caps.has3DTextures || !caps.hasRenderTo3DTexture))
        failure = "RenderTexture.Create failed: volume texture not supported.";
    if (failure == nullptr)
        return true;
    ErrorStringObject(failure, GetInstanceID());
    return false;
}

bool RenderTexture::Create()
{
    if (!IsEnabled())
        return false;
    // Old surfaces go first, while the description still has the size they were counted with; the
    // halving below may change it.
    DestroySurfaces();
    if (m_Width <= 0 || m_Height <= 0)
    {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0",
                          GetInstanceID());
        return false;
    }
    const bool powerOfTwo = IsPowerOfTwoTextureSize(m_Width) && IsPowerOfTwoTextureSize(m_Height);
    if (m_Dimension == kTexDimCube && (!powerOfTwo || m_Width != m_Height))
    {
        ErrorStringObject(
            "RenderTexture.Create failed: cube maps must be power of two and width must match height",
            GetInstanceID());
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!device.IsRenderTargetSizeSupported(m_Width, m_Height, m_ColorFormat, m_DepthFormat))
    {
        // Only power-of-two sizes are shrunk to fit; others fail at once.
        if (!powerOfTwo)
        {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", GetInstanceID());
            return false;
        }
        if (caps.maxRenderTextureSize < 4)
        {
            ErrorStringObject("RenderTexture.Create failed: maxRenderTextureSize is too small",
                              GetInstanceID());
            return false;
        }
        // Halve down to 4 x 4 at the least; a device that refuses even that cannot have the texture.
        bool supported = false;
        // With a device limit of 1024, 4096 x 16 becomes 2048 x 8 and then 1024 x 4. A side below
        // 4 is raised to 4. The reduced size stays in the description, and because halving keeps
        // powers of two, powerOfTwo still holds afterwards. A texture already at 4 x 4 or smaller
        // skips the loop and fails.
        while (!supported && (m_Width > 4 || m_Height > 4))
        {
            m_Width = std::max(4, m_Width / 2);
            m_Height = std::max(4, m_Height / 2);
            supported = device.IsRenderTargetSizeSupported(m_Width, m_Height, m_ColorFormat, m_DepthFormat);
        }
        if (!supported)
        {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", GetInstanceID());
            return false;
        }
    }
    if (!CheckCreationSupport())
        return false;

    TextureID colorTexture = m_TexID;
    TextureID depthTexture = 0;
    // Cleared because an earlier Create may have set it under another description.
    m_SecondaryTexIDUsed = false;
    if (IsNativelySampledDepthFormat(m_ColorFormat))
    {
        // The depth surface takes over the main texture ID, so that sampling this texture reads
        // the depth buffer itself.
        colorTexture = 0;
        depthTexture = m_TexID;
    }
    else if (m_Dimension == kTexDim2D && m_DepthFormat != kDepthFormatNone && caps.hasReadableDepthBuffer)
    {
        // The main ID stays with the colour surface, and the depth buffer becomes readable through
        // the secondary one. The flag tells ApplySettings to configure that ID as well.
        depthTexture = m_SecondaryTexID;
        m_SecondaryTexIDUsed = true;
    }
    const bool mipMaps = m_MipMap && caps.hasAutoMipGeneration && powerOfTwo;
    const UInt32 colorFlags = (mipMaps ? kSurfaceMipMaps : 0) | (m_SRGB ? kSurfaceSRGB : 0) |
                              (m_EnableRandomWrite ? kSurfaceRandomWrite : 0);
    const UInt32 depthFlags = (m_ColorFormat == kRTFormatShadowMap ? kSurfaceShadowMap : 0) |
                              (m_TemporaryFlag ? kSurfaceTemporary : 0);
    // The fourth argument carries the volume depth.
    m_ColorHandle = device.CreateRenderColorSurface(colorTexture, m_Width, m_Height, m_VolumeDepth,
                                                    m_Dimension, m_ColorFormat, colorFlags);
    m_DepthHandle = device.CreateRenderDepthSurface(depthTexture, m_Width, m_Height, m_Dimension,
                                                    m_DepthFormat, depthFlags);
    if (!IsCreated())
    {
        ErrorStringObject("RenderTexture.Create failed", GetInstanceID());
        return false;
    }
    // DestroySurfaces computes the amount again instead of remembering it. Anything
    // GetRuntimeMemorySize reads must therefore stay the same while the surfaces exist, or the
    // total drifts.
    s_RenderTextureMemory += GetRuntimeMemorySize();
    if (m_CreatedFromScript)
    {
        device.SetSurfaceFlags(m_ColorHandle, 2, static_cast<UInt32>(-4));
        device.SetSurfaceFlags(m_DepthHandle, 2, static_cast<UInt32>(-4));
    }
    SetStoredColorSpaceNoApply(m_SRGB ? 1 : 0);
    ApplySettings();
    // The size may have been halved above, so the texel size from before is no longer reliable.
    SetTexelSizeFromSize();
    return true;
}

void RenderTexture::DestroySurfaces()
{
    // Without surfaces nothing was added to the memory total, so nothing may be taken off.
    if (!IsCreated())
        return;
    s_RenderTextureMemory -= GetRuntimeMemorySize();
    GfxDevice& device = GetGfxDevice();
    device.DestroyRenderSurface(m_ColorHandle);
    device.DestroyRenderSurface(m_DepthHandle);
}

void RenderTexture::Release()
{
    // GetActive asks the device, so the device test has to come first.
    if (IsGfxDevice() && GetActive() == this)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!",
                          GetInstanceID());
        // The device must not keep drawing into surfaces that are about to go.
        BindBackBuffer();
        GetGfxDevice().SetActiveRenderTexture(nullptr);
    }
    DestroySurfaces();
}

void RenderTexture::DiscardContents()
{
    if (!IsCreated())
        return;
    GfxDevice& device = GetGfxDevice();
    device.DiscardContents(m_ColorHandle);
    device.DiscardContents(m_DepthHandle);
}

void RenderTexture::ReleaseAll()
{
    if (!IsGfxDevice())
        return;
    // Unbinding first keeps Release from finding one of the textures active and logging an error
    // for it. Release leaves the list alone, so walking it here is sound; the textures stay linked
    // and can be created again.
    BindBackBuffer();
    for (RenderTexture* texture : s_RenderTextures)
        texture->Release();
}

void SetSRGBWriteForRenderTarget(const RenderTexture* target)
{
    // The back buffer, given as null, counts as wanting sRGB writes. The conversion is still
    // switched on only in linear colour space.
    const bool wants = target != nullptr ? target->GetSRGBReadWrite() : true;
    GetGfxDevice().SetSRGBWrite(wants && GetActiveColorSpace() == kLinearColorSpace);
}

// Returns the texture only if it has surfaces, creating them when needed. The result is null when
// render textures are disabled, none was given or Create failed, and SetActive then binds the back
// buffer.
RenderTexture* RenderTexture::EnsureCreated(RenderTexture* texture)
{
    if (!IsEnabled() || texture == nullptr)
        return nullptr;
    if (!texture->IsCreated())
        texture->Create();
    return texture->IsCreated() ? texture : nullptr;
}

void RenderTexture::ApplySettings()
{
    // Both texture IDs share one set of settings, so depth data behind either of them turns
    // anisotropic filtering off for both.
    if (IsDepthRTFormat(m_ColorFormat) || m_SecondaryTexIDUsed)
        m_TextureSettings.m_Aniso = 0;
    const int colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(m_TexID, m_Dimension, m_MipMap, colorSpace);
    if (m_SecondaryTexIDUsed)
        m_TextureSettings.Apply(m_SecondaryTexID, m_Dimension, m_MipMap, colorSpace);
    NotifyMipBiasChanged();
}

// ===================================================================================================
// Binding
// ===================================================================================================

bool RenderTexture::IsEnabled()
{
    return GetGraphicsCaps().hasRenderToTexture && s_RenderTexturesEnabled;
}

void RenderTexture::SetEnabled(bool enabled)
{
    // Only the surfaces are lost. Descriptions remain, and EnsureCreated builds the surfaces again
    // once render textures are enabled.
    if (!enabled)
        ReleaseAll();
    s_RenderTexturesEnabled = enabled;
}

RenderTexture* RenderTexture::GetActive()
{
    return GetGfxDevice().GetActiveRenderTexture();
}

bool RenderTexture::SetActive(RenderTexture* texture, int cubeFace, UInt32 flags)
{
    // Without a device (before one is made, or after it is gone) there is no target to set.
    if (!IsGfxDevice())
        return false;
    RenderTexture* created = EnsureCreated(texture);
    RenderSurfaceHandle color = created != nullptr ? created->m_ColorHandle : nullptr;
    RenderSurfaceHandle depth = created != nullptr ? created->m_DepthHandle : nullptr;
    // Read after EnsureCreated, because Create may have reduced the size.
    const int width = created != nullptr ? created->m_Width : 0;
    const int height = created != nullptr ? created->m_Height : 0;
    return SetActiveBuffers(1, &color, depth, created, width, height, cubeFace, flags);
}

// Returns true when the targets changed, and only then updates the active texture, viewport and
// projection inversion. A null first colour handle always counts as a change, so binding the back
// buffer takes the full path each time. The array must hold at least one handle, since the first
// is read whatever count says.
bool RenderTexture::SetActiveBuffers(int count, RenderSurfaceHandle* colorHandles,
                                     RenderSurfaceHandle depthHandle, RenderTexture* texture, int width,
                                     int height, int cubeFace, UInt32 flags)
{
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    if (!IsEnabled())
    {
        // Overwrites the caller's own array: while render textures are disabled, every request
        // turns into the back buffer.
        for (int i = 0; i < count; ++i)
            colorHandles[i] = nullptr;
        depthHandle = nullptr;
        texture = nullptr;
    }
    // Must be read before the next call replaces the targets, or the comparison below would always
    // find them equal.
    const RenderSurfaceHandle oldColor = device.GetActiveRenderColorSurface(0);
    const RenderSurfaceHandle oldDepth = device.GetActiveRenderDepthSurface();
    // Bits 1 and 2 move down one place and bit 3 stays, so flags of 13 reach the device as 10. Bit
    // 0, which keeps the viewport, is left out because it is handled below.
    device.SetRenderTargetsWithFlags(count, colorHandles, depthHandle, cubeFace,
                                     ((flags >> 1) & 3) | (flags & 8));
    // The device has already received the call above, with its cube face and flags; what is
    // skipped for unchanged targets is the rest, so a viewport set by the caller survives.
    if (colorHandles[0] != nullptr && colorHandles[0] == oldColor && depthHandle == oldDepth)
        return false;
    device.SetActiveRenderTexture(texture);
    const bool textureTarget = colorHandles[0] != nullptr || depthHandle != nullptr;
    if ((flags & kSetActiveKeepViewport) == 0)
    {
        int viewport[4] = {0, 0, width, height};
        // A texture target gets its full area. For the back buffer the installed function decides;
        // if there is none or it returns false, the viewport stays as it was.
        if (textureTarget || (s_BackBufferViewport != nullptr && s_BackBufferViewport(viewport)))
            device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    // Set on each change of target, so that going back to the back buffer also clears an inversion
    // left by a texture.
    device.SetInvertProjectionMatrix(textureTarget && !device.UsesReverseY());
    return true;
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (m_ColorHandle == nullptr)
        Create();
    // Tested again because Create can fail, in which case nothing is grabbed.
    if (m_ColorHandle == nullptr)
        return;
    ClipRectangleOrigin(x, y, width, height);
    // The copy never exceeds the texture: an area of 800 x 600 grabbed into 512 x 512 is cut to
    // 512 x 512.
    GetGfxDevice().GrabIntoRenderTexture(m_ColorHandle, m_DepthHandle, x, y, std::min(width, m_Width),
                                         std::min(height, m_Height));
}

void RenderTexture::CorrectVerticalTexelSize(bool positive)
{
    if (GetGfxDevice().UsesReverseY())
        return;
    // Starting from the absolute value makes repeated calls harmless. At a height of 256 the
    // result is 0.00390625 or its negative, whatever sign was there before.
    const float size = std::fabs(GetTexelSize().y);
    SetTexelSize(GetTexelSize().x, positive ? size : -size);
}

// ===================================================================================================
// Description
// ===================================================================================================

bool RenderTexture::CanChangeDescription(const char* refusal) const
{
    // Shared guard of the setters. It logs the setter's own message when surfaces exist, and the
    // setter then leaves the old value in place.
    if (!IsCreated())
        return true;
    ErrorStringObject(refusal, GetInstanceID());
    return false;
}

void RenderTexture::SetWidth(int width)
{
    if (!CanChangeDescription("Resizing of render texture that is loaded not supported!"))
        return;
    m_Width = width;
    // Zero or negative sizes are stored but must not reach the division. Create refuses them
    // later, and setting a valid size updates the texel size again.
    if (m_Width > 0 && m_Height > 0)
        SetTexelSizeFromSize();
}

void RenderTexture::SetHeight(int height)
{
    if (!CanChangeDescription("Resizing of render texture that is loaded not supported!"))
        return;
    m_Height = height;
    if (m_Width > 0 && m_Height > 0)
        SetTexelSizeFromSize();
}

void RenderTexture::SetDepthFormat(int format)
{
    if (CanChangeDescription("Setting depth of render texture that is loaded not supported!"))
        m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int format)
{
    if (!CanChangeDescription("Changing format of render texture that is loaded not supported!"))
        return;
    // The default stands for whatever the device prefers and is resolved at once. Without a device
    // it is stored unresolved.
    if (format == kRTFormatDefault && IsGfxDevice())
        format = GetGfxDevice().GetDefaultRTFormat();
    m_ColorFormat = format;
    if (IsDepthRTFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    // A request for mipmaps is dropped without a message where the device cannot generate them.
    if (CanChangeDescription("Setting mipmap mode of render texture that is loaded not supported!"))
        m_MipMap = mipMap && GetGraphicsCaps().hasAutoMipGeneration;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    if (!CanChangeDescription("Changing srgb mode of render texture that is loaded not supported!"))
        return;
    // Judged by the format at this moment. Changing the colour format later does not repeat the
    // test, so the format should be set before the sRGB mode.
    const bool defaultHDR = IsGfxDevice() && m_ColorFormat == GetGfxDevice().GetDefaultHDRRTFormat();
    m_SRGB = sRGB && GetActiveColorSpace() == kLinearColorSpace && !defaultHDR;
}

void RenderTexture::SetDimension(int dimension)
{
    // Setting the current value again is accepted in silence even after creation, because the
    // comparison comes before the guard. Volume depth and random write below work the same way.
    if (dimension != m_Dimension &&
        CanChangeDescription("Setting dimension of already created render texture is not supported!"))
        m_Dimension = dimension;
}

void RenderTexture::SetVolumeDepth(int depth)
{
    if (depth != m_VolumeDepth &&
        CanChangeDescription("Setting volume depth of already created render texture is not supported!"))
        m_VolumeDepth = depth;
}

void RenderTexture::SetEnableRandomWrite(bool enable)
{
    if (enable != m_EnableRandomWrite &&
        CanChangeDescription("Can't change random write mode of already created render texture!"))
        m_EnableRandomWrite = enable;
}

template <class TransferFunction> void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Dimension, volume depth and random write are not transferred, so loading leaves those
    // members as they were. The values read here are raw; AwakeFromLoad brings the sizes and wrap
    // mode into range.
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_SRGB, "m_SRGB");
    // Pads after the two single-byte bools, so that the settings start on an aligned position.
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}
