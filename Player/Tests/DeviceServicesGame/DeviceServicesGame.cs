// What a game's scripts learn of the machine and its graphics device, what the device does with hostile
// compute calls, and what they hear through the microphone once the player has allowed it; each answer is
// a line in the log.
using System.Collections;
using System.Globalization;
using ZeltaEngine;

public class DeviceServicesReport : MonoBehaviour
{
    const int Frequency = 44100;
    const int RecordSeconds = 4;
    const int MeasuredSeconds = 2;
    // Past the tone's first samples: the server's resampler settles there.
    const float SettleSeconds = 0.25f;
    static readonly CultureInfo Invariant = CultureInfo.InvariantCulture;

    public ComputeShader doubler;

    IEnumerator Start()
    {
        Debug.Log("DeviceServices: machine processors " + SystemInfo.processorCount + " memory " +
                  SystemInfo.systemMemorySize + " os [" + SystemInfo.operatingSystem + "]");
        Debug.Log("DeviceServices: graphics name [" + SystemInfo.graphicsDeviceName + "]");
        Debug.Log("DeviceServices: graphics vendor [" + SystemInfo.graphicsDeviceVendor + "]");
        Debug.Log("DeviceServices: graphics version [" + SystemInfo.graphicsDeviceVersion + "]");
        Debug.Log("DeviceServices: device maxTextureSize " + SystemInfo.maxTextureSize + " memory " +
                  SystemInfo.graphicsMemorySize + " fillrate " + SystemInfo.graphicsPixelFillrate +
                  " format99 " + SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)99));
        Debug.Log("DeviceServices: caps shaderLevel " + SystemInfo.graphicsShaderLevel + " shadows " +
                  SystemInfo.supportsShadows + " renderTextures " + SystemInfo.supportsRenderTextures +
                  " imageEffects " + SystemInfo.supportsImageEffects + " 3DTextures " +
                  SystemInfo.supports3DTextures + " compute " + SystemInfo.supportsComputeShaders +
                  " instancing " + SystemInfo.supportsInstancing + " vertexPrograms " +
                  SystemInfo.supportsVertexPrograms + " targets " + SystemInfo.supportedRenderTargetCount +
                  " npot " + SystemInfo.npotSupport + " ids " + SystemInfo.graphicsDeviceID + " " +
                  SystemInfo.graphicsDeviceVendorID);
        // One digit a render-texture format, 1 where the device can draw into it.
        string formats = "";
        for (int format = 0; format < 20; ++format)
            formats += SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)format) ? "1" : "0";
        Debug.Log("DeviceServices: render texture formats " + formats);
        ComputeRefusals.Report(doubler);
        // Another device's run asks only for the graphics device's facts.
        if (!string.IsNullOrEmpty(System.Environment.GetEnvironmentVariable("DEVICE_SERVICES_GRAPHICS_ONLY")))
        {
            Debug.Log("DeviceServices: quitting after the graphics device");
            Application.Quit();
            yield break;
        }

        yield return Application.RequestUserAuthorization(UserAuthorization.Microphone);
        Debug.Log("DeviceServices: microphone authorized " +
                  Application.HasUserAuthorization(UserAuthorization.Microphone));
        string[] devices = Microphone.devices;
        Debug.Log("DeviceServices: microphones [" + string.Join("] [", devices) + "]");
        if (devices.Length == 0)
        {
            Debug.Log("DeviceServices: quitting without a microphone");
            Application.Quit();
            yield break;
        }

        string device = devices[0];
        AudioClip clip = Microphone.Start(device, false, RecordSeconds, Frequency);
        Debug.Log("DeviceServices: recording " + (clip != null) + " " + Microphone.IsRecording(device));
        float ends = Time.realtimeSinceStartup + RecordSeconds + 5;
        while (clip != null && Microphone.IsRecording(device) && Time.realtimeSinceStartup < ends)
            yield return null;
        if (clip != null)
            Debug.Log("DeviceServices: " + Measure(clip));
        // The player ends with a looping recording still running.
        Microphone.Start(device, true, 1, Frequency);
        Debug.Log("DeviceServices: quitting while recording " + Microphone.IsRecording(device));
        Application.Quit();
    }

    // The RMS of the measured seconds from where the tone begins.
    static string Measure(AudioClip clip)
    {
        float[] samples = new float[clip.samples * clip.channels];
        clip.GetData(samples, 0);
        int onset = 0;
        while (onset < samples.Length && System.Math.Abs(samples[onset]) < 0.05f)
            ++onset;
        int first = onset + (int)(SettleSeconds * clip.frequency);
        int count = MeasuredSeconds * clip.frequency;
        string onsetText = "onset " + ((float)onset / clip.frequency).ToString("F2", Invariant) + " s";
        if (first + count > samples.Length)
            return "rms none, " + onsetText;
        double sum = 0;
        for (int i = first; i < first + count; ++i)
            sum += samples[i] * samples[i];
        return "rms " + System.Math.Sqrt(sum / count).ToString("F4", Invariant) + ", " + onsetText;
    }
}
