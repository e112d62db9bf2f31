using ZeltaEngine;

namespace TestGame
{
    // The scene's lightmaps as a script sets and reads them.
    public static class LightmapSettingsFixture
    {
        public static string SetAndRead(Texture2D far, Texture2D near)
        {
            return Outcome.Of(() =>
            {
                LightmapData first = new LightmapData();
                first.lightmapFar = far;
                first.lightmapNear = near;
                LightmapData second = new LightmapData();
                second.lightmapFar = near;
                LightmapSettings.lightmaps = new LightmapData[] { first, second };
                LightmapSettings.lightmapsMode = LightmapsMode.Dual;
                LightmapData[] read = LightmapSettings.lightmaps;
                string result = read.Length + " " + (read[0].lightmapFar == far) + " " + (read[0].lightmapNear == near) +
                                " " + (read[1].lightmapNear == null) + " " + LightmapSettings.lightmapsMode;
                LightmapSettings.lightmaps = null;
                return result + " " + LightmapSettings.lightmaps.Length;
            });
        }

        public static string NullElement()
        {
            return Outcome.Of(() =>
            {
                LightmapSettings.lightmaps = new LightmapData[] { new LightmapData(), null };
                return "set";
            });
        }
    }
}
