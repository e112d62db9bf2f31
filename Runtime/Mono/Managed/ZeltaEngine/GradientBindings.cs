using System.Runtime.CompilerServices;

namespace ZeltaEngine
{
    public sealed partial class Gradient
    {
        // The colour at a time, clamped to 0..1.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color Evaluate(float time);
        // At most eight keys of each kind; nothing changes when either array is refused.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetKeys(GradientColorKey[] colorKeys, GradientAlphaKey[] alphaKeys);
    }
}
