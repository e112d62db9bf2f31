using System;
using System.Collections.Generic;
using ZeltaEngine;

namespace TestGame
{
    // One GUILayout board at a time, picked by the test, in a skin with the game skin's margins and
    // paddings; what each board placed is logged from the Repaint event, in screen coordinates.
    public class GUILayoutBoard : MonoBehaviour
    {
        public static List<string> Log = new List<string>();
        public static string board = "";
        public static string leaveNext = "";
        public static bool showLate;
        public static Rect window;
        static GUISkin s_Skin;

        void OnGUI()
        {
            GUI.skin = Skin();
            switch (board)
            {
            case "area": Area(); break;
            case "row": Row(); break;
            case "window": window = GUILayout.Window(3, window, TwoButtons, "Tools"); break;
            case "fixed window": window = GUI.Window(4, window, TwoButtons, "Tools"); break;
            case "late control": LateControl(); break;
            case "leaving a group": LeavingAGroup(); break;
            case "scroll view": ScrollView(); break;
            case "named box": BoxedButton("box"); break;
            case "skin box": BoxedButton(GUI.skin.box); break;
            case "plain column": BoxedButton(GUIStyle.none); break;
            }
        }

        // A label, a button 4 below, and after a flexible space a button at the bottom.
        internal static void Area()
        {
            GUILayout.BeginArea(new Rect(10, 10, 200, 300));
            GUILayout.Label("Hello");
            Placed("label");
            if (Event.current.type == EventType.Repaint)
            {
                Rect label = GUILayoutUtility.GetLastRect();
                Log.Add("label height at its width " + GUI.skin.label.CalcHeight(new GUIContent("Hello"), label.width));
            }
            GUILayout.Button("One");
            Placed("button");
            GUILayout.FlexibleSpace();
            GUILayout.Button("Last");
            Placed("last");
            GUILayout.EndArea();
        }

        // Two stretching buttons share a row; a fixed one and one that does not expand keep their widths.
        static void Row()
        {
            GUILayout.BeginArea(new Rect(0, 0, 200, 100));
            GUILayout.BeginHorizontal();
            GUILayout.Button("A");
            Placed("a");
            GUILayout.Button("B");
            Placed("b");
            GUILayout.EndHorizontal();
            Placed("row");
            GUILayout.BeginHorizontal();
            GUILayout.Button("C", GUILayout.Width(50));
            Placed("c");
            GUILayout.Button("DD", GUILayout.ExpandWidth(false));
            Placed("d");
            GUILayout.Space(10);
            GUILayout.Button("E");
            Placed("e");
            GUILayout.EndHorizontal();
            GUILayout.EndArea();
        }

        // A view 60 high over five buttons, scrolled down by 50 of the 94 it can.
        public static Vector2 s_Scroll;
        static void ScrollView()
        {
            GUILayout.BeginArea(new Rect(0, 0, 200, 300));
            s_Scroll = GUILayout.BeginScrollView(s_Scroll, GUILayout.Height(60));
            for (int i = 0; i < 5; ++i)
                GUILayout.Button("S" + i);
            Placed("s4");
            GUILayout.EndScrollView();
            Placed("view");
            GUILayout.EndArea();
        }

        // A button in a column of the given style: a style named by a string is the skin's of that name.
        static void BoxedButton(GUIStyle style)
        {
            GUILayout.BeginArea(new Rect(0, 0, 200, 100));
            GUILayout.BeginVertical(style);
            GUILayout.Button("In");
            Placed("in");
            GUILayout.EndVertical();
            Placed("column");
            GUILayout.EndArea();
        }

        static void TwoButtons(int id)
        {
            GUILayout.Button("A");
            GUILayout.Button("B");
            Placed("window button");
        }

        // A button shown from the first Repaint on: that Repaint has no rectangle for it.
        static void LateControl()
        {
            GUILayout.Label("Top");
            if (Event.current.type == EventType.Repaint)
                showLate = true;
            if (showLate)
            {
                GUILayout.Button("Late");
                Placed("late");
            }
        }

        // OnGUI leaves from inside an area and a column when told to, by ExitGUI or an error of its own.
        static void LeavingAGroup()
        {
            GUILayout.BeginArea(new Rect(10, 10, 200, 300));
            GUILayout.BeginVertical();
            if (leaveNext.Length > 0 && Event.current.type == EventType.Repaint)
            {
                string how = leaveNext;
                leaveNext = "";
                if (how == "exit")
                    GUIUtility.ExitGUI();
                throw new InvalidOperationException("OnGUI gave up in a group");
            }
            GUILayout.Button("In");
            Placed("in");
            GUILayout.EndVertical();
            GUILayout.EndArea();
        }

        // The last rectangle, in screen coordinates, logged from the Repaint event.
        internal static void Placed(string what)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            Rect rect = GUILayoutUtility.GetLastRect();
            Vector2 origin = GUIUtility.GUIToScreenPoint(new Vector2(rect.x, rect.y));
            Log.Add(what + " " + origin.x + "," + origin.y + "," + rect.width + "," + rect.height);
        }

        // The game skin's margins and paddings; its label wraps words.
        public static GUISkin Skin()
        {
            if (!ReferenceEquals(s_Skin, null))
                return s_Skin;
            s_Skin = new GUISkin();
            s_Skin.label.margin = new RectOffset(4, 4, 4, 4);
            s_Skin.label.padding = new RectOffset(3, 3, 3, 3);
            s_Skin.label.wordWrap = true;
            s_Skin.button.margin = new RectOffset(4, 4, 4, 4);
            s_Skin.button.padding = new RectOffset(6, 6, 3, 3);
            s_Skin.window.padding = new RectOffset(8, 8, 20, 8);
            return s_Skin;
        }
    }

    // In the built-in game skin on a 64-pixel screen: a button in an area, and a scroll view 24 high over
    // three buttons, whose vertical scrollbar shows.
    public class GUILayoutPixels : MonoBehaviour
    {
        void OnGUI()
        {
            GUILayout.BeginArea(new Rect(2, 2, 20, 60));
            GUILayout.Button("");
            GUILayoutBoard.Placed("button");
            GUILayout.EndArea();
            GUILayout.BeginArea(new Rect(26, 2, 38, 60));
            GUILayout.BeginScrollView(Vector2.zero, GUILayout.Height(24));
            for (int i = 0; i < 3; ++i)
                GUILayout.Button("");
            GUILayout.EndScrollView();
            GUILayoutBoard.Placed("view");
            GUILayout.EndArea();
        }
    }

    // The area board in the skin the GUI starts each call with: the built-in game skin when there is one.
    public class GUILayoutAreaInDefaultSkin : MonoBehaviour
    {
        void OnGUI() { GUILayoutBoard.Area(); }
    }

    // A behaviour that turns layout off: GUILayout raises, GUI's controls still work.
    public class GUILayoutOff : MonoBehaviour
    {
        public static List<string> Log = new List<string>();

        void Awake() { useGUILayout = false; }

        void OnGUI()
        {
            try
            {
                GUILayout.Button("No layout");
                Log.Add("no exception");
            }
            catch (ArgumentException e)
            {
                Log.Add(e.Message);
            }
        }
    }

    public static class GUILayoutFixture
    {
        public static void ShowWindow(string board, float width, float height)
        {
            ShowBoard(board, "");
            GUILayoutBoard.window = new Rect(300, 20, width, height);
        }
        public static void ShowBoard(string board, string leaveNext)
        {
            GUILayoutBoard.board = board;
            GUILayoutBoard.leaveNext = leaveNext;
            GUILayoutBoard.showLate = false;
            GUILayoutBoard.window = new Rect(300, 20, 10, 10);
            GUILayoutBoard.s_Scroll = new Vector2(0, 50);
            GUILayoutBoard.Log.Clear();
        }
        public static string[] BoardLog()
        {
            string[] log = GUILayoutBoard.Log.ToArray();
            GUILayoutBoard.Log.Clear();
            return log;
        }
        public static string Window()
        {
            Rect r = GUILayoutBoard.window;
            return r.x + "," + r.y + "," + r.width + "," + r.height;
        }
        public static string[] OffLog() { return GUILayoutOff.Log.ToArray(); }
        // How many behaviours' layouts the GUI keeps.
        public static string BehaviourLayouts()
        {
            System.Reflection.FieldInfo layouts = typeof(GUILayoutUtility).GetField(
                "s_BehaviourLayouts", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
            return ((System.Collections.ICollection)layouts.GetValue(null)).Count.ToString();
        }
    }
}
