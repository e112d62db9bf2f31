using System;
using ZeltaEngine;

namespace TestGame
{
    public static class MovieTextureFixture
    {
        // Ready, playing, loop, duration and clip; then the same after Play, Pause and Stop with the loop
        // switched on.
        public static string Drive(MovieTexture movie)
        {
            string before = Read(movie);
            movie.Play();
            movie.Pause();
            movie.Stop();
            movie.loop = true;
            return before + " | " + Read(movie);
        }

        public static string Null()
        {
            try
            {
                MovieTexture movie = null;
                movie.Play();
                return "played";
            }
            catch (NullReferenceException)
            {
                return "NullReferenceException";
            }
        }

        static string Read(MovieTexture movie)
        {
            return movie.isReadyToPlay + " " + movie.isPlaying + " " + movie.loop + " " + movie.duration + " " +
                   (movie.audioClip == null ? "null" : movie.audioClip.name);
        }
    }
}
