using ZeltaEngine;

// The movie quad of level 0: plays the movie of its material's texture over and over and tells once it
// has started. Its sound, 440 Hz, goes quiet once level 1's radio is there: the radio holds 440 Hz too,
// and the two together would beat, so each is heard alone.
public class MoviePlayer : MonoBehaviour
{
    private bool m_Muted;

    void Start()
    {
        // A scene shot is the same picture on every run; the movie runs on the wall clock, not on the
        // game's fixed frame times, so it stays still there.
        if (!string.IsNullOrEmpty(System.Environment.GetEnvironmentVariable("SAMPLE_GAME_SCENE_SHOT")))
        {
            Debug.Log("Movie: left still for the scene shot");
            return;
        }
        Renderer screen = renderer;
        MovieTexture movie = (MovieTexture)screen.sharedMaterial.mainTexture;
        movie.loop = true;
        movie.Play();
        Debug.Log("Movie: playing " + movie.duration + " s, looping");
    }

    void Update()
    {
        if (m_Muted || GameObject.Find("Radio") == null)
            return;
        m_Muted = true;
        ((AudioSource)audio).mute = true;
        Debug.Log("Movie: sound muted for the radio");
    }
}
