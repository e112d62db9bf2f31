using ZeltaEngine;

namespace TestGame
{
    // The script side of the maths benchmark: the same four operations a step (a vector sum, a
    // vector scaled, a rotation composed, a vector rotated) through the engine's value types, and
    // written out on float locals. Both return a component so that the work is not dropped.
    public static class MathsBenchmark
    {
        const float kShrink = 0.999f;

        public static float ValueTypeOperations(int steps)
        {
            Vector3 v = new Vector3(1f, 2f, 3f);
            Vector3 step = new Vector3(0.001f, -0.002f, 0.0005f);
            Quaternion q = Quaternion.identity;
            Quaternion turn = new Quaternion(0f, 0.0087265f, 0f, 0.9999619f);
            for (int i = 0; i < steps; ++i)
            {
                v = v + step;
                v = v * kShrink;
                q = q * turn;
                v = q * v;
            }
            return v.x + q.w;
        }

        public static float FloatLocalOperations(int steps)
        {
            float vx = 1f, vy = 2f, vz = 3f;
            float sx = 0.001f, sy = -0.002f, sz = 0.0005f;
            float qx = 0f, qy = 0f, qz = 0f, qw = 1f;
            float tx = 0f, ty = 0.0087265f, tz = 0f, tw = 0.9999619f;
            for (int i = 0; i < steps; ++i)
            {
                vx = vx + sx;
                vy = vy + sy;
                vz = vz + sz;
                vx = vx * kShrink;
                vy = vy * kShrink;
                vz = vz * kShrink;
                float nx = qw * tx + qx * tw + qy * tz - qz * ty;
                float ny = qw * ty + qy * tw + qz * tx - qx * tz;
                float nz = qw * tz + qz * tw + qx * ty - qy * tx;
                float nw = qw * tw - qx * tx - qy * ty - qz * tz;
                qx = nx;
                qy = ny;
                qz = nz;
                qw = nw;
                float x2 = qx * 2f, y2 = qy * 2f, z2 = qz * 2f;
                float xx = qx * x2, yy = qy * y2, zz = qz * z2;
                float xy = qx * y2, xz = qx * z2, yz = qy * z2;
                float wx = qw * x2, wy = qw * y2, wz = qw * z2;
                float rx = (1f - (yy + zz)) * vx + (xy - wz) * vy + (xz + wy) * vz;
                float ry = (xy + wz) * vx + (1f - (xx + zz)) * vy + (yz - wx) * vz;
                float rz = (xz - wy) * vx + (yz + wx) * vy + (1f - (xx + yy)) * vz;
                vx = rx;
                vy = ry;
                vz = rz;
            }
            return vx + qw;
        }
    }
}
