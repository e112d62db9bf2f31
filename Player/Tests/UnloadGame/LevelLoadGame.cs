using ZeltaEngine;

// Loads level 1 again from the message its loadFrom field names, whenever that message comes: every
// load's teardown destroys the reloader (OnDisable, OnDestroy) and brings a new one (Awake,
// OnLevelWasLoaded), so the game loads for as long as it runs. The first load is the counter's.
public class LevelReloader : MonoBehaviour
{
    public string loadFrom;

    void Awake() { LoadFrom("Awake"); }
    void OnLevelWasLoaded(int level) { LoadFrom("OnLevelWasLoaded"); }
    void OnDisable() { LoadFrom("OnDisable"); }
    void OnDestroy() { LoadFrom("OnDestroy"); }

    void LoadFrom(string message)
    {
        if (message != loadFrom)
            return;
        LoadCounter.s_Requests++;
        Application.LoadLevel(1);
    }
}

// Kept across loads: counts the loads asked for, the loads made and the frames played, and reports
// them when the game quits.
public class LoadCounter : MonoBehaviour
{
    public static int s_Requests;
    private int m_Loads;
    private int m_Frames;

    void Awake() { DontDestroyOnLoad(gameObject); }

    void Update()
    {
        m_Frames++;
        if (m_Frames == 3 && m_Loads == 0 && s_Requests == 0)
        {
            s_Requests++;
            Application.LoadLevel(1);
        }
    }

    void OnLevelWasLoaded(int level)
    {
        m_Loads++;
        Debug.Log("LoadCounter: load " + m_Loads + " of level " + level + " at frame " + m_Frames);
    }

    void OnApplicationQuit()
    {
        Debug.Log("LoadCounter: quitting after " + m_Loads + " loads, " + s_Requests + " requests, " +
                  m_Frames + " frames");
    }
}
