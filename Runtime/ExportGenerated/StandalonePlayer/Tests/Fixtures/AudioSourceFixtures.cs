using System;
using ZeltaEngine;

namespace TestGame
{
    // The audio group as a game's script uses it: each method drives one component and answers with what
    // the script reads back, or the name of the exception it got.
    public static class AudioSourceFixture
    {
        // Reads the source back after values past each property's range.
        public static string Ranges(AudioSource source)
        {
            source.pitch = 1.5f;
            source.pitch = float.NaN;
            source.pitch = float.PositiveInfinity;
            source.pitch = float.NegativeInfinity;
            source.volume = 0.25f;
            source.volume = float.NaN;
            float volume = source.volume;
            source.volume = 7.0f;
            source.spread = 400.0f;
            source.panLevel = -1.0f;
            source.minDistance = 4.0f;
            source.maxDistance = 2.0f;
            source.minVolume = 0.5f;
            return source.pitch + " " + volume + " " + source.volume + " " + source.spread + " " + source.panLevel +
                   " " + source.maxDistance + " " + source.minVolume;
        }

        public static string Flags(AudioSource source)
        {
            source.loop = true;
            source.mute = true;
            source.bypassEffects = true;
            source.ignoreListenerPause = true;
            source.playOnAwake = false;
            source.rolloffMode = AudioRolloffMode.Linear;
            source.priority = 300;
            return source.loop + " " + source.mute + " " + source.bypassEffects + " " + source.ignoreListenerPause +
                   " " + source.playOnAwake + " " + source.rolloffMode + " " + source.priority;
        }

        // The component shortcut finds the game object's source as an AudioSource.
        public static string Shortcut(GameObject gameObject)
        {
            AudioSource source = gameObject.audio;
            return source == null ? "null" : source.GetType().Name + " " + (source.gameObject == gameObject);
        }

        public static void Play(AudioSource source, ulong delay)
        {
            source.Play(delay);
        }

        // A script's clip made, filled and read back: its format, then two frames of each call.
        public static string ClipData()
        {
            AudioClip clip = AudioClip.Create("Filled", 4800, 2, 48000, false, false);
            clip.SetData(new float[] { 0.5f, -0.5f, 0.25f, -0.25f }, 1);
            float[] back = new float[4];
            clip.GetData(back, 1);
            float[] empty = new float[1];
            clip.GetData(empty, 0); // shorter than one frame: nothing read
            clip.GetData(null, 0);
            clip.SetData(null, 0);
            return clip.samples + " " + clip.channels + " " + clip.frequency + " " + clip.length + " " +
                   clip.isReadyToPlay + " " + string.Join(",", Array.ConvertAll(back, x => x.ToString())) + " " +
                   empty[0];
        }

        // One second of 1 kHz at half level, 48 kHz mono, set by SetData: its samples live only in its sound.
        public static AudioClip SineClip()
        {
            AudioClip clip = AudioClip.Create("Script Tone", 48000, 1, 48000, false, false);
            float[] data = new float[48000];
            for (int i = 0; i < data.Length; ++i)
                data[i] = 0.5f * (float)Math.Sin(2.0 * Math.PI * 1000.0 * i / 48000.0);
            clip.SetData(data, 0);
            return clip;
        }

        // A clip whose sound would not fit in 32 bits of bytes: the kit refuses it, and nothing breaks.
        public static string HugeClip()
        {
            AudioClip clip = AudioClip.Create("Huge", int.MaxValue, 2, 48000, false, false);
            float[] data = new float[2];
            clip.GetData(data, 0);
            return clip.isReadyToPlay + " " + data[0];
        }

        // What a script sees of a source it holds after the source is destroyed.
        public static string Destroyed(AudioSource source)
        {
            source.PlayOneShot(null); // a missing clip returns before the source is checked
            return Catch(() => source.Play()) + " " + Catch(() => source.Play(44100)) + " " +
                   Catch(() => source.volume.ToString()) + " " + Catch(() => source.pitch = 1.0f);
        }

        public static string Settings(int bufferLength)
        {
            AudioSettings.SetDSPBufferSize(bufferLength, 4);
            int length, count;
            AudioSettings.GetDSPBufferSize(out length, out count);
            return length + " " + AudioSettings.outputSampleRate + " " + AudioSettings.speakerMode;
        }

        public static void SetOutputSampleRate(int rate)
        {
            AudioSettings.outputSampleRate = rate;
        }

        public static string Listener(float volume)
        {
            AudioListener.volume = volume;
            AudioListener.pause = true;
            bool paused = AudioListener.pause;
            AudioListener.pause = false;
            float[] output = AudioListener.GetOutputData(256, 0);
            AudioListener.GetSpectrumData(null, 0, FFTWindow.Hanning);
            // A window no script can name is refused: the spectrum stays as it was.
            float[] unnamedWindow = new float[64];
            unnamedWindow[0] = -1;
            AudioListener.GetSpectrumData(unnamedWindow, 0, (FFTWindow)(-1));
            return AudioListener.volume + " " + paused + " " + AudioListener.pause + " " + output.Length + " " +
                   unnamedWindow[0];
        }

        public static string Microphones()
        {
            AudioClip clip = Microphone.Start(null, false, 1, 48000);
            return Microphone.devices.Length + " " + (clip == null) + " " + Microphone.IsRecording(null) + " " +
                   Microphone.GetPosition("no such device");
        }

        public static string NamedMicrophones(int lengthSec)
        {
            AudioClip clip = Microphone.Start("Mic 1", false, lengthSec, 48000);
            return string.Join(",", Microphone.devices) + " " + (clip == null);
        }

        // What the whole mix and the source play now: the mix's loudest sample and the source's strongest
        // spectrum bin (of 1024 over 0 to half the output rate).
        public static string Heard(AudioSource source)
        {
            float peak = 0.0f;
            foreach (float sample in AudioListener.GetOutputData(1024, 0))
                peak = Math.Max(peak, Math.Abs(sample));
            float[] spectrum = source.GetSpectrumData(1024, 0, FFTWindow.BlackmanHarris);
            int strongest = 0;
            for (int i = 1; i < spectrum.Length; ++i)
                if (spectrum[i] > spectrum[strongest])
                    strongest = i;
            return peak.ToString("F2") + " " + strongest;
        }

        // A clip given to the source and read back; a destroyed clip counts as none.
        public static string ClipOf(AudioSource source, AudioClip clip)
        {
            source.clip = clip;
            return source.clip == null ? "null" : source.clip.name;
        }

        // Sets a property of an audio component as a script would and reads it back.
        public static string SetFloat(Component component, string property, float value)
        {
            System.Reflection.PropertyInfo info = component.GetType().GetProperty(property);
            info.SetValue(component, value, null);
            return info.GetValue(component, null).ToString();
        }

        public static string SetInt(Component component, string property, int value)
        {
            System.Reflection.PropertyInfo info = component.GetType().GetProperty(property);
            info.SetValue(component, value, null);
            return info.GetValue(component, null).ToString();
        }

        public static string Catch(Action action)
        {
            try
            {
                action();
                return "ok";
            }
            catch (Exception exception)
            {
                return exception.GetType().Name;
            }
        }
    }

    // The reverb zone and the filters as scripts set them.
    public static class AudioFilterSettingsFixture
    {
        public static string Zone(AudioReverbZone zone)
        {
            zone.reverbPreset = AudioReverbPreset.User;
            zone.reflectionsDelay = 0.05f;
            zone.reverbDelay = 0.05f;
            zone.room = -20000;
            zone.minDistance = 3.0f;
            zone.maxDistance = 1.0f;
            return zone.reflectionsDelay + " " + zone.reverbDelay + " " + zone.room + " " + zone.maxDistance + " " +
                   zone.reverbPreset;
        }

        public static string Echo(AudioEchoFilter echo, float delay)
        {
            echo.delay = delay;
            return echo.delay.ToString();
        }

        public static string Filters(AudioLowPassFilter lowPass, AudioChorusFilter chorus, AudioReverbFilter reverb)
        {
            lowPass.cutoffFrequency = 1000.0f;
            lowPass.lowpassResonaceQ = 2.0f;
            chorus.rate = 3.0f;
            chorus.feedback = float.NaN;
            reverb.reverbPreset = AudioReverbPreset.Cave;
            return lowPass.cutoffFrequency + " " + lowPass.lowpassResonaceQ + " " + chorus.rate + " " +
                   reverb.reverbPreset;
        }

        // Every setter of a destroyed filter raises and changes nothing.
        public static string Destroyed(AudioLowPassFilter lowPass, AudioEchoFilter echo, AudioReverbZone zone)
        {
            return AudioSourceFixture.Catch(() => lowPass.cutoffFrequency = 10.0f) + " " +
                   AudioSourceFixture.Catch(() => echo.delay = 20.0f) + " " +
                   AudioSourceFixture.Catch(() => zone.room = -100);
        }
    }
}
