/*
 * Keeps the textures that grab passes copy the screen into and publishes them as global shader
 * textures. GrabIntoGlobalTexture finds or takes a texture for the current camera, then sets it as
 * a global property together with a projection matrix for sampling it. The unnamed grab is copied
 * afresh at each call, while named grabs are shared through a list. That list has to be emptied
 * between renders, by ReleaseGrabTextures or ForgetGrabTextures, or a later render would be given
 * the earlier image.
 */
#include "Runtime/Camera/GrabTextures.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderNames.h"

#include <utility>
#include <vector>

namespace
{
PPtr<RenderTexture> s_UnnamedGrab;
// A named grab is copied once a render, however many passes use it.
std::vector<std::pair<int, PPtr<RenderTexture>>> s_NamedGrabs;

// A pool texture the size of the target holding the camera's part of it; null when none can be made.
RenderTexture* TakeGrabTexture(Camera& camera)
{
    const Rectf pixelRect = camera.GetPixelRect(false);
    // Adding a half before the cast rounds to the nearest pixel: 639.6 becomes 640, not 639.
    int width = int(pixelRect.width + 0.5f);
    int height = int(pixelRect.height + 0.5f);
    if (RenderTexture* active = RenderTexture::GetActive())
    {
        // With an active render texture the grab takes the size of that whole target, even when
        // the camera covers a part of it.
        width = active->GetDataWidth();
        height = active->GetDataHeight();
    }
    RenderTexture* texture = GetRenderTexturePool().GetTemporary(
        width, height, 2, camera.GetUsingHDR() ? kRTFormatDefaultHDR : kRTFormatDefault, 0, 0);
    if (texture == nullptr)
        return nullptr;
    const RectInt pixels = RectfToRectInt(pixelRect);
    texture->GrabPixels(pixels.x, pixels.y, pixels.width, pixels.height);
    texture->CorrectVerticalTexelSize(false);
    return texture;
}

RenderTexture* FindOrTakeGrabTexture(Camera& camera, int grabTextureName)
{
    if (grabTextureName == -1)
    {
        // The previous copy goes back before the next is taken, so repeated unnamed grabs do not
        // hold one texture each. The new pointer is stored even when it is null, so the released
        // texture is not released a second time.
        if (RenderTexture* previous = s_UnnamedGrab)
            GetRenderTexturePool().ReleaseTemporary(previous);
        RenderTexture* texture = TakeGrabTexture(camera);
        s_UnnamedGrab = texture;
        return texture;
    }
    for (const auto& grab : s_NamedGrabs)
    {
        if (grab.first == grabTextureName)
            return grab.second;
    }
    RenderTexture* texture = TakeGrabTexture(camera);
    // A failed grab is not listed, so the next pass with this name tries again.
    if (texture != nullptr)
        s_NamedGrabs.emplace_back(grabTextureName, PPtr<RenderTexture>(texture));
    return texture;
}

// Clip space to texture space: x, y and z from -1..1 to 0..1, y turned over unless the device's
// render textures are the right way up already.
Matrix4x4f ClipToGrabTextureMatrix(const GfxDevice& device)
{
    Matrix4x4f bias = Matrix4x4f::zero;
    bias.m_Data[0] = bias.m_Data[10] = bias.m_Data[12] = bias.m_Data[13] = bias.m_Data[14] = 0.5f;
    bias.m_Data[15] = 1.0f;
    // With -0.5 and the offset of 0.5, clip y 1 becomes 0 and y -1 becomes 1; with +0.5 they
    // become 1 and 0.
    bias.m_Data[5] = device.GetInvertProjectionMatrix() || device.UsesReverseY() ? 0.5f : -0.5f;
    return bias;
}
} // namespace

void GrabIntoGlobalTexture(int grabTextureName)
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    RenderTexture* texture = FindOrTakeGrabTexture(*camera, grabTextureName);
    if (texture == nullptr)
        return;
    FastPropertyName name = kPropGrabTexture;
    if (grabTextureName != -1)
        name.index = grabTextureName;
    texture->SetFilterMode(1);
    texture->SetGlobalProperty(name);
    // The entry is looked up after the texture has been published under this name, since the
    // matrix belongs to that entry.
    TexEnv* texEnv = GetGlobalProperties().GetTexEnv(name);
    if (texEnv == nullptr)
        return;
    Matrix4x4f matrix;
    // The projection applies first and the bias second. This also runs when a named copy is
    // reused, so the matrix follows the current camera.
    MultiplyMatrices4x4(ClipToGrabTextureMatrix(GetGfxDevice()), camera->GetProjectionMatrix(), matrix);
    texEnv->SetMatrix(matrix.GetPtr());
    texEnv->SetTexGen(3);
}

void ReleaseGrabTextures()
{
    // The pool may already be gone; the textures are then not returned, but the lists are still
    // emptied.
    RenderTexturePool* pool = GetRenderTexturePoolPtr();
    if (RenderTexture* unnamed = s_UnnamedGrab; unnamed != nullptr && pool != nullptr)
        pool->ReleaseTemporary(unnamed);
    for (const auto& grab : s_NamedGrabs)
    {
        if (RenderTexture* texture = grab.second; texture != nullptr && pool != nullptr)
            pool->ReleaseTemporary(texture);
    }
    ForgetGrabTextures();
}

void ForgetGrabTextures()
{
    s_UnnamedGrab = PPtr<RenderTexture>();
    s_NamedGrabs.clear();
}
