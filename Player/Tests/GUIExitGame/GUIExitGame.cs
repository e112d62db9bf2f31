// A button whose OnGUI leaves early on the first mouse press through GUIUtility.ExitGUI, and on the third
// by throwing an error of its own. Each step is logged, so that the test sees which presses reached it.
// Beside it a window draws in a skin the script makes.
using ZeltaEngine;

public class GUIExitButton : MonoBehaviour
{
    int presses;
    // A skin of the engine's own class, made by type: the game lists no script for it. A window away from
    // the button draws in it.
    GUISkin skin;
    bool windowDrawn;

    void Start()
    {
        skin = ScriptableObject.CreateInstance<GUISkin>();
        Debug.Log("GUIExit: ready");
    }

    void DrawWindow(int id)
    {
        if (windowDrawn)
            return;
        windowDrawn = true;
        Debug.Log("GUIExit: window " + id + " in the made skin " + (GUI.skin == skin) + " " +
                  skin.window.name);
    }

    void OnGUI()
    {
        if (Event.current.type == EventType.MouseDown)
        {
            ++presses;
            if (presses == 1)
            {
                Debug.Log("GUIExit: leaving OnGUI");
                GUIUtility.ExitGUI();
            }
            if (presses == 3)
                throw new System.InvalidOperationException("GUIExit: OnGUI gave up");
        }
        if (GUI.Button(new Rect(100, 100, 200, 80), "Press"))
            Debug.Log("GUIExit: button clicked after press " + presses);
        GUI.skin = skin;
        GUI.Window(7, new Rect(400, 300, 200, 100), DrawWindow, "Skin");
    }
}
