// A row or column of GUILayout entries. Along its axis the entries follow each other, each pair the
// larger of their facing margins apart; free length first grows the entries towards their largest size,
// and what is left is shared equally by the entries that stretch. Across its axis each entry takes the
// group's length less its margins, within its least and largest size unless it stretches.
using System.Collections.Generic;

namespace ZeltaEngine
{
    internal class GUILayoutGroup : GUILayoutEntry
    {
        internal readonly List<GUILayoutEntry> entries = new List<GUILayoutEntry>();
        internal readonly bool isVertical;
        // The next entry handed out in the events after the layout pass.
        internal int cursor;
        // The group's style's padding: its entries keep it from its edges.
        private readonly int m_PaddingLeft, m_PaddingRight, m_PaddingTop, m_PaddingBottom;

        internal GUILayoutGroup(bool vertical, GUIStyle style, GUILayoutOption[] options)
            : base(0, 0, 0, 0, style, options)
        {
            isVertical = vertical;
            if (style == null)
                return;
            RectOffset padding = style.padding;
            m_PaddingLeft = padding.left;
            m_PaddingRight = padding.right;
            m_PaddingTop = padding.top;
            m_PaddingBottom = padding.bottom;
        }

        // The entry the layout pass made at this point of the group.
        internal GUILayoutEntry Next()
        {
            if (cursor < entries.Count)
                return entries[cursor++];
            throw new System.ArgumentException(
                "GUILayout: this " + Event.current.type + " event asks for more controls than the Layout event made (" +
                entries.Count + " in this group). Show the same GUILayout controls in every event of a pass, or " +
                "decide what to show before the Layout event.");
        }

        internal override void CalcWidth() { Measure(false, m_PaddingLeft + m_PaddingRight); }
        internal override void CalcHeight() { Measure(true, m_PaddingTop + m_PaddingBottom); }
        internal override void SetHorizontal(float x, float width)
        {
            base.SetHorizontal(x, width);
            PlaceEntries(false, x + m_PaddingLeft, width - m_PaddingLeft - m_PaddingRight);
        }
        internal override void SetVertical(float y, float height)
        {
            base.SetVertical(y, height);
            PlaceEntries(true, y + m_PaddingTop, height - m_PaddingTop - m_PaddingBottom);
        }

        private void Measure(bool vertical, float padding)
        {
            float min, max;
            bool stretch;
            MeasureEntries(vertical, out min, out max, out stretch);
            SetMeasure(vertical, min + padding, max + padding, stretch);
            ApplyOptions(vertical);
        }

        // The entries' own measures, then their least and largest length together along the axis given,
        // margins included; the group stretches when one of them does.
        protected void MeasureEntries(bool vertical, out float min, out float max, out bool stretch)
        {
            min = max = 0;
            stretch = false;
            int count = entries.Count;
            for (int i = 0; i < count; ++i)
            {
                GUILayoutEntry entry = entries[i];
                entry.Measure(vertical);
                stretch |= entry.Stretches(vertical);
                if (vertical == isVertical)
                {
                    float gap = Gap(vertical, i);
                    min += gap + entry.Min(vertical);
                    max += gap + entry.Max(vertical);
                }
                else
                {
                    float margins = entry.MarginBefore(vertical) + entry.MarginAfter(vertical);
                    min = System.Math.Max(min, entry.Min(vertical) + margins);
                    max = System.Math.Max(max, entry.Max(vertical) + margins);
                }
            }
            if (vertical == isVertical && count > 0)
            {
                min += entries[count - 1].MarginAfter(vertical);
                max += entries[count - 1].MarginAfter(vertical);
            }
        }

        // Before entry i along the axis: its own margin from the group's edge, or the larger of the two
        // facing margins from the entry before it.
        private float Gap(bool vertical, int i)
        {
            int before = entries[i].MarginBefore(vertical);
            return i == 0 ? before : System.Math.Max(entries[i - 1].MarginAfter(vertical), before);
        }

        protected void PlaceEntries(bool vertical, float start, float length)
        {
            if (vertical != isVertical)
            {
                foreach (GUILayoutEntry entry in entries)
                {
                    float before = entry.MarginBefore(vertical);
                    float available = length - before - entry.MarginAfter(vertical);
                    float size = entry.Stretches(vertical) ? available : System.Math.Min(available, entry.Max(vertical));
                    entry.Place(vertical, start + before, System.Math.Max(size, entry.Min(vertical)));
                }
                return;
            }
            int count = entries.Count;
            float used = count > 0 ? entries[count - 1].MarginAfter(vertical) : 0, growth = 0;
            int stretching = 0;
            for (int i = 0; i < count; ++i)
            {
                GUILayoutEntry entry = entries[i];
                used += Gap(vertical, i) + entry.Min(vertical);
                growth += System.Math.Max(0, entry.Max(vertical) - entry.Min(vertical));
                if (entry.Stretches(vertical))
                    ++stretching;
            }
            float free = System.Math.Max(0, length - used);
            float grown = growth > 0 ? System.Math.Min(1, free / growth) : 0;
            float share = stretching > 0 && free > growth ? (free - growth) / stretching : 0;
            float position = start;
            for (int i = 0; i < count; ++i)
            {
                GUILayoutEntry entry = entries[i];
                float min = entry.Min(vertical);
                float size = min + System.Math.Max(0, entry.Max(vertical) - min) * grown;
                if (entry.Stretches(vertical))
                    size += share;
                position += Gap(vertical, i);
                entry.Place(vertical, position, size);
                position += size;
            }
        }
    }
}
