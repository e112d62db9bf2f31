using ZeltaEngine;

namespace TestGame
{
    // Light values as a script writes and reads them back.
    public static class LightFixture
    {
        // range, spot angle and shadow bias after setting each; the values a script can see.
        public static string Clamps(Light light, float range, float spotAngle, float bias)
        {
            return Outcome.Of(() =>
            {
                light.range = range;
                light.spotAngle = spotAngle;
                light.shadowBias = bias;
                return light.range + " " + light.spotAngle + " " + light.shadowBias;
            });
        }

        public static string Settings(Light light)
        {
            return Outcome.Of(() =>
            {
                light.type = LightType.Point;
                light.color = new Color(1, 0.5f, 0.25f, 1);
                light.intensity = 20;
                light.cullingMask = 1 << 4;
                light.renderMode = LightRenderMode.ForceVertex;
                light.cookie = null;
                return light.type + " " + light.color.g + " " + light.intensity + " " + light.cullingMask + " " +
                       light.renderMode + " " + (light.cookie == null) + " " + (light.flare == null);
            });
        }

        public static int Count(int type, int layer)
        {
            Light[] lights = Light.GetLights((LightType)type, layer);
            return lights.Length;
        }

        public static string Destroyed(Light light)
        {
            return Outcome.Of(() => light.range.ToString());
        }

        public static int PixelLights(int count)
        {
            Light.pixelLightCount = count;
            return QualitySettings.pixelLightCount;
        }
    }
}
