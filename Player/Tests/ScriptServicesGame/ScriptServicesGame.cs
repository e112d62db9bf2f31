// What a game's scripts ask of the engine's services, and wrong values they hand it, each answered by a
// line in the log.
using ZeltaEngine;

public class ScriptMends : MonoBehaviour
{
    int frame;

    void Start()
    {
        Time.timeScale = float.NaN;
        Debug.Log("ScriptMends: timeScale " + Time.timeScale);
        // The game's data holds no shaders: a plain blit has nothing to copy with.
        RenderTexture source = new RenderTexture(16, 16, 0);
        RenderTexture target = new RenderTexture(16, 16, 0);
        Graphics.Blit(source, target);
        Graphics.Blit(source, target);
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

// Counts the game's runs in its preferences and tells what it learns of the machine and its layers.
public class ServicesReport : MonoBehaviour
{
    void Start()
    {
        int run = PlayerPrefs.GetInt("runs") + 1;
        PlayerPrefs.SetInt("runs", run);
        PlayerPrefs.SetString("last player", "Zoë");
        Debug.Log("ServicesReport: run " + run + " float " + PlayerPrefs.GetFloat("runs", -1.5f) + " name " +
                  PlayerPrefs.GetString("last player"));
        Debug.Log("ServicesReport: processors " + SystemInfo.processorCount + " memory " +
                  SystemInfo.systemMemorySize + " os " + SystemInfo.operatingSystem);
        Debug.Log("ServicesReport: layer " + LayerMask.NameToLayer("Pickups") + " " +
                  LayerMask.NameToLayer("pickups") + " [" + LayerMask.LayerToName(32) + "]");
    }
}
