// The skin: the styles of the built-in controls and the text-cursor settings. A skin stored before it
// had some of these styles loads them as made here.
namespace ZeltaEngine
{
    public sealed class GUISkin : ScriptableObject
    {
        public GUIStyle box = Make("box", TextAnchor.UpperCenter, 4);
        public GUIStyle label = Make("label", TextAnchor.UpperLeft, 3);
        public GUIStyle button = Make("button", TextAnchor.MiddleCenter, 4);
        public GUIStyle toggle = Make("toggle", TextAnchor.UpperLeft, 3);
        public GUIStyle textField = Make("textfield", TextAnchor.UpperLeft, 3);
        public GUIStyle textArea = MakeTextArea();
        public GUIStyle window = Make("window", TextAnchor.UpperCenter, 8);
        public GUIStyle horizontalSlider = MakeBar("horizontalslider", 0, 12);
        public GUIStyle horizontalSliderThumb = MakeBar("horizontalsliderthumb", 10, 12);
        public GUIStyle verticalSlider = MakeBar("verticalslider", 12, 0);
        public GUIStyle verticalSliderThumb = MakeBar("verticalsliderthumb", 12, 10);
        // A scrollbar's thumb is as long as the part shown: only its thickness is fixed.
        public GUIStyle horizontalScrollbar = MakeBar("horizontalscrollbar", 0, 15);
        public GUIStyle horizontalScrollbarThumb = MakeBar("horizontalscrollbarthumb", 0, 15);
        public GUIStyle verticalScrollbar = MakeBar("verticalscrollbar", 15, 0);
        public GUIStyle verticalScrollbarThumb = MakeBar("verticalscrollbarthumb", 15, 0);
        public GUIStyle scrollView = Make("scrollview", TextAnchor.UpperLeft, 0);
        private readonly GUISettings m_Settings = new GUISettings();

        public GUISettings settings { get { return m_Settings; } }

        public GUISkin()
        {
        }

        // The GUI's fallback when the built-in resources carry no skin: the engine's own, so no script is
        // warned about it.
        internal GUISkin(bool managedOnly) : base(managedOnly)
        {
        }

        // The skin's style of that name, whatever its case; GUIStyle.none, with the reason logged, when
        // the skin has none.
        public GUIStyle GetStyle(string styleName)
        {
            if (styleName != null)
                foreach (GUIStyle style in styles)
                    if (style != null && string.Equals(style.name, styleName, System.StringComparison.OrdinalIgnoreCase))
                        return style;
            // A skin made without its engine object (new GUISkin) has no name to give.
            Debug.LogError("Unable to find style '" + styleName + "' in skin '" + (this ? name : "") + "'");
            return GUIStyle.none;
        }

        private GUIStyle[] styles
        {
            get
            {
                return new GUIStyle[] { box, label, button, toggle, textField, textArea, window, horizontalSlider,
                                        horizontalSliderThumb, verticalSlider, verticalSliderThumb,
                                        horizontalScrollbar, horizontalScrollbarThumb, verticalScrollbar,
                                        verticalScrollbarThumb, scrollView };
            }
        }

        // White text inside even padding; the game skin's backgrounds come with its resource.
        private static GUIStyle Make(string name, TextAnchor alignment, int padding)
        {
            GUIStyle style = new GUIStyle();
            style.name = name;
            style.alignment = alignment;
            style.padding = new RectOffset(padding, padding, padding, padding);
            foreach (GUIStyleState state in new GUIStyleState[] { style.normal, style.hover, style.active, style.focused, style.onNormal, style.onHover, style.onActive, style.onFocused })
                state.textColor = new Color(1, 1, 1, 1);
            return style;
        }

        // A text field whose lines wrap at its width.
        private static GUIStyle MakeTextArea()
        {
            GUIStyle style = Make("textarea", TextAnchor.UpperLeft, 3);
            style.wordWrap = true;
            return style;
        }

        // A track or thumb of fixed thickness (0: as the control's rectangle gives), stretching along its
        // length only.
        private static GUIStyle MakeBar(string name, float fixedWidth, float fixedHeight)
        {
            GUIStyle style = Make(name, TextAnchor.UpperLeft, 0);
            style.fixedWidth = fixedWidth;
            style.fixedHeight = fixedHeight;
            style.stretchWidth = fixedWidth == 0;
            style.stretchHeight = fixedHeight == 0;
            return style;
        }
    }
}
