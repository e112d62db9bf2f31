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

        // The scene's probes set and read back, their coefficients changed through the array, and the
        // two size checks.
        public static string Probes(LightProbes probes)
        {
            return Outcome.Of((System.Func<string>)(() =>
            {
                LightmapSettings.lightProbes = probes;
                float[] coefficients = probes.coefficients;
                coefficients[28] = 0.5f;
                probes.coefficients = coefficients;
                return (LightmapSettings.lightProbes == probes) + " " + probes.count + " " + probes.cellCount + " " +
                       coefficients.Length + " " + (probes.coefficients[28] == 0.5f) + " " +
                       (probes.positions[1].x == 1 && probes.positions[1].z == 3);
            }));
        }

        public static string ProbeSizes(LightProbes probes)
        {
            return Outcome.Of(() => { probes.coefficients = new float[27]; }) + " | " +
                   Outcome.Of(() => { probes.GetInterpolatedLightProbe(new Vector3(0, 0, 0), null, new float[26]); }) + " | " +
                   Outcome.Of(() => { probes.GetInterpolatedLightProbe(new Vector3(0, 0, 0), null, new float[27]); });
        }
    }
}
