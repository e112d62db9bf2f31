using System;

namespace ZeltaEngine
{
    // Single-precision maths for game code. The few functions the engine computes (powers of two,
    // colour-space conversion, noise) are its bindings; everything else is plain C#.
    public partial struct Mathf
    {
        public const float PI = 3.14159274f;
        public const float Infinity = float.PositiveInfinity;
        public const float NegativeInfinity = float.NegativeInfinity;
        public const float Deg2Rad = PI * 2f / 360f;
        public const float Rad2Deg = 1f / Deg2Rad;
        // The smallest positive float (a denormal), not the machine epsilon.
        public static readonly float Epsilon = float.Epsilon;

        public static float Sin(float f) { return (float)Math.Sin(f); }
        public static float Cos(float f) { return (float)Math.Cos(f); }
        public static float Tan(float f) { return (float)Math.Tan(f); }
        public static float Asin(float f) { return (float)Math.Asin(f); }
        public static float Acos(float f) { return (float)Math.Acos(f); }
        public static float Atan(float f) { return (float)Math.Atan(f); }
        public static float Atan2(float y, float x) { return (float)Math.Atan2(y, x); }
        public static float Sqrt(float f) { return (float)Math.Sqrt(f); }
        public static float Abs(float f) { return Math.Abs(f); }
        public static int Abs(int value) { return Math.Abs(value); }

        public static float Min(float a, float b) { return a < b ? a : b; }
        public static int Min(int a, int b) { return a < b ? a : b; }
        public static float Max(float a, float b) { return a > b ? a : b; }
        public static int Max(int a, int b) { return a > b ? a : b; }

        // The smallest of the values; 0 when there are none.
        public static float Min(params float[] values)
        {
            if (values.Length == 0)
                return 0f;
            float result = values[0];
            for (int i = 1; i < values.Length; i++)
                result = Min(result, values[i]);
            return result;
        }

        public static int Min(params int[] values)
        {
            if (values.Length == 0)
                return 0;
            int result = values[0];
            for (int i = 1; i < values.Length; i++)
                result = Min(result, values[i]);
            return result;
        }

        // The largest of the values; 0 when there are none.
        public static float Max(params float[] values)
        {
            if (values.Length == 0)
                return 0f;
            float result = values[0];
            for (int i = 1; i < values.Length; i++)
                result = Max(result, values[i]);
            return result;
        }

        public static int Max(params int[] values)
        {
            if (values.Length == 0)
                return 0;
            int result = values[0];
            for (int i = 1; i < values.Length; i++)
                result = Max(result, values[i]);
            return result;
        }

        public static float Pow(float f, float p) { return (float)Math.Pow(f, p); }
        public static float Exp(float power) { return (float)Math.Exp(power); }
        public static float Log(float f, float p) { return (float)Math.Log(f, p); }
        public static float Log(float f) { return (float)Math.Log(f); }
        public static float Log10(float f) { return (float)Math.Log10(f); }

        public static float Ceil(float f) { return (float)Math.Ceiling(f); }
        public static float Floor(float f) { return (float)Math.Floor(f); }
        // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
        public static float Round(float f) { return (float)Math.Round(f); }
        public static int CeilToInt(float f) { return (int)Math.Ceiling(f); }
        public static int FloorToInt(float f) { return (int)Math.Floor(f); }
        public static int RoundToInt(float f) { return (int)Math.Round(f); }

        // 1 for zero and positive values, -1 for negative ones.
        public static float Sign(float f) { return f >= 0f ? 1f : -1f; }

        public static float Clamp(float value, float min, float max)
        {
            if (value < min)
                return min;
            return value > max ? max : value;
        }

        public static int Clamp(int value, int min, int max)
        {
            if (value < min)
                return min;
            return value > max ? max : value;
        }

        public static float Clamp01(float value) { return Clamp(value, 0f, 1f); }

        public static float Lerp(float from, float to, float t) { return from + (to - from) * Clamp01(t); }

        // Lerp that turns the short way round, for angles in degrees.
        public static float LerpAngle(float a, float b, float t)
        {
            return a + DeltaAngle(a, b) * Clamp01(t);
        }

        public static float MoveTowards(float current, float target, float maxDelta)
        {
            if (Abs(target - current) <= maxDelta)
                return target;
            return current + Sign(target - current) * maxDelta;
        }

        public static float MoveTowardsAngle(float current, float target, float maxDelta)
        {
            return MoveTowards(current, current + DeltaAngle(current, target), maxDelta);
        }

        // Hermite ease between from and to (0 and 1 slopes at both ends).
        public static float SmoothStep(float from, float to, float t)
        {
            t = Clamp01(t);
            t = -2f * t * t * t + 3f * t * t;
            return to * t + from * (1f - t);
        }

        public static float Gamma(float value, float absmax, float gamma)
        {
            bool negative = value < 0f;
            float absolute = Abs(value);
            if (absolute > absmax)
                return negative ? -absolute : absolute;
            float result = Pow(absolute / absmax, gamma) * absmax;
            return negative ? -result : result;
        }

        // Equal within a millionth of the larger magnitude, or within a few smallest floats near 0.
        public static bool Approximately(float a, float b)
        {
            return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8f);
        }

        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime)
        {
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, Infinity, Time.deltaTime);
        }

        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime,
                                       float maxSpeed)
        {
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, maxSpeed, Time.deltaTime);
        }

        // A critically damped spring towards target that reaches it in about smoothTime seconds, never
        // overshoots, and moves at most maxSpeed.
        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime,
                                       float maxSpeed, float deltaTime)
        {
            smoothTime = Max(0.0001f, smoothTime);
            float omega = 2f / smoothTime;
            float x = omega * deltaTime;
            // A close approximation of exp(-x) that stays positive.
            float decay = 1f / (1f + x + 0.48f * x * x + 0.235f * x * x * x);
            float maxChange = maxSpeed * smoothTime;
            float change = Clamp(current - target, -maxChange, maxChange);
            float reachable = current - change;
            float temp = (currentVelocity + omega * change) * deltaTime;
            currentVelocity = (currentVelocity - omega * temp) * decay;
            float result = reachable + (change + temp) * decay;
            // Passing the target (or standing on it) stops there at rest.
            if (target - current > 0f == result > target)
            {
                result = target;
                currentVelocity = 0f;
            }
            return result;
        }

        public static float SmoothDampAngle(float current, float target, ref float currentVelocity, float smoothTime)
        {
            return SmoothDampAngle(current, target, ref currentVelocity, smoothTime, Infinity, Time.deltaTime);
        }

        public static float SmoothDampAngle(float current, float target, ref float currentVelocity, float smoothTime,
                                            float maxSpeed)
        {
            return SmoothDampAngle(current, target, ref currentVelocity, smoothTime, maxSpeed, Time.deltaTime);
        }

        public static float SmoothDampAngle(float current, float target, ref float currentVelocity, float smoothTime,
                                            float maxSpeed, float deltaTime)
        {
            target = current + DeltaAngle(current, target);
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, maxSpeed, deltaTime);
        }

        // t wrapped into [0, length): like the remainder, but never negative.
        public static float Repeat(float t, float length) { return t - Floor(t / length) * length; }

        // t bounced between 0 and length.
        public static float PingPong(float t, float length)
        {
            t = Repeat(t, length * 2f);
            return length - Abs(t - length);
        }

        // Where value lies between from and to, as 0 to 1; 0 when from and to are the same.
        public static float InverseLerp(float from, float to, float value)
        {
            if (from == to)
                return 0f;
            return Clamp01((value - from) / (to - from));
        }

        // The shortest signed difference from current to target, in degrees within (-180, 180].
        public static float DeltaAngle(float current, float target)
        {
            float delta = Repeat(target - current, 360f);
            if (delta > 180f)
                delta -= 360f;
            return delta;
        }
    }
}
