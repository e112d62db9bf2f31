using System.Collections.Generic;
using System.IO;
using ZeltaEngine;

// Kept across level loads: a game that plays for hours. Every frame it spawns balls (a renderer, a
// rigid body and a collider each) and destroys the oldest, and makes garbage of strings and arrays;
// it collects now and then and loads a level every secondsPerLevel (0: every frame): the other of its
// two levels, or with varyLoads every third load the same one again and every fourth on the loading
// thread. It logs its resident size at every load; with loadsToRun it logs instead, once each level
// has been played, the median of the resident sizes sampled at each of the frames that drew it (a
// level just put in place has not been drawn yet, and a single sample moves by a megabyte or two with
// the scratch memory of the frame it falls in) and the median of those of its last second (its size once
// the memory that its load freed has gone back to the system, 2 s and 10 frames after the load, and its
// garbage collected as that second starts), and quits when the last one has been played.
public class SoakDirector : MonoBehaviour
{
    public GameObject ball;
    public float secondsPerLevel = 15;
    public int spawnsPerFrame = 3;
    public int ballsAlive = 120;
    public int firstLevel = 1;
    public int secondLevel = 2;
    public int loadsToRun = 0;
    public bool varyLoads = true;

    readonly Queue<GameObject> m_Balls = new Queue<GameObject>();
    int m_Frames;
    int m_LoadsAsked;
    int m_Loads;
    int m_Spawned;
    float m_NextLoadTime;
    bool m_LoadPending;
    string m_Status = "";
    byte[] m_LastGarbage;
    readonly List<long> m_ResidentSamples = new List<long>();
    readonly List<long> m_SettledSamples = new List<long>();

    void Awake()
    {
        DontDestroyOnLoad(gameObject);
        Application.targetFrameRate = 60;
    }

    void Start()
    {
        LoadNext();
    }

    void Update()
    {
        m_Frames++;
        if (loadsToRun != 0 && m_Loads > 0)
        {
            bool settled = Time.realtimeSinceStartup >= m_NextLoadTime - 1;
            // The garbage made since the last collection (megabytes of large arrays) moves the size by
            // more than a level's own memory should move: each last second starts collected.
            if (settled && m_SettledSamples.Count == 0)
                System.GC.Collect();
            long resident = long.Parse(ResidentKilobytes());
            m_ResidentSamples.Add(resident);
            if (settled)
                m_SettledSamples.Add(resident);
        }
        Spawn();
        MakeGarbage();
        if (m_Frames % 300 == 0)
            System.GC.Collect();
        if (!m_LoadPending && Time.realtimeSinceStartup >= m_NextLoadTime)
        {
            if (loadsToRun != 0 && m_Loads > 0 && m_SettledSamples.Count > 0)
            {
                m_ResidentSamples.Sort();
                m_SettledSamples.Sort();
                Debug.Log("Soak: played load " + m_Loads + " VmRSS " + m_ResidentSamples[m_ResidentSamples.Count / 2] +
                          " kB settled " + m_SettledSamples[m_SettledSamples.Count / 2] + " kB level " +
                          Application.loadedLevel + " at " + (int)Time.realtimeSinceStartup + " s");
            }
            if (m_Loads == loadsToRun)
                Application.Quit();
            else
                LoadNext();
        }
    }

    void Spawn()
    {
        for (int i = 0; i < spawnsPerFrame; i++)
        {
            Vector3 place = new Vector3(Random.Range(-3f, 3f), Random.Range(4f, 6f), Random.Range(-1f, 3f));
            m_Balls.Enqueue((GameObject)Instantiate(ball, place, Quaternion.identity));
            m_Spawned++;
        }
        while (m_Balls.Count > ballsAlive)
            Destroy(m_Balls.Dequeue());
    }

    void MakeGarbage()
    {
        List<string> words = new List<string>();
        for (int i = 0; i < 50; i++)
            words.Add("frame " + m_Frames + " word " + i);
        m_Status = string.Join(" ", words.ToArray()).Substring(0, 10);
        for (int i = 0; i < 16; i++)
            m_LastGarbage = new byte[1024 * (1 + i % 8)];
    }

    void LoadNext()
    {
        int current = Application.loadedLevel;
        int other = current == firstLevel ? secondLevel : firstLevel;
        int level = varyLoads && m_LoadsAsked % 3 == 2 && current != 0 ? current : other;
        m_LoadsAsked++;
        m_LoadPending = true;
        if (varyLoads && m_LoadsAsked % 4 == 0)
            Application.LoadLevelAsync(level);
        else
            Application.LoadLevel(level);
    }

    void OnLevelWasLoaded(int level)
    {
        m_Loads++;
        m_LoadPending = false;
        m_NextLoadTime = Time.realtimeSinceStartup + secondsPerLevel;
        m_ResidentSamples.Clear();
        m_SettledSamples.Clear();
        // The balls went with the level they fell in.
        m_Balls.Clear();
        if (loadsToRun == 0)
            Debug.Log("Soak: load " + m_Loads + " level " + level + " frame " + m_Frames + " spawned " + m_Spawned +
                      " VmRSS " + ResidentKilobytes() + " kB garbage " + m_LastGarbage.Length + m_Status.Length);
    }

    void OnGUI()
    {
        GUI.Box(new Rect(10, 10, 260, 70), "Soak");
        GUI.Label(new Rect(20, 30, 240, 24), "Loads " + m_Loads + ", balls " + m_Balls.Count);
        GUI.Button(new Rect(20, 52, 120, 22), "Frame " + m_Frames);
    }

    void OnApplicationQuit()
    {
        Debug.Log("Soak: quitting after " + m_Loads + " loads and " + m_Frames + " frames");
    }

    static string ResidentKilobytes()
    {
        foreach (string line in File.ReadAllLines("/proc/self/status"))
            if (line.StartsWith("VmRSS:"))
                return line.Substring(6).Trim().Split(' ')[0];
        return "?";
    }
}
