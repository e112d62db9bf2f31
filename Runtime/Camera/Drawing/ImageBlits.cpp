/*
 * Draws textured full-screen quads through a material. Both blits work in the same order: bind the
 * target, hand the source to the material and learn whether it is upside down, save the device
 * matrices, load a full-screen orthographic projection, then set a pass and draw a quad for it.
 * SetRenderTargetForBlit also reads the state that the image filter chain publishes while it runs,
 * so a filter that blits into the final target gets the scene's depth and the target rectangle
 * without passing them itself.
 */
#include "Runtime/Camera/Drawing/ImageBlits.h"

#include "Runtime/Camera/Drawing/ImageFilters.h"
#include "Runtime/GfxDevice/DeviceMatrices.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/BuiltinShaderMaterial.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void DrawBlitPass(Material& material, int pass, int subShader, bool flip)
{
    // A pass that can't be set is skipped, and the caller goes on to the next one.
    if (material.SetPass(pass, subShader, true) != nullptr)
        DrawBlitQuad(flip, 1.0f, 1.0f);
}

// The source becomes the material's "_MainTex" when it has one; whether the source is stored upside down.
bool SetBlitSource(Material& material, Texture& source)
{
    static FastPropertyName mainTex;
    // The name is looked up on the first call only and kept in the static.
    if (!mainTex.IsValid())
        mainTex.SetName("_MainTex");
    if (material.HasProperty(mainTex))
        material.SetTexture(mainTex, TextureRef::FromInstanceID(source.GetInstanceID()));
    // A negative vertical texel size marks an upside-down source. It is reported even when the
    // material has no "_MainTex" to bind.
    return source.GetTexelSize().y < 0.0f;
}

// The blit quad with, before each corner, texture unit i at the corner's coordinate moved by offset i
// in source texels (its y the other way when flipped).
void DrawMultiTapQuad(bool flip, const Vector2f& texel, const Vector2f* offsets, int offsetCount)
{
    const float v0 = flip ? 1.0f : 0.0f;
    const float v1 = flip ? 0.0f : 1.0f;
    // Flipping turns the offset along with the coordinate, so a tap moves the same way in the
    // picture. With a texel height of 1/256 and a y offset of 2, the bottom corner samples at
    // 2/256 unflipped and at 1 - 2/256 flipped.
    const float ySign = flip ? -1.0f : 1.0f;
    GfxDevice& device = GetGfxDevice();
    device.ImmediateBegin(kPrimitiveQuads);
    const float corners[4][4] = {{0, 0, 0, v0}, {0, 1, 0, v1}, {1, 1, 1, v1}, {1, 0, 1, v0}};
    for (const auto& corner : corners)
    {
        device.ImmediateColor(1, 1, 1, 1);
        // Coordinates go in before the vertex, because in immediate mode a vertex takes the
        // attributes current at that moment.
        for (int i = 0; i < offsetCount; ++i)
            device.ImmediateTexCoord(i, corner[2] + offsets[i].x * texel.x,
                                     corner[3] + ySign * offsets[i].y * texel.y, 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();
}
} // namespace

Material* GetBlitCopyMaterial()
{
    static PPtr<Material> s_BlitCopy;
    return FindBuiltinShaderMaterial(
        s_BlitCopy, "Hidden/BlitCopy",
        "deferred cameras, image effects, the software cursor and blits without a material draw nothing");
}

void SetRenderTargetForBlit(RenderTexture* destination, UInt32 flags)
{
    const ImageFilterChainState& chain = GetImageFilterChainState();
    // Colour and depth are bound together only when source and destination have the same size. A
    // 1920 x 1080 source with a 960 x 540 target takes the plain SetActive path. EnsureCreated is
    // tested last, so it runs only when the other conditions hold.
    RenderTexture* source = chain.currentSource;
    // The chain's last filter draws with the scene's depth buffer, so the objects drawn after it
    // still depth-test against the scene.
    if (chain.insideCallback && destination != nullptr && destination == chain.finalTarget &&
        source != nullptr && source->GetDataWidth() == destination->GetDataWidth() &&
        source->GetDataHeight() == destination->GetDataHeight() && RenderTexture::EnsureCreated(destination))
    {
        RenderSurfaceHandle color = destination->GetColorSurfaceHandle();
        RenderTexture::SetActiveBuffers(1, &color, source->GetDepthSurfaceHandle(), destination,
                                        destination->GetDataWidth(), destination->GetDataHeight(), -1, flags);
    }
    else
        RenderTexture::SetActive(destination, -1, flags);
    // This test doesn't ask for insideCallback, so the rectangle also applies to the copies
    // DoRender makes itself between or after callbacks.
    if (destination != nullptr && destination == chain.finalTarget && chain.hasFinalRect)
    {
        const RectInt& rect = chain.finalRect;
        GetGfxDevice().SetViewport(rect.x, rect.y, rect.width, rect.height);
    }
    SetSRGBWriteForRenderTarget(destination);
}

void DrawBlitQuad(bool flip, float u, float v)
{
    // Flipped, v runs from its full value at the bottom down to 0 at the top: a v of 0.5 gives 0.5
    // at the bottom corners and 0 at the top ones.
    const float v0 = flip ? v : 0.0f;
    const float v1 = flip ? 0.0f : v;
    GfxDevice& device = GetGfxDevice();
    device.ImmediateBegin(kPrimitiveQuads);
    const float corners[4][4] = {{0, 0, 0, v0}, {0, 1, 0, v1}, {1, 1, u, v1}, {1, 0, u, v0}};
    for (const auto& corner : corners)
    {
        device.ImmediateColor(1, 1, 1, 1);
        device.ImmediateTexCoordAll(corner[2], corner[3], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();
}

void GraphicsBlit(Texture* source, RenderTexture* destination, Material* material, int pass,
                  bool setTarget)
{
    if (material == nullptr)
        material = GetBlitCopyMaterial();
    // The copy material can be null too. Leaving here keeps the active target as it was.
    if (material == nullptr || material->GetShader() == nullptr)
        return;
    const int passCount = material->GetPassCount();
    // Checked before the target is bound, so a bad pass number changes no device state. With three
    // passes, -1 to 2 are accepted.
    if (pass < -1 || pass >= passCount)
    {
        ErrorString("Invalid pass number for Graphics.Blit");
        return;
    }
    if (setTarget)
        SetRenderTargetForBlit(destination, 0);
    const bool flip = source != nullptr && SetBlitSource(*material, *source);
    // Must come before the orthographic matrices are loaded, so that what it saves are the
    // caller's matrices.
    DeviceMVPMatricesState savedMatrices(GetGfxDevice());
    LoadFullScreenOrthoMatrix(GetGfxDevice(), -1.0f, 100.0f);
    const int subShader = material->GetShader()->GetActiveSubShaderIndex();
    if (pass == -1)
    {
        for (int i = 0; i < passCount; ++i)
            DrawBlitPass(*material, i, subShader, flip);
    }
    else
    {
        DrawBlitPass(*material, pass, subShader, flip);
    }
}

void BlitMultiTap(Texture* source, RenderTexture* destination, Material* material, const Vector2f* offsets,
                  int offsetCount)
{
    // Unlike GraphicsBlit, a missing material isn't replaced with the copy material: nothing is
    // drawn and the target isn't bound.
    if (material == nullptr || material->GetShader() == nullptr || offsetCount < 0)
        return;
    SetRenderTargetForBlit(destination, 0);
    bool flip = false;
    // Without a source the texel size stays 0, so the offsets have no effect on the coordinates.
    Vector2f texel(0.0f, 0.0f);
    if (source != nullptr)
    {
        flip = SetBlitSource(*material, *source);
        const int width = source->GetGLWidth();
        const int height = source->GetGLHeight();
        // A width of 512 gives 1/512; a zero size gives 0 in place of a division by zero.
        texel = Vector2f(width > 0 ? 1.0f / float(width) : 0.0f, height > 0 ? 1.0f / float(height) : 0.0f);
    }
    DeviceMVPMatricesState savedMatrices(GetGfxDevice());
    LoadFullScreenOrthoMatrix(GetGfxDevice(), -1.0f, 100.0f);
    static FastPropertyName blurOffsets;
    if (!blurOffsets.IsValid())
        blurOffsets.SetName("_BlurOffsets");
    // With a count of 0 the offsets pointer isn't read, here or in the quad.
    const Vector2f first = offsetCount > 0 ? offsets[0] : Vector2f(0.0f, 0.0f);
    const int subShader = material->GetShader()->GetActiveSubShaderIndex();
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        // Set before SetPass so that the pass being applied sees it. The offset is in texels, not
        // in texture coordinates.
        material->SetColor(blurOffsets, ColorRGBAf(first.x, first.y, 0.0f, flip ? 1.0f : 0.0f));
        if (material->SetPass(pass, subShader, true) != nullptr)
            DrawMultiTapQuad(flip, texel, offsets, offsetCount);
    }
}
