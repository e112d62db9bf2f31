using ZeltaEngine;

namespace TestGame
{
    // A lens flare's asset, brightness and colour as a script sets and reads them back.
    public static class LensFlareFixture
    {
        public static string Set(LensFlare lensFlare, Flare flare)
        {
            return Outcome.Of(() =>
            {
                lensFlare.flare = flare;
                lensFlare.brightness = 2.5f;
                lensFlare.color = new Color(1, 0.5f, 0.25f, 1);
                Color color = lensFlare.color;
                return (lensFlare.flare == flare) + " " + lensFlare.brightness + " " + color.g + " " + color.b;
            });
        }
    }
}
