using ZeltaEngine;

namespace TestGame
{
    // The scene's light probes as a script finds, reads, blends and re-lights them.
    public static class LightProbesFixture
    {
        // Counts, the second probe's position, the coefficient count and the blend at a point of the cell.
        public static string Read(Renderer renderer)
        {
            return Outcome.Of(() =>
            {
                LightProbes probes = LightmapSettings.lightProbes;
                float[] sh = new float[27];
                probes.GetInterpolatedLightProbe(new Vector3(0.1f, 0.2f, 0.3f), renderer, sh);
                Vector3 second = probes.positions[1];
                return probes.count + " " + probes.cellCount + " " + second.x + "," + second.y + "," + second.z + " " +
                       probes.coefficients.Length + " " + sh[3].ToString("0.00") + " " + sh[4].ToString("0.00") + " " +
                       sh[5].ToString("0.00") + " " + sh[6].ToString("0.00");
            });
        }

        public static string Blend(LightProbes probes, int count)
        {
            return Outcome.Of(() => probes.GetInterpolatedLightProbe(new Vector3(0, 0, 0), null, new float[count]));
        }

        // Every coefficient set to its index; the last one read back.
        public static string SetCoefficients(LightProbes probes, int count)
        {
            return Outcome.Of(() =>
            {
                float[] values = new float[count];
                for (int i = 0; i < count; ++i)
                    values[i] = i;
                probes.coefficients = values;
                float[] read = probes.coefficients;
                return read.Length + " " + read[read.Length - 1];
            });
        }

        // Null clears the scene's probes.
        public static string SetScenesProbes(LightProbes value)
        {
            return Outcome.Of(() =>
            {
                LightmapSettings.lightProbes = value;
                return LightmapSettings.lightProbes == null ? "none" : LightmapSettings.lightProbes.count.ToString();
            });
        }
    }
}
