using ZeltaEngine;

namespace TestGame
{
    // The script side of the mesh benchmark: a whole vertex array set on a mesh and read back.
    public static class MeshBenchmark
    {
        public static Mesh NewMesh()
        {
            return new Mesh();
        }

        public static Vector3[] Vertices(int count)
        {
            Vector3[] vertices = new Vector3[count];
            for (int i = 0; i < count; ++i)
                vertices[i] = new Vector3(i, -i, 0.5f * i);
            return vertices;
        }

        public static void SetGetPairs(Mesh mesh, Vector3[] vertices, int count)
        {
            for (int i = 0; i < count; ++i)
            {
                mesh.vertices = vertices;
                vertices = mesh.vertices;
            }
        }

        // What the getter cannot avoid: a new array of the same length each time, without the binding.
        public static Vector3[] AllocateArrays(int length, int count)
        {
            Vector3[] last = null;
            for (int i = 0; i < count; ++i)
                last = new Vector3[length];
            return last;
        }
    }
}
