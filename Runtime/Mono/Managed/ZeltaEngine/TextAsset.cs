using System.Runtime.CompilerServices;

namespace ZeltaEngine
{
    // A text or block of bytes shipped with the game.
    public class TextAsset : Object
    {
        // Up to the first zero byte.
        public extern string text { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Every byte, zeros included.
        public extern byte[] bytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
