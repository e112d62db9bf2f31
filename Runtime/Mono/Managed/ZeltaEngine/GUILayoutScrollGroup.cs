// A GUILayout scroll view: a column of entries laid out at their own size (the view the scroll view
// moves over), shown through a rectangle that its group places like any other entry. The rectangle
// stretches both ways and needs no more than a small view of its contents; a scrollbar takes its width
// or height from the rectangle when the contents do not fit.
namespace ZeltaEngine
{
    internal sealed class GUILayoutScrollGroup : GUILayoutGroup
    {
        private const float kLeastView = 32;

        // The contents' laid-out size: the scroll view's view rectangle.
        internal float contentWidth, contentHeight;
        private readonly bool m_AlwaysHorizontal, m_AlwaysVertical;
        private readonly float m_HorizontalBarHeight, m_VerticalBarWidth;
        private float m_ContentMinWidth, m_ContentMinHeight;

        internal GUILayoutScrollGroup(bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle horizontalScrollbar,
                                      GUIStyle verticalScrollbar, GUIStyle background, GUILayoutOption[] options)
            : base(true, background, options)
        {
            m_AlwaysHorizontal = alwaysShowHorizontal;
            m_AlwaysVertical = alwaysShowVertical;
            m_HorizontalBarHeight = horizontalScrollbar.fixedHeight;
            m_VerticalBarWidth = verticalScrollbar.fixedWidth;
        }

        internal override void CalcWidth() { MeasureView(false); }
        internal override void CalcHeight() { MeasureView(true); }

        // The contents' least size is kept for placing them; the view itself needs only a little of it,
        // and the scrollbar across the axis when that is always shown.
        private void MeasureView(bool vertical)
        {
            float contentMin, max;
            bool stretch;
            MeasureEntries(vertical, out contentMin, out max, out stretch);
            if (vertical)
                m_ContentMinHeight = contentMin;
            else
                m_ContentMinWidth = contentMin;
            float bar = vertical ? m_HorizontalBarHeight : m_VerticalBarWidth;
            bool alwaysShown = vertical ? m_AlwaysHorizontal : m_AlwaysVertical;
            SetMeasure(vertical, System.Math.Min(contentMin, kLeastView) + (alwaysShown ? bar : 0), max + bar, true);
            ApplyOptions(vertical);
        }

        internal override void SetHorizontal(float x, float width)
        {
            rect.x = x;
            rect.width = width;
            PlaceContentsAcross(m_AlwaysVertical ? width - m_VerticalBarWidth : width);
        }

        // The scrollbars as GUI.BeginScrollView will show them; a vertical one narrows the contents, which
        // are then measured again, as narrower wrapped text is taller.
        internal override void SetVertical(float y, float height)
        {
            rect.y = y;
            rect.height = height;
            float viewWidth = rect.width, viewHeight = height;
            bool vertical = m_AlwaysVertical || m_ContentMinHeight > viewHeight;
            if (vertical)
                viewWidth -= m_VerticalBarWidth;
            if (m_AlwaysHorizontal || m_ContentMinWidth > viewWidth)
                viewHeight -= m_HorizontalBarHeight;
            if (!vertical && m_ContentMinHeight > viewHeight)
            {
                vertical = true;
                viewWidth -= m_VerticalBarWidth;
            }
            if (vertical && !m_AlwaysVertical)
            {
                PlaceContentsAcross(viewWidth);
                float max;
                bool stretch;
                MeasureEntries(true, out m_ContentMinHeight, out max, out stretch);
            }
            contentHeight = System.Math.Max(m_ContentMinHeight, viewHeight);
            PlaceEntries(true, 0, contentHeight);
        }

        private void PlaceContentsAcross(float viewWidth)
        {
            contentWidth = System.Math.Max(m_ContentMinWidth, viewWidth);
            PlaceEntries(false, 0, contentWidth);
        }
    }
}
