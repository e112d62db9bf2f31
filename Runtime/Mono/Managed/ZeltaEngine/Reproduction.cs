// A hook of internal development builds; the player refuses it.
using System.Runtime.CompilerServices;

namespace ZeltaEngineInternal
{
    public sealed class Reproduction
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CaptureScreenshot();
    }
}
