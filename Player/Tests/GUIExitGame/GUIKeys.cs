// Two text fields and a text area, and the input string, for keys xdotool presses: logs every character
// the input string has brought so far, which control has keyboard focus whenever that changes, and the
// text area's text whenever that changes, so that the test sees what Return, Tab and Backspace did.
using System.Text;
using ZeltaEngine;

public class GUIKeys : MonoBehaviour
{
    string first = "";
    string second = "";
    string area = "";
    string focused = "";
    readonly StringBuilder typed = new StringBuilder();

    void Start()
    {
        Debug.Log("GUIKeys: ready");
    }

    void Update()
    {
        string input = Input.inputString;
        if (input.Length == 0)
            return;
        foreach (char character in input)
            typed.Append(typed.Length > 0 ? " " : "").Append((int)character);
        Debug.Log("GUIKeys: typed [" + typed + "]");
    }

    void OnGUI()
    {
        GUI.SetNextControlName("first");
        first = GUI.TextField(new Rect(350, 20, 200, 24), first);
        GUI.SetNextControlName("second");
        second = GUI.TextField(new Rect(350, 60, 200, 24), second);
        GUI.SetNextControlName("area");
        string edited = GUI.TextArea(new Rect(350, 100, 200, 80), area);
        if (edited != area)
        {
            area = edited;
            Debug.Log("GUIKeys: area [" + area.Replace("\n", "\\n").Replace("\r", "\\r").Replace("\t", "\\t") + "]");
        }
        if (Event.current.type == EventType.Repaint && GUI.GetNameOfFocusedControl() != focused)
        {
            focused = GUI.GetNameOfFocusedControl();
            Debug.Log("GUIKeys: focus [" + focused + "]");
        }
    }
}
