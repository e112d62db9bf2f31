using System;
using System.Collections;
using System.Runtime.CompilerServices;
using ZeltaEngine;

// The sample game's scripts, compiled with mcs into the game's assembly.
public class Spinner : MonoBehaviour
{
    public float degreesPerSecond = 90.0f;
    public float angle;

    public void Turn(float seconds)
    {
        angle = (angle + degreesPerSecond * seconds) % 360.0f;
    }
}

public class LevelAnnouncer : MonoBehaviour
{
    public void OnLevelWasLoaded(int level)
    {
        Debug.Log("Sample game: level " + level + " loaded");
    }
}

// The crate's script: it tells each time it lands, and whether on something static.
public class CrateReporter : MonoBehaviour
{
    void OnCollisionEnter(Collision collision)
    {
        string on = collision.rigidbody == null ? "a static collider" : "a rigid body";
        Debug.Log("Crate: landed on " + on + " (" + collision.contacts.Length + " contact points)");
    }
}

// The player's script: it tells each step of its life, starts a coroutine that waits a frame and then a
// second, and stumbles once in its third update to show that the game goes on after a script exception.
public class PlayerController : MonoBehaviour
{
    private int m_Updates;

    void Awake()
    {
        Debug.Log("PlayerController: Awake");
    }

    void OnEnable()
    {
        Debug.Log("PlayerController: OnEnable");
    }

    IEnumerator Start()
    {
        Debug.Log("PlayerController: Start");
        yield return null;
        Debug.Log("PlayerController: Start resumed a frame later");
        yield return new WaitForSeconds(1.0f);
        Debug.Log("PlayerController: Start resumed a second later");
    }

    void Update()
    {
        m_Updates++;
        if (m_Updates == 1)
            Debug.Log("PlayerController: first Update");
        if (m_Updates == 3)
            Stumble();
        if (m_Updates == 4)
            Debug.Log("PlayerController: Update goes on after the exception");
    }

    [MethodImpl(MethodImplOptions.NoInlining)]
    void Stumble()
    {
        throw new InvalidOperationException("The player stumbled on purpose");
    }
}

// The game's director: it keeps itself (and the level announcer beside it) across level loads, reports
// the clocks and the input now and then, loads level 1 by index after a few seconds, and quits when
// Escape is pressed.
public class GameDirector : MonoBehaviour
{
    public float secondsBeforeNextLevel = 2.0f;
    private bool m_NextLevelRequested;
    private int m_Updates;

    void Awake()
    {
        DontDestroyOnLoad(gameObject);
    }

    void Update()
    {
        m_Updates++;
        if (m_Updates % 60 == 1)
            Report();
        if (!m_NextLevelRequested && Time.timeSinceLevelLoad >= secondsBeforeNextLevel)
        {
            m_NextLevelRequested = true;
            Debug.Log("Sample game: loading level 1 of " + Application.levelCount);
            Application.LoadLevel(1);
        }
        if (Input.GetKeyDown(KeyCode.Escape))
        {
            Debug.Log("Sample game: Escape pressed, quitting");
            Application.Quit();
        }
    }

    // Whole numbers only (milliseconds, hundredths): they print the same under every culture.
    void Report()
    {
        Vector3 mouse = Input.mousePosition;
        Debug.Log("Sample game: frame " + Time.frameCount + " time " + (int)(Time.time * 1000) + " ms delta " +
                  (int)(Time.deltaTime * 1000) + " ms level " + Application.loadedLevel + " mouse " + (int)mouse.x +
                  "," + (int)mouse.y + " any key " + (Input.anyKey ? "yes" : "no") + " horizontal " +
                  (int)(Input.GetAxis("Horizontal") * 100) + "%");
    }
}
