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

        void OnGUI()
        {
            position = GUI.Window(7, position, Contents, "Tools");
        }

        void Contents(int id)
        {
            if (GUI.Button(new Rect(10, 30, 100, 30), "Inside"))
                Log.Add("window " + id + " button; skin " + !ReferenceEquals(GUI.skin, null));
            GUI.DragWindow(new Rect(0, 0, 120, 20));
        }
    }

    // The style, offset and event records and the GUI state as scripts reach them; each answers with a text.
    public static class GUIFixture
    {
        public static void ResetHud() { GUIHud.Log.Clear(); GUIHud.typed = ""; GUIHud.repaints = 0; }
        public static string[] HudLog() { return GUIHud.Log.ToArray(); }
        public static string Repaints() { return GUIHud.repaints.ToString(); }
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
            e.keyCode = 122;
            e.commandName = "";
            e.mousePosition = new Vector2(3, 4);
            Event copy = new Event(e);
            e.Use();
            return fresh + " " + e.rawType + " " + copy.type + " " + copy.character + " " + copy.keyCode + " '" +
                   copy.commandName + "' " + copy.mousePosition.x + "," + copy.mousePosition.y;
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

        public static string NullRecords()
        {
            return Try(() => GUI.Label(new Rect(0, 0, 1, 1), "outside")) + " | " +
                   Try(() => { GUIStyle none = null; new GUIStyle(none); });
        }
    }
}
