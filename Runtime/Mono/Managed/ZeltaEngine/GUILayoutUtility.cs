// The GUILayout pass. In the Layout event of each OnGUI call (and each window function) the GUILayout
// calls add entries to groups, and at its end the groups are measured and placed; the events after it
// hand the same entries' rectangles out again, in the same order. What one pass made is kept per
// behaviour (BeginGUI's instance ID) and per window, until their next Layout event.
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace ZeltaEngine
{
    public partial class GUILayoutUtility
    {
        // One behaviour's or window's layout: its top-level group, the groups open now, its areas (placed
        // by their own rectangles, outside the flow) and the entry last handed out.
        internal sealed class LayoutCache
        {
            internal GUILayoutGroup topLevel;
            internal readonly List<GUILayoutGroup> open = new List<GUILayoutGroup>();
            internal readonly List<GUILayoutGroup> areas = new List<GUILayoutGroup>();
            internal int areaCursor;
            internal GUILayoutEntry last;
            // A layout window's options, from its declaration.
            internal GUILayoutOption[] windowOptions;
            // When its last Layout event began, counted in Layout events.
            internal int lastBegun;

            internal GUILayoutGroup Top { get { return open[open.Count - 1]; } }

            // A Layout event starts the groups afresh; the other events go through them from the start.
            internal void Begin(bool layout, GUIStyle style, GUILayoutOption[] options)
            {
                if (layout)
                {
                    lastBegun = ++s_LayoutsBegun;
                    topLevel = new GUILayoutGroup(true, style, options);
                    areas.Clear();
                }
                else if (topLevel == null)
                    topLevel = new GUILayoutGroup(true, style, options);
                topLevel.cursor = 0;
                open.Clear();
                open.Add(topLevel);
                areaCursor = 0;
                last = null;
            }

            internal GUILayoutGroup NextArea()
            {
                if (areaCursor < areas.Count)
                    return areas[areaCursor++];
                throw new System.ArgumentException("GUILayout: this " + Event.current.type +
                                                   " event begins more areas than the Layout event did (" +
                                                   areas.Count + ").");
            }

            // Lays the top-level group out in a rectangle of that size, placed at the origin.
            internal void LayOut(float width, float height)
            {
                topLevel.CalcWidth();
                topLevel.SetHorizontal(0, width);
                topLevel.CalcHeight();
                topLevel.SetVertical(0, height);
            }
        }

        private static readonly Dictionary<int, LayoutCache> s_BehaviourLayouts = new Dictionary<int, LayoutCache>();
        // Layout events begun so far, by every behaviour and window.
        private static int s_LayoutsBegun;
        private static readonly Dictionary<int, LayoutCache> s_WindowLayouts = new Dictionary<int, LayoutCache>();
        // The layout of the OnGUI call or window function running; null when it does not use layout.
        private static LayoutCache s_Current;
        // A rectangle for the Layout event, where nothing is placed yet.
        private static readonly Rect kLayoutRect = new Rect(0, 0, 1, 1);

        internal static bool isLayoutEvent { get { return Event.current.type == EventType.Layout; } }

        internal static void BeginBehaviour(int instanceID, bool useLayout)
        {
            s_Current = useLayout ? Cache(s_BehaviourLayouts, instanceID) : null;
            if (s_Current != null)
                s_Current.Begin(isLayoutEvent, null, null);
        }

        internal static void EndBehaviour()
        {
            LayoutCache cache = s_Current;
            s_Current = null;
            if (cache == null || !isLayoutEvent)
                return;
            ReportUnbalanced(cache);
            if (cache.topLevel.entries.Count > 0)
                cache.LayOut(Screen.width, Screen.height);
        }

        // A window function's layout: a forced window lays its contents out at its own size, any other
        // grows to fit them. Returns the layout running outside the window, to be given back to EndWindow.
        internal static object BeginWindow(int windowID, GUIStyle style)
        {
            LayoutCache outer = s_Current;
            s_Current = Cache(s_WindowLayouts, windowID);
            s_Current.Begin(isLayoutEvent, style, s_Current.windowOptions);
            return outer;
        }

        internal static void EndWindow(int windowID, bool forceRect, float width, float height)
        {
            LayoutCache cache = s_Current;
            if (cache == null || !isLayoutEvent)
                return;
            ReportUnbalanced(cache);
            GUILayoutGroup contents = cache.topLevel;
            contents.CalcWidth();
            float laidWidth = forceRect ? width : System.Math.Max(width, contents.minWidth);
            contents.SetHorizontal(0, laidWidth);
            contents.CalcHeight();
            float laidHeight = forceRect ? height : System.Math.Max(height, contents.minHeight);
            contents.SetVertical(0, laidHeight);
            if (laidWidth != width || laidHeight != height)
            {
                Rect placed = GetWindowRect(windowID);
                MoveWindow(windowID, new Rect(placed.x, placed.y, laidWidth, laidHeight));
            }
        }

        internal static void RestoreOuter(object outer) { s_Current = (LayoutCache)outer; }

        // Leaving OnGUI early (ExitGUI, an exception) drops the groups left open, so the next call starts
        // clean.
        internal static void ResetStacks()
        {
            if (s_Current != null)
            {
                s_Current.open.Clear();
                s_Current.open.Add(s_Current.topLevel);
            }
            s_Current = null;
        }

        internal static void SetWindowOptions(int windowID, GUILayoutOption[] options)
        {
            Cache(s_WindowLayouts, windowID).windowOptions = options;
        }

        private static LayoutCache Cache(Dictionary<int, LayoutCache> caches, int id)
        {
            LayoutCache cache;
            if (!caches.TryGetValue(id, out cache))
            {
                if (caches.Count >= 64 && (caches.Count & (caches.Count - 1)) == 0)
                    DropUnused(caches);
                cache = new LayoutCache();
                cache.lastBegun = s_LayoutsBegun;
                caches.Add(id, cache);
            }
            return cache;
        }

        // A layout is needed only from its Layout event to the end of that GUI pass, and every behaviour
        // and window of a pass begins one: those that did not begin one among the last (as many as there
        // are layouts) belong to behaviours and windows gone or no longer shown. Checked each time the
        // count reaches a power of two, so that destroyed behaviours do not pile up.
        private static void DropUnused(Dictionary<int, LayoutCache> caches)
        {
            int oldest = s_LayoutsBegun - caches.Count;
            List<int> unused = new List<int>();
            foreach (KeyValuePair<int, LayoutCache> pair in caches)
                if (pair.Value.lastBegun < oldest)
                    unused.Add(pair.Key);
            foreach (int id in unused)
                caches.Remove(id);
        }

        private static void ReportUnbalanced(LayoutCache cache)
        {
            if (cache.open.Count != 1)
                Debug.LogError("GUILayout: " + (cache.open.Count - 1) +
                               " group(s) begun (BeginHorizontal, BeginVertical, BeginScrollView) were not ended.");
        }

        // The layout of the running call; GUILayout needs one.
        internal static LayoutCache Current()
        {
            GUIUtility.CheckOnGUI();
            if (s_Current == null)
                throw new System.ArgumentException(
                    "GUILayout is off here: this behaviour's useGUILayout is false, so no Layout event runs for it. " +
                    "Turn useGUILayout on, or use GUI's controls with rectangles.");
            return s_Current;
        }

        // ---- entries ----

        // The rectangle of a control showing that content in that style.
        public static Rect GetRect(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            LayoutCache cache = Current();
            if (isLayoutEvent)
            {
                cache.Top.entries.Add(new GUILayoutContentEntry(content, style, options, style.CalcSize(content)));
                return kLayoutRect;
            }
            return NextRect(cache);
        }

        public static Rect GetRect(float width, float height, params GUILayoutOption[] options)
        {
            return GetRect(width, width, height, height, GUIStyle.none, options);
        }
        public static Rect GetRect(float width, float height, GUIStyle style, params GUILayoutOption[] options)
        {
            return GetRect(width, width, height, height, style, options);
        }
        public static Rect GetRect(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                   params GUILayoutOption[] options)
        {
            return GetRect(minWidth, maxWidth, minHeight, maxHeight, GUIStyle.none, options);
        }
        public static Rect GetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style,
                                   params GUILayoutOption[] options)
        {
            return Add(new GUILayoutEntry(minWidth, maxWidth, minHeight, maxHeight, style, options));
        }

        // The rectangle of the last control, group or area ended; (0, 0, 1, 1) in the Layout event.
        public static Rect GetLastRect()
        {
            LayoutCache cache = Current();
            return isLayoutEvent || cache.last == null ? kLayoutRect : cache.last.rect;
        }

        // An entry made by the caller in the Layout event, else the next entry's rectangle.
        internal static Rect Add(GUILayoutEntry entry)
        {
            LayoutCache cache = Current();
            if (isLayoutEvent)
            {
                cache.Top.entries.Add(entry);
                return kLayoutRect;
            }
            return NextRect(cache);
        }

        private static Rect NextRect(LayoutCache cache)
        {
            GUILayoutEntry entry = cache.Top.Next();
            if (entry is GUILayoutGroup)
                throw new System.ArgumentException("GUILayout: the Layout event began a group where this " +
                                                   Event.current.type + " event shows a control.");
            cache.last = entry;
            return entry.rect;
        }

        // ---- groups ----

        // In the Layout event the group the caller made (null in the other events), added to the open
        // group; in the other events the group the Layout event made here.
        internal static GUILayoutGroup BeginGroup(GUILayoutGroup madeForLayout)
        {
            LayoutCache cache = Current();
            GUILayoutGroup group = madeForLayout;
            if (isLayoutEvent)
                cache.Top.entries.Add(group);
            else
            {
                group = cache.Top.Next() as GUILayoutGroup;
                if (group == null)
                    throw new System.ArgumentException("GUILayout: this " + Event.current.type +
                                                       " event begins a group where the Layout event had a control.");
                group.cursor = 0;
            }
            cache.open.Add(group);
            return group;
        }

        internal static GUILayoutGroup EndGroup()
        {
            LayoutCache cache = Current();
            if (cache.open.Count <= 1)
                throw new System.ArgumentException("GUILayout: a group ended that was not begun.");
            GUILayoutGroup group = cache.Top;
            cache.open.RemoveAt(cache.open.Count - 1);
            cache.last = group;
            return group;
        }

        // An area: a column placed at its own rectangle, laid out as soon as it ends.
        internal static GUILayoutGroup BeginArea(Rect screenRect, GUIStyle style)
        {
            LayoutCache cache = Current();
            GUILayoutGroup area;
            if (isLayoutEvent)
            {
                area = new GUILayoutGroup(true, style, null);
                area.rect = new Rect(0, 0, screenRect.width, screenRect.height);
                cache.areas.Add(area);
            }
            else
            {
                area = cache.NextArea();
                area.cursor = 0;
            }
            cache.open.Add(area);
            return area;
        }

        internal static void EndArea()
        {
            GUILayoutGroup area = EndGroup();
            if (!isLayoutEvent)
                return;
            float width = area.rect.width, height = area.rect.height;
            area.CalcWidth();
            area.SetHorizontal(0, width);
            area.CalcHeight();
            area.SetVertical(0, height);
        }

        // ---- windows ----

        // The window's rectangle; all zero for a window not shown.
        internal static Rect GetWindowRect(int windowID) { return Internal_GetWindowRect(windowID); }
        internal static void MoveWindow(int windowID, Rect rect) { INTERNAL_CALL_Internal_MoveWindow(windowID, ref rect); }
        // The rectangle that holds every window.
        internal static Rect windowsBounds { get { return GetWindowsBounds(); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Rect Internal_GetWindowRect(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Rect GetWindowsBounds();
    }
}
