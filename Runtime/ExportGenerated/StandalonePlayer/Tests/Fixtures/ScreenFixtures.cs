using ZeltaEngine;

namespace TestGame
{
    // The screen as a script reads it, and the rotation bits it sets.
    public static class ScreenFixture
    {
        public static string Read()
        {
            Resolution[] modes = Screen.resolutions;
            Resolution current = Screen.currentResolution;
            Screen.autorotateToLandscapeLeft = true;
            Screen.autorotateToPortrait = false;
            return (modes != null) + " " + modes.Length + " " + current.width + "x" + current.height + " " +
                   Screen.width + " " + Screen.autorotateToLandscapeLeft + " " + Screen.autorotateToPortrait;
        }
    }
}
