// Scroll views: a window onto a larger view rectangle, moved by its scrollbars and the mouse wheel.
namespace ZeltaEngine
{
    public partial class GUI
    {
        private static readonly int s_ScrollViewHint = "ScrollView".GetHashCode();
        private const float kScrollWheelStep = 20;

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              bool alwaysShowHorizontal, bool alwaysShowVertical)
        {
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                                   skin.horizontalScrollbar, skin.verticalScrollbar, skin.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false, horizontalScrollbar,
                                   verticalScrollbar, GUIStyle.none);
        }

        // The scrollbars show when the view is larger than the position (or always, when asked) and take
        // their fixed height and width from it. The scroll position comes back clamped to the view.
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                              GUIStyle background)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_ScrollViewHint, FocusType.Passive);
            Rect clip = position;
            bool showVertical = alwaysShowVertical || viewRect.height > clip.height;
            if (showVertical)
                clip.width -= verticalScrollbar.fixedWidth;
            bool showHorizontal = alwaysShowHorizontal || viewRect.width > clip.width;
            if (showHorizontal)
                clip.height -= horizontalScrollbar.fixedHeight;
            if (!showVertical && viewRect.height > clip.height)
            {
                showVertical = true;
                clip.width -= verticalScrollbar.fixedWidth;
            }
            Vector2 maxScroll = new Vector2(System.Math.Max(0, viewRect.width - clip.width),
                                            System.Math.Max(0, viewRect.height - clip.height));
            Event current = Event.current;
            if (current.GetTypeForControl(id) == EventType.ScrollWheel && clip.Contains(current.mousePosition))
            {
                scrollPosition += current.delta * kScrollWheelStep;
                current.Use();
            }
            scrollPosition = ClampedScroll(scrollPosition, maxScroll);
            if (current.type == EventType.Repaint && !ReferenceEquals(background, GUIStyle.none))
                background.Draw(position, GUIContent.none, id, false);
            if (showHorizontal)
                scrollPosition.x = Scrollbar(new Rect(position.x, clip.yMax, clip.width, horizontalScrollbar.fixedHeight),
                                             scrollPosition.x, clip.width, 0, viewRect.width, horizontalScrollbar, true);
            if (showVertical)
                scrollPosition.y = Scrollbar(new Rect(clip.xMax, position.y, verticalScrollbar.fixedWidth, clip.height),
                                             scrollPosition.y, clip.height, 0, viewRect.height, verticalScrollbar, false);
            // Whole pixels, so that scrolled text and images stay sharp.
            Vector2 offset = new Vector2(Mathf.Round(-scrollPosition.x - viewRect.x), Mathf.Round(-scrollPosition.y - viewRect.y));
            GUIClip.Push(clip, offset, Vector2.zero, false);
            return scrollPosition;
        }

        public static void EndScrollView()
        {
            GUIUtility.CheckOnGUI();
            GUIClip.Pop();
        }

        // The scroll position between 0 and the largest that still fills the view.
        private static Vector2 ClampedScroll(Vector2 scroll, Vector2 max)
        {
            return new Vector2(scroll.x > max.x ? max.x : scroll.x > 0 ? scroll.x : 0,
                               scroll.y > max.y ? max.y : scroll.y > 0 ? scroll.y : 0);
        }

        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue)
        {
            return Scrollbar(position, value, size, leftValue, rightValue, skin.horizontalScrollbar, true);
        }

        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle style)
        {
            return Scrollbar(position, value, size, leftValue, rightValue, style, true);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue)
        {
            return Scrollbar(position, value, size, topValue, bottomValue, skin.verticalScrollbar, false);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue, GUIStyle style)
        {
            return Scrollbar(position, value, size, topValue, bottomValue, style, false);
        }

        // A slider whose thumb is as long, relative to the bar, as size is relative to the range; the value
        // goes from start up to end less size. The thumb is the skin's scrollbar thumb.
        private static float Scrollbar(Rect position, float value, float size, float start, float end, GUIStyle style, bool horizontal)
        {
            float barLength = horizontal ? position.width : position.height;
            float range = end - start;
            float thumbLength = range > 0 && size < range ? barLength * size / range : barLength;
            GUIStyle thumb = horizontal ? skin.horizontalScrollbarThumb : skin.verticalScrollbarThumb;
            return Slider(position, value, start, end - size, thumbLength, style, thumb, horizontal);
        }
    }
}
