// Bindings of ZeltaEngine.GUI, GUIUtility, GUIClip, GUILayoutUtility and GUISettings: the GUI state of
// the running pass (colours, flags, depth, tooltips, focus), the controls drawn natively, windows,
// control IDs, the clip stack and the caret's blink rate. All work on the one GUI state and take no
// engine object. Registering the group also installs what windows need of the runtime (handles to
// script objects and the call of a window's function) and the making of the master event current.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GUIBindingSupport.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/Cursor.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptFieldBindings.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <iterator>

namespace
{
// The bindings below fetch the state on each call and keep no reference between calls.
GUIState& BindingGUIState()
{
    return GetGUIState();
}

// The clip calls that push, pop, reapply or set the matrix also take this event. Plain conversions
// and reads do without it.
InputEvent& BindingGUIEvent()
{
    return BindingGUIState().GetEvent();
}

// Windows hold pinned handles to their function, skin and style for the length of a GUI pass.
const GUIWindowScriptCalls kGUIWindowScriptCalls = {
    [](void* scriptObject) -> UInt32 {
        // True asks Mono for a pinned handle: the object is neither collected nor moved until the
        // handle is freed. Zero stands for no object, and the readers below test for it on skin
        // and style.
        return scriptObject != nullptr ? mono_gchandle_new(static_cast<MonoObject*>(scriptObject), true) : 0;
    },
    [](UInt32 handle) { mono_gchandle_free(handle); },
    [](UInt32 handle) -> GUIStyle* {
        // The style is looked up from its handle each time, so the window itself need not hold a
        // native style pointer.
        MonoObject* style = handle != 0 ? mono_gchandle_get_target(handle) : nullptr;
        return static_cast<GUIStyle*>(GetNativePointerFromScriptingObject(style));
    },
    [](const GUIWindow& window) {
        // Calls the managed helper that runs the window's function. The arguments are positional
        // and must stay in the order and types of that method's parameters.
        ScriptingInvocation invocation(GetMonoManager().GetCommonClasses().callGUIWindowDelegate);
        invocation.arguments.AddObject(mono_gchandle_get_target(window.m_Function));
        invocation.arguments.AddInt(window.m_ID);
        // A window without its own skin passes null, which leaves the choice to the managed side.
        invocation.arguments.AddObject(window.m_Skin != 0 ? mono_gchandle_get_target(window.m_Skin) : nullptr);
        // The flag travels as an integer, 1 or 0.
        invocation.arguments.AddInt(window.m_ForceRect ? 1 : 0);
        // Only the size is passed. The window's place on screen is not part of the call.
        invocation.arguments.AddFloat(window.m_Position.width);
        invocation.arguments.AddFloat(window.m_Position.height);
        invocation.arguments.AddObject(window.m_Style != 0 ? mono_gchandle_get_target(window.m_Style) : nullptr);
        invocation.Invoke();
    },
};

// Each GUI pass starts with the script side's master event as the record the event is copied into, so
// that Event.current reads the event of the pass.
void MakeMasterEventCurrent()
{
    // Both the manager and the method may be missing, and then the hook does nothing and the pass
    // goes on.
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingMethod* method =
        manager != nullptr ? manager->GetCommonClasses().makeMasterEventCurrent : nullptr;
    if (method != nullptr)
        ScriptingInvocation(method).Invoke();
}
} // namespace

// ---- GUI: state ------------------------------------------------------------------------------------------

void GUI_CUSTOM_INTERNAL_get_color(ColorRGBAf* value)
{
    *value = BindingGUIState().m_Color;
}

// The colour is stored as given. Nothing is clamped, and it stays in the state until it is set
// again.
void GUI_CUSTOM_INTERNAL_set_color(const ColorRGBAf* value)
{
    BindingGUIState().m_Color = *value;
}

void GUI_CUSTOM_INTERNAL_get_backgroundColor(ColorRGBAf* value)
{
    *value = BindingGUIState().m_BackgroundColor;
}

// The background, content and overall colours are three separate fields, so setting one leaves the
// other two as they were.
void GUI_CUSTOM_INTERNAL_set_backgroundColor(const ColorRGBAf* value)
{
    BindingGUIState().m_BackgroundColor = *value;
}

void GUI_CUSTOM_INTERNAL_get_contentColor(ColorRGBAf* value)
{
    *value = BindingGUIState().m_ContentColor;
}

void GUI_CUSTOM_INTERNAL_set_contentColor(const ColorRGBAf* value)
{
    BindingGUIState().m_ContentColor = *value;
}

ScriptingBool GUI_Get_changed()
{
    return BindingGUIState().m_Changed;
}

void GUI_Set_changed(ScriptingBool value)
{
    // The managed boolean is turned into a native one before it is stored, so the field holds a
    // plain true or false.
    BindingGUIState().m_Changed = ScriptingBoolIsTrue(value);
}

ScriptingBool GUI_Get_enabled()
{
    return BindingGUIState().m_Enabled;
}

void GUI_Set_enabled(ScriptingBool value)
{
    BindingGUIState().m_Enabled = ScriptingBoolIsTrue(value);
}

int GUI_Get_depth()
{
    return BindingGUIState().m_Depth;
}

// Only records the number; no sorting happens in this call.
void GUI_Set_depth(int value)
{
    BindingGUIState().m_Depth = value;
}

MonoString* GUI_CUSTOM_Internal_GetTooltip()
{
    // An absent tooltip comes back as a null string, which a script can tell apart from a tooltip
    // that is present but empty.
    return OptionalU16ToScriptingString(BindingGUIState().GetTooltip());
}

MonoString* GUI_CUSTOM_Internal_GetMouseTooltip()
{
    return OptionalU16ToScriptingString(BindingGUIState().GetMouseTooltip());
}

void GUI_CUSTOM_Internal_SetTooltip(MonoString* text)
{
    // A null string is converted to empty text first, so the state is given an empty tooltip here
    // and not an absent one.
    BindingGUIState().SetTooltip(ToU16String(ScriptingStringToUTF16(text)));
}

// ---- GUI: controls and focus -----------------------------------------------------------------------------

void GUI_CUSTOM_INTERNAL_CALL_DoLabel(const Rectf* position, MonoObject* content, MonoObject* style)
{
    // The style is resolved first, so a missing style raises before the shared content is
    // overwritten and before anything is drawn.
    GUIStyle& record = ResolveNativeRecordOrRaise<GUIStyle>(style);
    DoLabel(BindingGUIState(), *position, ConvertScriptGUIContent(content), record);
}

ScriptingBool GUI_CUSTOM_INTERNAL_CALL_DoButton(const Rectf* position, MonoObject* content, MonoObject* style)
{
    GUIStyle& record = ResolveNativeRecordOrRaise<GUIStyle>(style);
    // The content is a reference to the shared record and holds good only until the next
    // conversion, so the control must use it or copy it within this call.
    return DoButton(BindingGUIState(), *position, ConvertScriptGUIContent(content), record);
}

// The caller supplies the control ID and the current value, and the returned value is what the
// toggle should hold afterwards. Nothing about the toggle is stored in this function.
ScriptingBool GUI_CUSTOM_INTERNAL_CALL_DoToggle(const Rectf* position, int id, ScriptingBool value,
                                                MonoObject* content, MonoObject* style)
{
    GUIStyle& record = ResolveNativeRecordOrRaise<GUIStyle>(style);
    return DoToggle(BindingGUIState(), *position, id, ScriptingBoolIsTrue(value), ConvertScriptGUIContent(content), record);
}

// ---- GUI: windows ---------------------------------------------------------------------------------------------

Rectf GUI_CUSTOM_INTERNAL_CALL_DoWindow(int id, const Rectf* clientRect, MonoObject* function, MonoObject* title,
                                        MonoObject* style, MonoObject* skin, ScriptingBool forceRectOnLayout)
{
    // Function, style and skin go on as managed objects instead of being resolved here, because
    // the window may be drawn later in the pass. They are kept through the handle callbacks above.
    // The title is converted at once, since its record is shared. The final false marks an
    // ordinary window.
    return DoWindow(BindingGUIState(), id, *clientRect, function, ConvertScriptGUIContent(title), style, skin,
                    ScriptingBoolIsTrue(forceRectOnLayout), false);
}

Rectf GUI_CUSTOM_INTERNAL_CALL_DoModalWindow(int id, const Rectf* clientRect, MonoObject* function,
                                             MonoObject* title, MonoObject* style, MonoObject* skin)
{
    // Differs from DoWindow in its last two arguments: the rectangle is always forced on layout,
    // and the window is modal.
    return DoWindow(BindingGUIState(), id, *clientRect, function, ConvertScriptGUIContent(title), style, skin, true,
                    true);
}

void GUI_CUSTOM_INTERNAL_CALL_DragWindow(const Rectf* rect)
{
    // The rectangle is the area that can be dragged. The call names no window, so the target has
    // to come from the GUI state.
    DragWindow(BindingGUIState(), *rect);
}

void GUI_CUSTOM_BringWindowToFront(int id)
{
    BringWindowToFront(BindingGUIState(), id);
}

void GUI_CUSTOM_BringWindowToBack(int id)
{
    BringWindowToBack(BindingGUIState(), id);
}

void GUI_CUSTOM_FocusWindow(int id)
{
    FocusWindow(BindingGUIState(), id);
}

void GUI_CUSTOM_UnfocusWindow()
{
    // Uses the same call as FocusWindow, with -1 standing for no window.
    FocusWindow(BindingGUIState(), -1);
}

// Takes no arguments from the script; the options are fixed here. It is the counterpart of
// Internal_EndWindows, and the two are meant to enclose the window pass.
void GUI_CUSTOM_Internal_BeginWindows()
{
    BeginWindows(BindingGUIState(), false, true);
}

void GUI_CUSTOM_Internal_EndWindows()
{
    EndWindows(BindingGUIState(), true);
}

// ---- GUI: materials, focus and the editor's leftovers
// ---------------------------------------------------------

MonoObject* GUI_Get_blendMaterial()
{
    // The native material is wrapped as a managed object so that a script can hold it.
    return ObjectToScriptingObject(GetGUITextureClipMaterial());
}

MonoObject* GUI_Get_blitMaterial()
{
    return ObjectToScriptingObject(GetGUITextureBlitMaterial());
}

void GUI_CUSTOM_InitializeGUIClipTexture()
{
    SetGUIClipTexture();
}

ScriptingBool GUI_Get_usePageScrollbars()
{
    // Fixed for the player. The table binds no setter, so scripts cannot change it.
    return true;
}

// The player has no editor windows to repaint and no undo to name; exiting the GUI needs nothing native.
void GUI_CUSTOM_DoNothing() {}

void GUI_CUSTOM_SetNextControlName(MonoString* name)
{
    // Names the control that comes next, so a script must call this before drawing the control.
    // GetNameOfFocusedControl and FocusControl then work with the same names.
    BindingGUIState().SetNextControlName(ScriptingStringToCpp(name));
}

MonoString* GUI_CUSTOM_GetNameOfFocusedControl()
{
    return ScriptingStringNew(BindingGUIState().GetNameOfFocusedControl().c_str());
}

// Control names are compared as native strings, so this conversion must be the same as the one in
// SetNextControlName.
void GUI_CUSTOM_FocusControl(MonoString* name)
{
    BindingGUIState().FocusControl(ScriptingStringToCpp(name));
}

// ---- GUIUtility --------------------------------------------------------------------------------------------

int GUIUtility_CUSTOM_GetControlID(int hint, int focus)
{
    // The hint and focus type come from the script. The overload below also passes the control's
    // rectangle.
    return BindingGUIState().GetControlID(hint, focus);
}

int GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2(int hint, int focus, const Rectf* position)
{
    return BindingGUIState().GetControlID(hint, focus, *position);
}

int GUIUtility_CUSTOM_GetPermanentControlID()
{
    // Does not go through the GUI state, unlike the two ID calls above.
    return GetPermanentControlID();
}

void GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent(ScriptingBool eaten)
{
    // With no GUI manager the flag is dropped silently, as there is nobody to read it.
    if (GUIManager* manager = GetGUIManagerPtr())
        manager->SetDidGUIWindowsEatLastEvent(ScriptingBoolIsTrue(eaten));
}

ScriptingBool GUIUtility_Get_textFieldInput()
{
    const InputManager* input = GetInputManagerPtr();
    // Reads as false while there is no input manager. The setter below is likewise ignored then,
    // so a value set too early is lost.
    return input != nullptr && input->GetTextFieldInput();
}

void GUIUtility_Set_textFieldInput(ScriptingBool value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(ScriptingBoolIsTrue(value));
}

ScriptingBool GUIUtility_Get_hasModalWindow()
{
    // The window state is a separate object that may not have been created. A missing one means
    // that no window can be modal.
    const GUIWindowState* windows = BindingGUIState().m_WindowState.get();
    return windows != nullptr && windows->m_ModalWindow != nullptr;
}

int GUIUtility_CUSTOM_Internal_GetHotControl()
{
    // The hot control lives in the control ID state, while the keyboard control below lives in the
    // GUI state. Code that resets one does not thereby reset the other.
    return GetGUIControlIDState().m_HotControl;
}

void GUIUtility_CUSTOM_Internal_SetHotControl(int value)
{
    GetGUIControlIDState().m_HotControl = value;
}

int GUIUtility_Get_keyboardControl()
{
    return BindingGUIState().m_KeyboardControl;
}

// Assigns the ID directly. FocusControl is the route for a script that knows only the control's
// name.
void GUIUtility_Set_keyboardControl(int value)
{
    BindingGUIState().m_KeyboardControl = value;
}

ScriptingBool GUIUtility_Get_mouseUsed()
{
    return BindingGUIState().m_MouseUsed;
}

// Lets a script mark the mouse as used or free again. The flag is only stored here.
void GUIUtility_Set_mouseUsed(ScriptingBool value)
{
    BindingGUIState().m_MouseUsed = ScriptingBoolIsTrue(value);
}

// The nesting of GUI passes; 0 outside OnGUI, and before the GUI runs at all.
int GUIUtility_CUSTOM_Internal_GetGUIDepth()
{
    // The manager is tested before the state is asked for, which is what makes the call usable
    // before the GUI has started.
    return GetGUIManagerPtr() != nullptr ? BindingGUIState().m_OnGUIDepth : 0;
}

// The skins by index: 0 is the game skin, a script asset of the built-in resources, looked up until it
// is found; the other two are never filled in the player. Null when the resources carry no skin.
MonoObject* GUIUtility_CUSTOM_Internal_LoadSkin(int skinIndex)
{
    // Kept for the life of the program. They are object references and not plain pointers, so a
    // skin that has been destroyed reads as null again.
    static PPtr<MonoBehaviour> s_Skins[3];
    // Indices 0, 1 and 2 pass, while -1 and 3 raise. The check comes first because the index is
    // later used on the array directly.
    if (skinIndex < 0 || skinIndex >= int(std::size(s_Skins)))
        RaiseArgumentException("Skin index %d out of range 0-2", skinIndex);
    // Runs for any valid index, not only 0, as long as the first slot is empty. Once the skin is
    // found, later calls skip the lookup.
    if (static_cast<MonoBehaviour*>(s_Skins[0]) == nullptr)
        s_Skins[0] = static_cast<MonoBehaviour*>(
            GetBuiltinResourceManager().GetResource(ClassID(MonoBehaviour), "GameSkin/GameSkin.guiskin"));
    MonoBehaviour* skin = s_Skins[skinIndex];
    // Hands back the managed object behind the native behaviour, which is what the script side
    // uses as a skin.
    return skin != nullptr ? skin->GetInstance() : nullptr;
}

// The system clipboard's text, for the GUI's copy and paste.
MonoString* GUIUtility_Get_systemCopyBuffer()
{
    return ScriptingStringNew(GetClipboardText().c_str());
}

void GUIUtility_Set_systemCopyBuffer(MonoString* value)
{
    // The text is converted to a native string first, the reverse of the getter above.
    SetClipboardText(ScriptingStringToCpp(value));
}

// ---- GUILayoutUtility ------------------------------------------------------------------------------------------

Rectf GUILayoutUtility_CUSTOM_Internal_GetWindowRect(int windowID)
{
    // Windows are addressed by the ID the script gave to DoWindow, here and in MoveWindow.
    return GetWindowRect(BindingGUIState(), windowID);
}

// Gives the window a new rectangle between passes of layout, without going through DoWindow again.
void GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow(int windowID, const Rectf* rect)
{
    MoveWindow(BindingGUIState(), windowID, *rect);
}

Rectf GUILayoutUtility_CUSTOM_GetWindowsBounds()
{
    return GetWindowsBounds(BindingGUIState());
}

// ---- GUIClip -------------------------------------------------------------------------------------------------

void GUIClip_CUSTOM_INTERNAL_CALL_Push(const Rectf* screenRect, const Vector2f* scrollOffset,
                                       const Vector2f* renderOffset, ScriptingBool resetOffset)
{
    // The event is passed along because changing the clip changes the space in which its mouse
    // position is expressed. Each Push needs a matching Pop, or later controls stay in the inner
    // space.
    BindingGUIState().m_ClipState.Push(BindingGUIEvent(), *screenRect, *scrollOffset, *renderOffset,
                             ScriptingBoolIsTrue(resetOffset));
}

void GUIClip_CUSTOM_Pop()
{
    BindingGUIState().m_ClipState.Pop(BindingGUIEvent());
}

// The point is both input and output: it is read, converted out of the current clip space and
// written back in place.
void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2(Vector2f* point)
{
    *point = BindingGUIState().m_ClipState.Unclip(*point);
}

// The opposite direction to Unclip, also written back in place. Converting a point with one and
// then the other is meant to return it.
void GUIClip_CUSTOM_INTERNAL_CALL_Clip_Vector2(Vector2f* point)
{
    *point = BindingGUIState().m_ClipState.Clip(*point);
}

// The rectangle versions follow the same in-place rule and pick the overload by argument type.
void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Rect(Rectf* rect)
{
    *rect = BindingGUIState().m_ClipState.Unclip(*rect);
}

void GUIClip_CUSTOM_INTERNAL_CALL_Internal_Clip_Rect(Rectf* rect)
{
    *rect = BindingGUIState().m_ClipState.Clip(*rect);
}

Rectf GUIClip_CUSTOM_GetTopRect()
{
    return BindingGUIState().m_ClipState.GetTopRect();
}

Rectf GUIClip_Get_topmostRect()
{
    return BindingGUIState().m_ClipState.GetTopmostRect();
}

ScriptingBool GUIClip_Get_enabled()
{
    return BindingGUIState().m_ClipState.GetEnabled();
}

void GUIClip_CUSTOM_Reapply()
{
    // Takes the event, as Push and Pop do, and leaves the stack's depth to those two.
    BindingGUIState().m_ClipState.Reapply(BindingGUIEvent());
}

Rectf GUIClip_Get_visibleRect()
{
    return BindingGUIState().m_ClipState.GetVisibleRect();
}

// Returns the mouse position outside the nesting of clips, as the clip state keeps it, so no event
// is needed.
void GUIClip_CUSTOM_Internal_GetAbsoluteMousePosition(Vector2f* position)
{
    *position = BindingGUIState().m_ClipState.GetAbsoluteMousePosition();
}

void GUIClip_CUSTOM_GetMatrix(Matrix4x4f* matrix)
{
    *matrix = BindingGUIState().m_ClipState.GetMatrix();
}

void GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix(const Matrix4x4f* matrix)
{
    // Setting the matrix needs the current event, while reading it does not. Go through this call
    // instead of writing the matrix alone, so that the clip state can bring the event into line.
    BindingGUIState().m_ClipState.SetMatrix(BindingGUIEvent(), *matrix);
}

// ---- GUISettings
// ---------------------------------------------------------------------------------------------

// Blinks a second of the text cursor; the desktop gives no caret blink time here, so the usual 530 ms.
float GUISettings_CUSTOM_Internal_GetCursorFlashSpeed()
{
    const unsigned caretBlinkMilliseconds = 530;
    // Converts a period into a rate: 1000 / 530 is about 1.89 blinks a second. The floating-point
    // division matters, as whole numbers would give 1.
    return 1000.0f / float(caretBlinkMilliseconds);
}

namespace
{
// Four tables, each registered by its own loop, in this order.
const char* const kGUINames[] = {
    "ZeltaEngine.GUI::INTERNAL_get_color",
    "ZeltaEngine.GUI::INTERNAL_set_color",
    "ZeltaEngine.GUI::INTERNAL_get_backgroundColor",
    "ZeltaEngine.GUI::INTERNAL_set_backgroundColor",
    "ZeltaEngine.GUI::INTERNAL_get_contentColor",
    "ZeltaEngine.GUI::INTERNAL_set_contentColor",
    "ZeltaEngine.GUI::get_changed",
    "ZeltaEngine.GUI::set_changed",
    "ZeltaEngine.GUI::get_enabled",
    "ZeltaEngine.GUI::set_enabled",
    "ZeltaEngine.GUI::get_depth",
    "ZeltaEngine.GUI::set_depth",
    "ZeltaEngine.GUI::Internal_GetTooltip",
    "ZeltaEngine.GUI::Internal_GetMouseTooltip",
    "ZeltaEngine.GUI::Internal_SetTooltip",
    "ZeltaEngine.GUI::INTERNAL_CALL_DoLabel",
    "ZeltaEngine.GUI::INTERNAL_CALL_DoButton",
    "ZeltaEngine.GUI::INTERNAL_CALL_DoToggle",
    "ZeltaEngine.GUI::INTERNAL_CALL_DoWindow",
    "ZeltaEngine.GUI::INTERNAL_CALL_DoModalWindow",
    "ZeltaEngine.GUI::INTERNAL_CALL_DragWindow",
    "ZeltaEngine.GUI::BringWindowToFront",
    "ZeltaEngine.GUI::BringWindowToBack",
    "ZeltaEngine.GUI::FocusWindow",
    "ZeltaEngine.GUI::UnfocusWindow",
    "ZeltaEngine.GUI::Internal_BeginWindows",
    "ZeltaEngine.GUI::Internal_EndWindows",
    "ZeltaEngine.GUI::get_blendMaterial",
    "ZeltaEngine.GUI::get_blitMaterial",
    "ZeltaEngine.GUI::InitializeGUIClipTexture",
    "ZeltaEngine.GUI::GetNameOfFocusedControl",
    "ZeltaEngine.GUI::SetNextControlName",
    "ZeltaEngine.GUI::FocusControl",
    "ZeltaEngine.GUI::get_usePageScrollbars",
    "ZeltaEngine.GUI::InternalRepaintEditorWindow",
    nullptr,
};
// Entry by entry the partner of the names above. The last one, InternalRepaintEditorWindow, is
// bound to the empty function, so calling it in the player has no effect.
const void* const kGUIFunctions[] = {
    BINDING_FUNCTION(GUI_CUSTOM_INTERNAL_get_color),
    BINDING_FUNCTION(GUI_CUSTOM_INTERNAL_set_color),
    BINDING_FUNCTION(GUI_CUSTOM_INTERNAL_get_backgroundColor),
    BINDING_FUNCTION(GUI_CUSTOM_INTERNAL_set_backgroundColor),
    BINDING_FUNCTION(GUI_CUSTOM_INTERNAL_get_contentColor),
    BINDING_FUNCTION(GUI_CUSTOM_INTERNAL_set_contentColor),
    BINDING_FUNCTION(GUI_Get_changed),
    BINDING_FUNCTION(GUI_Set_changed),
    BINDING_FUNCTION(GUI_Get_enabled),
    BINDING_FUNCTION(GUI_Set_enabled),
    BINDING_FUNCTION(GUI_Get_depth),
    BINDING_FUNCTION(GUI_Set_depth),
    BINDING_FUNCTION(GUI_CUSTOM_Internal_GetTooltip),
    BINDING_FUNCTION(GUI_CUSTOM_Internal_GetMouseTooltip),
    BINDING_FUNCTION(GUI_CUSTOM_Internal_SetTooltip),
    BINDING_FUNCTION(GUI_CUSTOM_INTERNAL_CALL_DoLabel),
    BINDING_FUNCTION(GUI_CUSTOM_INTERNAL_CALL_DoButton),
    BINDING_FUNCTION(GUI_CUSTOM_INTERNAL_CALL_DoToggle),
    BINDING_FUNCTION(GUI_CUSTOM_INTERNAL_CALL_DoWindow),
    BINDING_FUNCTION(GUI_CUSTOM_INTERNAL_CALL_DoModalWindow),
    BINDING_FUNCTION(GUI_CUSTOM_INTERNAL_CALL_DragWindow),
    BINDING_FUNCTION(GUI_CUSTOM_BringWindowToFront),
    BINDING_FUNCTION(GUI_CUSTOM_BringWindowToBack),
    BINDING_FUNCTION(GUI_CUSTOM_FocusWindow),
    BINDING_FUNCTION(GUI_CUSTOM_UnfocusWindow),
    BINDING_FUNCTION(GUI_CUSTOM_Internal_BeginWindows),
    BINDING_FUNCTION(GUI_CUSTOM_Internal_EndWindows),
    BINDING_FUNCTION(GUI_Get_blendMaterial),
    BINDING_FUNCTION(GUI_Get_blitMaterial),
    BINDING_FUNCTION(GUI_CUSTOM_InitializeGUIClipTexture),
    BINDING_FUNCTION(GUI_CUSTOM_GetNameOfFocusedControl),
    BINDING_FUNCTION(GUI_CUSTOM_SetNextControlName),
    BINDING_FUNCTION(GUI_CUSTOM_FocusControl),
    BINDING_FUNCTION(GUI_Get_usePageScrollbars),
    BINDING_FUNCTION(GUI_CUSTOM_DoNothing),
    nullptr,
};
// Guards the length of the pair, not its order. A getter and its setter exchanged by mistake would
// still compile.
static_assert(std::size(kGUINames) == std::size(kGUIFunctions));

// Holds the GUIUtility names and then the GUIClip ones, which have no table of their own.
const char* const kGUIUtilityNames[] = {
    "ZeltaEngine.GUIUtility::GetControlID",
    "ZeltaEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2",
    "ZeltaEngine.GUIUtility::GetPermanentControlID",
    "ZeltaEngine.GUIUtility::Internal_GetHotControl",
    "ZeltaEngine.GUIUtility::Internal_SetHotControl",
    "ZeltaEngine.GUIUtility::get_keyboardControl",
    "ZeltaEngine.GUIUtility::set_keyboardControl",
    "ZeltaEngine.GUIUtility::SetDidGUIWindowsEatLastEvent",
    "ZeltaEngine.GUIUtility::Internal_GetGUIDepth",
    "ZeltaEngine.GUIUtility::get_mouseUsed",
    "ZeltaEngine.GUIUtility::set_mouseUsed",
    "ZeltaEngine.GUIUtility::get_hasModalWindow",
    "ZeltaEngine.GUIUtility::get_textFieldInput",
    "ZeltaEngine.GUIUtility::set_textFieldInput",
    "ZeltaEngine.GUIUtility::get_systemCopyBuffer",
    "ZeltaEngine.GUIUtility::set_systemCopyBuffer",
    "ZeltaEngine.GUIUtility::Internal_LoadSkin",
    "ZeltaEngine.GUIUtility::UpdateUndoName",
    "ZeltaEngine.GUIUtility::Internal_ExitGUI",
    "ZeltaEngine.GUIClip::INTERNAL_CALL_Push",
    "ZeltaEngine.GUIClip::Pop",
    "ZeltaEngine.GUIClip::GetTopRect",
    "ZeltaEngine.GUIClip::get_topmostRect",
    "ZeltaEngine.GUIClip::get_enabled",
    "ZeltaEngine.GUIClip::INTERNAL_CALL_Unclip_Vector2",
    "ZeltaEngine.GUIClip::INTERNAL_CALL_Clip_Vector2",
    "ZeltaEngine.GUIClip::INTERNAL_CALL_Unclip_Rect",
    "ZeltaEngine.GUIClip::INTERNAL_CALL_Internal_Clip_Rect",
    "ZeltaEngine.GUIClip::Reapply",
    "ZeltaEngine.GUIClip::GetMatrix",
    "ZeltaEngine.GUIClip::INTERNAL_CALL_SetMatrix",
    "ZeltaEngine.GUIClip::get_visibleRect",
    "ZeltaEngine.GUIClip::Internal_GetAbsoluteMousePosition",
    nullptr,
};
// UpdateUndoName and Internal_ExitGUI share the empty function. They are still bound, so that
// managed code calling them finds a native side.
const void* const kGUIUtilityFunctions[] = {
    BINDING_FUNCTION(GUIUtility_CUSTOM_GetControlID),
    BINDING_FUNCTION(GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2),
    BINDING_FUNCTION(GUIUtility_CUSTOM_GetPermanentControlID),
    BINDING_FUNCTION(GUIUtility_CUSTOM_Internal_GetHotControl),
    BINDING_FUNCTION(GUIUtility_CUSTOM_Internal_SetHotControl),
    BINDING_FUNCTION(GUIUtility_Get_keyboardControl),
    BINDING_FUNCTION(GUIUtility_Set_keyboardControl),
    BINDING_FUNCTION(GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent),
    BINDING_FUNCTION(GUIUtility_CUSTOM_Internal_GetGUIDepth),
    BINDING_FUNCTION(GUIUtility_Get_mouseUsed),
    BINDING_FUNCTION(GUIUtility_Set_mouseUsed),
    BINDING_FUNCTION(GUIUtility_Get_hasModalWindow),
    BINDING_FUNCTION(GUIUtility_Get_textFieldInput),
    BINDING_FUNCTION(GUIUtility_Set_textFieldInput),
    BINDING_FUNCTION(GUIUtility_Get_systemCopyBuffer),
    BINDING_FUNCTION(GUIUtility_Set_systemCopyBuffer),
    BINDING_FUNCTION(GUIUtility_CUSTOM_Internal_LoadSkin),
    BINDING_FUNCTION(GUI_CUSTOM_DoNothing),
    BINDING_FUNCTION(GUI_CUSTOM_DoNothing),
    BINDING_FUNCTION(GUIClip_CUSTOM_INTERNAL_CALL_Push),
    BINDING_FUNCTION(GUIClip_CUSTOM_Pop),
    BINDING_FUNCTION(GUIClip_CUSTOM_GetTopRect),
    BINDING_FUNCTION(GUIClip_Get_topmostRect),
    BINDING_FUNCTION(GUIClip_Get_enabled),
    BINDING_FUNCTION(GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2),
    BINDING_FUNCTION(GUIClip_CUSTOM_INTERNAL_CALL_Clip_Vector2),
    BINDING_FUNCTION(GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Rect),
    BINDING_FUNCTION(GUIClip_CUSTOM_INTERNAL_CALL_Internal_Clip_Rect),
    BINDING_FUNCTION(GUIClip_CUSTOM_Reapply),
    BINDING_FUNCTION(GUIClip_CUSTOM_GetMatrix),
    BINDING_FUNCTION(GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix),
    BINDING_FUNCTION(GUIClip_Get_visibleRect),
    BINDING_FUNCTION(GUIClip_CUSTOM_Internal_GetAbsoluteMousePosition),
    nullptr,
};
// Both arrays end in a null entry, which counts towards the compared length.
static_assert(std::size(kGUIUtilityNames) == std::size(kGUIUtilityFunctions));

// These calls work on the same windows as the GUI window bindings and are kept apart because their
// managed class differs.
const char* const kGUILayoutUtilityNames[] = {
    "ZeltaEngine.GUILayoutUtility::Internal_GetWindowRect",
    "ZeltaEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow",
    "ZeltaEngine.GUILayoutUtility::GetWindowsBounds",
    nullptr,
};
const void* const kGUILayoutUtilityFunctions[] = {
    BINDING_FUNCTION(GUILayoutUtility_CUSTOM_Internal_GetWindowRect),
    BINDING_FUNCTION(GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow),
    BINDING_FUNCTION(GUILayoutUtility_CUSTOM_GetWindowsBounds),
    nullptr,
};
static_assert(std::size(kGUILayoutUtilityNames) == std::size(kGUILayoutUtilityFunctions));

const char* const kGUISettingsNames[] = {
    "ZeltaEngine.GUISettings::Internal_GetCursorFlashSpeed",
    nullptr,
};
// The caret rate is the only setting with a native side here, so the table has one entry before
// its null.
const void* const kGUISettingsFunctions[] = {
    BINDING_FUNCTION(GUISettings_CUSTOM_Internal_GetCursorFlashSpeed),
    nullptr,
};
static_assert(std::size(kGUISettingsNames) == std::size(kGUISettingsFunctions));
} // namespace

// Besides binding names, this connects the native window code and the GUI pass to the script
// runtime. It has to run before scripts use the GUI.
void Export_ZeltaEngineGUI()
{
    RegisterInternalCallTable(kGUINames, kGUIFunctions);
    RegisterInternalCallTable(kGUIUtilityNames, kGUIUtilityFunctions);
    RegisterInternalCallTable(kGUILayoutUtilityNames, kGUILayoutUtilityFunctions);
    RegisterInternalCallTable(kGUISettingsNames, kGUISettingsFunctions);
    // The record is a constant at namespace scope, so it lives as long as the program, whether the
    // receiver copies it or keeps a reference.
    SetGUIWindowScriptCalls(kGUIWindowScriptCalls);
    // The hook looks up the Mono manager each time it runs, so it can be installed here before
    // that manager exists.
    SetGUIMasterEventHook(&MakeMasterEventCurrent);
}
