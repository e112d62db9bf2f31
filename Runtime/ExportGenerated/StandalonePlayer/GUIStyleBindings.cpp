// Bindings of ZeltaEngine.RectOffset, GUIStyleState, GUIStyle and Event: native records owned by their
// managed wrappers (a state or offset read from a style shares the style's record). A null wrapper or
// record raises the null-reference exception with an empty message; an index outside a style's states
// or offsets raises the argument exception instead of reaching past them.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GUIBindingSupport.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptFieldBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
// Shared way in for the RectOffset accessors. It returns a reference to the live record, not a
// copy, so the setters write straight into it; a wrapper that came from a style thereby edits that
// style.
RectOffset& OffsetRecord(MonoObject* self)
{
    return ResolveNativeRecordOrRaise<RectOffset>(self);
}

// The record may sit inside a GUIStyle, in which case writes through this reference change the
// style itself.
GUIStyleState& StyleStateRecord(MonoObject* self)
{
    return ResolveNativeRecordOrRaise<GUIStyleState>(self);
}

// Returns the live record, so the reference must not be kept beyond the call: cleaning up the
// wrapper ends the record's life.
GUIStyle& StyleRecord(MonoObject* self)
{
    return ResolveNativeRecordOrRaise<GUIStyle>(self);
}

// The record may be the wrapper's own or one lent through Event_CUSTOM_InitPtr. Accessors treat
// the two alike, so writing to a lent event changes it for its owner too.
InputEvent& EventRecord(MonoObject* self)
{
    return ResolveNativeRecordOrRaise<InputEvent>(self);
}

// Valid indices run from 0 to count - 1. With a count of 4, index 3 passes, while 4 and -1 raise a
// message that ends in "out of range 0-3". Callers rely on the raise not returning, since they use
// the index right afterwards.
void CheckStyleIndex(int index, int count, const char* what)
{
    if (index < 0 || index >= count)
        RaiseArgumentException("%s index %d out of range 0-%d", what, index, count - 1);
}
} // namespace

// ---- RectOffset ----------------------------------------------------------------------------------------------

void RectOffset_CUSTOM_Init(MonoObject* self)
{
    // Gives the wrapper a native record of its own. The accessors below raise until this has run
    // or the wrapper has been pointed at a style's record.
    InitNativeRecord<RectOffset>(self, kMemDefault);
}

void RectOffset_CUSTOM_Cleanup(MonoObject* self)
{
    // The memory label has to be the one that Init used, because the record goes back to the
    // allocator it came from. This is meant for a wrapper that owns its record, not for one
    // sharing a style's.
    CleanupNativeRecord<RectOffset>(self, kMemDefault);
}

int RectOffset_Get_left(MonoObject* self)
{
    return OffsetRecord(self).m_Left;
}

void RectOffset_Set_left(MonoObject* self, int value)
{
    OffsetRecord(self).m_Left = value;
}

int RectOffset_Get_right(MonoObject* self)
{
    return OffsetRecord(self).m_Right;
}

void RectOffset_Set_right(MonoObject* self, int value)
{
    OffsetRecord(self).m_Right = value;
}

int RectOffset_Get_top(MonoObject* self)
{
    return OffsetRecord(self).m_Top;
}

void RectOffset_Set_top(MonoObject* self, int value)
{
    OffsetRecord(self).m_Top = value;
}

int RectOffset_Get_bottom(MonoObject* self)
{
    return OffsetRecord(self).m_Bottom;
}

void RectOffset_Set_bottom(MonoObject* self, int value)
{
    OffsetRecord(self).m_Bottom = value;
}

int RectOffset_Get_horizontal(MonoObject* self)
{
    // The combined figure comes from the record at the time of the call, so it follows changes to
    // left and right and has no setter of its own.
    return OffsetRecord(self).GetHorizontal();
}

int RectOffset_Get_vertical(MonoObject* self)
{
    // Worked out on demand like the horizontal figure, here for the top and bottom edges.
    return OffsetRecord(self).GetVertical();
}

// Grows a rectangle outward by the offsets. With left 2, top 3, a horizontal total of 6 and a
// vertical total of 8, the rectangle (10, 20, 100, 50) becomes (8, 17, 106, 58).
Rectf RectOffset_CUSTOM_INTERNAL_CALL_Add(MonoObject* self, const Rectf* rect)
{
    const RectOffset& offset = OffsetRecord(self);
    // The origin moves by the left and top offsets alone, while the size grows by both sides
    // together; that is what pushes the right and bottom edges out. The whole-number offsets are
    // converted to float before the arithmetic.
    return Rectf(rect->x - float(offset.m_Left), rect->y - float(offset.m_Top),
                 rect->width + float(offset.GetHorizontal()), rect->height + float(offset.GetVertical()));
}

Rectf RectOffset_CUSTOM_INTERNAL_CALL_Remove(MonoObject* self, const Rectf* rect)
{
    // The opposite direction is left to the record's own method. A change to the arithmetic in Add
    // has to stay in step with it, or adding and then removing would no longer give back the same
    // rectangle.
    return OffsetRecord(self).Remove(*rect);
}

// ---- GUIStyleState ------------------------------------------------------------------------------------------

void GUIStyleState_CUSTOM_Init(MonoObject* self)
{
    // Makes a free-standing state with its own record. Changes to it reach a style only once it is
    // copied in with GUIStyle_CUSTOM_AssignStyleState.
    InitNativeRecord<GUIStyleState>(self, kMemDefault);
}

void GUIStyleState_CUSTOM_Cleanup(MonoObject* self)
{
    // Uses the same memory label as Init, as the two must match. A state borrowed from a style
    // lives in the style's record and goes away with that instead.
    CleanupNativeRecord<GUIStyleState>(self, kMemDefault);
}

void GUIStyleState_CUSTOM_INTERNAL_get_textColor(MonoObject* self, ColorRGBAf* value)
{
    *value = StyleStateRecord(self).m_TextColor;
}

void GUIStyleState_CUSTOM_INTERNAL_set_textColor(MonoObject* self, const ColorRGBAf* value)
{
    // When the wrapper shares a style's record, the new colour is in the style at once and no
    // assign call is needed.
    StyleStateRecord(self).m_TextColor = *value;
}

MonoObject* GUIStyleState_Get_background(MonoObject* self)
{
    // The record holds the background as an untyped object reference, as the setter shows, so a
    // typed reference is rebuilt from its instance ID before the wrapper is looked up.
    return StoredReferenceToScriptingObject(
        PPtr<Texture2D>::FromInstanceID(StyleStateRecord(self).m_Background.GetInstanceID()), "m_Background");
}

// Only a Texture2D is kept; anything else leaves no background.
void GUIStyleState_Set_background(MonoObject* self, MonoObject* texture)
{
    // The state is resolved before the texture, so a null wrapper raises with the old background
    // still in place.
    GUIStyleState& state = StyleStateRecord(self);
    Texture2D* resolved = ResolveScriptingWrapper<Texture2D>(texture);
    // Stored as a reference to the base Object type; the getter turns it back into a Texture2D. A
    // null pointer here becomes an empty reference.
    state.m_Background = PPtr<Object>(resolved);
}

// ---- GUIStyle --------------------------------------------------------------------------------------------------

void GUIStyle_CUSTOM_Init(MonoObject* self)
{
    // Creates the style's record, which also holds its states and offsets; pointers to those are
    // handed out further down.
    InitNativeRecord<GUIStyle>(self, kMemDefault);
}

void GUIStyle_CUSTOM_Cleanup(MonoObject* self)
{
    // Ends the life of the states and offsets inside the style as well. Pointers obtained from
    // GetStyleStatePtr or GetRectOffsetPtr must not be used after this.
    CleanupNativeRecord<GUIStyle>(self, kMemDefault);
}

void GUIStyle_CUSTOM_InitCopy(MonoObject* self, MonoObject* other)
{
    // The source is resolved first, so a null source raises before self is given a record that
    // would otherwise have to be undone.
    const GUIStyle& source = StyleRecord(other);
    // InitNativeRecord returns the fresh record by reference, and the assignment fills it from the
    // source. The new wrapper owns its own record and does not share the source's.
    InitNativeRecord<GUIStyle>(self, kMemDefault) = source;
}

MonoString* GUIStyle_Get_name(MonoObject* self)
{
    return ScriptingStringNew(StyleRecord(self).m_Name.c_str());
}

void GUIStyle_Set_name(MonoObject* self, MonoString* value)
{
    // Resolved ahead of the string conversion, so a null style raises before any work is done on
    // the name.
    GUIStyle& style = StyleRecord(self);
    style.m_Name = ScriptingStringToCpp(value);
}

// Hands the managed side a raw pointer into the style, so a state wrapper built on it edits the
// style directly. The pointer is good only as long as the style's record, so whoever holds it must
// keep the style alive.
void* GUIStyle_CUSTOM_GetStyleStatePtr(MonoObject* self, int index)
{
    // The index is checked before the style is resolved: a bad index on a null wrapper raises the
    // argument exception, not the null one.
    CheckStyleIndex(index, GUIStyle::kStateCount, "Style state");
    return &StyleRecord(self).GetStyleState(index);
}

// The counterpart of GetStyleStatePtr: it copies a state in, where that one lends the style's own
// state out. Changes made to the source afterwards do not reach the style.
void GUIStyle_CUSTOM_AssignStyleState(MonoObject* self, int index, const GUIStyleState* source)
{
    CheckStyleIndex(index, GUIStyle::kStateCount, "Style state");
    GUIStyle& style = StyleRecord(self);
    // A null source is caught after the index and the style, so those errors take precedence. The
    // empty message is passed as an argument to a "%s" format, not as the format itself.
    if (source == nullptr)
        RaiseNullException("%s", "");
    style.GetStyleState(index) = *source;
}

// Lends out one of the style's offsets in the same way as the states are lent, with the same limit
// on the pointer's life.
void* GUIStyle_CUSTOM_GetRectOffsetPtr(MonoObject* self, int index)
{
    // Offsets are counted separately from states, so the bound has to be kOffsetCount; the label
    // tells the script author which of the two indices was wrong.
    CheckStyleIndex(index, GUIStyle::kOffsetCount, "Rect offset");
    return &StyleRecord(self).GetRectOffset(index);
}

void GUIStyle_CUSTOM_AssignRectOffset(MonoObject* self, int index, const RectOffset* source)
{
    CheckStyleIndex(index, GUIStyle::kOffsetCount, "Rect offset");
    GUIStyle& style = StyleRecord(self);
    // Tested before the assignment below, which reads through the pointer. On a null source the
    // style's offset keeps its old value.
    if (source == nullptr)
        RaiseNullException("%s", "");
    style.GetRectOffset(index) = *source;
}

MonoObject* GUIStyle_Get_font(MonoObject* self)
{
    // Retyped from the stored instance ID, as with a state's background. Unlike GUIText's getter,
    // this one does not put the built-in default in place of a missing font.
    return StoredReferenceToScriptingObject(
        PPtr<Font>::FromInstanceID(StyleRecord(self).m_Font.GetInstanceID()), "m_Font");
}

// Only a Font is kept; anything else means the default font.
void GUIStyle_Set_font(MonoObject* self, MonoObject* font)
{
    GUIStyle& style = StyleRecord(self);
    // Yields null for anything that is not a Font. The line below then stores an empty reference,
    // which replaces whatever font the style had.
    Font* resolved = ResolveScriptingWrapper<Font>(font);
    style.m_Font = PPtr<Object>(resolved);
}

int GUIStyle_Get_imagePosition(MonoObject* self)
{
    return StyleRecord(self).m_ImagePosition;
}

void GUIStyle_Set_imagePosition(MonoObject* self, int value)
{
    StyleRecord(self).m_ImagePosition = value;
}

int GUIStyle_Get_alignment(MonoObject* self)
{
    return StyleRecord(self).m_Alignment;
}

void GUIStyle_Set_alignment(MonoObject* self, int value)
{
    // Kept as the plain number the script sends, without the cast to 16 bits that GUIText's
    // alignment goes through.
    StyleRecord(self).m_Alignment = value;
}

int GUIStyle_Get_clipping(MonoObject* self)
{
    return StyleRecord(self).m_Clipping;
}

void GUIStyle_Set_clipping(MonoObject* self, int value)
{
    StyleRecord(self).m_Clipping = value;
}

int GUIStyle_Get_fontSize(MonoObject* self)
{
    return StyleRecord(self).m_FontSize;
}

void GUIStyle_Set_fontSize(MonoObject* self, int value)
{
    StyleRecord(self).m_FontSize = value;
}

int GUIStyle_Get_fontStyle(MonoObject* self)
{
    return StyleRecord(self).m_FontStyle;
}

void GUIStyle_Set_fontStyle(MonoObject* self, int value)
{
    StyleRecord(self).m_FontStyle = value;
}

ScriptingBool GUIStyle_Get_wordWrap(MonoObject* self)
{
    return StyleRecord(self).m_WordWrap;
}

void GUIStyle_Set_wordWrap(MonoObject* self, ScriptingBool value)
{
    // The managed flag is made a native bool before it is stored, as with the other switches of
    // the style below.
    StyleRecord(self).m_WordWrap = ScriptingBoolIsTrue(value);
}

ScriptingBool GUIStyle_Get_richText(MonoObject* self)
{
    return StyleRecord(self).m_RichText;
}

void GUIStyle_Set_richText(MonoObject* self, ScriptingBool value)
{
    StyleRecord(self).m_RichText = ScriptingBoolIsTrue(value);
}

ScriptingBool GUIStyle_Get_stretchWidth(MonoObject* self)
{
    return StyleRecord(self).m_StretchWidth;
}

void GUIStyle_Set_stretchWidth(MonoObject* self, ScriptingBool value)
{
    StyleRecord(self).m_StretchWidth = ScriptingBoolIsTrue(value);
}

ScriptingBool GUIStyle_Get_stretchHeight(MonoObject* self)
{
    return StyleRecord(self).m_StretchHeight;
}

void GUIStyle_Set_stretchHeight(MonoObject* self, ScriptingBool value)
{
    StyleRecord(self).m_StretchHeight = ScriptingBoolIsTrue(value);
}

float GUIStyle_Get_fixedWidth(MonoObject* self)
{
    return StyleRecord(self).m_FixedWidth;
}

void GUIStyle_Set_fixedWidth(MonoObject* self, float value)
{
    StyleRecord(self).m_FixedWidth = value;
}

float GUIStyle_Get_fixedHeight(MonoObject* self)
{
    return StyleRecord(self).m_FixedHeight;
}

void GUIStyle_Set_fixedHeight(MonoObject* self, float value)
{
    StyleRecord(self).m_FixedHeight = value;
}

// Vectors leave through a pointer to the caller's storage instead of a return value, so the
// managed side has to provide room for one.
void GUIStyle_CUSTOM_INTERNAL_get_contentOffset(MonoObject* self, Vector2f* value)
{
    *value = StyleRecord(self).m_ContentOffset;
}

void GUIStyle_CUSTOM_INTERNAL_set_contentOffset(MonoObject* self, const Vector2f* value)
{
    StyleRecord(self).m_ContentOffset = *value;
}

void GUIStyle_CUSTOM_INTERNAL_get_Internal_clipOffset(MonoObject* self, Vector2f* value)
{
    *value = StyleRecord(self).m_ClipOffset;
}

void GUIStyle_CUSTOM_INTERNAL_set_Internal_clipOffset(MonoObject* self, const Vector2f* value)
{
    // A field of its own beside the content offset: setting one leaves the other as it was.
    StyleRecord(self).m_ClipOffset = *value;
}

// Any wrapper but a font's selects the built-in font, as null does.
void GUIStyle_CUSTOM_SetDefaultFont(MonoObject* font)
{
    // Changes the default for the whole GUI and not for one style, which is why no style wrapper
    // is passed. Styles with no font of their own are the ones that depend on it.
    SetGUIDefaultFont(ResolveScriptingWrapper<Font>(font));
}

// When the last click or key came, in seconds: the text cursor blinks from then.
float GUIStyle_CUSTOM_Internal_GetCursorFlashOffset()
{
    // The manager is fetched as a pointer because it may not exist yet or any more; in that case
    // the offset is simply 0 and the call does not fail.
    const GUIManager* manager = GetGUIManagerPtr();
    return manager != nullptr ? float(manager->GetLastInputEventTime()) : 0.0f;
}

float GUIStyle_CUSTOM_Internal_GetLineHeight(MonoObject* style)
{
    return StyleRecord(style).GetLineHeight();
}

void GUIStyle_CUSTOM_Internal_Draw(MonoObject* style, const Rectf* position, MonoObject* content,
                                   ScriptingBool isHover, ScriptingBool isActive, ScriptingBool on,
                                   ScriptingBool hasKeyboardFocus)
{
    // Resolved in a statement of its own because C++ does not fix the order in which arguments are
    // evaluated. This way a null style raises before the content is converted or the GUI state is
    // fetched.
    GUIStyle& record = StyleRecord(style);
    // The hover, active, on and focus flags come from the script, so the caller decides how the
    // control looks. The argument order matters: the four are plain bools, and the compiler would
    // accept them swapped.
    record.Draw(GetGUIState(), *position, ConvertScriptGUIContent(content), ScriptingBoolIsTrue(isHover),
                ScriptingBoolIsTrue(isActive), ScriptingBoolIsTrue(on), ScriptingBoolIsTrue(hasKeyboardFocus));
}

// Variant for callers that know the control's ID. The hover, active and focus flags are not
// passed, which leaves DrawWithControlID to settle them from the GUI state and the ID; only the on
// flag still comes from the script.
void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2(MonoObject* style, const Rectf* position, MonoObject* content,
                                                  int controlID, ScriptingBool on)
{
    GUIStyle& record = StyleRecord(style);
    record.DrawWithControlID(GetGUIState(), *position, ConvertScriptGUIContent(content), controlID,
                             ScriptingBoolIsTrue(on));
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor(MonoObject* style, const Rectf* position,
                                                       MonoObject* content, int index,
                                                       const ColorRGBAf* cursorColor)
{
    GUIStyle& record = StyleRecord(style);
    // The colour is read through its pointer during the call, so it must point at a valid colour
    // even where the cursor turns out not to be visible.
    record.DrawCursor(GetGUIState(), *position, ConvertScriptGUIContent(content), index, *cursorColor);
}

// Full drawing call for text fields: the four look flags of Internal_Draw plus a selection given
// by two text indices, first and last, and a separate colour each for cursor and selection.
void GUIStyle_CUSTOM_Internal_DrawWithTextSelection(MonoObject* style, const Rectf* position, MonoObject* content,
                                                    ScriptingBool isHover, ScriptingBool isActive, ScriptingBool on,
                                                    ScriptingBool hasKeyboardFocus,
                                                    ScriptingBool drawSelectionAsComposition, int first, int last,
                                                    const ColorRGBAf* cursorColor, const ColorRGBAf* selectionColor)
{
    GUIStyle& record = StyleRecord(style);
    // The indices are handed on exactly as received, with no sorting or clamping at this level.
    // Both colours are read through their pointers here, so neither may be null.
    record.DrawWithTextSelection(GetGUIState(), *position, ConvertScriptGUIContent(content),
                                 ScriptingBoolIsTrue(isHover), ScriptingBoolIsTrue(isActive), ScriptingBoolIsTrue(on),
                                 ScriptingBoolIsTrue(hasKeyboardFocus),
                                 ScriptingBoolIsTrue(drawSelectionAsComposition), first, last, *cursorColor,
                                 *selectionColor);
}

// Goes from a text index to a point. GetCursorStringIndex below goes the other way, so the two
// must be given the same rectangle and content for their answers to fit together.
void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition(MonoObject* style, const Rectf* position,
                                                                   MonoObject* content, int index,
                                                                   Vector2f* result)
{
    GUIStyle& record = StyleRecord(style);
    *result = record.GetCursorPixelPosition(*position, ConvertScriptGUIContent(content), index);
}

// Goes from a point to a text index, as needed to place the cursor where the user clicked.
int GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex(MonoObject* style, const Rectf* position,
                                                                MonoObject* content, const Vector2f* point)
{
    GUIStyle& record = StyleRecord(style);
    // The point has to be in the same coordinates as the position rectangle, since the two are
    // passed on together without any conversion.
    return record.GetCursorStringIndex(*position, ConvertScriptGUIContent(content), *point);
}

// Takes no width, so the size is found from the content and the style alone. Use
// Internal_CalcHeight where the width is already settled.
void GUIStyle_CUSTOM_Internal_CalcSize(MonoObject* style, MonoObject* content, Vector2f* size)
{
    GUIStyle& record = StyleRecord(style);
    *size = record.CalcSize(ConvertScriptGUIContent(content));
}

float GUIStyle_CUSTOM_Internal_CalcHeight(MonoObject* style, MonoObject* content, float width)
{
    GUIStyle& record = StyleRecord(style);
    // The height is asked for at a given width, which matters with word wrap: the narrower the
    // text, the more lines it may need.
    return record.CalcHeight(ConvertScriptGUIContent(content), width);
}

void GUIStyle_CUSTOM_Internal_CalcMinMaxWidth(MonoObject* style, MonoObject* content, float* minWidth,
                                              float* maxWidth)
{
    GUIStyle& record = StyleRecord(style);
    // Both results are written through references made from the caller's pointers, so neither may
    // be null, even if just one of the widths is wanted.
    record.CalcMinMaxWidth(ConvertScriptGUIContent(content), *minWidth, *maxWidth);
}

int GUIStyle_CUSTOM_Internal_GetNumCharactersThatFitWithinWidth(MonoObject* style, MonoString* text,
                                                                float width)
{
    GUIStyle& record = StyleRecord(style);
    // The text is converted to UTF-16, the form managed strings already have, while names
    // elsewhere in these bindings go through ScriptingStringToCpp.
    return record.GetNumCharactersThatFitWithinWidth(ScriptingStringToUTF16(text), width);
}

// ---- Event -------------------------------------------------------------------------------------------------------

void Event_CUSTOM_Init(MonoObject* self)
{
    // Creates an event that the wrapper owns, in contrast to Event_CUSTOM_InitPtr, which points
    // the wrapper at someone else's.
    InitNativeRecord<InputEvent>(self, kMemDefault);
}

void Event_CUSTOM_InitCopy(MonoObject* self, MonoObject* other)
{
    // Resolved before self gets its record, so a null source raises without leaving a half-made
    // event. The source may itself be a lent event; the copy then belongs to self.
    const InputEvent& source = EventRecord(other);
    InitNativeRecord<InputEvent>(self, kMemDefault) = source;
}

// An event the wrapper does not own (the GUI's, or one a native caller lends).
void Event_CUSTOM_InitPtr(MonoObject* self, InputEvent* event)
{
    // A null wrapper is passed over quietly here instead of raising. A null event is stored as it
    // is and leaves the wrapper without a record, so accessors raise on it until it is given
    // another.
    if (self != nullptr)
        SetNativePointerOnScriptingObject(self, event);
}

// A record the GUI state reads as its current event hands the state back its own before it goes.
void Event_CUSTOM_Cleanup(MonoObject* self)
{
    // Reads the pointer directly instead of through EventRecord, which raises on a null wrapper or
    // record. Cleanup has to cope with an event that never got a record.
    InputEvent* record =
        self != nullptr ? static_cast<InputEvent*>(GetNativePointerFromScriptingObject(self)) : nullptr;
    // The order of the tests matters: the GUI state is only asked for once a manager is known to
    // exist. Addresses are compared, not contents, so an equal copy of the current event does not
    // count as the current one.
    if (record != nullptr && GetGUIManagerPtr() != nullptr && &GetGUIState().GetEvent() == record)
        GetGUIState().SetCurrentEventRecord(nullptr);
    // Must come after the hand-back above; the other way round, the GUI state would for a moment
    // point at a record that is already gone.
    CleanupNativeRecord<InputEvent>(self, kMemDefault);
}

int Event_Get_rawType(MonoObject* self)
{
    // The type exactly as stored, with no filtering. Event_Get_type may give a different answer
    // for the same event.
    return EventRecord(self).type;
}

void Event_Set_type(MonoObject* self, int value)
{
    // Writes the stored type, the one get_rawType returns. Reading it back through get_type still
    // applies the filter, so the value may come back changed.
    EventRecord(self).type = value;
}

// The type as controls see it: filtered by the enabled flag and the clip, when the GUI runs.
int Event_Get_type(MonoObject* self)
{
    const InputEvent& event = EventRecord(self);
    // With no GUI manager there is no state to filter by, so the stored type is returned
    // unchanged.
    return GetGUIManagerPtr() != nullptr ? GetEventType(GetGUIState(), event) : event.type;
}

// Like Event_Get_type, but the answer also depends on the control asking, so two controls may see
// different types for the same event.
int Event_CUSTOM_GetTypeForControl(MonoObject* self, int controlID)
{
    const InputEvent& event = EventRecord(self);
    return GetGUIManagerPtr() != nullptr ? GetEventTypeForControl(GetGUIState(), event, controlID) : event.type;
}

void Event_CUSTOM_Internal_GetMousePosition(MonoObject* self, Vector2f* value)
{
    *value = EventRecord(self).mousePosition;
}

void Event_CUSTOM_INTERNAL_CALL_Internal_SetMousePosition(MonoObject* self, const Vector2f* value)
{
    // Written into the record itself. On the GUI's current event, code that reads the position
    // later in the same pass sees the new value.
    EventRecord(self).mousePosition = *value;
}

void Event_CUSTOM_Internal_GetMouseDelta(MonoObject* self, Vector2f* value)
{
    *value = EventRecord(self).delta;
}

void Event_CUSTOM_INTERNAL_CALL_Internal_SetMouseDelta(MonoObject* self, const Vector2f* value)
{
    EventRecord(self).delta = *value;
}

int Event_Get_button(MonoObject* self)
{
    return EventRecord(self).button;
}

void Event_Set_button(MonoObject* self, int value)
{
    EventRecord(self).button = value;
}

int Event_Get_modifiers(MonoObject* self)
{
    return EventRecord(self).modifiers;
}

void Event_Set_modifiers(MonoObject* self, int value)
{
    EventRecord(self).modifiers = value;
}

float Event_Get_pressure(MonoObject* self)
{
    return EventRecord(self).pressure;
}

void Event_Set_pressure(MonoObject* self, float value)
{
    EventRecord(self).pressure = value;
}

int Event_Get_clickCount(MonoObject* self)
{
    return EventRecord(self).clickCount;
}

void Event_Set_clickCount(MonoObject* self, int value)
{
    EventRecord(self).clickCount = value;
}

// A character is a single 16-bit unit, the size of a managed char. Text outside that range takes
// two units and does not fit in one event.
UInt16 Event_Get_character(MonoObject* self)
{
    return EventRecord(self).character;
}

void Event_Set_character(MonoObject* self, UInt16 value)
{
    EventRecord(self).character = value;
}

int Event_Get_keyCode(MonoObject* self)
{
    return EventRecord(self).keyCode;
}

void Event_Set_keyCode(MonoObject* self, int value)
{
    // Cut down to an unsigned 16-bit number, so key codes need to lie between 0 and 65535 to read
    // back unchanged.
    EventRecord(self).keyCode = UInt16(value);
}

MonoString* Event_Get_commandName(MonoObject* self)
{
    const InputEvent& event = EventRecord(self);
    // An event without a command has a null name; the script gets an empty string in its place and
    // can compare it without a null test.
    return ScriptingStringNew(event.commandName != nullptr ? event.commandName : "");
}

void Event_Set_commandName(MonoObject* self, MonoString* value)
{
    InputEvent& event = EventRecord(self);
    // The converted string is a temporary that lives just until the end of this statement, so the
    // event has to copy the characters and may not keep the pointer.
    event.SetCommandName(ScriptingStringToCpp(value).c_str());
}

void Event_CUSTOM_Use(MonoObject* self)
{
    // Overwrites the stored type, so controls handled later find the event used, and get_rawType
    // reports kUsed as well. The earlier type is not saved; a caller who needs it has to read it
    // beforehand.
    EventRecord(self).type = kUsed;
}

// Null gives the GUI state back its own record.
void Event_CUSTOM_Internal_SetNativeEvent(InputEvent* event)
{
    // Without a manager there is no state to point anywhere, and the call does nothing. Otherwise
    // the state refers to the caller's record and not to a copy, so the record must live until
    // another is set; Event_CUSTOM_Cleanup sees to that for records owned by wrappers.
    if (GetGUIManagerPtr() != nullptr)
        GetGUIState().SetCurrentEventRecord(event);
}

namespace
{
// Covers three managed classes in one list: GUIStyleState, RectOffset and GUIStyle. Position is
// what ties a name to its function, so entry 6, counting from 0, is RectOffset::Init and pairs
// with RectOffset_CUSTOM_Init.
const char* const kStyleNames[] = {
    "ZeltaEngine.GUIStyleState::Init",
    "ZeltaEngine.GUIStyleState::Cleanup",
    "ZeltaEngine.GUIStyleState::INTERNAL_get_textColor",
    "ZeltaEngine.GUIStyleState::INTERNAL_set_textColor",
    "ZeltaEngine.GUIStyleState::get_background",
    "ZeltaEngine.GUIStyleState::set_background",
    "ZeltaEngine.RectOffset::Init",
    "ZeltaEngine.RectOffset::Cleanup",
    "ZeltaEngine.RectOffset::get_left",
    "ZeltaEngine.RectOffset::set_left",
    "ZeltaEngine.RectOffset::get_right",
    "ZeltaEngine.RectOffset::set_right",
    "ZeltaEngine.RectOffset::get_top",
    "ZeltaEngine.RectOffset::set_top",
    "ZeltaEngine.RectOffset::get_bottom",
    "ZeltaEngine.RectOffset::set_bottom",
    "ZeltaEngine.RectOffset::get_horizontal",
    "ZeltaEngine.RectOffset::get_vertical",
    "ZeltaEngine.RectOffset::INTERNAL_CALL_Add",
    "ZeltaEngine.RectOffset::INTERNAL_CALL_Remove",
    "ZeltaEngine.GUIStyle::Init",
    "ZeltaEngine.GUIStyle::InitCopy",
    "ZeltaEngine.GUIStyle::Cleanup",
    "ZeltaEngine.GUIStyle::get_name",
    "ZeltaEngine.GUIStyle::set_name",
    "ZeltaEngine.GUIStyle::GetStyleStatePtr",
    "ZeltaEngine.GUIStyle::AssignStyleState",
    "ZeltaEngine.GUIStyle::GetRectOffsetPtr",
    "ZeltaEngine.GUIStyle::AssignRectOffset",
    "ZeltaEngine.GUIStyle::get_font",
    "ZeltaEngine.GUIStyle::set_font",
    "ZeltaEngine.GUIStyle::get_imagePosition",
    "ZeltaEngine.GUIStyle::set_imagePosition",
    "ZeltaEngine.GUIStyle::get_alignment",
    "ZeltaEngine.GUIStyle::set_alignment",
    "ZeltaEngine.GUIStyle::get_clipping",
    "ZeltaEngine.GUIStyle::set_clipping",
    "ZeltaEngine.GUIStyle::get_fontSize",
    "ZeltaEngine.GUIStyle::set_fontSize",
    "ZeltaEngine.GUIStyle::get_fontStyle",
    "ZeltaEngine.GUIStyle::set_fontStyle",
    "ZeltaEngine.GUIStyle::get_wordWrap",
    "ZeltaEngine.GUIStyle::set_wordWrap",
    "ZeltaEngine.GUIStyle::get_richText",
    "ZeltaEngine.GUIStyle::set_richText",
    "ZeltaEngine.GUIStyle::get_stretchWidth",
    "ZeltaEngine.GUIStyle::set_stretchWidth",
    "ZeltaEngine.GUIStyle::get_stretchHeight",
    "ZeltaEngine.GUIStyle::set_stretchHeight",
    "ZeltaEngine.GUIStyle::INTERNAL_get_contentOffset",
    "ZeltaEngine.GUIStyle::INTERNAL_set_contentOffset",
    "ZeltaEngine.GUIStyle::INTERNAL_get_Internal_clipOffset",
    "ZeltaEngine.GUIStyle::INTERNAL_set_Internal_clipOffset",
    "ZeltaEngine.GUIStyle::get_fixedWidth",
    "ZeltaEngine.GUIStyle::set_fixedWidth",
    "ZeltaEngine.GUIStyle::get_fixedHeight",
    "ZeltaEngine.GUIStyle::set_fixedHeight",
    "ZeltaEngine.GUIStyle::SetDefaultFont",
    "ZeltaEngine.GUIStyle::Internal_GetLineHeight",
    "ZeltaEngine.GUIStyle::Internal_GetCursorFlashOffset",
    "ZeltaEngine.GUIStyle::Internal_Draw",
    "ZeltaEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2",
    "ZeltaEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor",
    "ZeltaEngine.GUIStyle::Internal_DrawWithTextSelection",
    "ZeltaEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition",
    "ZeltaEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex",
    "ZeltaEngine.GUIStyle::Internal_CalcSize",
    "ZeltaEngine.GUIStyle::Internal_CalcHeight",
    "ZeltaEngine.GUIStyle::Internal_CalcMinMaxWidth",
    "ZeltaEngine.GUIStyle::Internal_GetNumCharactersThatFitWithinWidth",
    nullptr,
};
// Follows the order of the names above and not that of the definitions: here the states come
// before the offsets, and InitCopy before Cleanup.
const void* const kStyleFunctions[] = {
    BINDING_FUNCTION(GUIStyleState_CUSTOM_Init),
    BINDING_FUNCTION(GUIStyleState_CUSTOM_Cleanup),
    BINDING_FUNCTION(GUIStyleState_CUSTOM_INTERNAL_get_textColor),
    BINDING_FUNCTION(GUIStyleState_CUSTOM_INTERNAL_set_textColor),
    BINDING_FUNCTION(GUIStyleState_Get_background),
    BINDING_FUNCTION(GUIStyleState_Set_background),
    BINDING_FUNCTION(RectOffset_CUSTOM_Init),
    BINDING_FUNCTION(RectOffset_CUSTOM_Cleanup),
    BINDING_FUNCTION(RectOffset_Get_left),
    BINDING_FUNCTION(RectOffset_Set_left),
    BINDING_FUNCTION(RectOffset_Get_right),
    BINDING_FUNCTION(RectOffset_Set_right),
    BINDING_FUNCTION(RectOffset_Get_top),
    BINDING_FUNCTION(RectOffset_Set_top),
    BINDING_FUNCTION(RectOffset_Get_bottom),
    BINDING_FUNCTION(RectOffset_Set_bottom),
    BINDING_FUNCTION(RectOffset_Get_horizontal),
    BINDING_FUNCTION(RectOffset_Get_vertical),
    BINDING_FUNCTION(RectOffset_CUSTOM_INTERNAL_CALL_Add),
    BINDING_FUNCTION(RectOffset_CUSTOM_INTERNAL_CALL_Remove),
    BINDING_FUNCTION(GUIStyle_CUSTOM_Init),
    BINDING_FUNCTION(GUIStyle_CUSTOM_InitCopy),
    BINDING_FUNCTION(GUIStyle_CUSTOM_Cleanup),
    BINDING_FUNCTION(GUIStyle_Get_name),
    BINDING_FUNCTION(GUIStyle_Set_name),
    BINDING_FUNCTION(GUIStyle_CUSTOM_GetStyleStatePtr),
    BINDING_FUNCTION(GUIStyle_CUSTOM_AssignStyleState),
    BINDING_FUNCTION(GUIStyle_CUSTOM_GetRectOffsetPtr),
    BINDING_FUNCTION(GUIStyle_CUSTOM_AssignRectOffset),
    BINDING_FUNCTION(GUIStyle_Get_font),
    BINDING_FUNCTION(GUIStyle_Set_font),
    BINDING_FUNCTION(GUIStyle_Get_imagePosition),
    BINDING_FUNCTION(GUIStyle_Set_imagePosition),
    BINDING_FUNCTION(GUIStyle_Get_alignment),
    BINDING_FUNCTION(GUIStyle_Set_alignment),
    BINDING_FUNCTION(GUIStyle_Get_clipping),
    BINDING_FUNCTION(GUIStyle_Set_clipping),
    BINDING_FUNCTION(GUIStyle_Get_fontSize),
    BINDING_FUNCTION(GUIStyle_Set_fontSize),
    BINDING_FUNCTION(GUIStyle_Get_fontStyle),
    BINDING_FUNCTION(GUIStyle_Set_fontStyle),
    BINDING_FUNCTION(GUIStyle_Get_wordWrap),
    BINDING_FUNCTION(GUIStyle_Set_wordWrap),
    BINDING_FUNCTION(GUIStyle_Get_richText),
    BINDING_FUNCTION(GUIStyle_Set_richText),
    BINDING_FUNCTION(GUIStyle_Get_stretchWidth),
    BINDING_FUNCTION(GUIStyle_Set_stretchWidth),
    BINDING_FUNCTION(GUIStyle_Get_stretchHeight),
    BINDING_FUNCTION(GUIStyle_Set_stretchHeight),
    BINDING_FUNCTION(GUIStyle_CUSTOM_INTERNAL_get_contentOffset),
    BINDING_FUNCTION(GUIStyle_CUSTOM_INTERNAL_set_contentOffset),
    BINDING_FUNCTION(GUIStyle_CUSTOM_INTERNAL_get_Internal_clipOffset),
    BINDING_FUNCTION(GUIStyle_CUSTOM_INTERNAL_set_Internal_clipOffset),
    BINDING_FUNCTION(GUIStyle_Get_fixedWidth),
    BINDING_FUNCTION(GUIStyle_Set_fixedWidth),
    BINDING_FUNCTION(GUIStyle_Get_fixedHeight),
    BINDING_FUNCTION(GUIStyle_Set_fixedHeight),
    BINDING_FUNCTION(GUIStyle_CUSTOM_SetDefaultFont),
    BINDING_FUNCTION(GUIStyle_CUSTOM_Internal_GetLineHeight),
    BINDING_FUNCTION(GUIStyle_CUSTOM_Internal_GetCursorFlashOffset),
    BINDING_FUNCTION(GUIStyle_CUSTOM_Internal_Draw),
    BINDING_FUNCTION(GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2),
    BINDING_FUNCTION(GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor),
    BINDING_FUNCTION(GUIStyle_CUSTOM_Internal_DrawWithTextSelection),
    BINDING_FUNCTION(GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition),
    BINDING_FUNCTION(GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex),
    BINDING_FUNCTION(GUIStyle_CUSTOM_Internal_CalcSize),
    BINDING_FUNCTION(GUIStyle_CUSTOM_Internal_CalcHeight),
    BINDING_FUNCTION(GUIStyle_CUSTOM_Internal_CalcMinMaxWidth),
    BINDING_FUNCTION(GUIStyle_CUSTOM_Internal_GetNumCharactersThatFitWithinWidth),
    nullptr,
};
// Compares lengths only, the closing nullptr included. Rows exchanged in one table still pass, so
// the order has to be checked by eye.
static_assert(std::size(kStyleNames) == std::size(kStyleFunctions));

// The mouse setters are listed ahead of their getters, and the click count ahead of the pressure,
// unlike the definitions above. Copying the definition order into one table would therefore
// mismatch the pairs.
const char* const kEventNames[] = {
    "ZeltaEngine.Event::Init",
    "ZeltaEngine.Event::InitCopy",
    "ZeltaEngine.Event::InitPtr",
    "ZeltaEngine.Event::Cleanup",
    "ZeltaEngine.Event::get_rawType",
    "ZeltaEngine.Event::set_type",
    "ZeltaEngine.Event::get_type",
    "ZeltaEngine.Event::GetTypeForControl",
    "ZeltaEngine.Event::INTERNAL_CALL_Internal_SetMousePosition",
    "ZeltaEngine.Event::Internal_GetMousePosition",
    "ZeltaEngine.Event::INTERNAL_CALL_Internal_SetMouseDelta",
    "ZeltaEngine.Event::Internal_GetMouseDelta",
    "ZeltaEngine.Event::get_button",
    "ZeltaEngine.Event::set_button",
    "ZeltaEngine.Event::get_modifiers",
    "ZeltaEngine.Event::set_modifiers",
    "ZeltaEngine.Event::get_clickCount",
    "ZeltaEngine.Event::set_clickCount",
    "ZeltaEngine.Event::get_pressure",
    "ZeltaEngine.Event::set_pressure",
    "ZeltaEngine.Event::get_character",
    "ZeltaEngine.Event::set_character",
    "ZeltaEngine.Event::get_keyCode",
    "ZeltaEngine.Event::set_keyCode",
    "ZeltaEngine.Event::get_commandName",
    "ZeltaEngine.Event::set_commandName",
    "ZeltaEngine.Event::Use",
    "ZeltaEngine.Event::Internal_SetNativeEvent",
    nullptr,
};
// A mismatched row would still compile, as the entries are untyped pointers; the script would then
// call a function with the wrong parameters.
const void* const kEventFunctions[] = {
    BINDING_FUNCTION(Event_CUSTOM_Init),
    BINDING_FUNCTION(Event_CUSTOM_InitCopy),
    BINDING_FUNCTION(Event_CUSTOM_InitPtr),
    BINDING_FUNCTION(Event_CUSTOM_Cleanup),
    BINDING_FUNCTION(Event_Get_rawType),
    BINDING_FUNCTION(Event_Set_type),
    BINDING_FUNCTION(Event_Get_type),
    BINDING_FUNCTION(Event_CUSTOM_GetTypeForControl),
    BINDING_FUNCTION(Event_CUSTOM_INTERNAL_CALL_Internal_SetMousePosition),
    BINDING_FUNCTION(Event_CUSTOM_Internal_GetMousePosition),
    BINDING_FUNCTION(Event_CUSTOM_INTERNAL_CALL_Internal_SetMouseDelta),
    BINDING_FUNCTION(Event_CUSTOM_Internal_GetMouseDelta),
    BINDING_FUNCTION(Event_Get_button),
    BINDING_FUNCTION(Event_Set_button),
    BINDING_FUNCTION(Event_Get_modifiers),
    BINDING_FUNCTION(Event_Set_modifiers),
    BINDING_FUNCTION(Event_Get_clickCount),
    BINDING_FUNCTION(Event_Set_clickCount),
    BINDING_FUNCTION(Event_Get_pressure),
    BINDING_FUNCTION(Event_Set_pressure),
    BINDING_FUNCTION(Event_Get_character),
    BINDING_FUNCTION(Event_Set_character),
    BINDING_FUNCTION(Event_Get_keyCode),
    BINDING_FUNCTION(Event_Set_keyCode),
    BINDING_FUNCTION(Event_Get_commandName),
    BINDING_FUNCTION(Event_Set_commandName),
    BINDING_FUNCTION(Event_CUSTOM_Use),
    BINDING_FUNCTION(Event_CUSTOM_Internal_SetNativeEvent),
    nullptr,
};
// Needed separately for the event tables, because the check on the style tables says nothing about
// these.
static_assert(std::size(kEventNames) == std::size(kEventFunctions));
} // namespace

void Export_ZeltaEngineGUIStyle()
{
    // The two pairs of tables are registered independently. Names and functions must come from the
    // same pair, as positions in one mean nothing in the other.
    RegisterInternalCallTable(kStyleNames, kStyleFunctions);
    RegisterInternalCallTable(kEventNames, kEventFunctions);
}
