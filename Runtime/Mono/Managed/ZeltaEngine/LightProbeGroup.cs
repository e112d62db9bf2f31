using System.Runtime.CompilerServices;

namespace ZeltaEngine
{
    // Where light probes were placed while editing; the player keeps no positions.
    public sealed class LightProbeGroup : Behaviour
    {
        public extern Vector3[] probePositions
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
