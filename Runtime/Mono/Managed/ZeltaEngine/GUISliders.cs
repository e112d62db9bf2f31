// Sliders: a thumb dragged along a track between two values. A press on the track jumps the thumb's
// centre to the mouse; a press on the thumb keeps the point it was taken by under the mouse.
namespace ZeltaEngine
{
    public partial class GUI
    {
        private static readonly int s_SliderHint = "Slider".GetHashCode();
        // Where in the thumb the dragged slider was taken, in pixels from its start.
        private static float s_SliderGrabOffset;

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue)
        {
            return Slider(position, value, leftValue, rightValue, skin.horizontalSlider, skin.horizontalSliderThumb, true);
        }

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue,
                                             GUIStyle slider, GUIStyle thumb)
        {
            return Slider(position, value, leftValue, rightValue, slider, thumb, true);
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue)
        {
            return Slider(position, value, topValue, bottomValue, skin.verticalSlider, skin.verticalSliderThumb, false);
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue,
                                           GUIStyle slider, GUIStyle thumb)
        {
            return Slider(position, value, topValue, bottomValue, slider, thumb, false);
        }

        private static float Slider(Rect position, float value, float start, float end, GUIStyle slider,
                                    GUIStyle thumb, bool horizontal)
        {
            float thumbLength = horizontal
                                    ? (thumb.fixedWidth != 0 ? thumb.fixedWidth : thumb.padding.horizontal)
                                    : (thumb.fixedHeight != 0 ? thumb.fixedHeight : thumb.padding.vertical);
            return Slider(position, value, start, end, thumbLength, slider, thumb, horizontal);
        }

        private static float Slider(Rect position, float value, float start, float end, float thumbLength,
                                    GUIStyle slider, GUIStyle thumb, bool horizontal)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_SliderHint, FocusType.Native, position);
            Rect track = slider.padding.Remove(position);
            float trackStart = horizontal ? track.x : track.y;
            float travel = (horizontal ? track.width : track.height) - thumbLength;
            float fraction = end != start ? (value - start) / (end - start) : 0;
            // A value outside the range, or not a number, shows the thumb at the nearer end (NaN: the start).
            fraction = fraction > 1 ? 1 : fraction > 0 ? fraction : 0;
            float thumbStart = trackStart + fraction * (travel > 0 ? travel : 0);
            Rect thumbRect = horizontal ? new Rect(thumbStart, track.y, thumbLength, track.height)
                                        : new Rect(track.x, thumbStart, track.width, thumbLength);
            Event current = Event.current;
            float mouse = horizontal ? current.mousePosition.x : current.mousePosition.y;
            switch (current.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (!position.Contains(current.mousePosition))
                    break;
                GUIUtility.hotControl = id;
                s_SliderGrabOffset =
                    thumbRect.Contains(current.mousePosition) ? mouse - thumbStart : thumbLength * 0.5f;
                value =
                    MovedSlider(value, SliderValueAt(mouse - s_SliderGrabOffset, trackStart, travel, start, end));
                current.Use();
                break;
            case EventType.MouseDrag:
                if (GUIUtility.hotControl != id)
                    break;
                value =
                    MovedSlider(value, SliderValueAt(mouse - s_SliderGrabOffset, trackStart, travel, start, end));
                current.Use();
                break;
            case EventType.MouseUp:
                ReleasedHotControl(id, current);
                break;
            case EventType.Repaint:
                slider.Draw(position, GUIContent.none, id, false);
                thumb.Draw(thumbRect, GUIContent.none, id, false);
                break;
            }
            return value;
        }

        // A mouse release ends the drag of the control that owns the mouse: true when that was this one.
        private static bool ReleasedHotControl(int id, Event current)
        {
            if (GUIUtility.hotControl != id)
                return false;
            GUIUtility.hotControl = 0;
            current.Use();
            return true;
        }

        private static float MovedSlider(float value, float moved)
        {
            if (moved != value)
                changed = true;
            return moved;
        }

        // The value whose thumb starts at that pixel, within the range.
        private static float SliderValueAt(float thumbStart, float trackStart, float travel, float start,
                                           float end)
        {
            if (!(travel > 0))
                return start;
            float fraction = (thumbStart - trackStart) / travel;
            fraction = fraction > 1 ? 1 : fraction > 0 ? fraction : 0;
            return start + fraction * (end - start);
        }
    }
}
