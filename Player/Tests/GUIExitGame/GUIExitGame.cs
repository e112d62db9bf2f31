// A button whose OnGUI leaves early on the first mouse press through GUIUtility.ExitGUI, and on the third
// by throwing an error of its own. Each step is logged, so that the test sees which presses reached it.
using ZeltaEngine;

public class GUIExitButton : MonoBehaviour
{
    int presses;

    void Start()
    {
        Debug.Log("GUIExit: ready");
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
    }
}
