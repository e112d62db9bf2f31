using System;
using System.Collections.Generic;
using ZeltaEngine;

namespace TestGame
{
    // Numbers travel back to the test as arrays (formatting them here would need the culture data
    // this runtime does not carry); exceptions as "<type>: <message>".
    public static class Outcome
    {
        public static string Of(Action call)
        {
            try
            {
                call();
                return "ok";
            }
            catch (Exception exception)
            {
                return exception.GetType().Name + ": " + exception.Message;
            }
        }

        public static string Of(Func<string> call)
        {
            try
            {
                return call();
            }
            catch (Exception exception)
            {
                return exception.GetType().Name + ": " + exception.Message;
            }
        }

        public static string Of(Func<bool> call)
        {
            try
            {
                return call() ? "true" : "false";
            }
            catch (Exception exception)
            {
                return exception.GetType().Name + ": " + exception.Message;
            }
        }

        public static uint Bits(float value)
        {
            return BitConverter.ToUInt32(BitConverter.GetBytes(value), 0);
        }
    }

    public static class ConsoleFixture
    {
        public static void WriteLine(string text)
        {
            Console.WriteLine(text);
        }
    }

    public static class TimeFixture
    {
        public static float[] SetFixedDeltaTime(float value)
        {
            Time.fixedDeltaTime = value;
            return new float[] {Time.fixedDeltaTime, Time.maximumDeltaTime};
        }

        public static float SetTimeScale(float value)
        {
            Time.timeScale = value;
            return Time.timeScale;
        }

        public static float[] Clocks()
        {
            return new float[] {Time.frameCount, Time.time, Time.deltaTime, Time.realtimeSinceStartup,
                                Time.captureFramerate};
        }
    }

    public static class RandomFixture
    {
        // The bit patterns the reference script prints for the kind.
        public static uint[] Sequence(string kind, int seed, int count)
        {
            ZeltaEngine.Random.seed = seed;
            List<uint> bits = new List<uint>();
            for (int i = 0; i < count; ++i)
            {
                switch (kind)
                {
                    case "value": Add(bits, ZeltaEngine.Random.value); break;
                    case "range": Add(bits, ZeltaEngine.Random.Range(-3.5f, 12.25f)); break;
                    case "rangeint": bits.Add((uint)ZeltaEngine.Random.Range(-7, 1000)); break;
                    case "rangeintdown": bits.Add((uint)ZeltaEngine.Random.Range(5, 2)); break;
                    case "onsphere": { Vector3 v = ZeltaEngine.Random.onUnitSphere; Add(bits, v.x, v.y, v.z); break; }
                    case "insphere": { Vector3 v = ZeltaEngine.Random.insideUnitSphere; Add(bits, v.x, v.y, v.z); break; }
                    case "incircle": { Vector2 v = ZeltaEngine.Random.insideUnitCircle; Add(bits, v.x, v.y); break; }
                    case "rotation": { Quaternion q = ZeltaEngine.Random.rotation; Add(bits, q.x, q.y, q.z, q.w); break; }
                    case "uniform": { Quaternion q = ZeltaEngine.Random.rotationUniform; Add(bits, q.x, q.y, q.z, q.w); break; }
                }
            }
            return bits.ToArray();
        }

        static void Add(List<uint> bits, params float[] values)
        {
            foreach (float value in values)
                bits.Add(Outcome.Bits(value));
        }

        // The seed read back, Range(3, 3) and the seed after it.
        public static float[] SeedAndEqualBounds(int seed)
        {
            ZeltaEngine.Random.seed = seed;
            int before = ZeltaEngine.Random.seed;
            int same = ZeltaEngine.Random.Range(3, 3);
            return new float[] {before, same, ZeltaEngine.Random.seed};
        }
    }

    public static class DebugFixture
    {
        // The log binding itself, at levels 0 to 3, with the context.
        public static string LogAtEveryLevel(ZeltaEngine.Object context)
        {
            System.Reflection.MethodInfo log = typeof(Debug).GetMethod(
                "Internal_Log", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
            string[] messages = {"script level 0", "script level 1", "script level 2", "script level 3"};
            for (int level = 0; level < 4; ++level)
                log.Invoke(null, new object[] {level, messages[level], context});
            return "done";
        }

        public static string LogNullException(ZeltaEngine.Object context)
        {
            return Outcome.Of(() => { Debug.LogException(null, context); });
        }
    }
}
