using ZeltaEngine;

namespace TestGame
{
    public static class SystemInfoFixture
    {
        public static string DeviceUniqueIdentifier() { return SystemInfo.deviceUniqueIdentifier; }

        // The machine's facts, one per line.
        public static string Machine()
        {
            return string.Join("\n", new string[] {
                SystemInfo.operatingSystem, SystemInfo.processorType, SystemInfo.processorCount.ToString(),
                SystemInfo.systemMemorySize.ToString(), SystemInfo.deviceName, SystemInfo.deviceModel,
                SystemInfo.deviceType.ToString(),
                (SystemInfo.supportsAccelerometer || SystemInfo.supportsGyroscope ||
                 SystemInfo.supportsLocationService || SystemInfo.supportsVibration).ToString() });
        }

        // The graphics device's facts, one per line.
        public static string Graphics()
        {
            return string.Join("\n", new string[] {
                SystemInfo.graphicsMemorySize.ToString(), SystemInfo.graphicsDeviceName,
                SystemInfo.graphicsDeviceVendor, SystemInfo.graphicsDeviceVersion,
                SystemInfo.graphicsDeviceID.ToString(), SystemInfo.graphicsDeviceVendorID.ToString(),
                SystemInfo.graphicsShaderLevel.ToString(), SystemInfo.graphicsPixelFillrate.ToString(),
                SystemInfo.maxTextureSize.ToString(), SystemInfo.npotSupport.ToString(),
                SystemInfo.supportedRenderTargetCount.ToString(), SystemInfo.supportsRenderTextures.ToString(),
                SystemInfo.supportsImageEffects.ToString(), SystemInfo.supportsShadows.ToString(),
                SystemInfo.supports3DTextures.ToString(), SystemInfo.supportsComputeShaders.ToString(),
                SystemInfo.supportsInstancing.ToString(), SystemInfo.supportsVertexPrograms.ToString() });
        }

        public static bool SupportsFormat(int format)
        {
            return SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)format);
        }
    }

    public static class LayerMaskFixture
    {
        public static string LayerToName(int layer) { return LayerMask.LayerToName(layer); }
        public static int NameToLayer(string name) { return LayerMask.NameToLayer(name); }
    }

    public static class PlayerPrefsFixture
    {
        // Stores an int, a float and a string, then reads each back, and each as another kind.
        public static string RoundTrip()
        {
            PlayerPrefs.SetInt("score", 42);
            PlayerPrefs.SetFloat("volume", 0.25f);
            PlayerPrefs.SetString("name", "Zoë");
            return string.Join(" ", new string[] {
                PlayerPrefs.GetInt("score").ToString(), PlayerPrefs.GetFloat("volume").ToString(
                    System.Globalization.CultureInfo.InvariantCulture),
                PlayerPrefs.GetString("name"), PlayerPrefs.GetFloat("score", -1.0f).ToString(
                    System.Globalization.CultureInfo.InvariantCulture),
                PlayerPrefs.GetInt("volume", -2).ToString(), PlayerPrefs.GetString("missing", "none"),
                PlayerPrefs.HasKey("score").ToString(), PlayerPrefs.HasKey("missing").ToString() });
        }

        public static string DeleteOneThenAll()
        {
            PlayerPrefs.DeleteKey("score");
            string afterOne = PlayerPrefs.HasKey("score") + " " + PlayerPrefs.HasKey("name");
            PlayerPrefs.DeleteAll();
            return afterOne + " " + PlayerPrefs.HasKey("name") + " " + PlayerPrefs.GetInt("score", 7);
        }

        // Null keys and values: the defaults, false, and a set that fails with the preferences' exception.
        public static string NullArguments()
        {
            string result = PlayerPrefs.GetInt(null, 3) + " " + PlayerPrefs.GetFloat(null, 0.5f) + " " +
                            (PlayerPrefs.GetString(null, null) == null) + " " + PlayerPrefs.HasKey(null);
            PlayerPrefs.DeleteKey(null);
            PlayerPrefs.SetString("empty", null);
            result += " [" + PlayerPrefs.GetString("empty", "x") + "]";
            try
            {
                PlayerPrefs.SetInt(null, 1);
                result += " stored";
            }
            catch (PlayerPrefsException e)
            {
                result += " " + e.Message;
            }
            return result;
        }
    }
}
