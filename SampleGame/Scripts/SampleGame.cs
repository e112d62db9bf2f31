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
