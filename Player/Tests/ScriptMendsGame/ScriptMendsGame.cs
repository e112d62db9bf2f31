// Wrong values a game's scripts hand the engine, each answered by a line in the log.
using ZeltaEngine;

public class ScriptMends : MonoBehaviour
{
    int frame;

    void Start()
    {
        Time.timeScale = float.NaN;
        Debug.Log("ScriptMends: timeScale " + Time.timeScale);
    }

    void Update()
    {
        if (++frame == 10)
        {
            Debug.Log("ScriptMends: quitting");
            Application.Quit();
        }
    }
}
