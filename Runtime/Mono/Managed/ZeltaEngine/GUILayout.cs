// GUI controls placed by the layout pass instead of by rectangles: each takes the next rectangle of its
// group (GUILayoutUtility), measured from its content and style and shaped by the options given.
namespace ZeltaEngine
{
    public partial class GUILayout
    {
        // ---- labels and boxes ----
        public static void Label(string text, params GUILayoutOption[] options) { Label(GUIContent.Temp(text), GUI.skin.label, options); }
        public static void Label(Texture image, params GUILayoutOption[] options) { Label(GUIContent.Temp(image), GUI.skin.label, options); }
        public static void Label(GUIContent content, params GUILayoutOption[] options) { Label(content, GUI.skin.label, options); }
        public static void Label(string text, GUIStyle style, params GUILayoutOption[] options) { Label(GUIContent.Temp(text), style, options); }
        public static void Label(Texture image, GUIStyle style, params GUILayoutOption[] options) { Label(GUIContent.Temp(image), style, options); }
        public static void Label(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            GUI.Label(GUILayoutUtility.GetRect(content, style, options), content, style);
        }

        public static void Box(string text, params GUILayoutOption[] options) { Box(GUIContent.Temp(text), GUI.skin.box, options); }
        public static void Box(Texture image, params GUILayoutOption[] options) { Box(GUIContent.Temp(image), GUI.skin.box, options); }
        public static void Box(GUIContent content, params GUILayoutOption[] options) { Box(content, GUI.skin.box, options); }
        public static void Box(string text, GUIStyle style, params GUILayoutOption[] options) { Box(GUIContent.Temp(text), style, options); }
        public static void Box(Texture image, GUIStyle style, params GUILayoutOption[] options) { Box(GUIContent.Temp(image), style, options); }
        public static void Box(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            GUI.Box(GUILayoutUtility.GetRect(content, style, options), content, style);
        }

        // ---- buttons and toggles ----
        public static bool Button(string text, params GUILayoutOption[] options) { return Button(GUIContent.Temp(text), GUI.skin.button, options); }
        public static bool Button(Texture image, params GUILayoutOption[] options) { return Button(GUIContent.Temp(image), GUI.skin.button, options); }
        public static bool Button(GUIContent content, params GUILayoutOption[] options) { return Button(content, GUI.skin.button, options); }
        public static bool Button(string text, GUIStyle style, params GUILayoutOption[] options) { return Button(GUIContent.Temp(text), style, options); }
        public static bool Button(Texture image, GUIStyle style, params GUILayoutOption[] options) { return Button(GUIContent.Temp(image), style, options); }
        public static bool Button(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            return GUI.Button(GUILayoutUtility.GetRect(content, style, options), content, style);
        }

        public static bool Toggle(bool value, string text, params GUILayoutOption[] options) { return Toggle(value, GUIContent.Temp(text), GUI.skin.toggle, options); }
        public static bool Toggle(bool value, Texture image, params GUILayoutOption[] options) { return Toggle(value, GUIContent.Temp(image), GUI.skin.toggle, options); }
        public static bool Toggle(bool value, GUIContent content, params GUILayoutOption[] options) { return Toggle(value, content, GUI.skin.toggle, options); }
        public static bool Toggle(bool value, string text, GUIStyle style, params GUILayoutOption[] options) { return Toggle(value, GUIContent.Temp(text), style, options); }
        public static bool Toggle(bool value, Texture image, GUIStyle style, params GUILayoutOption[] options) { return Toggle(value, GUIContent.Temp(image), style, options); }
        public static bool Toggle(bool value, GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            return GUI.Toggle(GUILayoutUtility.GetRect(content, style, options), value, content, style);
        }

        // ---- text fields: measured from the text they show ----
        public static string TextField(string text, params GUILayoutOption[] options) { return TextField(text, -1, GUI.skin.textField, options); }
        public static string TextField(string text, int maxLength, params GUILayoutOption[] options) { return TextField(text, maxLength, GUI.skin.textField, options); }
        public static string TextField(string text, GUIStyle style, params GUILayoutOption[] options) { return TextField(text, -1, style, options); }
        public static string TextField(string text, int maxLength, GUIStyle style, params GUILayoutOption[] options)
        {
            return GUI.TextField(TextRect(text, style, options), text, maxLength, style);
        }

        public static string TextArea(string text, params GUILayoutOption[] options) { return TextArea(text, -1, GUI.skin.textArea, options); }
        public static string TextArea(string text, int maxLength, params GUILayoutOption[] options) { return TextArea(text, maxLength, GUI.skin.textArea, options); }
        public static string TextArea(string text, GUIStyle style, params GUILayoutOption[] options) { return TextArea(text, -1, style, options); }
        public static string TextArea(string text, int maxLength, GUIStyle style, params GUILayoutOption[] options)
        {
            return GUI.TextArea(TextRect(text, style, options), text, maxLength, style);
        }

        public static string PasswordField(string password, char maskChar, params GUILayoutOption[] options) { return PasswordField(password, maskChar, -1, GUI.skin.textField, options); }
        public static string PasswordField(string password, char maskChar, int maxLength, params GUILayoutOption[] options) { return PasswordField(password, maskChar, maxLength, GUI.skin.textField, options); }
        public static string PasswordField(string password, char maskChar, GUIStyle style, params GUILayoutOption[] options) { return PasswordField(password, maskChar, -1, style, options); }
        // Measured by its mask, so that the field's size does not tell the password's letters.
        public static string PasswordField(string password, char maskChar, int maxLength, GUIStyle style, params GUILayoutOption[] options)
        {
            string shown = new string(maskChar, password != null ? password.Length : 0);
            return GUI.PasswordField(TextRect(shown, style, options), password, maskChar, maxLength, style);
        }

        private static Rect TextRect(string text, GUIStyle style, GUILayoutOption[] options)
        {
            return GUILayoutUtility.GetRect(GUIContent.Temp(text != null ? text : ""), style, options);
        }

        // ---- sliders and scrollbars: as long as their group lets them be ----
        public static float HorizontalSlider(float value, float leftValue, float rightValue, params GUILayoutOption[] options)
        {
            return HorizontalSlider(value, leftValue, rightValue, GUI.skin.horizontalSlider, GUI.skin.horizontalSliderThumb, options);
        }
        public static float HorizontalSlider(float value, float leftValue, float rightValue, GUIStyle slider, GUIStyle thumb,
                                             params GUILayoutOption[] options)
        {
            return GUI.HorizontalSlider(BarRect(slider, true, options), value, leftValue, rightValue, slider, thumb);
        }

        public static float VerticalSlider(float value, float topValue, float bottomValue, params GUILayoutOption[] options)
        {
            return VerticalSlider(value, topValue, bottomValue, GUI.skin.verticalSlider, GUI.skin.verticalSliderThumb, options);
        }
        public static float VerticalSlider(float value, float topValue, float bottomValue, GUIStyle slider, GUIStyle thumb,
                                           params GUILayoutOption[] options)
        {
            return GUI.VerticalSlider(BarRect(slider, false, options), value, topValue, bottomValue, slider, thumb);
        }

        public static float HorizontalScrollbar(float value, float size, float leftValue, float rightValue,
                                                params GUILayoutOption[] options)
        {
            return HorizontalScrollbar(value, size, leftValue, rightValue, GUI.skin.horizontalScrollbar, options);
        }
        public static float HorizontalScrollbar(float value, float size, float leftValue, float rightValue, GUIStyle style,
                                                params GUILayoutOption[] options)
        {
            return GUI.HorizontalScrollbar(BarRect(style, true, options), value, size, leftValue, rightValue, style);
        }

        public static float VerticalScrollbar(float value, float size, float topValue, float bottomValue,
                                              params GUILayoutOption[] options)
        {
            return VerticalScrollbar(value, size, topValue, bottomValue, GUI.skin.verticalScrollbar, options);
        }
        public static float VerticalScrollbar(float value, float size, float topValue, float bottomValue, GUIStyle style,
                                              params GUILayoutOption[] options)
        {
            return GUI.VerticalScrollbar(BarRect(style, false, options), value, size, topValue, bottomValue, style);
        }

        // A bar a line of its style thick that stretches along its length.
        private static Rect BarRect(GUIStyle style, bool horizontal, GUILayoutOption[] options)
        {
            GUILayoutEntry entry = null;
            if (GUILayoutUtility.isLayoutEvent)
            {
                Vector2 size = style.CalcSize(GUIContent.none);
                float thickness = horizontal ? size.y : size.x;
                entry = horizontal ? new GUILayoutEntry(size.x, thickness, style, options)
                                   : new GUILayoutEntry(thickness, size.y, style, options);
                entry.StretchAlong(!horizontal);
            }
            return GUILayoutUtility.Add(entry);
        }

        // ---- toolbars and selection grids ----
        public static int Toolbar(int selected, string[] texts, params GUILayoutOption[] options) { return Toolbar(selected, GUI.Contents(texts), GUI.skin.button, options); }
        public static int Toolbar(int selected, Texture[] images, params GUILayoutOption[] options) { return Toolbar(selected, GUI.Contents(images), GUI.skin.button, options); }
        public static int Toolbar(int selected, GUIContent[] contents, params GUILayoutOption[] options) { return Toolbar(selected, contents, GUI.skin.button, options); }
        public static int Toolbar(int selected, string[] texts, GUIStyle style, params GUILayoutOption[] options) { return Toolbar(selected, GUI.Contents(texts), style, options); }
        public static int Toolbar(int selected, Texture[] images, GUIStyle style, params GUILayoutOption[] options) { return Toolbar(selected, GUI.Contents(images), style, options); }
        public static int Toolbar(int selected, GUIContent[] contents, GUIStyle style, params GUILayoutOption[] options)
        {
            if (contents == null)
                throw new System.ArgumentNullException("contents");
            return SelectionGrid(selected, contents, contents.Length, style, options);
        }

        public static int SelectionGrid(int selected, string[] texts, int xCount, params GUILayoutOption[] options) { return SelectionGrid(selected, GUI.Contents(texts), xCount, GUI.skin.button, options); }
        public static int SelectionGrid(int selected, Texture[] images, int xCount, params GUILayoutOption[] options) { return SelectionGrid(selected, GUI.Contents(images), xCount, GUI.skin.button, options); }
        public static int SelectionGrid(int selected, GUIContent[] contents, int xCount, params GUILayoutOption[] options) { return SelectionGrid(selected, contents, xCount, GUI.skin.button, options); }
        public static int SelectionGrid(int selected, string[] texts, int xCount, GUIStyle style, params GUILayoutOption[] options) { return SelectionGrid(selected, GUI.Contents(texts), xCount, style, options); }
        public static int SelectionGrid(int selected, Texture[] images, int xCount, GUIStyle style, params GUILayoutOption[] options) { return SelectionGrid(selected, GUI.Contents(images), xCount, style, options); }
        // Every cell as large as the largest content needs; the grid stretches across its group.
        public static int SelectionGrid(int selected, GUIContent[] contents, int xCount, GUIStyle style, params GUILayoutOption[] options)
        {
            if (contents == null)
                throw new System.ArgumentNullException("contents");
            Rect position = new Rect(0, 0, 1, 1);
            if (xCount > 0 && contents.Length > 0)
                position = GUILayoutUtility.Add(GUILayoutUtility.isLayoutEvent ? GridEntry(contents, xCount, style, options) : null);
            return GUI.SelectionGrid(position, selected, contents, xCount, style);
        }

        private static GUILayoutEntry GridEntry(GUIContent[] contents, int xCount, GUIStyle style, GUILayoutOption[] options)
        {
            Vector2 cell = Vector2.zero;
            foreach (GUIContent content in contents)
                cell = Vector2.Max(cell, style.CalcSize(content));
            int columns = System.Math.Min(xCount, contents.Length), rows = (contents.Length + xCount - 1) / xCount;
            RectOffset margin = style.margin;
            float width = columns * cell.x + (columns - 1) * System.Math.Max(margin.left, margin.right);
            float height = rows * cell.y + (rows - 1) * System.Math.Max(margin.top, margin.bottom);
            GUILayoutEntry entry = new GUILayoutEntry(width, height, style, options);
            entry.StretchAlong(false);
            return entry;
        }
    }
}
