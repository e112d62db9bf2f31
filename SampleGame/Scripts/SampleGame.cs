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
