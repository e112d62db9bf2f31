// The native record behind a curve, gradient, rect offset or GUI style: created by the constructor,
// freed by the finalizer.
using System.Runtime.CompilerServices;

namespace ZeltaEngine
{
    public sealed partial class AnimationCurve
    {
        public AnimationCurve(params Keyframe[] keys) { Init(keys); }
        public AnimationCurve() { Init(null); }
        ~AnimationCurve() { Cleanup(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init(Keyframe[] keys);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();
    }

    public sealed partial class Gradient
    {
        public Gradient() { Init(); }
        ~Gradient() { Cleanup(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();
    }

    public sealed partial class RectOffset
    {
        public RectOffset() { Init(); }
        ~RectOffset() { if (m_SourceStyle == null) Cleanup(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();
    }

    public sealed partial class GUIStyle
    {
        public GUIStyle() { Init(); }
        ~GUIStyle() { Cleanup(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();
    }
}
