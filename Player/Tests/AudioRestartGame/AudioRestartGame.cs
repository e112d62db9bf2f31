using ZeltaEngine;

// Loads level 1 beside level 0 and sets the listener volume to half, then restarts the sound system three
// times, a second apart: two output rates, then another DSP buffer. A restart stops every source: each
// is played again after it, and the log says so.
public class RestartDriver : MonoBehaviour
{
    int restarts;
    float next;

    void Start()
    {
        Application.LoadLevelAdditive(1);
        AudioListener.volume = 0.5f;
        next = Time.realtimeSinceStartup + 1.0f;
    }

    void Update()
    {
        if (restarts == 3 || Time.realtimeSinceStartup < next)
            return;
        if (restarts == 0)
            AudioSettings.outputSampleRate = 44100;
        else if (restarts == 1)
            AudioSettings.outputSampleRate = 32000;
        else
            AudioSettings.SetDSPBufferSize(512, 4);
        foreach (AudioSource source in FindObjectsOfType(typeof(AudioSource)))
            source.Play();
        ++restarts;
        next = Time.realtimeSinceStartup + 1.0f;
        Debug.Log("RestartDriver: restart " + restarts + " at " + AudioSettings.outputSampleRate +
                  " Hz, listener volume " + AudioListener.volume);
    }
}
