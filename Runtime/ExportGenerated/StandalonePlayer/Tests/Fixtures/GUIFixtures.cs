using System;
using System.Collections.Generic;
using ZeltaEngine;

namespace TestGame
{
    // A HUD as a game writes it: a label, a button that logs its clicks and a text field.
    public class GUIHud : MonoBehaviour
    {
        public static List<string> Log = new List<string>();
        public static string typed = "";
        public static int repaints;

        void OnGUI()
        {
            if (Event.current.type == EventType.Repaint)
                repaints++;
            GUI.Label(new Rect(10, 10, 100, 20), "Frame " + repaints);
            if (GUI.Button(new Rect(10, 40, 80, 30), "Paint"))
                Log.Add("Paint clicked");
            string before = typed;
            GUI.changed = false;
            typed = GUI.TextField(new Rect(10, 80, 120, 24), typed);
            if (GUI.changed)
                Log.Add("typed " + typed + " (was " + before + ")");
        }
    }

    // A draggable window holding a button; logs the button's clicks and where the window is.
    public class GUIWindowed : MonoBehaviour
    {
        public static List<string> Log = new List<string>();
        public static Rect position = new Rect(200, 10, 120, 80);
        public static bool probeLayout;
        public static string layoutSeen;

        void OnGUI()
        {
            position = GUI.Window(7, position, Contents, "Tools");
            if (probeLayout && Event.current.type == EventType.Repaint)
            {
                probeLayout = false;
                layoutSeen = GUIFixture.WindowLayout();
            }
        }

        void Contents(int id)
        {
            if (GUI.Button(new Rect(10, 30, 100, 30), "Inside"))
                Log.Add("window " + id + " button; skin " + !ReferenceEquals(GUI.skin, null));
            GUI.DragWindow(new Rect(0, 0, 120, 20));
        }
    }

    // A button whose OnGUI leaves early on a mouse press when told to: through GUIUtility.ExitGUI, or by
    // throwing an error of its own.
    public class GUIExiting : MonoBehaviour
    {
        public static string leaveNextPress = "";
        public static int clicks;

        void OnGUI()
        {
            if (Event.current.type == EventType.MouseDown && leaveNextPress.Length > 0)
            {
                string how = leaveNextPress;
                leaveNextPress = "";
                if (how == "exit")
                    GUIUtility.ExitGUI();
                throw new InvalidOperationException("OnGUI gave up");
            }
            if (GUI.Button(new Rect(10, 40, 80, 30), "Go"))
                clicks++;
        }
    }

    // One board of controls at a time, picked by the test; what the controls gave is logged.
    public class GUIControlsBoard : MonoBehaviour
    {
        public static List<string> Log = new List<string>();
        public static string board = "";

        void OnGUI()
        {
            switch (board)
            {
            case "nested groups": NestedGroups(); break;
            case "lone end group": GUI.EndGroup(); break;
            case "slider": Slider(true); break;
            case "vertical slider": Slider(false); break;
            case "scroll view": ScrollView(); break;
            case "lone end scroll view": GUI.EndScrollView(); break;
            case "toolbar": Selection(GUI.Toolbar(new Rect(10, 10, 300, 20), (int)value, new[] { "A", "B", "C" }, new GUIStyle())); break;
            case "selection grid": Selection(GUI.SelectionGrid(new Rect(10, 10, 200, 40), (int)value, new[] { "A", "B", "C", "D" }, 2, new GUIStyle())); break;
            case "text area": Typed(GUI.TextArea(new Rect(10, 80, 120, 60), typed, new GUIStyle())); break;
            case "text field": Typed(GUI.TextField(new Rect(10, 80, 120, 24), typed, new GUIStyle())); break;
            case "password field": Typed(GUI.PasswordField(new Rect(10, 80, 120, 24), typed, '*', new GUIStyle())); break;
            case "scrollbar":
                float scrolled = GUI.HorizontalScrollbar(new Rect(10, 10, 200, 15), value, 25, 0, 100, new GUIStyle());
                if (scrolled != value)
                    Log.Add("value " + scrolled);
                value = scrolled;
                break;
            case "null toolbar": Log.Add(Try(() => GUI.Toolbar(new Rect(10, 10, 300, 20), 0, (string[])null))); break;
            case "repeat button":
                EventType type = Event.current.type; // the button uses the event it answers
                if (GUI.RepeatButton(new Rect(10, 10, 100, 20), "Hold", new GUIStyle()))
                    Log.Add("held " + type);
                break;
            }
        }

        // What the text controls give, line breaks shown as "|".
        public static string typed = "";
        static void Typed(string text)
        {
            if (text != typed)
                Log.Add("typed " + text.Replace("\n", "|"));
            typed = text;
        }

        static void Selection(int selected)
        {
            if (selected != (int)value)
                Log.Add("selected " + selected);
            value = selected;
        }

        static string Try(Action action)
        {
            try { action(); return "ok"; }
            catch (Exception e) { return e.GetType().Name; }
        }

        // A view 100 high over 400 with 15-pixel scrollbars, scrolled by value, a button in it at y 300.
        static void ScrollView()
        {
            GUIStyle horizontal = new GUIStyle(), vertical = new GUIStyle();
            horizontal.fixedHeight = 15;
            vertical.fixedWidth = 15;
            Vector2 scrolled = GUI.BeginScrollView(new Rect(10, 20, 200, 100), new Vector2(0, value),
                                                   new Rect(0, 0, 180, 400), horizontal, vertical);
            if (scrolled.y != value)
                Log.Add("scrolled to " + scrolled.y);
            value = scrolled.y;
            if (GUI.Button(new Rect(0, 300, 100, 20), "Deep"))
                Log.Add("deep button");
            GUI.EndScrollView();
        }

        // A 0…1 slider 210 pixels long with a 10-pixel thumb (0…10 upright), logging each value it gives.
        public static float value;
        static void Slider(bool horizontal)
        {
            GUIStyle track = new GUIStyle(), thumb = new GUIStyle();
            GUI.changed = false;
            if (horizontal)
            {
                thumb.fixedWidth = 10;
                value = GUI.HorizontalSlider(new Rect(20, 40, 210, 20), value, 0, 1, track, thumb);
            }
            else
            {
                thumb.fixedHeight = 10;
                value = GUI.VerticalSlider(new Rect(20, 40, 20, 210), value, 0, 10, track, thumb);
            }
            if (GUI.changed)
                Log.Add("value " + value);
        }

        static void NestedGroups()
        {
            GUI.BeginGroup(new Rect(50, 50, 300, 300));
            GUI.BeginGroup(new Rect(100, 100, 100, 100));
            if (Event.current.type == EventType.Repaint)
            {
                Vector2 origin = GUIUtility.GUIToScreenPoint(Vector2.zero);
                Log.Add("button drawn at " + origin.x + "," + origin.y);
            }
            if (GUI.Button(new Rect(0, 0, 20, 20), "In"))
                Log.Add("nested button");
            GUI.EndGroup();
            GUI.EndGroup();
        }
    }

    // One control at a time, picked by the test, given no style: it takes the skin's, whose sizes here
    // differ from a new skin's so that what the control does shows which style it took. What the control
    // gave is logged.
    public class GUISkinnedControls : MonoBehaviour
    {
        public static List<string> Log = new List<string>();
        public static string control = "";
        public static string text = "";
        public static float value;
        static GUISkin s_Skin;

        static GUISkin Skin()
        {
            if (s_Skin != null)
                return s_Skin;
            s_Skin = (GUISkin)ScriptableObject.CreateInstance(typeof(GUISkin));
            s_Skin.horizontalSliderThumb.fixedWidth = 50;
            s_Skin.verticalSliderThumb.fixedHeight = 50;
            s_Skin.horizontalScrollbar.padding.left = 50;
            s_Skin.horizontalScrollbar.fixedHeight = 40;
            s_Skin.verticalScrollbar.padding.top = 50;
            s_Skin.verticalScrollbar.fixedWidth = 40;
            s_Skin.textArea.padding.left = 40;
            return s_Skin;
        }

        void OnGUI()
        {
            GUI.skin = Skin();
            float given = value;
            switch (control)
            {
            case "horizontal slider": given = GUI.HorizontalSlider(new Rect(20, 40, 250, 20), value, 0, 1); break;
            case "vertical slider": given = GUI.VerticalSlider(new Rect(20, 40, 20, 250), value, 0, 1); break;
            case "horizontal scrollbar": given = GUI.HorizontalScrollbar(new Rect(10, 10, 250, 15), value, 25, 0, 100); break;
            case "vertical scrollbar": given = GUI.VerticalScrollbar(new Rect(10, 10, 15, 250), value, 25, 0, 100); break;
            case "scroll view":
                given = GUI.BeginScrollView(new Rect(10, 20, 200, 100), new Vector2(0, value), new Rect(0, 0, 180, 400)).y;
                GUI.EndScrollView();
                break;
            case "text area":
                string typed = GUI.TextArea(new Rect(10, 80, 200, 60), text);
                if (typed != text)
                    Log.Add("typed " + typed);
                text = typed;
                break;
            }
            if (given != value)
                Log.Add("value " + given);
            value = given;
        }
    }

    // A skin as stored before skins had text-area, slider, scrollbar and scroll-view styles; its button
    // is told apart by its name and padding.
    [Serializable]
    public class SkinOfSixStyles
    {
        public GUIStyle box = new GUIStyle(), label = new GUIStyle(), button = new GUIStyle(), toggle = new GUIStyle(),
                        textField = new GUIStyle(), window = new GUIStyle();

        public SkinOfSixStyles()
        {
            button.name = "stored button";
            button.padding = new RectOffset(7, 7, 7, 7);
        }
    }

    // The style, offset and event records and the GUI state as scripts reach them; each answers with a text.
    public static class GUIFixture
    {
        public static void LeaveNextPress(string how) { GUIExiting.leaveNextPress = how; }
        public static string ExitingClicks() { return GUIExiting.clicks.ToString(); }

        public static void ResetHud() { GUIHud.Log.Clear(); GUIHud.typed = ""; GUIHud.repaints = 0; }
        public static string[] HudLog() { return GUIHud.Log.ToArray(); }
        public static string Repaints() { return GUIHud.repaints.ToString(); }
        public static void ShowBoard(string board, float value)
        {
            GUIControlsBoard.board = board;
            GUIControlsBoard.value = value;
            GUIControlsBoard.typed = "";
            GUIControlsBoard.Log.Clear();
        }
        public static string[] BoardLog() { return GUIControlsBoard.Log.ToArray(); }
        public static void ShowSkinnedControl(string control)
        {
            GUISkinnedControls.control = control;
            GUISkinnedControls.value = 0;
            GUISkinnedControls.text = "abcdef";
            GUISkinnedControls.Log.Clear();
        }
        public static string[] SkinnedControlLog() { return GUISkinnedControls.Log.ToArray(); }
        // The skin's button, then "name fixedWidth fixedHeight wordWrap" of each newer style, and what
        // GetStyle finds by a name in other case and by an unknown one.
        public static string[] DescribeSkin(GUISkin skin)
        {
            List<string> lines = new List<string>();
            lines.Add(skin.button.name + " " + skin.button.padding.left);
            foreach (GUIStyle style in new[] { skin.textArea, skin.horizontalSlider, skin.horizontalSliderThumb,
                                               skin.verticalSlider, skin.verticalSliderThumb, skin.horizontalScrollbar,
                                               skin.horizontalScrollbarThumb, skin.verticalScrollbar,
                                               skin.verticalScrollbarThumb, skin.scrollView })
                lines.Add(style.name + " " + style.fixedWidth + " " + style.fixedHeight + " " + style.wordWrap);
            lines.Add(ReferenceEquals(skin.GetStyle("HorizontalSliderThumb"), skin.horizontalSliderThumb) + " " +
                      ReferenceEquals(skin.GetStyle("no such style"), GUIStyle.none));
            return lines.ToArray();
        }
        public static string[] WindowLog() { return GUIWindowed.Log.ToArray(); }
        public static string WindowPosition() { return Of(GUIWindowed.position); }

        static string Of(Rect r) { return r.x + "," + r.y + "," + r.width + "," + r.height; }

        static string Try(Action action)
        {
            try { action(); return "ok"; }
            catch (Exception e) { return e.GetType().Name + ": " + e.Message; }
        }

        public static string Offsets()
        {
            RectOffset offset = new RectOffset(2, 3, 5, 7);
            Rect rect = new Rect(10, 20, 30, 40);
            return offset.horizontal + " " + offset.vertical + " " + Of(offset.Add(rect)) + " " +
                   Of(offset.Remove(offset.Add(rect)));
        }

        // A state and an offset read from a style share its record; an assigned one is copied.
        public static string Styles()
        {
            GUIStyle style = new GUIStyle();
            GUIStyleState fresh = new GUIStyleState();
            string defaults = (fresh.background == null) + " " + fresh.textColor.r + "," + fresh.textColor.a;
            style.normal.textColor = new Color(1, 0.5f, 0, 1);
            style.padding.left = 6;
            style.name = "hud";
            style.alignment = TextAnchor.MiddleCenter;
            style.wordWrap = true;
            GUIStyle copy = new GUIStyle(style);
            style.padding = new RectOffset(1, 1, 1, 1);
            return defaults + " " + copy.normal.textColor.g + " " + copy.padding.left + " " + copy.name + " " +
                   copy.alignment + " " + copy.wordWrap + " " + style.padding.left + " " + (copy.font == null);
        }

        public static string Events()
        {
            Event e = new Event();
            string fresh = e.rawType + " " + e.commandName.Length;
            e.type = EventType.KeyDown;
            e.character = 'z';
            e.keyCode = KeyCode.Escape;
            e.commandName = "";
            e.mousePosition = new Vector2(3, 4);
            Event copy = new Event(e);
            e.Use();
            // A key compared as games write it, through the current event.
            Event.current = copy;
            bool escape = Event.current.keyCode == KeyCode.Escape;
            Event.current = null;
            return fresh + " " + e.rawType + " " + copy.type + " " + copy.character + " " + copy.keyCode + " " + escape +
                   " '" + copy.commandName + "' " + copy.mousePosition.x + "," + copy.mousePosition.y;
        }

        // Settings written through the element bindings and read back; the layer picks the texture.
        public static string Elements(GUIText text, GUITexture texture, GUILayer layer)
        {
            text.text = "Score";
            text.anchor = TextAnchor.MiddleCenter;
            text.alignment = TextAlignment.Center;
            text.pixelOffset = new Vector2(4, -2);
            texture.pixelInset = new Rect(-32, -32, 64, 64);
            texture.color = new Color(1, 0, 0, 1);
            texture.border = new RectOffset(1, 2, 3, 4);
            GUIElement picked = layer.HitTest(new Vector3(100, 100, 0));
            return text.text + " " + text.anchor + " " + text.alignment + " " + text.pixelOffset.x + " " +
                   texture.border.bottom + " " + Of(texture.pixelInset) + " " + (picked == texture) + " " +
                   (text.gameObject.guiText == text) + " " + Of(texture.GetScreenRect());
        }

        // The texture's border is a new offsets object on every read, which reaches the element only when
        // set; a null border raises.
        public static string Borders(GUITexture texture)
        {
            RectOffset read = texture.border;
            read.left = 9;
            return texture.border.left + " " + (texture.border != texture.border) + " " +
                   Try(() => texture.border = null);
        }

        // A text mesh's settings through its bindings; a font without names keeps them when it is not dynamic.
        public static string Texts(TextMesh mesh)
        {
            mesh.text = "Zelta";
            mesh.characterSize = 0.5f;
            mesh.anchor = TextAnchor.LowerRight;
            mesh.alignment = TextAlignment.Right;
            mesh.fontSize = 12;
            mesh.fontStyle = FontStyle.Bold;
            mesh.richText = false;
            return mesh.text + " " + mesh.characterSize + " " + mesh.anchor + " " + mesh.alignment + " " +
                   mesh.fontSize + " " + mesh.fontStyle + " " + mesh.richText + " " + (mesh.font == null);
        }

        // The index bindings behind the style's states and offsets and the skins, called past their ranges.
        public static string IndicesOutOfRange()
        {
            const System.Reflection.BindingFlags any = System.Reflection.BindingFlags.NonPublic |
                System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.Static;
            GUIStyle style = new GUIStyle();
            string result = "";
            foreach (var call in new[] { new { type = typeof(GUIStyle), method = "GetStyleStatePtr", target = (object)style, index = 8 },
                                         new { type = typeof(GUIStyle), method = "GetRectOffsetPtr", target = (object)style, index = -1 },
                                         new { type = typeof(GUIUtility), method = "Internal_LoadSkin", target = (object)null, index = 3 } })
            {
                try
                {
                    call.type.GetMethod(call.method, any).Invoke(call.target, new object[] { call.index });
                    result += "none ";
                }
                catch (System.Reflection.TargetInvocationException e)
                {
                    result += e.InnerException.GetType().Name + " ";
                }
            }
            return result.Trim();
        }

        // The window layout calls (internal to the engine assembly) in the next repaint, after window 7 is
        // declared: its rectangle, the bounds of all windows, an undeclared window's rectangle; then
        // window 7 is moved, which the pass after shows.
        public static void ProbeWindowLayout() { GUIWindowed.probeLayout = true; }
        public static string WindowLayoutSeen() { return GUIWindowed.layoutSeen; }
        internal static string WindowLayout()
        {
            const System.Reflection.BindingFlags any = System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static;
            Type layout = typeof(GUILayoutUtility);
            Func<string, object[], object> call = (name, arguments) => layout.GetMethod(name, any).Invoke(null, arguments);
            string result = Of((Rect)call("GetWindowRect", new object[] { 7 })) + " " +
                            Of((Rect)layout.GetProperty("windowsBounds", any).GetValue(null, null)) + " " +
                            Of((Rect)call("GetWindowRect", new object[] { 99 }));
            call("MoveWindow", new object[] { 7, new Rect(30, 40, 120, 80) });
            return result;
        }

        // Copied through the system clipboard and pasted back whole.
        public static string Clipboard()
        {
            GUIUtility.systemCopyBuffer = "caf\u00e9 \u6f22\u5b57";
            return GUIUtility.systemCopyBuffer == "caf\u00e9 \u6f22\u5b57" ? "same" : GUIUtility.systemCopyBuffer;
        }

        // A font's records from a script, read back; a character above 255 is still found, one it lacks not.
        public static string Characters(Font font)
        {
            CharacterInfo a = new CharacterInfo { index = 'A', uv = new Rect(0, 0, 0.25f, 0.5f), vert = new Rect(1, -2, 8, -10), width = 9, flipped = true };
            CharacterInfo han = new CharacterInfo { index = 0x6f22, uv = new Rect(0.5f, 0.5f, 0.25f, 0.25f), vert = new Rect(0, -1, 12, -12), width = 13 };
            font.characterInfo = new CharacterInfo[] { a, han };
            CharacterInfo[] back = font.characterInfo;
            string result = back.Length + " " + back[0].index + " " + Of(back[0].uv) + " " + Of(back[0].vert) + " " +
                            back[0].width + " " + back[0].flipped + " " + back[1].index + " " + back[1].flipped;
            CharacterInfo found, missing = new CharacterInfo { width = -1 };
            result += " | " + font.GetCharacterInfo('\u6f22', out found) + " " + found.index + " " + found.width + " " + Of(found.vert);
            result += " | " + font.GetCharacterInfo('B', out missing) + " " + missing.width;
            font.characterInfo = null;
            return result + " | " + font.characterInfo.Length + " " + font.HasCharacter('A');
        }

        static object Internal(Type type, string name, object target, params object[] arguments)
        {
            const System.Reflection.BindingFlags any = System.Reflection.BindingFlags.NonPublic |
                System.Reflection.BindingFlags.Public | System.Reflection.BindingFlags.Instance |
                System.Reflection.BindingFlags.Static;
            System.Reflection.PropertyInfo property = type.GetProperty(name, any);
            try
            {
                if (property == null)
                    return type.GetMethod(name, any).Invoke(target, arguments);
                if (arguments.Length == 0)
                    return property.GetValue(target, null);
                property.SetValue(target, arguments[0], null);
                return null;
            }
            catch (System.Reflection.TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        // Outside a pass: permanent IDs one after another, the tooltips, the page scrollbars, the caret's
        // blink rate and a style's clip offset.
        public static string StateOutsideOnGUI()
        {
            int first = GUIUtility.GetPermanentControlID(), second = GUIUtility.GetPermanentControlID();
            GUI.tooltip = "tip";
            string mouseTooltip = (string)Internal(typeof(GUI), "mouseTooltip", null);
            GUIStyle style = new GUIStyle();
            Internal(typeof(GUIStyle), "clipOffset", style, new Vector2(3, -4));
            Vector2 clipOffset = (Vector2)Internal(typeof(GUIStyle), "clipOffset", style);
            return (second - first) + " " + GUI.tooltip + " " + mouseTooltip + " " +
                   Internal(typeof(GUI), "usePageScrollbars", null) + " " + new GUISettings().cursorFlashSpeed.ToString("0.000") + " " + clipOffset.x + "," + clipOffset.y;
        }

        // An event of the script's made the GUI's current one (null: the GUI's own again).
        static Event s_Current;
        public static void MakeEventCurrent(bool some)
        {
            s_Current = null;
            if (some)
            {
                s_Current = new Event();
                s_Current.type = EventType.KeyDown;
            }
            Event.current = s_Current;
        }

        // An event made the GUI's current one behind Event.current's back, then freed as its finalizer
        // frees it.
        public static void MakeFreedEventCurrent()
        {
            Event unheld = new Event();
            unheld.type = EventType.KeyUp;
            Internal(typeof(Event), "Internal_SetNativeEvent", null, typeof(Event).GetField("m_Ptr",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).GetValue(unheld));
            Internal(typeof(Event), "Cleanup", unheld);
        }

        // The default font of styles set from a script, and how much of a text fits a width in it.
        public static string DefaultFontFits(Font font)
        {
            Internal(typeof(GUIStyle), "SetDefaultFont", null, font);
            GUIStyle style = new GUIStyle();
            style.font = font;
            return Internal(typeof(GUIStyle), "GetNumCharactersThatFitWithinWidth", style, "zelta", 20f).ToString();
        }

        public static string NullRecords()
        {
            return Try(() => GUI.Label(new Rect(0, 0, 1, 1), "outside")) + " | " +
                   Try(() => { GUIStyle none = null; new GUIStyle(none); });
        }
    }
}
