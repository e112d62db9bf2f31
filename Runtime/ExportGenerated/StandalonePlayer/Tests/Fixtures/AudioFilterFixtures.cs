using System;
using ZeltaEngine;

namespace TestGame
{
    // Script audio filters: one silences the left channel, one replaces the block by a 1 kHz sine at half
    // level (a source without a clip plays it), one throws on every block, one makes engine calls.
    public class ZeroLeftFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            for (int i = 0; i < data.Length; i += channels)
                data[i] = 0.0f;
        }
    }

    public class SineFilter : MonoBehaviour
    {
        private long m_Frame;

        void OnAudioFilterRead(float[] data, int channels)
        {
            for (int i = 0; i < data.Length; i += channels, ++m_Frame)
                for (int c = 0; c < channels; ++c)
                    data[i + c] = 0.5f * (float)Math.Sin(2.0 * Math.PI * 1000.0 * m_Frame / 48000.0);
        }
    }

    public class ThrowingFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            throw new InvalidOperationException("the filter failed");
        }
    }

    // Tries one engine call on each block, on the source and game object it was aimed at, and keeps the
    // message of what refused it ("" while none came).
    public class EngineCallFilter : MonoBehaviour
    {
        private static AudioSource s_Source;
        private static GameObject s_GameObject;
        private static string s_Call = "";
        private static string s_Refusal = "";

        public static void Aim(AudioSource source, GameObject gameObject, string call)
        {
            s_Source = source;
            s_GameObject = gameObject;
            s_Call = call;
            s_Refusal = "";
        }

        public static string Refusal()
        {
            return s_Refusal;
        }

        void OnAudioFilterRead(float[] data, int channels)
        {
            try
            {
                switch (s_Call)
                {
                    case "Destroy": Destroy(s_GameObject); break;
                    case "Stop": s_Source.Stop(); break;
                    case "Play": s_Source.Play(); break;
                    case "volume": s_Source.volume = 0.25f; break;
                    case "AddComponent": s_GameObject.AddComponent("AudioEchoFilter"); break;
                    case "outputSampleRate": AudioSettings.outputSampleRate = 22050; break;
                    case "Destroy(gameObject)": Destroy(gameObject); break;
                    case "AddComponent<T>": s_GameObject.AddComponent<AudioEchoFilter>(); break;
                    case "Instantiate": Instantiate(s_GameObject); break;
                    case "new GameObject": new GameObject("Made In The Mixer"); break;
                    case "Find": GameObject.Find("Speaker"); break;
                    case "FindObjectOfType": FindObjectOfType(typeof(AudioSource)); break;
                    case "LoadLevel": Application.LoadLevel(0); break;
                    case "transform": s_Source.transform.position = Vector3.one; break;
                    case "Resources.Load": Resources.Load("Anything"); break;
                    case "PlayerPrefs": PlayerPrefs.SetInt("Mixer", 1); break;
                    case "timeScale": Time.timeScale = 2.0f; break;
                    case "Random": s_Refusal = "not refused " + ZeltaEngine.Random.value; return;
                    case "listener volume": AudioListener.volume = 0.5f; break;
                    // Within reach: maths, the audio clock, logging and comparing objects.
                    case "allowed":
                        Debug.Log("Mixer at " + AudioSettings.dspTime + " " + Mathf.Sin(1.0f) + " " +
                                  (s_Source != null) + " " + Vector3.Slerp(Vector3.up, Vector3.right, 0.5f));
                        s_Refusal = "not refused";
                        return;
                }
            }
            catch (Exception exception)
            {
                s_Refusal = exception.GetType().Name + ": " + exception.Message;
            }
        }
    }
}
