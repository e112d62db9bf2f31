// Facts about the machine for scripts.
using System.Runtime.CompilerServices;

namespace ZeltaEngine
{
    public sealed class SystemInfo
    {
        // 40 lower-case hexadecimal digits, the same on every run on this machine.
        public static extern string deviceUniqueIdentifier { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
