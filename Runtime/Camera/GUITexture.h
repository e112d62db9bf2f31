#pragma once
// GUITexture (class 131): an image drawn by the camera's GUILayer into the rectangle its transform gives
// (position and scale in normalised screen units) plus a pixel inset, tinted by a colour, with borders
// that keep their pixel size when the image is stretched.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Math/Color.h"

class Texture;

class GUITexture : public GUIElement
{
    REGISTER_DERIVED_CLASS(GUITexture, GUIElement)
    DECLARE_OBJECT_SERIALIZE()
public:
    GUITexture(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    void RenderGUIElement(const Rectf& cameraRect) override;
    // Relative to the camera's lower-left pixel, y up.
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color;
    Rectf m_PixelInset;
    int m_LeftBorder;
    int m_RightBorder;
    int m_TopBorder;
    int m_BottomBorder;
};
