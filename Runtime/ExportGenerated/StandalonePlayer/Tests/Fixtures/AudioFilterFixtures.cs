using System;
using ZeltaEngine;

namespace TestGame
{
    // Script audio filters: one silences the left channel, one replaces the block by a 1 kHz sine at half
    // level (a source without a clip plays it), one throws on every block.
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
}
