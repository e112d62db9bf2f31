#pragma once
// GUIText (class 132): a text placed on screen by its transform's position in normalised coordinates
// (0 to 1 across the camera), laid out by the shared text layout and drawn by the camera's GUILayer
// with its own material, or its font's. Pixel-correct texts are laid out and placed on whole pixels and
// may be moved by a pixel offset.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Math/Vector2.h"

#include <string>

class Font;
class Material;
class TextLayout;

class GUIText : public GUIElement
{
    REGISTER_DERIVED_CLASS(GUIText, GUIElement)
    DECLARE_OBJECT_SERIALIZE()
public:
    GUIText(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    void RenderGUIElement(const Rectf& cameraRect) override;
    // In window pixels, y up; the zero rect for an empty text or without a font.
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // The font (else the built-in default font) and the material (else the font's default material);
    // both null when the default font or its material is missing, which is logged.
    void GetFontAndMaterial(Font*& font, Material*& material);

    std::string m_Text;
    SInt16 m_Anchor;
    SInt16 m_Alignment;
    Vector2f m_PixelOffset;
    float m_LineSpacing;
    float m_TabSize;
    PPtr<Font> m_Font;
    PPtr<Material> m_Material;
    int m_FontSize;
    int m_FontStyle;
    bool m_PixelCorrect;
    bool m_RichText;

private:
    TextLayout* Layout(Font* font) const;
};
