using ZeltaEngine;

namespace TestGame
{
    // The script side of the GUI benchmark: one OnGUI of 100 labels and 100 buttons in a grid of ten
    // columns, as a game's menu would draw them.
    public class GUIBenchmark : MonoBehaviour
    {
        public const int Columns = 10;
        public const int Controls = 200;

        // The rect of control i of the grid, in GUI pixels.
        public static Rect Cell(int i)
        {
            return new Rect(4 + 62 * (i % Columns), 4 + 23 * (i / Columns), 60, 22);
        }

        void OnGUI()
        {
            for (int i = 0; i < Controls; i += 2)
            {
                GUI.Label(Cell(i), "Label");
                GUI.Button(Cell(i + 1), "Button");
            }
        }
    }

    // The same 100 labels and 100 buttons placed by GUILayout: twenty rows of five pairs, each sized by
    // its text and stretched across the screen.
    public class GUILayoutBenchmark : MonoBehaviour
    {
        void OnGUI()
        {
            for (int row = 0; row < GUIBenchmark.Controls / GUIBenchmark.Columns; ++row)
            {
                GUILayout.BeginHorizontal();
                for (int column = 0; column < GUIBenchmark.Columns; column += 2)
                {
                    GUILayout.Label("Label");
                    GUILayout.Button("Button");
                }
                GUILayout.EndHorizontal();
            }
        }
    }
}
