/*
 * Fills the engine's cursor hook table with texture functions defined here and with the platform
 * window's cursor functions. Textures travel as instance IDs and are looked up again in each call,
 * so one destroyed in the meantime makes the call fail or draw nothing. A hardware cursor gets its
 * pixels as plain bytes, while a software cursor is drawn as a textured quad.
 */
#include "Player/PlayerCursor.h"

#include "Platform/Window/WindowCursor.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Drawing/ImageBlits.h"
#include "Runtime/GfxDevice/DeviceMatrices.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/Cursor.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <vector>

namespace
{
// The class test is what makes the callers' static_cast valid; an ID of another class gives null,
// just like a dead one.
Object* FindObjectOfClass(int instanceID, int classID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->IsDerivedFrom(classID) ? object : nullptr;
}

// Level 0 as RGBA32, bottom row first (the order the engine stores images in).
bool ReadCursorTexturePixels(int textureID, std::vector<UInt8>& rgba, int& width, int& height)
{
    const Texture2D* texture = static_cast<Texture2D*>(FindObjectOfClass(textureID, ClassID(Texture2D)));
    if (texture == nullptr)
        return false;
    width = texture->GetDataWidth();
    height = texture->GetDataHeight();
    // Multiplying as size_t keeps a large texture from overflowing int. A zero side gives an empty
    // vector and so false, but width and height are already written by then: only the return value
    // tells whether they count.
    std::vector<ColorRGBA32> colors(size_t(width) * size_t(height));
    if (colors.empty() || !texture->GetPixels32(0, colors.data()))
        return false;
    rgba.resize(colors.size() * 4);
    for (size_t i = 0; i < colors.size(); ++i)
    {
        rgba[i * 4 + 0] = colors[i].r;
        rgba[i * 4 + 1] = colors[i].g;
        rgba[i * 4 + 2] = colors[i].b;
        rgba[i * 4 + 3] = colors[i].a;
    }
    return true;
}

// Takes any texture class, whereas reading pixels needs a Texture2D, so a texture alive here can
// still yield no pixels.
bool IsCursorTextureAlive(int textureID)
{
    return FindObjectOfClass(textureID, ClassID(Texture)) != nullptr;
}

// The whole texture into (x, y, width, -height) in window pixels (y up from the bottom), the device's
// matrices kept. Drawn as a copy: the cursor's grey tint of one half is the identity of the GUI's
// texture drawing, which doubles the tint.
void DrawCursorTexture(int textureID, float x, float y)
{
    const Texture* texture = static_cast<Texture*>(FindObjectOfClass(textureID, ClassID(Texture)));
    const ScreenManager* screen = GetScreenManagerPtr();
    Material* material = GetBlitCopyMaterial();
    if (texture == nullptr || screen == nullptr || screen->GetWidth() <= 0 || screen->GetHeight() <= 0 ||
        material == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState savedMatrices(device);
    Matrix4x4f pixels;
    pixels.SetOrtho(0.0f, float(screen->GetWidth()), 0.0f, float(screen->GetHeight()), -1.0f, 100.0f);
    device.SetProjectionMatrix(pixels.GetPtr());
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());

    static FastPropertyName mainTex;
    if (!mainTex.IsValid())
        mainTex.SetName("_MainTex");
    material->SetTexture(mainTex, TextureRef::FromInstanceID(textureID));
    if (material->SetPass(0, 0, true) == nullptr)
        return;
    const float left = x, right = x + float(texture->GetDataWidth());
    const float top = y, bottom = y - float(texture->GetDataHeight());
    // A 32 by 32 texture at (100, 500) covers x 100 to 132 and y 468 to 500. The top edge has v =
    // 1 because images are stored bottom row first.
    const float corners[4][4] = {
        {left, bottom, 0, 0}, {left, top, 0, 1}, {right, top, 1, 1}, {right, bottom, 1, 0}};
    device.ImmediateBegin(kPrimitiveQuads);
    for (const auto& corner : corners)
    {
        device.ImmediateColor(1, 1, 1, 1);
        device.ImmediateTexCoordAll(corner[2], corner[3], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();
}
} // namespace

void InstallPlayerCursorServices()
{
    // The initialiser is positional: its order must follow the members of CursorServices.
    SetCursorServices(CursorServices{ReadCursorTexturePixels, IsCursorTextureAlive, DrawCursorTexture,
                                     CreatePlatformCursorFromPixels, DestroyPlatformCursor,
                                     ApplyPlatformCursor});
}
