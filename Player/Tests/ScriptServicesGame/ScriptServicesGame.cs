// What a game's scripts ask of the engine's services, and wrong values they hand it, each answered by a
// line in the log.
using System.Collections;
using ZeltaEngine;

public class ScriptMends : MonoBehaviour
{
    int frame;
    bool quitting;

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
        // The game ends once the audio filter has tried its calls (the mixer's blocks come in real time).
        if (++frame >= 10 && FilterCalls.reported && !quitting)
        {
            quitting = true;
            Debug.Log("ScriptMends: quitting");
            Application.Quit();
        }
    }
}

// Counts the game's runs in its preferences and tells what it learns of the machine and its layers, and
// asks for the microphone.
public class ServicesReport : MonoBehaviour
{
    IEnumerator Start()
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
        AsyncOperation request = Application.RequestUserAuthorization(UserAuthorization.Microphone);
        yield return request;
        Debug.Log("ServicesReport: microphone " + request.isDone + " " +
                  Application.HasUserAuthorization(UserAuthorization.Microphone) + " webcam " +
                  Application.HasUserAuthorization(UserAuthorization.WebCam));
    }
}

// A data object the game's scripts make.
public class GameSettings : ScriptableObject
{
    public int difficulty = 3;
}

// Makes data objects, loads from the resource folders, and asks for what the player does not carry.
public class CoreServicesReport : MonoBehaviour
{
    void Start()
    {
        // The engine's own skin class, made by type and by name: the game lists no script for it.
        GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
        Debug.Log("CoreServicesReport: skin made " + (skin != null) + " " +
                  (skin != null && skin.GetInstanceID() != 0) + " " +
                  (ScriptableObject.CreateInstance("GUISkin") is GUISkin));

        GameSettings byName = (GameSettings)ScriptableObject.CreateInstance("GameSettings");
        GameSettings byType = ScriptableObject.CreateInstance<GameSettings>();
        GameSettings made = new GameSettings();
        made.name = "made";
        Debug.Log("CoreServicesReport: settings " + byName.difficulty + " " + (byType != null) + " " +
                  made.name + " " + (made.GetInstanceID() != 0) + " " +
                  (ScriptableObject.CreateInstance("MissingSettings") == null));

        GameObject crate = (GameObject)Instantiate(Resources.Load("Prefabs/Crate"));
        Debug.Log("CoreServicesReport: resources " + crate.name + " " +
                  Resources.Load("prefabs/crate", typeof(Rigidbody)).GetType().Name + " " +
                  (Resources.Load("prefabs/crate", typeof(Texture2D)) == null) + " " +
                  Resources.Load("materials/grass", typeof(Material)).name + " " + Resources.LoadAll("a").Length);

        Profiler.enabled = true;
        try
        {
            ZeltaEngineInternal.Reproduction.CaptureScreenshot();
        }
        catch (ZeltaException e)
        {
            Debug.Log("CoreServicesReport: reproduction " + e.Message);
        }
    }
}

// A script audio filter, played as its source's sound (the source has no clip), that tries engine calls
// from the audio mixer, one a block: each is refused with its reason, and the game goes on.
public class FilterCalls : MonoBehaviour
{
    public static bool reported;
    static readonly string[] calls = { "Destroy", "Stop", "Play", "volume", "AddComponent", "Destroy(gameObject)",
                                       "Instantiate", "new GameObject", "Find", "FindObjectOfType", "LoadLevel" };
    static readonly string[] answers = new string[calls.Length];
    static volatile int tried;
    AudioSource source;
    GameObject self;
    // The mixer may call the filter before Awake has run on the main thread.
    volatile bool awake;

    void Awake()
    {
        source = GetComponent<AudioSource>();
        self = gameObject;
        awake = true;
    }

    void OnAudioFilterRead(float[] data, int channels)
    {
        if (!awake || tried >= calls.Length)
            return;
        try
        {
            switch (calls[tried])
            {
                case "Destroy": Destroy(self); break;
                case "Stop": source.Stop(); break;
                case "Play": source.Play(); break;
                case "volume": source.volume = 0.5f; break;
                case "AddComponent": self.AddComponent("AudioEchoFilter"); break;
                case "Destroy(gameObject)": Destroy(gameObject); break;
                case "Instantiate": Instantiate(self); break;
                case "new GameObject": new GameObject("Made In The Mixer"); break;
                case "Find": GameObject.Find("Made In The Mixer"); break;
                case "FindObjectOfType": FindObjectOfType(typeof(AudioSource)); break;
                case "LoadLevel": Application.LoadLevel(0); break;
            }
            answers[tried] = "not refused";
        }
        catch (ZeltaException e)
        {
            answers[tried] = e.Message;
        }
        ++tried;
    }

    void Update()
    {
        if (reported || tried < calls.Length)
            return;
        foreach (string answer in answers)
            Debug.Log("FilterCalls: " + answer);
        Debug.Log("FilterCalls: playing " + source.isPlaying + " volume " + source.volume + " echo " +
                  (GetComponent<AudioEchoFilter>() != null) + " made " + (GameObject.Find("Made In The Mixer") != null));
        reported = true;
    }
}
