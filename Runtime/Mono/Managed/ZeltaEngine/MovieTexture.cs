// A texture that plays the Ogg movie its asset holds; its sound is the movie's clip.
using System.Runtime.CompilerServices;

namespace ZeltaEngine
{
    public sealed class MovieTexture : Texture
    {
        public void Play()
        {
            INTERNAL_CALL_Play(this);
        }

        public void Pause()
        {
            INTERNAL_CALL_Pause(this);
        }

        public void Stop()
        {
            INTERNAL_CALL_Stop(this);
        }

        public extern AudioClip audioClip { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool loop
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isReadyToPlay { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float duration { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Play(MovieTexture self);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Pause(MovieTexture self);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Stop(MovieTexture self);
    }
}
