using System.Runtime.InteropServices;

namespace ZeltaEngine
{
    // A colour of four bytes, 0 to 255: the engine's ColorRGBA32.
    [StructLayout(LayoutKind.Sequential)]
    public struct Color32
    {
        public byte r;
        public byte g;
        public byte b;
        public byte a;

        public Color32(byte r, byte g, byte b, byte a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }

        // As the engine stores a float colour in bytes: clamped to 0..1 (NaN gives 0), then rounded.
        public static implicit operator Color32(Color c)
        {
            return new Color32(NormalizedToByte(c.r), NormalizedToByte(c.g), NormalizedToByte(c.b), NormalizedToByte(c.a));
        }

        public static implicit operator Color(Color32 c) { return new Color(c.r / 255f, c.g / 255f, c.b / 255f, c.a / 255f); }

        private static byte NormalizedToByte(float value)
        {
            float clamped = !(value > 0f) ? 0f : (value > 1f ? 1f : value);
            return (byte)(int)(clamped * 255f + 0.5f);
        }

        public static Color32 Lerp(Color32 a, Color32 b, float t)
        {
            t = Mathf.Clamp01(t);
            return new Color32((byte)(a.r + (b.r - a.r) * t), (byte)(a.g + (b.g - a.g) * t), (byte)(a.b + (b.b - a.b) * t),
                               (byte)(a.a + (b.a - a.a) * t));
        }

        public override string ToString() { return ToString(null); }
        public string ToString(string format) { return "RGBA" + Invariant.Tuple(format, r, g, b, a); }
    }
}
