using System.Runtime.CompilerServices;

namespace ZeltaEngine
{
    // The scene's baked light probes: their positions, their spherical-harmonics coefficients (27 a
    // probe: nine for each of red, green and blue) and the cells between them.
    public sealed class LightProbes : Object
    {
        // The light blended from the probes around position into coefficients (27 floats). A renderer
        // given starts the search from the cell it was last lit from.
        public void GetInterpolatedLightProbe(Vector3 position, Renderer renderer, float[] coefficients)
        {
            INTERNAL_CALL_GetInterpolatedLightProbe(this, ref position, renderer, coefficients);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_GetInterpolatedLightProbe(LightProbes self, ref Vector3 position,
                                                                            Renderer renderer, float[] coefficients);

        public extern Vector3[] positions
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern float[] coefficients
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int count
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int cellCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
