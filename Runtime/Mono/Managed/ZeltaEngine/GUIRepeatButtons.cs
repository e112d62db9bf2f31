// Repeat buttons: true in every event of a pass while the button is held with the mouse over it, for
// controls that act as long as they are pressed (scroll arrows, a throttle).
namespace ZeltaEngine
{
    public partial class GUI
    {
        private static readonly int s_RepeatButtonHint = "RepeatButton".GetHashCode();

        public static bool RepeatButton(Rect position, string text) { return RepeatButton(position, GUIContent.Temp(text), skin.button); }
        public static bool RepeatButton(Rect position, Texture image) { return RepeatButton(position, GUIContent.Temp(image), skin.button); }
        public static bool RepeatButton(Rect position, GUIContent content) { return RepeatButton(position, content, skin.button); }
        public static bool RepeatButton(Rect position, string text, GUIStyle style) { return RepeatButton(position, GUIContent.Temp(text), style); }
        public static bool RepeatButton(Rect position, Texture image, GUIStyle style) { return RepeatButton(position, GUIContent.Temp(image), style); }
        public static bool RepeatButton(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_RepeatButtonHint, FocusType.Native, position);
            Event current = Event.current;
            bool over = position.Contains(current.mousePosition);
            switch (current.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (!over)
                    return false;
                GUIUtility.hotControl = id;
                current.Use();
                return true;
            case EventType.MouseDrag:
                if (GUIUtility.hotControl != id)
                    return false;
                current.Use();
                return over;
            case EventType.MouseUp:
                ReleasedHotControl(id, current);
                return false;
            case EventType.Repaint:
                style.Draw(position, content, id, false);
                return GUIUtility.hotControl == id && over;
            }
            return false;
        }
    }

    public partial class GUILayout
    {
        public static bool RepeatButton(string text, params GUILayoutOption[] options) { return RepeatButton(GUIContent.Temp(text), GUI.skin.button, options); }
        public static bool RepeatButton(Texture image, params GUILayoutOption[] options) { return RepeatButton(GUIContent.Temp(image), GUI.skin.button, options); }
        public static bool RepeatButton(GUIContent content, params GUILayoutOption[] options) { return RepeatButton(content, GUI.skin.button, options); }
        public static bool RepeatButton(string text, GUIStyle style, params GUILayoutOption[] options) { return RepeatButton(GUIContent.Temp(text), style, options); }
        public static bool RepeatButton(Texture image, GUIStyle style, params GUILayoutOption[] options) { return RepeatButton(GUIContent.Temp(image), style, options); }
        public static bool RepeatButton(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            return GUI.RepeatButton(GUILayoutUtility.GetRect(content, style, options), content, style);
        }
    }
}
