// How GUI controls look: styles with their states and edge offsets (native records), the content a
// control shows, and the skin that holds the styles of the built-in controls.
using System.Runtime.CompilerServices;

namespace ZeltaEngine
{
    public enum TextAnchor { UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight }
    public enum ImagePosition { ImageLeft = 0, ImageAbove = 1, ImageOnly = 2, TextOnly = 3 }
    public enum TextClipping { Overflow = 0, Clip = 1 }
    public enum FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 }

    public sealed partial class RectOffset
    {
        internal RectOffset(GUIStyle sourceStyle, System.IntPtr source) { m_SourceStyle = sourceStyle; m_Ptr = source; }
        public RectOffset(int left, int right, int top, int bottom) : this()
        {
            this.left = left; this.right = right; this.top = top; this.bottom = bottom;
        }

        public extern int left { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int right { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int top { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int bottom { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int horizontal { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int vertical { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public Rect Add(Rect rect) { return INTERNAL_CALL_Add(this, ref rect); }
        public Rect Remove(Rect rect) { return INTERNAL_CALL_Remove(this, ref rect); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Rect INTERNAL_CALL_Add(RectOffset self, ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Rect INTERNAL_CALL_Remove(RectOffset self, ref Rect rect);
    }

    public sealed partial class GUIStyleState
    {
        public GUIStyleState() { Init(); }
        internal GUIStyleState(GUIStyle sourceStyle, System.IntPtr source) { m_SourceStyle = sourceStyle; m_Ptr = source; }
        ~GUIStyleState() { if (m_SourceStyle == null) Cleanup(); }

        public extern Texture2D background { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Color textColor
        {
            get { Color value; INTERNAL_get_textColor(out value); return value; }
            set { INTERNAL_set_textColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_textColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_textColor(ref Color value);
    }

    public sealed partial class GUIStyle
    {
        private static GUIStyle s_None;

        public GUIStyle(GUIStyle other) { InitCopy(other); }

        // A style that draws nothing but its text, in black, upper left.
        public static GUIStyle none { get { if (s_None == null) s_None = new GUIStyle(); return s_None; } }

        // A style named where a style is expected ("box", "button", …) is the current skin's of that name.
        public static implicit operator GUIStyle(string styleName) { return GUI.skin.GetStyle(styleName); }

        public GUIStyleState normal { get { return State(0); } set { AssignStyleState(0, value.m_Ptr); } }
        public GUIStyleState hover { get { return State(1); } set { AssignStyleState(1, value.m_Ptr); } }
        public GUIStyleState active { get { return State(2); } set { AssignStyleState(2, value.m_Ptr); } }
        public GUIStyleState focused { get { return State(3); } set { AssignStyleState(3, value.m_Ptr); } }
        public GUIStyleState onNormal { get { return State(4); } set { AssignStyleState(4, value.m_Ptr); } }
        public GUIStyleState onHover { get { return State(5); } set { AssignStyleState(5, value.m_Ptr); } }
        public GUIStyleState onActive { get { return State(6); } set { AssignStyleState(6, value.m_Ptr); } }
        public GUIStyleState onFocused { get { return State(7); } set { AssignStyleState(7, value.m_Ptr); } }
        public RectOffset border { get { return Offset(0); } set { AssignRectOffset(0, value.m_Ptr); } }
        public RectOffset margin { get { return Offset(1); } set { AssignRectOffset(1, value.m_Ptr); } }
        public RectOffset padding { get { return Offset(2); } set { AssignRectOffset(2, value.m_Ptr); } }
        public RectOffset overflow { get { return Offset(3); } set { AssignRectOffset(3, value.m_Ptr); } }

        private GUIStyleState State(int index) { return new GUIStyleState(this, GetStyleStatePtr(index)); }
        private RectOffset Offset(int index) { return new RectOffset(this, GetRectOffsetPtr(index)); }

        public extern string name { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Font font { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern ImagePosition imagePosition { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern TextAnchor alignment { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern TextClipping clipping { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int fontSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern FontStyle fontStyle { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool wordWrap { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool richText { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool stretchWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool stretchHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float fixedWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float fixedHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Vector2 contentOffset
        {
            get { Vector2 value; INTERNAL_get_contentOffset(out value); return value; }
            set { INTERNAL_set_contentOffset(ref value); }
        }
        // Where clipped text starts, moved by a text field scrolled sideways.
        internal Vector2 clipOffset
        {
            get { Vector2 value; INTERNAL_get_Internal_clipOffset(out value); return value; }
            set { INTERNAL_set_Internal_clipOffset(ref value); }
        }
        public float lineHeight { get { return Internal_GetLineHeight(this); } }

        // The font of styles without one; null for the built-in font.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetDefaultFont(Font font);
        // When the last click or key came, in seconds: the text cursor blinks from then.
        internal static float cursorFlashOffset { get { return Internal_GetCursorFlashOffset(); } }
        // How many characters of the text fit on one line of the width.
        internal int GetNumCharactersThatFitWithinWidth(string text, float width)
        {
            return Internal_GetNumCharactersThatFitWithinWidth(this, text, width);
        }

        public void Draw(Rect position, GUIContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            GUIUtility.CheckOnGUI();
            Internal_Draw(this, ref position, content, isHover, isActive, on, hasKeyboardFocus);
        }
        // Drawn as the control of that ID: hover and active from the mouse and the hot control.
        public void Draw(Rect position, GUIContent content, int controlID, bool on)
        {
            GUIUtility.CheckOnGUI();
            INTERNAL_CALL_Internal_Draw2(this, ref position, content, controlID, on);
        }
        public void DrawCursor(Rect position, GUIContent content, int controlID, int character)
        {
            GUIUtility.CheckOnGUI();
            if (Event.current.type != EventType.Repaint)
                return;
            Color cursorColor = GUI.skin.settings.cursorColor;
            INTERNAL_CALL_Internal_DrawCursor(this, ref position, content, character, ref cursorColor);
        }
        // A text field of that ID: its background, with keyboard focus the cursor (first equal to last) or
        // the selection between the two characters, then its text over them.
        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter, int lastSelectedCharacter)
        {
            GUIUtility.CheckOnGUI();
            Event current = Event.current;
            if (current.type != EventType.Repaint)
                return;
            bool isHover = position.Contains(current.mousePosition);
            bool isActive = controlID == GUIUtility.hotControl;
            bool hasKeyboardFocus = controlID == GUIUtility.keyboardControl;
            Color cursorColor = GUI.skin.settings.cursorColor;
            Color selectionColor = GUI.skin.settings.selectionColor;
            Internal_DrawWithTextSelection(this, ref position, content, isHover, isActive, false, hasKeyboardFocus, false,
                                           firstSelectedCharacter, lastSelectedCharacter, ref cursorColor, ref selectionColor);
        }
        public Vector2 GetCursorPixelPosition(Rect position, GUIContent content, int cursorStringIndex)
        {
            Vector2 result;
            INTERNAL_CALL_Internal_GetCursorPixelPosition(this, ref position, content, cursorStringIndex, out result);
            return result;
        }
        public int GetCursorStringIndex(Rect position, GUIContent content, Vector2 cursorPixelPosition)
        {
            return INTERNAL_CALL_Internal_GetCursorStringIndex(this, ref position, content, ref cursorPixelPosition);
        }
        public Vector2 CalcSize(GUIContent content) { Vector2 size; Internal_CalcSize(this, content, out size); return size; }
        public float CalcHeight(GUIContent content, float width) { return Internal_CalcHeight(this, content, width); }
        public void CalcMinMaxWidth(GUIContent content, out float minWidth, out float maxWidth)
        {
            Internal_CalcMinMaxWidth(this, content, out minWidth, out maxWidth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitCopy(GUIStyle other);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern System.IntPtr GetStyleStatePtr(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void AssignStyleState(int index, System.IntPtr source);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern System.IntPtr GetRectOffsetPtr(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void AssignRectOffset(int index, System.IntPtr source);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_contentOffset(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_contentOffset(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_Internal_clipOffset(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_Internal_clipOffset(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float Internal_GetLineHeight(GUIStyle style);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float Internal_GetCursorFlashOffset();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetNumCharactersThatFitWithinWidth(GUIStyle style, string text, float width);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Draw(GUIStyle style, ref Rect position, GUIContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_Draw2(GUIStyle style, ref Rect position, GUIContent content, int controlID, bool on);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_DrawCursor(GUIStyle style, ref Rect position, GUIContent content, int character, ref Color cursorColor);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_DrawWithTextSelection(GUIStyle style, ref Rect position, GUIContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition, int firstSelectedCharacter, int lastSelectedCharacter, ref Color cursorColor, ref Color selectionColor);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_GetCursorPixelPosition(GUIStyle style, ref Rect position, GUIContent content, int index, out Vector2 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int INTERNAL_CALL_Internal_GetCursorStringIndex(GUIStyle style, ref Rect position, GUIContent content, ref Vector2 point);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CalcSize(GUIStyle style, GUIContent content, out Vector2 size);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float Internal_CalcHeight(GUIStyle style, GUIContent content, float width);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CalcMinMaxWidth(GUIStyle style, GUIContent content, out float minWidth, out float maxWidth);
    }

    // What a control shows: a text, an image and a tooltip. The native side reads the three fields in
    // this order.
    [System.Runtime.InteropServices.StructLayout(System.Runtime.InteropServices.LayoutKind.Sequential)]
    public class GUIContent
    {
        private string m_Text = "";
        private Texture m_Image;
        private string m_Tooltip = "";
        private static readonly GUIContent s_Text = new GUIContent();

        public static readonly GUIContent none = new GUIContent("");

        public GUIContent() { }
        public GUIContent(string text) { m_Text = text; }
        public GUIContent(Texture image) { m_Image = image; }
        public GUIContent(string text, Texture image) { m_Text = text; m_Image = image; }
        public GUIContent(string text, string tooltip) { m_Text = text; m_Tooltip = tooltip; }
        public GUIContent(GUIContent other) { m_Text = other.m_Text; m_Image = other.m_Image; m_Tooltip = other.m_Tooltip; }

        public string text { get { return m_Text; } set { m_Text = value; } }
        public Texture image { get { return m_Image; } set { m_Image = value; } }
        public string tooltip { get { return m_Tooltip; } set { m_Tooltip = value; } }

        // One shared content for a text, so plain-string controls allocate nothing per call.
        internal static GUIContent Temp(string text)
        {
            s_Text.m_Text = text;
            s_Text.m_Image = null;
            s_Text.m_Tooltip = "";
            return s_Text;
        }
        internal static GUIContent Temp(Texture image)
        {
            s_Text.m_Text = "";
            s_Text.m_Image = image;
            s_Text.m_Tooltip = "";
            return s_Text;
        }
    }

    // How a skin's text fields show their cursor and selection.
    public sealed class GUISettings
    {
        private Color m_CursorColor = new Color(1, 1, 1, 1);
        public Color cursorColor { get { return m_CursorColor; } set { m_CursorColor = value; } }
        private Color m_SelectionColor = new Color(0.24f, 0.49f, 0.91f, 0.65f);
        public Color selectionColor { get { return m_SelectionColor; } set { m_SelectionColor = value; } }
        // Blinks a second of the text cursor, the system's rate.
        public float cursorFlashSpeed { get { return Internal_GetCursorFlashSpeed(); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float Internal_GetCursorFlashSpeed();
    }
}
