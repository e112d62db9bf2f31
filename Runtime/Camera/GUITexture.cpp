/*
 * Places an image on screen and draws it as a tinted rectangle with borders. RenderGUIElement asks
 * GetScreenRect for the rectangle with y up, turns it over for a y-down pixel projection and hands
 * it to the shared texture drawing with the borders and the colour. Both methods use the width and
 * height of the camera rectangle but not its offset, so positions are relative to the camera's own
 * corner. Reset supplies the starting values that the constructor relies on.
 */
#include "Runtime/Camera/GUITexture.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Filters/Misc/DrawGUITexture.h"
#include "Runtime/GfxDevice/DeviceMatrices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/Transform.h"

IMPLEMENT_CLASS(GUITexture)

namespace
{
const int kTextureMetaFlags = 0x800;
} // namespace

GUITexture::GUITexture(MemLabelId label, ObjectCreationMode mode)
    : GUIElement(label, mode), m_PixelInset(0, 0, 0, 0)
{
    // m_Color and the four borders have no initialiser, so this call is what gives them defined
    // values.
    GUITexture::Reset();
}

void GUITexture::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_PixelInset = Rectf(0, 0, 0, 0);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
}

template <class TransferFunction> void GUITexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", kTextureMetaFlags);
    transfer.Transfer(m_Color, "m_Color", kTextureMetaFlags);
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.TransferWithTypeString(m_LeftBorder, "m_LeftBorder", "int");
    transfer.TransferWithTypeString(m_RightBorder, "m_RightBorder", "int");
    transfer.TransferWithTypeString(m_TopBorder, "m_TopBorder", "int");
    transfer.TransferWithTypeString(m_BottomBorder, "m_BottomBorder", "int");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(GUITexture)

Rectf GUITexture::GetScreenRect(const Rectf& cameraRect)
{
    const Transform& transform = GetGameObject().GetComponent<Transform>();
    const Vector3f position = transform.GetPosition();
    const Vector3f scale = transform.GetWorldScaleLossy();
    const float width = cameraRect.width, height = cameraRect.height;
    // Each edge is the normalised edge scaled to pixels plus the edge of the inset. On an 800
    // pixel wide camera, position 0.5, scale 0 and an inset with x -64 and width 128 give x = 400
    // - 64 = 336 and right = 400 + 64 = 464, so a zero scale leaves the inset's own size of 128.
    const float x = (position.x - scale.x * 0.5f) * width + m_PixelInset.x;
    const float right = (position.x + scale.x * 0.5f) * width + (m_PixelInset.x + m_PixelInset.width);
    const float y = (position.y - scale.y * 0.5f) * height + m_PixelInset.y;
    const float top = (m_PixelInset.y + m_PixelInset.height) + (position.y + scale.y * 0.5f) * height;
    return Rectf(x, y, right - x, top - y);
}

// Drawn through the screen-space texture drawing in a y-down view of the camera's pixels, where its
// bottom border stays at the bottom.
void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Texture* texture = m_Texture;
    if (texture == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState savedMatrices(device);
    Matrix4x4f projection;
    projection.SetOrtho(0, cameraRect.width, cameraRect.height, 0, -1, 100);
    // The correction works on the local matrix, so it has to come before the matrix is handed to
    // the device.
    ApplyHalfTexelCorrection(device, projection, true);
    device.SetProjectionMatrix(projection.GetPtr());
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    const Rectf rect = GetScreenRect(cameraRect);
    // The rectangle's top edge becomes its y here: y 100 and height 50 on a 600 pixel high camera
    // give 600 - 150 = 450.
    const Rectf downward(rect.x, cameraRect.height - (rect.y + rect.height), rect.width, rect.height);
    GUITextureBorders borders;
    borders.left = m_LeftBorder;
    borders.right = m_RightBorder;
    borders.top = m_TopBorder;
    borders.bottom = m_BottomBorder;
    DrawGUITextureBorders(downward, texture, borders, ColorRGBA32(m_Color), nullptr);
}
