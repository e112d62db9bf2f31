using System.Runtime.CompilerServices;
using ZeltaEngine;

namespace TestGame
{
    // The script side of the binding benchmark: Transform.position read and written back, against an
    // internal call of the same native signature that does nothing.
    public static class BindingBenchmark
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void EmptyGet(Transform self, out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void EmptySet(Transform self, ref Vector3 value);

        public static void PositionPairs(Transform transform, int count)
        {
            for (int i = 0; i < count; ++i)
            {
                Vector3 position = transform.position;
                transform.position = position;
            }
        }

        public static void EmptyPairs(Transform transform, int count)
        {
            for (int i = 0; i < count; ++i)
            {
                Vector3 position;
                EmptyGet(transform, out position);
                EmptySet(transform, ref position);
            }
        }
    }
}
