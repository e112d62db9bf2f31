// Toolbars and selection grids: a row, or rows, of buttons of which one is selected; a release on another
// over the one pressed selects it.
namespace ZeltaEngine
{
    public partial class GUI
    {
        private static readonly int s_SelectionGridHint = "SelectionGrid".GetHashCode();

        public static int Toolbar(Rect position, int selected, string[] texts) { return Toolbar(position, selected, Contents(texts), skin.button); }
        public static int Toolbar(Rect position, int selected, Texture[] images) { return Toolbar(position, selected, Contents(images), skin.button); }
        public static int Toolbar(Rect position, int selected, GUIContent[] contents) { return Toolbar(position, selected, contents, skin.button); }
        public static int Toolbar(Rect position, int selected, string[] texts, GUIStyle style) { return Toolbar(position, selected, Contents(texts), style); }
        public static int Toolbar(Rect position, int selected, Texture[] images, GUIStyle style) { return Toolbar(position, selected, Contents(images), style); }
        // All the buttons on one row.
        public static int Toolbar(Rect position, int selected, GUIContent[] contents, GUIStyle style)
        {
            if (contents == null)
                throw new System.ArgumentNullException("contents");
            return SelectionGrid(position, selected, contents, contents.Length, style);
        }

        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount) { return SelectionGrid(position, selected, Contents(texts), xCount, skin.button); }
        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount) { return SelectionGrid(position, selected, Contents(images), xCount, skin.button); }
        public static int SelectionGrid(Rect position, int selected, GUIContent[] contents, int xCount) { return SelectionGrid(position, selected, contents, xCount, skin.button); }
        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount, GUIStyle style) { return SelectionGrid(position, selected, Contents(texts), xCount, style); }
        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount, GUIStyle style) { return SelectionGrid(position, selected, Contents(images), xCount, style); }
        // xCount buttons a row, as many rows as they need, split by the style's margins.
        public static int SelectionGrid(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            if (contents == null)
                throw new System.ArgumentNullException("contents");
            int id = GUIUtility.GetControlID(s_SelectionGridHint, FocusType.Native, position);
            int count = contents.Length;
            if (count == 0)
                return selected;
            if (xCount <= 0)
            {
                Debug.LogError("A selection grid needs at least one button a row, not " + xCount);
                return selected;
            }
            Event current = Event.current;
            int under = GridCellAt(position, count, xCount, style, current.mousePosition);
            switch (current.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (under < 0)
                    break;
                GUIUtility.hotControl = id;
                current.Use();
                break;
            case EventType.MouseDrag:
                if (GUIUtility.hotControl == id)
                    current.Use();
                break;
            case EventType.MouseUp:
                if (ReleasedHotControl(id, current) && under >= 0 && under != selected)
                {
                    selected = under;
                    changed = true;
                }
                break;
            case EventType.Repaint:
                for (int i = 0; i < count; ++i)
                    style.Draw(GridCell(position, count, xCount, style, i), contents[i], i == under,
                               i == under && GUIUtility.hotControl == id, i == selected, false);
                break;
            }
            return selected;
        }

        // The rectangle of the cell with that index.
        private static Rect GridCell(Rect position, int count, int xCount, GUIStyle style, int index)
        {
            int rows = (count + xCount - 1) / xCount;
            float spacingX = System.Math.Max(style.margin.left, style.margin.right);
            float spacingY = System.Math.Max(style.margin.top, style.margin.bottom);
            float width = (position.width - (xCount - 1) * spacingX) / xCount;
            float height = (position.height - (rows - 1) * spacingY) / rows;
            return new Rect(position.x + (index % xCount) * (width + spacingX),
                            position.y + (index / xCount) * (height + spacingY), width, height);
        }

        // The index of the cell under the point; -1 for none (outside, or between cells).
        private static int GridCellAt(Rect position, int count, int xCount, GUIStyle style, Vector2 point)
        {
            for (int i = 0; i < count; ++i)
                if (GridCell(position, count, xCount, style, i).Contains(point))
                    return i;
            return -1;
        }

        internal static GUIContent[] Contents(string[] texts)
        {
            if (texts == null)
                throw new System.ArgumentNullException("texts");
            GUIContent[] contents = new GUIContent[texts.Length];
            for (int i = 0; i < texts.Length; ++i)
                contents[i] = new GUIContent(texts[i]);
            return contents;
        }

        internal static GUIContent[] Contents(Texture[] images)
        {
            if (images == null)
                throw new System.ArgumentNullException("images");
            GUIContent[] contents = new GUIContent[images.Length];
            for (int i = 0; i < images.Length; ++i)
                contents[i] = new GUIContent(images[i]);
            return contents;
        }
    }
}
