// The immediate-mode GUI of OnGUI: controls drawn and handled in one call per event, the GUI state
// they share (colours, enabled, changed, depth, focus), control IDs, and the clip stack and matrix.
using System.Runtime.CompilerServices;

namespace ZeltaEngine
{
    // How GUI.DrawTexture puts an image of another aspect into its rectangle.
    public enum ScaleMode
    {
        StretchToFill = 0, // the whole image over the whole rectangle
        ScaleAndCrop = 1,  // the image's aspect kept, the rectangle filled, the image's centre shown
        ScaleToFit = 2,    // the image's aspect kept, the whole image centred inside the rectangle
    }

    public enum FocusType
    {
        Native = 0,
        Keyboard = 1,
        Passive = 2,
    }

    public partial class GUI
    {
        public delegate void WindowFunction(int id);

        private static readonly int s_ToggleHint = "Toggle".GetHashCode();
        private static readonly int s_TextFieldHint = "TextField".GetHashCode();
        private static GUISkin s_Skin;
        private static GUISkin s_DefaultSkin;

        // The skin of this pass; set to null, the default skin. Every OnGUI call starts with the default.
        public static GUISkin skin
        {
            get
            {
                if (ReferenceEquals(s_Skin, null))
                    s_Skin = DefaultSkin();
                return s_Skin;
            }
            set { s_Skin = value; }
        }

        // The game skin resource when the built-in resources carry one, else one made here.
        private static GUISkin DefaultSkin()
        {
            if (ReferenceEquals(s_DefaultSkin, null))
            {
                s_DefaultSkin = GUIUtility.Internal_LoadSkin(0) as GUISkin;
                if (ReferenceEquals(s_DefaultSkin, null))
                    s_DefaultSkin = new GUISkin(true);
            }
            return s_DefaultSkin;
        }

        public static Color color
        {
            get { Color value; INTERNAL_get_color(out value); return value; }
            set { INTERNAL_set_color(ref value); }
        }
        public static Color backgroundColor
        {
            get { Color value; INTERNAL_get_backgroundColor(out value); return value; }
            set { INTERNAL_set_backgroundColor(ref value); }
        }
        public static Color contentColor
        {
            get { Color value; INTERNAL_get_contentColor(out value); return value; }
            set { INTERNAL_set_contentColor(ref value); }
        }
        public static extern bool changed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int depth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The tooltip of the control under the mouse, else of the focused control; "" for none.
        public static string tooltip
        {
            get { string text = Internal_GetTooltip(); return text != null ? text : ""; }
            set { Internal_SetTooltip(value); }
        }

        // The tooltip of the control under the mouse only.
        internal static string mouseTooltip { get { return Internal_GetMouseTooltip(); } }

        // The materials GUI drawing goes through: the clip one for texture quads, the blit one for scripts.
        internal static extern Material blendMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern Material blitMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InitializeGUIClipTexture();
        internal static extern bool usePageScrollbars { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InternalRepaintEditorWindow();

        public static Matrix4x4 matrix
        {
            get { return GUIClip.GetMatrix(); }
            set { GUIClip.SetMatrix(value); }
        }

        // ---- labels and boxes ----
        public static void Label(Rect position, string text) { Label(position, GUIContent.Temp(text), skin.label); }
        public static void Label(Rect position, GUIContent content) { Label(position, content, skin.label); }
        public static void Label(Rect position, string text, GUIStyle style) { Label(position, GUIContent.Temp(text), style); }
        public static void Label(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            INTERNAL_CALL_DoLabel(ref position, content, style);
        }

        public static void Box(Rect position, string text) { Box(position, GUIContent.Temp(text), skin.box); }
        public static void Box(Rect position, GUIContent content) { Box(position, content, skin.box); }
        public static void Box(Rect position, string text, GUIStyle style) { Box(position, GUIContent.Temp(text), style); }
        // A label in a box's look, which takes the mouse like a control so that clicks on it count as used.
        public static void Box(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_BoxHint, FocusType.Passive);
            if (Event.current.type == EventType.Repaint)
                style.Draw(position, content, id, false);
        }
        private static readonly int s_BoxHint = "Box".GetHashCode();

        // An image into a rectangle, stretched to fill it unless a scale mode says otherwise, tinted by the
        // GUI colour and content colour as images in controls are; drawn on repaint only.
        public static void DrawTexture(Rect position, Texture image) { DrawTexture(position, image, ScaleMode.StretchToFill, true, 0); }
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode) { DrawTexture(position, image, scaleMode, true, 0); }
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend) { DrawTexture(position, image, scaleMode, alphaBlend, 0); }
        // imageAspect is width over height; 0 takes the image's own.
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend, float imageAspect)
        {
            GUIUtility.CheckOnGUI();
            if (Event.current.type != EventType.Repaint || image == null)
                return;
            if (!(imageAspect > 0))
                imageAspect = (float)image.width / image.height;
            Rect sourceRect = new Rect(0, 0, 1, 1);
            if (scaleMode != ScaleMode.StretchToFill && !ScaleToAspect(ref position, ref sourceRect, scaleMode, imageAspect))
                return;
            Color guiColor = color, content = contentColor;
            Color tint = new Color(guiColor.r * content.r, guiColor.g * content.g, guiColor.b * content.b,
                                   guiColor.a * content.a * (enabled ? 1f : 0.5f));
            Graphics.DrawTexture(position, image, sourceRect, 0, 0, 0, 0, tint, alphaBlend ? blendMaterial : blitMaterial);
        }

        // Fit shrinks the rectangle to the aspect, centred; crop keeps the rectangle and shows the centre of
        // the image that has its aspect. False for a rectangle without area, which shows nothing.
        private static bool ScaleToAspect(ref Rect position, ref Rect sourceRect, ScaleMode scaleMode, float imageAspect)
        {
            if (!(position.width > 0 && position.height > 0))
                return false;
            float rectAspect = position.width / position.height;
            bool wider = rectAspect > imageAspect;
            if (scaleMode == ScaleMode.ScaleToFit)
            {
                if (wider)
                {
                    float width = position.height * imageAspect;
                    position = new Rect(position.x + (position.width - width) * 0.5f, position.y, width, position.height);
                }
                else
                {
                    float height = position.width / imageAspect;
                    position = new Rect(position.x, position.y + (position.height - height) * 0.5f, position.width, height);
                }
            }
            else if (wider)
            {
                float shown = imageAspect / rectAspect;
                sourceRect = new Rect(0, (1 - shown) * 0.5f, 1, shown);
            }
            else
            {
                float shown = rectAspect / imageAspect;
                sourceRect = new Rect((1 - shown) * 0.5f, 0, shown, 1);
            }
            return true;
        }

        // ---- buttons and toggles ----
        public static bool Button(Rect position, string text) { return Button(position, GUIContent.Temp(text), skin.button); }
        public static bool Button(Rect position, GUIContent content) { return Button(position, content, skin.button); }
        public static bool Button(Rect position, string text, GUIStyle style) { return Button(position, GUIContent.Temp(text), style); }
        // True once, for the mouse release inside the button that was pressed.
        public static bool Button(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            return INTERNAL_CALL_DoButton(ref position, content, style);
        }

        public static bool Toggle(Rect position, bool value, string text) { return Toggle(position, value, GUIContent.Temp(text), skin.toggle); }
        public static bool Toggle(Rect position, bool value, GUIContent content) { return Toggle(position, value, content, skin.toggle); }
        public static bool Toggle(Rect position, bool value, string text, GUIStyle style) { return Toggle(position, value, GUIContent.Temp(text), style); }
        public static bool Toggle(Rect position, bool value, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_ToggleHint, FocusType.Native, position);
            return INTERNAL_CALL_DoToggle(ref position, id, value, content, style);
        }

        // ---- text fields ----
        public static string TextField(Rect position, string text) { return TextField(position, text, -1, skin.textField); }
        public static string TextField(Rect position, string text, int maxLength) { return TextField(position, text, maxLength, skin.textField); }
        public static string TextField(Rect position, string text, GUIStyle style) { return TextField(position, text, -1, style); }
        // One line of editable text. A click gives it keyboard focus and puts the cursor at the character
        // under the mouse; dragging, or a shift-click, selects from there. The arrows, Home and End move the
        // cursor (with shift held they select), control-A selects everything, and typing, backspace and
        // delete replace the selection. The text grows up to maxLength characters when it is not negative.
        public static string TextField(Rect position, string text, int maxLength, GUIStyle style)
        {
            return EditText(position, text, maxLength, style, false, '\0');
        }

        public static string TextArea(Rect position, string text) { return TextArea(position, text, -1, skin.textArea); }
        public static string TextArea(Rect position, string text, int maxLength) { return TextArea(position, text, maxLength, skin.textArea); }
        public static string TextArea(Rect position, string text, GUIStyle style) { return TextArea(position, text, -1, style); }
        // A text field of several lines: Return breaks the line.
        public static string TextArea(Rect position, string text, int maxLength, GUIStyle style)
        {
            return EditText(position, text, maxLength, style, true, '\0');
        }

        public static string PasswordField(Rect position, string password, char maskChar) { return PasswordField(position, password, maskChar, -1, skin.textField); }
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength) { return PasswordField(position, password, maskChar, maxLength, skin.textField); }
        public static string PasswordField(Rect position, string password, char maskChar, GUIStyle style) { return PasswordField(position, password, maskChar, -1, style); }
        // A text field that shows one mask character for each character of the password it edits.
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength, GUIStyle style)
        {
            return EditText(position, password, maxLength, style, false, maskChar);
        }

        // The text fields' editing; a mask other than '\0' is shown in place of each character.
        private static string EditText(Rect position, string text, int maxLength, GUIStyle style, bool multiline, char mask)
        {
            GUIUtility.CheckOnGUI();
            if (text == null)
                text = "";
            int id = GUIUtility.GetControlID(s_TextFieldHint, FocusType.Keyboard, position);
            Event current = Event.current;
            if (GUIUtility.keyboardControl == id && s_EditedField != id)
            {
                // Focus that came another way (Tab, a script) starts with the cursor at the end.
                s_EditedField = id;
                s_CursorIndex = s_SelectIndex = text.Length;
            }
            else if (GUIUtility.keyboardControl != id && s_EditedField == id)
                s_EditedField = 0; // focus went elsewhere: coming back starts afresh
            if (s_EditedField == id)
            {
                s_CursorIndex = ClampIndex(s_CursorIndex, 0, text.Length);
                s_SelectIndex = ClampIndex(s_SelectIndex, 0, text.Length);
            }
            switch (current.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (position.Contains(current.mousePosition))
                {
                    bool extend = s_EditedField == id && GUIUtility.keyboardControl == id && (current.modifiers & kShiftModifier) != 0;
                    GUIUtility.keyboardControl = id;
                    GUIUtility.hotControl = id;
                    s_EditedField = id;
                    s_CursorIndex = style.GetCursorStringIndex(position, GUIContent.Temp(Shown(text, mask)), current.mousePosition);
                    if (!extend)
                        s_SelectIndex = s_CursorIndex;
                    current.Use();
                }
                break;
            case EventType.MouseDrag:
                if (GUIUtility.hotControl == id)
                {
                    s_CursorIndex = style.GetCursorStringIndex(position, GUIContent.Temp(Shown(text, mask)), current.mousePosition);
                    current.Use();
                }
                break;
            case EventType.MouseUp:
                if (GUIUtility.hotControl == id)
                {
                    GUIUtility.hotControl = 0;
                    current.Use();
                }
                break;
            case EventType.KeyDown:
                if (GUIUtility.keyboardControl != id)
                    break;
                string edited = EditedText(text, current, maxLength, multiline);
                if (edited != null)
                {
                    if (edited != text)
                        changed = true;
                    text = edited;
                    current.Use();
                }
                break;
            case EventType.Repaint:
                if (GUIUtility.keyboardControl == id)
                    style.DrawWithTextSelection(position, GUIContent.Temp(Shown(text, mask)), id, s_CursorIndex, s_SelectIndex);
                else
                    style.Draw(position, GUIContent.Temp(Shown(text, mask)), id, false);
                break;
            }
            return text;
        }

        private static string Shown(string text, char mask) { return mask == '\0' ? text : new string(mask, text.Length); }

        // The field being edited, its cursor and the other end of its selection (equal: nothing selected).
        private static int s_EditedField;
        private static int s_CursorIndex;
        private static int s_SelectIndex;
        private const int kShiftModifier = 1;
        private const int kControlModifier = 2;

        // The text after the key, the cursor and selection moved; null for a key the field does not handle.
        private static string EditedText(string text, Event key, int maxLength, bool multiline)
        {
            bool shift = (key.modifiers & kShiftModifier) != 0;
            int start = System.Math.Min(s_CursorIndex, s_SelectIndex), end = System.Math.Max(s_CursorIndex, s_SelectIndex);
            switch (key.keyCode)
            {
            case KeyCode.LeftArrow: return MovedCursor(text, s_CursorIndex - 1, shift);
            case KeyCode.RightArrow: return MovedCursor(text, s_CursorIndex + 1, shift);
            case KeyCode.Home: return MovedCursor(text, 0, shift);
            case KeyCode.End: return MovedCursor(text, text.Length, shift);
            case KeyCode.Backspace:
                if (start == end && start > 0)
                    start -= 1;
                return Replaced(text, start, end, "");
            case KeyCode.Delete:
                if (start == end && end < text.Length)
                    end += 1;
                return Replaced(text, start, end, "");
            }
            if ((key.modifiers & kControlModifier) != 0)
            {
                if (key.keyCode != KeyCode.A)
                    return null;
                s_SelectIndex = 0;
                s_CursorIndex = text.Length;
                return text;
            }
            char character = key.character;
            // Return arrives as its own character event, after the key's.
            if (multiline && (character == '\n' || character == '\r'))
                character = '\n';
            else if (character < ' ' || character == 127)
                return null;
            if (maxLength >= 0 && text.Length - (end - start) >= maxLength)
                return text;
            return Replaced(text, start, end, character.ToString());
        }

        private static int ClampIndex(int index, int min, int max) { return index < min ? min : index > max ? max : index; }

        private static string MovedCursor(string text, int index, bool extendSelection)
        {
            s_CursorIndex = ClampIndex(index, 0, text.Length);
            if (!extendSelection)
                s_SelectIndex = s_CursorIndex;
            return text;
        }

        // The characters [start, end) replaced by the insert, the cursor after it and nothing selected.
        private static string Replaced(string text, int start, int end, string insert)
        {
            s_CursorIndex = s_SelectIndex = start + insert.Length;
            return text.Substring(0, start) + insert + text.Substring(end);
        }

        // ---- focus ----
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetNextControlName(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetNameOfFocusedControl();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FocusControl(string name);

        // ---- windows ----
        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text) { return Window(id, clientRect, func, GUIContent.Temp(text), skin.window); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent content) { return Window(id, clientRect, func, content, skin.window); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style) { return Window(id, clientRect, func, GUIContent.Temp(text), style); }
        // Declares a floating window drawn by func; the rect to show it at this frame (moved by dragging).
        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            return INTERNAL_CALL_DoWindow(id, ref clientRect, func, title, style, skin, true);
        }
        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, string text) { return ModalWindow(id, clientRect, func, GUIContent.Temp(text), skin.window); }
        // A window drawn above everything that takes every event while it is shown.
        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            return INTERNAL_CALL_DoModalWindow(id, ref clientRect, func, title, style, skin);
        }
        // Inside a window function: the window can be dragged by this part of it (all of it without one).
        public static void DragWindow(Rect position)
        {
            GUIUtility.CheckOnGUI();
            INTERNAL_CALL_DragWindow(ref position);
        }
        public static void DragWindow() { DragWindow(new Rect(0, 0, 10000, 10000)); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BringWindowToFront(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BringWindowToBack(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FocusWindow(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnfocusWindow();
        // Around the windows' turn in a pass: the event handed to the window it concerns, then taken back.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_BeginWindows();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_EndWindows();

        // A window's function runs with the skin the window was declared with, in its own layout: at the
        // window's size when the rect is forced, else grown to hold what the function shows.
        private static void CallWindowDelegate(WindowFunction function, int id, GUISkin windowSkin, int forceRect,
                                               float width, float height, GUIStyle style)
        {
            GUISkin outerSkin = s_Skin;
            s_Skin = windowSkin;
            object outerLayout = GUILayoutUtility.BeginWindow(id, style);
            try
            {
                if (function != null)
                    function(id);
                GUILayoutUtility.EndWindow(id, forceRect != 0, width, height);
            }
            finally
            {
                GUILayoutUtility.RestoreOuter(outerLayout);
                s_Skin = outerSkin;
            }
        }
        // A window whose function GUILayout lays out; see CallWindowDelegate.
        internal static Rect DoLayoutWindow(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            return INTERNAL_CALL_DoWindow(id, ref clientRect, func, title, style, skin, false);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Rect INTERNAL_CALL_DoWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Rect INTERNAL_CALL_DoModalWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, GUISkin skin);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DragWindow(ref Rect position);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_color(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_backgroundColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_backgroundColor(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_contentColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_contentColor(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string Internal_GetTooltip();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string Internal_GetMouseTooltip();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SetTooltip(string text);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DoLabel(ref Rect position, GUIContent content, GUIStyle style);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_DoButton(ref Rect position, GUIContent content, GUIStyle style);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_DoToggle(ref Rect position, int id, bool value, GUIContent content, GUIStyle style);
    }

    public class GUIUtility
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetControlID(int hint, FocusType focus);
        public static int GetControlID(FocusType focus) { return GetControlID(0, focus); }
        public static int GetControlID(int hint, FocusType focus, Rect position)
        {
            return INTERNAL_CALL_Internal_GetNextControlID2(hint, (int)focus, ref position);
        }
        // An ID no other control gets, in this pass or any later one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetPermanentControlID();

        // The control that owns the mouse, 0 for none.
        public static int hotControl { get { return Internal_GetHotControl(); } set { Internal_SetHotControl(value); } }
        public static extern int keyboardControl { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool hasModalWindow { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern bool mouseUsed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // Whether a text field wants typed text this frame.
        internal static extern bool textFieldInput { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The system clipboard's text.
        public static extern string systemCopyBuffer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetDidGUIWindowsEatLastEvent(bool eaten);

        public static Vector2 GUIToScreenPoint(Vector2 guiPoint) { return GUIClip.Unclip(guiPoint); }
        public static Vector2 ScreenToGUIPoint(Vector2 screenPoint) { return GUIClip.Clip(screenPoint); }

        // Ends the running OnGUI call at once, without an error: for a script that changed what it shows
        // (closed a window, loaded a level) and must not draw the rest of this pass.
        public static void ExitGUI()
        {
            GUILayoutUtility.ResetStacks();
            Internal_ExitGUI();
            throw new ExitGUIException();
        }

        // GUI drawing and control calls belong inside OnGUI.
        internal static void CheckOnGUI()
        {
            if (Internal_GetGUIDepth() <= 0)
                throw new System.ArgumentException("You can only call GUI functions from inside OnGUI.");
        }

        // Around each OnGUI call: the default skin back, and the behaviour's layout when it uses one.
        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
            GUI.skin = null;
            GUILayoutUtility.BeginBehaviour(instanceID, useGUILayout != 0);
        }

        internal static void EndGUI(int layoutType)
        {
            GUILayoutUtility.EndBehaviour();
        }

        // An exception ended OnGUI: true when the script asked for it with ExitGUI (also from inside a
        // call that wrapped it), so that it is not reported as an error.
        internal static bool EndGUIFromException(System.Exception exception)
        {
            GUILayoutUtility.ResetStacks();
            for (System.Exception cause = exception; cause != null; cause = cause.InnerException)
                if (cause is ExitGUIException)
                    return true;
            return false;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Object Internal_LoadSkin(int skinIndex);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int INTERNAL_CALL_Internal_GetNextControlID2(int hint, int focus, ref Rect position);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetHotControl();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SetHotControl(int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetGUIDepth();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_ExitGUI();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void UpdateUndoName();
    }

    // Thrown by GUIUtility.ExitGUI to leave OnGUI; the GUI takes it as a normal end of the call.
    public sealed class ExitGUIException : System.Exception
    {
    }

    // The clip stack of the GUI pass: coordinates inside a clip are relative to its rectangle.
    internal sealed class GUIClip
    {
        internal static Vector2 Unclip(Vector2 point) { INTERNAL_CALL_Unclip_Vector2(ref point); return point; }
        internal static Vector2 Clip(Vector2 point) { INTERNAL_CALL_Clip_Vector2(ref point); return point; }
        internal static Rect Unclip(Rect rect) { INTERNAL_CALL_Unclip_Rect(ref rect); return rect; }
        internal static Rect Clip(Rect rect) { INTERNAL_CALL_Internal_Clip_Rect(ref rect); return rect; }
        internal static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
        {
            INTERNAL_CALL_Push(ref screenRect, ref scrollOffset, ref renderOffset, resetOffset);
        }
        internal static Matrix4x4 GetMatrix() { Matrix4x4 matrix; GetMatrix(out matrix); return matrix; }
        internal static void SetMatrix(Matrix4x4 matrix) { INTERNAL_CALL_SetMatrix(ref matrix); }
        // The mouse in screen coordinates, whatever clip is on top.
        internal static Vector2 absoluteMousePosition { get { Vector2 position; Internal_GetAbsoluteMousePosition(out position); return position; } }

        // The rectangle of the top clip; all zero with none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Rect GetTopRect();
        internal static extern Rect topmostRect { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern Rect visibleRect { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Applies the top clip again, after the event's mouse was changed.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Reapply();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Pop();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Push(ref Rect screenRect, ref Vector2 scrollOffset, ref Vector2 renderOffset, bool resetOffset);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Unclip_Vector2(ref Vector2 point);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Clip_Vector2(ref Vector2 point);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Unclip_Rect(ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_Clip_Rect(ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetMatrix(out Matrix4x4 matrix);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_GetAbsoluteMousePosition(out Vector2 position);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetMatrix(ref Matrix4x4 matrix);
    }
}
