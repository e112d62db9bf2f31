// Bindings of ZeltaEngine.GUIElement, GUILayer, GUIText and GUITexture: picking against a camera (or
// the window without one) and the elements' settings, which take effect at the next draw.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GUIText.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptFieldBindings.h"
#include "Runtime/Mono/ScriptFieldTransfer.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <iterator>

namespace
{
// The camera's pixel rectangle, or the window's without a camera.
Rectf CameraOrWindowRect(MonoObject* camera)
{
    // When the wrapper resolves to a camera, its pixel rectangle wins. A null result falls through
    // to the window, so callers may pass the optional camera argument straight in.
    if (Camera* resolved = ResolveScriptingWrapper<Camera>(camera))
        return resolved->GetPixelRect(false);
    const Rectf& window = GetRenderManager().GetWindowRect();
    // The window's own origin is dropped and just its size is kept, because positions are measured
    // from the window's corner: a window at (100, 50) sized 800 by 600 gives (0, 0, 800, 600).
    return Rectf(0, 0, window.width, window.height);
}
} // namespace

// ---- GUIElement and GUILayer -----------------------------------------------------------------------------------

ScriptingBool GUIElement_CUSTOM_INTERNAL_CALL_HitTest(MonoObject* self, const Vector3f* screenPosition,
                                                      MonoObject* camera)
{
    // The element is resolved in its own statement, ahead of the camera, so a bad self is dealt
    // with before the rectangle is worked out.
    GUIElement& element = ResolveSelf<GUIElement>(self);
    // Only x and y take part in the test and z is dropped. The rectangle is looked up again on
    // this call, so a resized window or a changed camera rectangle counts at once.
    return element.HitTest(Vector2f(screenPosition->x, screenPosition->y), CameraOrWindowRect(camera));
}

// Measures against the same rectangle as the element's hit test, so a script that compares the two
// answers has to pass the same camera to both.
Rectf GUIElement_CUSTOM_GetScreenRect(MonoObject* self, MonoObject* camera)
{
    GUIElement& element = ResolveSelf<GUIElement>(self);
    return element.GetScreenRect(CameraOrWindowRect(camera));
}

MonoObject* GUILayer_CUSTOM_INTERNAL_CALL_HitTest(MonoObject* self, const Vector3f* screenPosition)
{
    GUILayer& layer = ResolveSelf<GUILayer>(self);
    // No camera argument here, unlike the element's hit test: the layer picks from the x and y
    // position alone, and z is dropped. The hit comes back as its managed object.
    return ObjectToScriptingObject(layer.HitTest(Vector2f(screenPosition->x, screenPosition->y)));
}

// ---- GUIText ----------------------------------------------------------------------------------------------------

MonoString* GUIText_Get_text(MonoObject* self)
{
    // The text is handed over as a C string without a length, so it ends at its first zero
    // character.
    return ScriptingStringNew(ResolveSelf<GUIText>(self).m_Text.c_str());
}

void GUIText_Set_text(MonoObject* self, MonoString* value)
{
    // Resolving the element before converting the string means that a self that fails to resolve
    // never gets as far as touching m_Text.
    GUIText& text = ResolveSelf<GUIText>(self);
    text.m_Text = ScriptingStringToCpp(value);
}

// Asks the element which material it draws with instead of reading m_Material, the field the
// setter writes. What a script reads back therefore need not be the reference it stored.
MonoObject* GUIText_Get_material(MonoObject* self)
{
    // Both pointers start uninitialised and are filled by the call below, which has to write them
    // on every path. The font is not used here; the call simply reports the two together.
    Font* font;
    Material* material;
    ResolveSelf<GUIText>(self).GetFontAndMaterial(font, material);
    return ObjectToScriptingObject(material);
}

void GUIText_Set_material(MonoObject* self, MonoObject* value)
{
    GUIText& text = ResolveSelf<GUIText>(self);
    // A null value, or a wrapper of something other than a Material, resolves to null and so
    // clears the element's own material.
    text.m_Material = ResolveScriptingWrapper<Material>(value);
}

MonoObject* GUIText_Get_font(MonoObject* self)
{
    Font* font = ResolveSelf<GUIText>(self).m_Font;
    // An element without a font of its own reports the built-in default, so after setting null a
    // script still reads a font back. Writing that result back through the setter stores the
    // default explicitly in m_Font.
    return ObjectToScriptingObject(font != nullptr ? font : GetBuiltinDefaultFont());
}

void GUIText_Set_font(MonoObject* self, MonoObject* value)
{
    GUIText& text = ResolveSelf<GUIText>(self);
    // Null is stored as it is; the default font is filled in by the getter, not here.
    text.m_Font = ResolveScriptingWrapper<Font>(value);
}

void GUIText_CUSTOM_Internal_GetPixelOffset(MonoObject* self, Vector2f* value)
{
    *value = ResolveSelf<GUIText>(self).m_PixelOffset;
}

void GUIText_CUSTOM_INTERNAL_CALL_Internal_SetPixelOffset(MonoObject* self, const Vector2f* value)
{
    // The whole vector is copied out of the caller's memory, so no pointer to it is kept after the
    // call.
    ResolveSelf<GUIText>(self).m_PixelOffset = *value;
}

int GUIText_Get_anchor(MonoObject* self)
{
    return ResolveSelf<GUIText>(self).m_Anchor;
}

void GUIText_Set_anchor(MonoObject* self, int value)
{
    // Narrowed to 16 bits on the way in, so the script's enum value has to fit that range to read
    // back unchanged.
    ResolveSelf<GUIText>(self).m_Anchor = SInt16(value);
}

int GUIText_Get_alignment(MonoObject* self)
{
    return ResolveSelf<GUIText>(self).m_Alignment;
}

void GUIText_Set_alignment(MonoObject* self, int value)
{
    // Narrowed to 16 bits in the same way as the anchor.
    ResolveSelf<GUIText>(self).m_Alignment = SInt16(value);
}

float GUIText_Get_lineSpacing(MonoObject* self)
{
    return ResolveSelf<GUIText>(self).m_LineSpacing;
}

void GUIText_Set_lineSpacing(MonoObject* self, float value)
{
    ResolveSelf<GUIText>(self).m_LineSpacing = value;
}

float GUIText_Get_tabSize(MonoObject* self)
{
    return ResolveSelf<GUIText>(self).m_TabSize;
}

void GUIText_Set_tabSize(MonoObject* self, float value)
{
    ResolveSelf<GUIText>(self).m_TabSize = value;
}

int GUIText_Get_fontSize(MonoObject* self)
{
    return ResolveSelf<GUIText>(self).m_FontSize;
}

void GUIText_Set_fontSize(MonoObject* self, int value)
{
    ResolveSelf<GUIText>(self).m_FontSize = value;
}

int GUIText_Get_fontStyle(MonoObject* self)
{
    return ResolveSelf<GUIText>(self).m_FontStyle;
}

void GUIText_Set_fontStyle(MonoObject* self, int value)
{
    ResolveSelf<GUIText>(self).m_FontStyle = value;
}

ScriptingBool GUIText_Get_richText(MonoObject* self)
{
    return ResolveSelf<GUIText>(self).m_RichText;
}

void GUIText_Set_richText(MonoObject* self, ScriptingBool value)
{
    // The managed flag is turned into a native bool first, so the field holds a plain true or
    // false.
    ResolveSelf<GUIText>(self).m_RichText = ScriptingBoolIsTrue(value);
}

// ---- GUITexture ----------------------------------------------------------------------------------------------------

MonoObject* GUITexture_Get_texture(MonoObject* self)
{
    // The cast turns the stored reference into a plain Texture pointer, which is what the wrapper
    // lookup takes.
    return ObjectToScriptingObject(static_cast<Texture*>(ResolveSelf<GUITexture>(self).m_Texture));
}

void GUITexture_Set_texture(MonoObject* self, MonoObject* value)
{
    GUITexture& element = ResolveSelf<GUITexture>(self);
    // Any kind of Texture is accepted, while a style state's background takes a Texture2D only.
    element.m_Texture = ResolveScriptingWrapper<Texture>(value);
}

void GUITexture_CUSTOM_INTERNAL_get_color(MonoObject* self, ColorRGBAf* value)
{
    *value = ResolveSelf<GUITexture>(self).m_Color;
}

void GUITexture_CUSTOM_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* value)
{
    // Replaces the four channels together, alpha included. A script changing one channel has to
    // read the colour, edit it and set it again.
    ResolveSelf<GUITexture>(self).m_Color = *value;
}

void GUITexture_CUSTOM_INTERNAL_get_pixelInset(MonoObject* self, Rectf* value)
{
    *value = ResolveSelf<GUITexture>(self).m_PixelInset;
}

void GUITexture_CUSTOM_INTERNAL_set_pixelInset(MonoObject* self, const Rectf* value)
{
    ResolveSelf<GUITexture>(self).m_PixelInset = *value;
}

// A new offsets object each time, with its own record: changing it does not reach the element until set.
MonoObject* GUITexture_Get_border(MonoObject* self)
{
    const GUITexture& element = ResolveSelf<GUITexture>(self);
    // The object is made through its constructor because the code below needs the native record
    // behind it, not just the managed shell.
    MonoObject* border = NewConstructedScriptObject(GetMonoManager().GetCommonClasses().rectOffset);
    // Covers both a failed creation and an object without a record. In the first case the method
    // returns null, in the second an object whose offsets were not filled in.
    RectOffset* record =
        border != nullptr ? static_cast<RectOffset*>(GetNativePointerFromScriptingObject(border)) : nullptr;
    // The braces fill the record by position, in the order left, right, top, bottom. Borders of 4,
    // 5, 6 and 7 in that order read back as left 4, right 5, top 6, bottom 7, so the sequence must
    // follow the record's layout.
    if (record != nullptr)
        *record = RectOffset{element.m_LeftBorder, element.m_RightBorder, element.m_TopBorder,
                             element.m_BottomBorder};
    return border;
}

void GUITexture_Set_border(MonoObject* self, MonoObject* border)
{
    GUITexture& element = ResolveSelf<GUITexture>(self);
    // A null border raises here, before the first field is written, so the element never ends up
    // with a partly changed border.
    const RectOffset& offsets = ResolveNativeRecordOrRaise<RectOffset>(border);
    // The four numbers are copied, so changing the offsets object afterwards has no effect on the
    // element until it is set again.
    element.m_LeftBorder = offsets.m_Left;
    element.m_RightBorder = offsets.m_Right;
    element.m_TopBorder = offsets.m_Top;
    element.m_BottomBorder = offsets.m_Bottom;
}

namespace
{
// Names as the managed side declares them, paired by position with the function table below: entry
// 3, counting from 0, is get_text and belongs to GUIText_Get_text. The closing nullptr ends the
// list.
const char* const kGUIElementBindingNames[] = {
    "ZeltaEngine.GUIElement::INTERNAL_CALL_HitTest",
    "ZeltaEngine.GUIElement::GetScreenRect",
    "ZeltaEngine.GUILayer::INTERNAL_CALL_HitTest",
    "ZeltaEngine.GUIText::get_text",
    "ZeltaEngine.GUIText::set_text",
    "ZeltaEngine.GUIText::get_material",
    "ZeltaEngine.GUIText::set_material",
    "ZeltaEngine.GUIText::get_font",
    "ZeltaEngine.GUIText::set_font",
    "ZeltaEngine.GUIText::Internal_GetPixelOffset",
    "ZeltaEngine.GUIText::INTERNAL_CALL_Internal_SetPixelOffset",
    "ZeltaEngine.GUIText::get_anchor",
    "ZeltaEngine.GUIText::set_anchor",
    "ZeltaEngine.GUIText::get_alignment",
    "ZeltaEngine.GUIText::set_alignment",
    "ZeltaEngine.GUIText::get_lineSpacing",
    "ZeltaEngine.GUIText::set_lineSpacing",
    "ZeltaEngine.GUIText::get_tabSize",
    "ZeltaEngine.GUIText::set_tabSize",
    "ZeltaEngine.GUIText::get_fontSize",
    "ZeltaEngine.GUIText::set_fontSize",
    "ZeltaEngine.GUIText::get_fontStyle",
    "ZeltaEngine.GUIText::set_fontStyle",
    "ZeltaEngine.GUIText::get_richText",
    "ZeltaEngine.GUIText::set_richText",
    "ZeltaEngine.GUITexture::get_texture",
    "ZeltaEngine.GUITexture::set_texture",
    "ZeltaEngine.GUITexture::INTERNAL_get_color",
    "ZeltaEngine.GUITexture::INTERNAL_set_color",
    "ZeltaEngine.GUITexture::INTERNAL_get_pixelInset",
    "ZeltaEngine.GUITexture::INTERNAL_set_pixelInset",
    "ZeltaEngine.GUITexture::get_border",
    "ZeltaEngine.GUITexture::set_border",
    nullptr,
};

// Must keep the exact order of the names above. A new binding needs a row at the same position in
// both tables, before the nullptr.
const void* const kGUIElementBindingFunctions[] = {
    BINDING_FUNCTION(GUIElement_CUSTOM_INTERNAL_CALL_HitTest),
    BINDING_FUNCTION(GUIElement_CUSTOM_GetScreenRect),
    BINDING_FUNCTION(GUILayer_CUSTOM_INTERNAL_CALL_HitTest),
    BINDING_FUNCTION(GUIText_Get_text),
    BINDING_FUNCTION(GUIText_Set_text),
    BINDING_FUNCTION(GUIText_Get_material),
    BINDING_FUNCTION(GUIText_Set_material),
    BINDING_FUNCTION(GUIText_Get_font),
    BINDING_FUNCTION(GUIText_Set_font),
    BINDING_FUNCTION(GUIText_CUSTOM_Internal_GetPixelOffset),
    BINDING_FUNCTION(GUIText_CUSTOM_INTERNAL_CALL_Internal_SetPixelOffset),
    BINDING_FUNCTION(GUIText_Get_anchor),
    BINDING_FUNCTION(GUIText_Set_anchor),
    BINDING_FUNCTION(GUIText_Get_alignment),
    BINDING_FUNCTION(GUIText_Set_alignment),
    BINDING_FUNCTION(GUIText_Get_lineSpacing),
    BINDING_FUNCTION(GUIText_Set_lineSpacing),
    BINDING_FUNCTION(GUIText_Get_tabSize),
    BINDING_FUNCTION(GUIText_Set_tabSize),
    BINDING_FUNCTION(GUIText_Get_fontSize),
    BINDING_FUNCTION(GUIText_Set_fontSize),
    BINDING_FUNCTION(GUIText_Get_fontStyle),
    BINDING_FUNCTION(GUIText_Set_fontStyle),
    BINDING_FUNCTION(GUIText_Get_richText),
    BINDING_FUNCTION(GUIText_Set_richText),
    BINDING_FUNCTION(GUITexture_Get_texture),
    BINDING_FUNCTION(GUITexture_Set_texture),
    BINDING_FUNCTION(GUITexture_CUSTOM_INTERNAL_get_color),
    BINDING_FUNCTION(GUITexture_CUSTOM_INTERNAL_set_color),
    BINDING_FUNCTION(GUITexture_CUSTOM_INTERNAL_get_pixelInset),
    BINDING_FUNCTION(GUITexture_CUSTOM_INTERNAL_set_pixelInset),
    BINDING_FUNCTION(GUITexture_Get_border),
    BINDING_FUNCTION(GUITexture_Set_border),
    nullptr,
};

// Catches a row added to just one table, since the lengths then differ. It cannot see two rows
// swapped within a table, which would bind a name to a function with another signature.
static_assert(std::size(kGUIElementBindingNames) == std::size(kGUIElementBindingFunctions));
} // namespace

void Export_ZeltaEngineGUIElements()
{
    // Scripts can reach the functions above only through these names, so this has to run before
    // the first managed call to one of them.
    RegisterInternalCallTable(kGUIElementBindingNames, kGUIElementBindingFunctions);
}
