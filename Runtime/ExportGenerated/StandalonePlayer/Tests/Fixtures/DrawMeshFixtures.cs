using System.Runtime.CompilerServices;
using ZeltaEngine;

namespace TestGame
{
    // The test's stand-in for Graphics.DrawMesh, which the engine assembly does not have yet: queues the
    // test's mesh with the test's material for every camera of the frame.
    public static class TestGraphics
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DrawMesh(ref Vector3 position, ref Quaternion rotation, int layer);
    }

    // Asks for its mesh three units ahead every frame, as a game's Update asks Graphics.DrawMesh.
    public class MeshDrawer : MonoBehaviour
    {
        void Update()
        {
            Vector3 position = new Vector3(0, 0, 3);
            Quaternion rotation = new Quaternion(0, 0, 0, 1);
            TestGraphics.DrawMesh(ref position, ref rotation, 0);
        }
    }
}
