// The native record behind a curve, animation event, gradient, rect offset or GUI style: created by the
// constructor, freed by the finalizer.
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

    public sealed partial class AnimationEvent
    {
        public AnimationEvent() { m_Source = 1; Create(); }
        // An event handed out by playback points at the clip's own event, which it does not own.
        ~AnimationEvent() { if (m_Source == 1) Destroy(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Create();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Destroy();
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
