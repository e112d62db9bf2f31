// One rectangle of a GUILayout pass: what it measured (its least and largest size and whether it takes
// a share of free length, per axis), the margins it keeps from its neighbours, and where the pass put it.
// The pass measures widths first, places them, then measures heights at those widths (word-wrapped text
// is taller when narrower) and places them.
namespace ZeltaEngine
{
    internal class GUILayoutEntry
    {
        internal float minWidth, maxWidth, minHeight, maxHeight;
        internal bool stretchWidth, stretchHeight;
        internal Rect rect;
        internal int marginLeft, marginRight, marginTop, marginBottom;
        // The script's options, which override what was measured.
        protected readonly GUILayoutOption[] m_Options;

        internal GUILayoutEntry(float width, float height, GUIStyle style, GUILayoutOption[] options)
            : this(width, width, height, height, style, options)
        {
        }

        internal GUILayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style,
                                GUILayoutOption[] options)
        {
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            if (style != null)
            {
                RectOffset margin = style.margin;
                marginLeft = margin.left;
                marginRight = margin.right;
                marginTop = margin.top;
                marginBottom = margin.bottom;
                // A style of fixed size keeps it.
                stretchWidth = style.stretchWidth && style.fixedWidth == 0;
                stretchHeight = style.stretchHeight && style.fixedHeight == 0;
            }
            m_Options = options;
            ApplyOptions(false);
            ApplyOptions(true);
        }

        internal virtual void CalcWidth() { }
        internal virtual void CalcHeight() { }
        internal virtual void SetHorizontal(float x, float width)
        {
            rect.x = x;
            rect.width = width;
        }
        internal virtual void SetVertical(float y, float height)
        {
            rect.y = y;
            rect.height = height;
        }

        // Controls that fill their length whatever their style says (sliders, bars, grids); the script's
        // options still have the last word.
        internal void StretchAlong(bool vertical)
        {
            SetMeasure(vertical, Min(vertical), Max(vertical), true);
            ApplyOptions(vertical);
        }

        // The same measures by axis, so that groups lay out rows and columns with one piece of code.
        internal float Min(bool vertical) { return vertical ? minHeight : minWidth; }
        internal float Max(bool vertical) { return vertical ? maxHeight : maxWidth; }
        internal bool Stretches(bool vertical) { return vertical ? stretchHeight : stretchWidth; }
        internal int MarginBefore(bool vertical) { return vertical ? marginTop : marginLeft; }
        internal int MarginAfter(bool vertical) { return vertical ? marginBottom : marginRight; }
        internal void Measure(bool vertical)
        {
            if (vertical)
                CalcHeight();
            else
                CalcWidth();
        }
        internal void Place(bool vertical, float start, float length)
        {
            if (vertical)
                SetVertical(start, length);
            else
                SetHorizontal(start, length);
        }
        protected void SetMeasure(bool vertical, float min, float max, bool stretch)
        {
            if (vertical)
            {
                minHeight = min;
                maxHeight = max;
                stretchHeight = stretch;
            }
            else
            {
                minWidth = min;
                maxWidth = max;
                stretchWidth = stretch;
            }
        }

        // A fixed size neither grows nor shrinks; a largest size stops the entry stretching past it.
        protected void ApplyOptions(bool vertical)
        {
            if (m_Options == null)
                return;
            float min = Min(vertical), max = Max(vertical);
            bool stretch = Stretches(vertical);
            int axis = vertical ? 1 : 0;
            foreach (GUILayoutOption option in m_Options)
            {
                if (option == null || ((int)option.type & 1) != axis)
                    continue;
                switch ((int)option.type >> 1)
                {
                case GUILayoutOption.kFixed:
                    min = max = option.value;
                    stretch = false;
                    break;
                case GUILayoutOption.kMin:
                    min = option.value;
                    if (max < min)
                        max = min;
                    break;
                case GUILayoutOption.kMax:
                    max = option.value;
                    if (min > max)
                        min = max;
                    stretch = false;
                    break;
                case GUILayoutOption.kStretch:
                    stretch = option.value != 0;
                    break;
                }
            }
            SetMeasure(vertical, min, max, stretch);
        }
    }

    // A control's entry, measured by its style from its content. Word-wrapped text keeps its content, as
    // its height is only known once its width is.
    internal sealed class GUILayoutContentEntry : GUILayoutEntry
    {
        private readonly GUIStyle m_Style;
        private readonly GUIContent m_WrappedContent;

        internal GUILayoutContentEntry(GUIContent content, GUIStyle style, GUILayoutOption[] options, Vector2 size)
            : base(size.x, size.x, size.y, size.y, style, options)
        {
            if (!style.wordWrap)
                return;
            m_Style = style;
            m_WrappedContent = new GUIContent(content);
            float least, largest;
            style.CalcMinMaxWidth(content, out least, out largest);
            minWidth = least;
            maxWidth = largest;
            ApplyOptions(false);
        }

        internal override void CalcHeight()
        {
            if (m_WrappedContent == null)
                return;
            minHeight = maxHeight = m_Style.CalcHeight(m_WrappedContent, rect.width);
            ApplyOptions(true);
        }
    }
}
