using ZeltaEngine;

// The movie quad of level 0: plays the movie of its material's texture over and over and tells once it
// has started.
public class MoviePlayer : MonoBehaviour
{
    void Start()
    {
        Renderer screen = (Renderer)renderer;
        MovieTexture movie = (MovieTexture)screen.sharedMaterial.mainTexture;
        movie.loop = true;
        movie.Play();
        Debug.Log("Movie: playing " + movie.duration + " s, looping");
    }
}
