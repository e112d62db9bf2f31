#pragma once
// The GUI style records scripts own: RectOffset (four edges), GUIStyleState (how one interaction state
// looks) and GUIStyle (a control's look: name, eight states, four offsets, font and layout settings).
// This file holds the records, their defaults and copies, the serialized form script fields use, the
// choice of the state to draw and the drawing itself.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"

#include <string>

class Font;
class UTF16String;
class GUIState;
class TextLayout;
struct GUIContent;

struct RectOffset
{
    int m_Left = 0;
    int m_Right = 0;
    int m_Top = 0;
    int m_Bottom = 0;

    int GetHorizontal() const { return m_Left + m_Right; }
    int GetVertical() const { return m_Top + m_Bottom; }
    // The rect shrunk by the four edges.
    Rectf Remove(const Rectf& rect) const
    {
        return Rectf(rect.x + float(m_Left), rect.y + float(m_Top), rect.width - float(GetHorizontal()),
                     rect.height - float(GetVertical()));
    }

    // Serialized as "RectOffset": "m_Left", "m_Right", "m_Top", "m_Bottom", each "int".
    static const char* GetTypeString() { return "RectOffset"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(m_Left, "m_Left", "int");
        transfer.TransferWithTypeString(m_Right, "m_Right", "int");
        transfer.TransferWithTypeString(m_Top, "m_Top", "int");
        transfer.TransferWithTypeString(m_Bottom, "m_Bottom", "int");
    }
};

struct GUIStyleState
{
    PPtr<Object> m_Background;                       // a Texture2D; none by default
    ColorRGBAf m_TextColor = ColorRGBAf(0, 0, 0, 1); // opaque black by default

    // Serialized as "GUIStyleState": "m_Background" ("PPtr<Texture2D>"), "m_TextColor" ("ColorRGBA").
    static const char* GetTypeString() { return "GUIStyleState"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(m_Background, "m_Background", "PPtr<Texture2D>");
        transfer.Transfer(m_TextColor, "m_TextColor");
    }
};

class GUIStyle
{
public:
    enum
    {
        kStateCount = 8, // normal, hover, active, focused, then the four "on" ones
        kOffsetCount = 4 // border, margin, padding, overflow
    };

    std::string m_Name;
    GUIStyleState m_Normal, m_Hover, m_Active, m_Focused;
    GUIStyleState m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    RectOffset m_Border, m_Margin, m_Padding, m_Overflow;
    PPtr<Object> m_Font;    // a Font; none means the default font
    int m_Alignment = 0;    // 0 upper left .. 8 lower right, row by row
    bool m_WordWrap = false;
    bool m_RichText = true;
    int m_Clipping = 0;      // 0 lets content overflow; else clipped to the padded rect
    int m_ImagePosition = 0; // 0 image left, 1 above, 2 image only, 3 text only
    Vector2f m_ContentOffset = Vector2f(0, 0);
    Vector2f m_ClipOffset = Vector2f(0, 0); // not serialized
    float m_FixedWidth = 0;                 // 0: not fixed
    float m_FixedHeight = 0;
    int m_FontSize = 0; // 0: the font's own size
    int m_FontStyle = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    // The state of index 0..7 (the member order above).
    GUIStyleState& GetStyleState(int index);
    // The offset of index 0..3 (the member order above).
    RectOffset& GetRectOffset(int index);

    // The state to draw: hover, focus and active looks only where they have a background; a disabled
    // GUI shows normal (on-normal when on).
    const GUIStyleState& GetStyleState(const GUIState& state, bool isHover, bool isActive, bool on,
                                       bool hasKeyboardFocus);
    // The rect with the fixed width and height put in where they are set.
    Rectf ApplyFixedSize(const Rectf& rect) const;
    // The own font, else the GUI default font, else the built-in one.
    Font* GetCurrentFont() const;
    // The cached layout of the content's text inside the rect's padding; null without text to show.
    TextLayout* GetTextLayout(const Rectf& rect, const GUIContent& content) const;
    // The cached layout of a text in this style's font, alignment and rich-text setting.
    TextLayout* LayoutText(const UTF16String& text, float wrapWidth, int fontSize, int fontStyle) const;

    // Background, then image and text, on whole pixels; nothing for a rect above or below the visible
    // clip. A disabled GUI draws at half alpha.
    void Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus);
    // Draw with hover, active and focus taken from the control's ID; sets the mouse-used flag and the
    // tooltips.
    void DrawWithControlID(GUIState& state, const Rectf& rect, const GUIContent& content, int id, bool on);
    // The background sliced by the border, grown by the overflow; the clip texture set to the visible rect.
    void DrawBackground(GUIState& state, const Rectf& rect, const GUIStyleState& look);
    // The image and text placed inside the padding of an already snapped rect.
    void DrawContent(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyleState& look);

    // ---- the text cursor and selection (GUIStyleCursor.cpp) ----
    // Where the cursor before character index sits in the rect; (0, 0) without text.
    Vector2f GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int index) const;
    // The character index nearest the point in the rect; 0 without text.
    int GetCursorStringIndex(const Rectf& rect, const GUIContent& content, const Vector2f& point) const;
    // A one-pixel bar a line high before character index; nothing while the GUI is disabled.
    void DrawCursor(GUIState& state, const Rectf& rect, const GUIContent& content, int index,
                    const ColorRGBAf& cursorColor) const;
    // A text field: background, then with keyboard focus the cursor or the selection from character
    // first to last (or, while composing, the composition's underline and the cursor after it), then the
    // text over it. Each of the rect's values is rounded on its own.
    void DrawWithTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover,
                               bool isActive, bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition,
                               int first, int last, const ColorRGBAf& cursorColor,
                               const ColorRGBAf& selectionColor);
    // The cursor bar when first equals last, else the band from first to last line by line; nothing
    // while the GUI is disabled.
    void DrawTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, int first, int last,
                           const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
    // A thin line under the characters first to last, in the text colour; nothing while disabled.
    void DrawCompositionUnderline(GUIState& state, const Rectf& rect, const GUIContent& content, int first,
                                  int last, const GUIStyleState& look) const;

    // ---- measuring (GUIStyleMeasuring.cpp) ----
    // The size the content needs with padding; fixed sizes win.
    Vector2f CalcSize(const GUIContent& content) const;
    // The height the content needs at this width, with padding.
    float CalcHeight(const GUIContent& content, float width) const;
    // The narrowest and widest the content may be drawn, with padding.
    void CalcMinMaxWidth(const GUIContent& content, float& minWidth, float& maxWidth) const;
    // One line of the style's font at its size.
    float GetLineHeight() const;
    // How many characters of the text fit in the width less padding: the text's length when all fit,
    // -1 for a character the font lacks or without an own font.
    int GetNumCharactersThatFitWithinWidth(const UTF16String& text, float width) const;

    // Serialized as "GUIStyle": the name, the eight states, the four offsets, then the font and the
    // settings, with 4-byte alignment after the name, after "m_RichText" and after "m_StretchHeight".
    static const char* GetTypeString() { return "GUIStyle"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

template <class TransferFunction> void GUIStyle::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Align();
    static const char* const kStateNames[kStateCount] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                                         "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    for (int i = 0; i < kStateCount; ++i)
        transfer.Transfer(GetStyleState(i), kStateNames[i]);
    static const char* const kOffsetNames[kOffsetCount] = {"m_Border", "m_Margin", "m_Padding", "m_Overflow"};
    for (int i = 0; i < kOffsetCount; ++i)
        transfer.Transfer(GetRectOffset(i), kOffsetNames[i]);
    transfer.TransferWithTypeString(m_Font, "m_Font", "PPtr<Font>");
    transfer.TransferWithTypeString(m_FontSize, "m_FontSize", "int");
    transfer.TransferWithTypeString(m_FontStyle, "m_FontStyle", "int");
    transfer.TransferWithTypeString(m_Alignment, "m_Alignment", "int");
    transfer.Transfer(m_WordWrap, "m_WordWrap");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.TransferWithTypeString(m_Clipping, "m_TextClipping", "int");
    transfer.TransferWithTypeString(m_ImagePosition, "m_ImagePosition", "int");
    transfer.Transfer(m_ContentOffset, "m_ContentOffset");
    transfer.Transfer(m_FixedWidth, "m_FixedWidth");
    transfer.Transfer(m_FixedHeight, "m_FixedHeight");
    transfer.Transfer(m_StretchWidth, "m_StretchWidth");
    transfer.Transfer(m_StretchHeight, "m_StretchHeight");
    transfer.Align();
}
