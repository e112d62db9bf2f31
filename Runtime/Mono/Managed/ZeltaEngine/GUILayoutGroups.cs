// GUILayout's groups (rows and columns), areas, scroll views, spaces and windows.
namespace ZeltaEngine
{
    public partial class GUILayout
    {
        // ---- rows and columns ----
        public static void BeginHorizontal(params GUILayoutOption[] options) { BeginGroup(false, GUIContent.none, GUIStyle.none, options); }
        public static void BeginHorizontal(GUIStyle style, params GUILayoutOption[] options) { BeginGroup(false, GUIContent.none, style, options); }
        public static void BeginHorizontal(string text, GUIStyle style, params GUILayoutOption[] options) { BeginGroup(false, GUIContent.Temp(text), style, options); }
        public static void BeginHorizontal(Texture image, GUIStyle style, params GUILayoutOption[] options) { BeginGroup(false, GUIContent.Temp(image), style, options); }
        public static void BeginHorizontal(GUIContent content, GUIStyle style, params GUILayoutOption[] options) { BeginGroup(false, content, style, options); }
        public static void EndHorizontal() { GUILayoutUtility.EndGroup(); }

        public static void BeginVertical(params GUILayoutOption[] options) { BeginGroup(true, GUIContent.none, GUIStyle.none, options); }
        public static void BeginVertical(GUIStyle style, params GUILayoutOption[] options) { BeginGroup(true, GUIContent.none, style, options); }
        public static void BeginVertical(string text, GUIStyle style, params GUILayoutOption[] options) { BeginGroup(true, GUIContent.Temp(text), style, options); }
        public static void BeginVertical(Texture image, GUIStyle style, params GUILayoutOption[] options) { BeginGroup(true, GUIContent.Temp(image), style, options); }
        public static void BeginVertical(GUIContent content, GUIStyle style, params GUILayoutOption[] options) { BeginGroup(true, content, style, options); }
        public static void EndVertical() { GUILayoutUtility.EndGroup(); }

        // The style draws the group's background behind its entries, which keep its padding.
        private static void BeginGroup(bool vertical, GUIContent content, GUIStyle style, GUILayoutOption[] options)
        {
            GUILayoutGroup group = GUILayoutUtility.BeginGroup(
                GUILayoutUtility.isLayoutEvent ? new GUILayoutGroup(vertical, style, options) : null);
            if (Event.current.type == EventType.Repaint && !ReferenceEquals(style, GUIStyle.none))
                style.Draw(group.rect, content, false, false, false, false);
        }

        // ---- areas: a column at a rectangle of its own, its contents placed relative to it ----
        public static void BeginArea(Rect screenRect) { BeginArea(screenRect, GUIContent.none, GUIStyle.none); }
        public static void BeginArea(Rect screenRect, string text) { BeginArea(screenRect, GUIContent.Temp(text), GUIStyle.none); }
        public static void BeginArea(Rect screenRect, Texture image) { BeginArea(screenRect, GUIContent.Temp(image), GUIStyle.none); }
        public static void BeginArea(Rect screenRect, GUIContent content) { BeginArea(screenRect, content, GUIStyle.none); }
        public static void BeginArea(Rect screenRect, GUIStyle style) { BeginArea(screenRect, GUIContent.none, style); }
        public static void BeginArea(Rect screenRect, string text, GUIStyle style) { BeginArea(screenRect, GUIContent.Temp(text), style); }
        public static void BeginArea(Rect screenRect, Texture image, GUIStyle style) { BeginArea(screenRect, GUIContent.Temp(image), style); }
        public static void BeginArea(Rect screenRect, GUIContent content, GUIStyle style)
        {
            GUILayoutUtility.BeginArea(screenRect, style);
            GUI.BeginGroup(screenRect, content, style);
        }

        public static void EndArea()
        {
            GUILayoutUtility.EndArea();
            GUI.EndGroup();
        }

        // ---- scroll views ----
        public static Vector2 BeginScrollView(Vector2 scrollPosition, params GUILayoutOption[] options)
        {
            return BeginScrollView(scrollPosition, false, false, GUI.skin.horizontalScrollbar, GUI.skin.verticalScrollbar, GUI.skin.scrollView, options);
        }
        public static Vector2 BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              params GUILayoutOption[] options)
        {
            return BeginScrollView(scrollPosition, alwaysShowHorizontal, alwaysShowVertical, GUI.skin.horizontalScrollbar,
                                   GUI.skin.verticalScrollbar, GUI.skin.scrollView, options);
        }
        public static Vector2 BeginScrollView(Vector2 scrollPosition, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                              params GUILayoutOption[] options)
        {
            return BeginScrollView(scrollPosition, false, false, horizontalScrollbar, verticalScrollbar, GUI.skin.scrollView, options);
        }
        public static Vector2 BeginScrollView(Vector2 scrollPosition, GUIStyle style, params GUILayoutOption[] options)
        {
            return BeginScrollView(scrollPosition, false, false, GUI.skin.horizontalScrollbar, GUI.skin.verticalScrollbar, style, options);
        }
        // The view is as large as its contents laid out in a column; the scroll view itself takes what its
        // group gives it (it stretches both ways unless the options say otherwise).
        public static Vector2 BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar, GUIStyle background,
                                              params GUILayoutOption[] options)
        {
            bool layout = GUILayoutUtility.isLayoutEvent;
            GUILayoutScrollGroup group = (GUILayoutScrollGroup)GUILayoutUtility.BeginGroup(
                layout ? new GUILayoutScrollGroup(alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar,
                                                  verticalScrollbar, background, options)
                       : null);
            // Nothing is placed in the Layout event: the scroll position must not be clamped to an empty view.
            if (layout)
                return scrollPosition;
            return GUI.BeginScrollView(group.rect, scrollPosition, new Rect(0, 0, group.contentWidth, group.contentHeight),
                                       alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar,
                                       background);
        }

        public static void EndScrollView()
        {
            GUILayoutUtility.EndGroup();
            if (!GUILayoutUtility.isLayoutEvent)
                GUI.EndScrollView();
        }

        // ---- spaces ----
        // A gap of that many pixels along the group, with no margins of its own.
        public static void Space(float pixels)
        {
            GUILayoutEntry entry = null;
            if (GUILayoutUtility.isLayoutEvent)
                entry = GUILayoutUtility.Current().Top.isVertical ? new GUILayoutEntry(0, pixels, null, null)
                                                                  : new GUILayoutEntry(pixels, 0, null, null);
            GUILayoutUtility.Add(entry);
        }

        // A gap that takes a share of the group's free length.
        public static void FlexibleSpace()
        {
            GUILayoutEntry entry = null;
            if (GUILayoutUtility.isLayoutEvent)
            {
                entry = new GUILayoutEntry(0, 0, null, null);
                entry.StretchAlong(GUILayoutUtility.Current().Top.isVertical);
            }
            GUILayoutUtility.Add(entry);
        }

        // ---- windows ----
        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, string text, params GUILayoutOption[] options)
        {
            return Window(id, screenRect, func, GUIContent.Temp(text), GUI.skin.window, options);
        }
        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, Texture image, params GUILayoutOption[] options)
        {
            return Window(id, screenRect, func, GUIContent.Temp(image), GUI.skin.window, options);
        }
        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, GUIContent content, params GUILayoutOption[] options)
        {
            return Window(id, screenRect, func, content, GUI.skin.window, options);
        }
        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, string text, GUIStyle style, params GUILayoutOption[] options)
        {
            return Window(id, screenRect, func, GUIContent.Temp(text), style, options);
        }
        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, Texture image, GUIStyle style, params GUILayoutOption[] options)
        {
            return Window(id, screenRect, func, GUIContent.Temp(image), style, options);
        }
        // A window whose function lays its contents out with GUILayout, inside the style's padding; the
        // window grows to hold them (never shrinks below the rectangle given).
        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, GUIContent content, GUIStyle style,
                                  params GUILayoutOption[] options)
        {
            GUIUtility.CheckOnGUI();
            GUILayoutUtility.SetWindowOptions(id, options);
            return GUI.DoLayoutWindow(id, screenRect, func, content, style);
        }
    }
}
