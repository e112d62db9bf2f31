using System;
using System.Collections.Generic;
using ZeltaEngine;

namespace TestGame
{
    // Clips filled by a script's reader: a 1 kHz sine at half level, 48 kHz mono, going on where the last
    // read stopped; the reader keeps the length of every array it was given.
    public static class AudioFixture
    {
        private static int s_Position;
        private static List<int> s_ReadLengths = new List<int>();
        private static int s_MovedTo = -1;

        public static AudioClip CreateSine(bool stream)
        {
            s_Position = 0;
            s_ReadLengths.Clear();
            return AudioClip.Create("Script Sine", 4800, 1, 48000, false, stream, ReadSine, MoveTo);
        }

        public static AudioClip CreateThrowing()
        {
            return AudioClip.Create("Thrower", 100, 1, 48000, false, false, ReadThrowing);
        }

        public static int Position()
        {
            return s_Position;
        }

        public static int[] ReadLengths()
        {
            return s_ReadLengths.ToArray();
        }

        public static int MovedTo()
        {
            return s_MovedTo;
        }

        private static void ReadSine(float[] data)
        {
            s_ReadLengths.Add(data.Length);
            for (int i = 0; i < data.Length; ++i, ++s_Position)
                data[i] = 0.5f * (float)Math.Sin(2.0 * Math.PI * 1000.0 * s_Position / 48000.0);
        }

        private static void MoveTo(int position)
        {
            s_MovedTo = position;
        }

        private static void ReadThrowing(float[] data)
        {
            throw new InvalidOperationException("the reader failed");
        }
    }
}
