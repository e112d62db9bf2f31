using ZeltaEngine;

namespace TestGame
{
    // StaticBatchingUtility.Combine from a script, and what each renderer below the root then shows.
    public static class StaticBatchingFixture
    {
        public static string Combine(GameObject root)
        {
            return Outcome.Of(() =>
            {
                StaticBatchingUtility.Combine(root);
                string result = "";
                for (int i = 0; i < root.transform.childCount; ++i)
                {
                    GameObject child = root.transform.GetChild(i).gameObject;
                    Renderer renderer = (Renderer)child.renderer;
                    Mesh mesh = ((MeshFilter)child.GetComponent(typeof(MeshFilter))).sharedMesh;
                    result += (i > 0 ? "; " : "") + renderer.isPartOfStaticBatch + " " + mesh.isReadable + " " +
                              mesh.subMeshCount;
                }
                return result;
            });
        }
    }
}
