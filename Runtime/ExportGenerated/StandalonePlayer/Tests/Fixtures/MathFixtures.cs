using System;
using System.Collections.Generic;
using ZeltaEngine;

namespace TestGame
{
    public static class MathFixture
    {
        static float[] Elements(Matrix4x4 m)
        {
            return new float[] {m.m00, m.m10, m.m20, m.m30, m.m01, m.m11, m.m21, m.m31,
                                m.m02, m.m12, m.m22, m.m32, m.m03, m.m13, m.m23, m.m33};
        }
        static float[] Elements(Quaternion q) { return new float[] {q.x, q.y, q.z, q.w}; }

        public static int[] PowersOfTwo(int[] values)
        {
            List<int> results = new List<int>();
            foreach (int value in values)
            {
                results.Add(Mathf.ClosestPowerOfTwo(value));
                results.Add(Mathf.NextPowerOfTwo(value));
                results.Add(Mathf.IsPowerOfTwo(value) ? 1 : 0);
            }
            return results.ToArray();
        }

        public static float[] AngleAxis(float degrees, Vector3 axis) { return Elements(Quaternion.AngleAxis(degrees, axis)); }

        public static float[] ToAxisAngle(Quaternion q)
        {
            Vector3 axis;
            float angle;
            q.ToAxisAngle(out axis, out angle);
            return new float[] {axis.x, axis.y, axis.z, angle};
        }

        public static float[] LookRotation(Vector3 forward, Vector3 up) { return Elements(Quaternion.LookRotation(forward, up)); }
        public static float[] Slerp(Quaternion a, Quaternion b, float t) { return Elements(Quaternion.Slerp(a, b, t)); }
        public static float[] UnclampedSlerp(Quaternion a, Quaternion b, float t)
        {
            object result = typeof(Quaternion)
                .GetMethod("UnclampedSlerp", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static)
                .Invoke(null, new object[] {a, b, t});
            return Elements((Quaternion)result);
        }

        public static float[] Matrices(Matrix4x4 m, Vector3 position, Quaternion rotation, Vector3 scale)
        {
            List<float> all = new List<float>();
            all.AddRange(Elements(Matrix4x4.Inverse(m)));
            all.AddRange(Elements(Matrix4x4.TRS(position, rotation, scale)));
            all.AddRange(Elements(Matrix4x4.Ortho(-2, 3, -1, 4, 0.5f, 50)));
            all.AddRange(Elements(Matrix4x4.Perspective(60, 1.5f, 0.3f, 1000)));
            all.AddRange(Elements(Matrix4x4.Transpose(m)));
            Matrix4x4 singular = new Matrix4x4();
            Matrix4x4 ignored;
            all.Add(Matrix4x4.Invert(singular, out ignored) ? 1 : 0);
            all.Add(Matrix4x4.Invert(m, out ignored) ? 1 : 0);
            all.Add(m.isIdentity ? 1 : 0);
            all.Add(Matrix4x4.TRS(new Vector3(0, 0, 0), new Quaternion(0, 0, 0, 1), new Vector3(1, 1, 1)).isIdentity ? 1 : 0);
            return all.ToArray();
        }

        public static float[] Scalars(float[] values)
        {
            List<float> results = new List<float>();
            foreach (float value in values)
            {
                results.Add(Mathf.GammaToLinearSpace(value));
                results.Add(Mathf.LinearToGammaSpace(value));
                results.Add(Mathf.PerlinNoise(value * 7.3f, value * 3.1f));
            }
            return results.ToArray();
        }
    }
}
