using System.Runtime.CompilerServices;

namespace ZeltaEngine
{
    // A camera's own skybox, drawn instead of the scene's when the camera clears with a skybox.
    public sealed class Skybox : Behaviour
    {
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
