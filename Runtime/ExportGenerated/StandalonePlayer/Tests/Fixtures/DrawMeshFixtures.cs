using ZeltaEngine;

namespace TestGame
{
    // Asks for its mesh three units ahead every frame, as a game's Update asks Graphics.DrawMesh.
    public class MeshDrawer : MonoBehaviour
    {
        private static Mesh s_Mesh;
        private static Material s_Material;

        public static void Use(Mesh mesh, Material material)
        {
            s_Mesh = mesh;
            s_Material = material;
        }

        void Update()
        {
            Graphics.DrawMesh(s_Mesh, new Vector3(0, 0, 3), new Quaternion(0, 0, 0, 1), s_Material, 0);
        }
    }

    // Draws at once: before any pass is set, and after a material's first pass is.
    public static class DrawNowFixture
    {
        public static string WithoutPass(Mesh mesh)
        {
            Graphics.DrawMeshNow(mesh, new Vector3(0, 0, 3), new Quaternion(0, 0, 0, 1));
            return "drawn";
        }

        public static string WithPass(Mesh mesh, Material material)
        {
            bool set = material.SetPass(0);
            Graphics.DrawMeshNow(mesh, new Vector3(0, 0, 3), new Quaternion(0, 0, 0, 1));
            return set.ToString();
        }
    }
}
