using System.Collections.Generic;
using ZeltaEngine;

// Kept across level loads: makes about a megabyte of garbage every frame, collects every 20 frames and
// loads level 1 every 100 frames, alternately at once and on the loading thread; before each collection
// it drops a web request it never disposes, which the runtime's finalizer releases. It reports every
// collection and its quitting.
public class GarbageMaker : MonoBehaviour
{
    // Small blocks: they are made in the young generation, as most of a game's garbage is.
    private const int kBlockSize = 4096;
    private const int kBlocksPerFrame = 256;
    private int m_Frames;
    private int m_LevelLoads;
    private byte[] m_LastBlock;

    void Awake()
    {
        DontDestroyOnLoad(gameObject);
        Application.targetFrameRate = 200;
    }

    void Update()
    {
        m_Frames++;
        for (int i = 0; i < kBlocksPerFrame; i++)
            m_LastBlock = new byte[kBlockSize];
        if (m_Frames % 20 == 0)
        {
            new WWW("file://" + Application.dataPath + "/mainData");
            System.GC.Collect();
            Debug.Log("GarbageMaker: frame " + m_Frames + " collections " + System.GC.CollectionCount(0) +
                      " level loads " + m_LevelLoads + " last block " + m_LastBlock.Length);
        }
        if (m_Frames % 100 == 50)
        {
            if (m_Frames % 200 == 50)
                Application.LoadLevel(1);
            else
                Application.LoadLevelAsync(1);
        }
    }

    void OnLevelWasLoaded(int level)
    {
        m_LevelLoads++;
    }

    void OnApplicationQuit()
    {
        Debug.Log("GarbageMaker: quitting after " + m_Frames + " frames");
    }
}

// In level 1: makes garbage of its own while the level comes in.
public class LevelGarbage : MonoBehaviour
{
    void Awake()
    {
        List<string> names = new List<string>();
        for (int i = 0; i < 10000; i++)
            names.Add("name " + i);
    }
}
