/*
 * Recycles short-lived render textures by exact description. GetTemporary either moves a matching
 * texture from the free list to the used set or makes a new one straight into the used set, and
 * ReleaseTemporary moves it back, stamped with the frame counter. GarbageCollect advances that
 * counter and destroys entries left free too long, so nothing ages unless it is called. The single
 * pool exists between InitializeRenderTexturePool and CleanupRenderTexturePool.
 */
#include "Runtime/Graphics/RenderTexturePool.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureStorage.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/ColorSpace.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// A free texture older than this many collections is destroyed.
const UInt32 kMaxFreeFrames = 15;

RenderTexturePool* s_RenderTexturePool = nullptr;
CurrentCameraPixelSizeFunction s_CurrentCameraPixelSize = nullptr;

struct TemporaryRequest
{
    int width, height, depthFormat, format, dimension;
    bool sRGB, temporary;
};

// The whole description must be equal, since a texture refuses changes to it while its surfaces
// exist and so can't be adapted from a near match. The script mark is not compared; GetTemporary
// sets it again on reuse.
bool MatchesRequest(const RenderTexture& texture, const TemporaryRequest& request)
{
    return texture.GetDepthFormat() == request.depthFormat && texture.GetColorFormat() == request.format &&
           texture.GetDimension() == request.dimension && texture.GetSRGBReadWrite() == request.sRGB &&
           texture.GetTemporaryFlag() == request.temporary && texture.GetDataWidth() == request.width &&
           texture.GetDataHeight() == request.height;
}
} // namespace

void SetCurrentCameraPixelSizeFunction(CurrentCameraPixelSizeFunction function)
{
    RecordHookTableInstalled("CurrentCameraPixelSizeFunction", function != nullptr);
    s_CurrentCameraPixelSize = function;
}

RenderTexture* RenderTexturePool::GetTemporary(int width, int height, int depthFormat, int format,
                                               UInt32 flags, int readWrite)
{
    GfxDevice& device = GetGfxDevice();
    // Default formats are resolved before the search, because the comparison is against the
    // concrete format a pooled texture was given.
    if (format == kRTFormatDefault)
        format = device.GetDefaultRTFormat();
    else if (format == kRTFormatDefaultHDR)
        format = device.GetDefaultHDRRTFormat();
    const bool wantSRGB = readWrite == kTempBufferSRGB ||
                          (readWrite == kTempBufferColorSpace && GetActiveColorSpace() == kLinearColorSpace);
    const bool cube = (flags & kTempBufferCubemap) != 0;
    if (width < 1 || height < 1)
    {
        float cameraWidth, cameraHeight;
        // A cube request stops here before the camera is asked. The two floats have no value until
        // the function returns true.
        if (cube || s_CurrentCameraPixelSize == nullptr ||
            !s_CurrentCameraPixelSize(cameraWidth, cameraHeight))
            return nullptr;
        // Rounds to the nearest pixel: 1279.6 + 0.5 truncates to 1280.
        if (width == -1)
            width = static_cast<int>(cameraWidth + 0.5f);
        if (height == -1)
            height = static_cast<int>(cameraHeight + 0.5f);
    }
    else if (cube && (!IsPowerOfTwoTextureSize(width) || width != height))
        return nullptr;

    // sRGB is dropped for the device's default HDR format, even when readWrite asks for it.
    const TemporaryRequest request = {width,
                                      height,
                                      depthFormat,
                                      format,
                                      cube ? kTexDimCube : kTexDim2D,
                                      wantSRGB && format != device.GetDefaultHDRRTFormat(),
                                      (flags & kTempBufferTemporaryFlag) != 0};
    const bool fromScript = (flags & kTempBufferFromScript) != 0;
    // Searches from the oldest release. An entry whose texture no longer resolves is passed over
    // and left for GarbageCollect to drop.
    for (auto entry = m_Free.begin(); entry != m_Free.end(); ++entry)
    {
        RenderTexture* texture = entry->texture;
        if (texture == nullptr || !MatchesRequest(*texture, request))
            continue;
        // The erase ends the entry, so the pointer was copied out first, and the return below
        // keeps the loop from advancing a dead iterator.
        m_Free.erase(entry);
        m_Used.insert(texture);
        // Clears sampling settings left by the previous user.
        texture->GetSettings().Reset();
        texture->GetSettings().m_WrapMode = kTexWrapClamp;
        texture->SetCreatedFromScript(fromScript);
        if (fromScript)
            texture->DiscardContents();
        return texture;
    }

    ++m_NameCounter;
    RenderTexture* texture = Object::Produce<RenderTexture>();
    texture->Reset();
    texture->SetHideFlags(Object::kDontSave);
    texture->SetName(Format("TempBuffer %d", m_NameCounter).c_str());
    // The setters work only while the texture has no surfaces, so the description is completed
    // before it is handed out.
    texture->SetWidth(request.width);
    texture->SetHeight(request.height);
    texture->SetColorFormat(request.format);
    texture->SetDepthFormat(request.depthFormat);
    texture->SetDimension(request.dimension);
    texture->SetSRGBReadWrite(request.sRGB);
    texture->SetTemporaryFlag(request.temporary);
    texture->SetCreatedFromScript(fromScript);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    m_Used.insert(texture);
    return texture;
}

void RenderTexturePool::ReleaseTemporary(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    // A second release of the same texture finds nothing to erase and ends in the error, which
    // keeps it from entering the free list twice.
    if (m_Used.erase(texture) == 0)
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer",
                          texture->GetInstanceID());
        return;
    }
    // Appending keeps the list in release order.
    m_Free.push_back({m_FrameCounter, texture});
}

void RenderTexturePool::GarbageCollect()
{
    ++m_FrameCounter;
    // A texture released at counter 10 survives up to 25 and is destroyed at 26, as 26 - 10
    // exceeds 15.
    for (auto entry = m_Free.begin(); entry != m_Free.end();)
    {
        // A counter below the release frame has wrapped around.
        if (m_FrameCounter - entry->releaseFrame > kMaxFreeFrames || m_FrameCounter < entry->releaseFrame)
        {
            DeleteObjectInternal(entry->texture.Get());
            entry = m_Free.erase(entry);
        }
        else
            ++entry;
    }
}

// Textures still handed out are destroyed as well, so pointers that callers kept must not be used
// afterwards.
void RenderTexturePool::DestroyAll()
{
    for (const PPtr<RenderTexture>& texture : m_Used)
        DeleteObjectInternal(texture.Get());
    m_Used.clear();
    for (const FreeEntry& entry : m_Free)
        DeleteObjectInternal(entry.texture.Get());
    m_Free.clear();
}

void InitializeRenderTexturePool()
{
    s_RenderTexturePool = ENGINE_NEW(RenderTexturePool, kMemTexture)();
}

// Deletes the pool object only; destroying its textures is the job of DestroyAll, which is not
// called here.
void CleanupRenderTexturePool()
{
    ENGINE_DELETE(s_RenderTexturePool, kMemTexture);
    s_RenderTexturePool = nullptr;
}

// Must be called only while the pool exists, as the pointer is dereferenced unchecked;
// GetRenderTexturePoolPtr lets a caller test for null.
RenderTexturePool& GetRenderTexturePool()
{
    return *s_RenderTexturePool;
}

RenderTexturePool* GetRenderTexturePoolPtr()
{
    return s_RenderTexturePool;
}
