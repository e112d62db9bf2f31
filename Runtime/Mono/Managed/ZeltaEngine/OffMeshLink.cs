using System.Runtime.CompilerServices;

namespace ZeltaEngine
{
    // A baked connection between two places of the navigation mesh that agents may cross.
    public sealed class OffMeshLink : Component
    {
        public extern bool activated
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool occupied { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern float costOverride
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
