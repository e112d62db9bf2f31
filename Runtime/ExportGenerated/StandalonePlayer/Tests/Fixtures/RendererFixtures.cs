using System.Reflection;
using ZeltaEngine;

namespace TestGame
{
    // Renderer materials, switches and immediate drawing as a script uses them.
    public static class RendererFixture
    {
        // Slot count, whether the middle slot is empty and the last is the material given.
        public static string ThreeWithNullMiddle(Renderer renderer, Material first, Material last)
        {
            renderer.sharedMaterials = new Material[] { first, null, last };
            Material[] read = renderer.sharedMaterials;
            return read.Length + " " + (read[1] == null) + " " + (read[2] == last) + " " + (renderer.sharedMaterial == first);
        }

        public static string NullArray(Renderer renderer)
        {
            return Outcome.Of(() => { renderer.materials = null; });
        }

        public static string WithoutMaterials(Renderer renderer)
        {
            return (renderer.sharedMaterial == null) + " " + (renderer.material == null) + " " +
                   renderer.sharedMaterials.Length;
        }

        public static string SubsetIndex(Renderer renderer, int index, int subset)
        {
            MethodInfo method = typeof(Renderer).GetMethod("SetSubsetIndex", BindingFlags.NonPublic | BindingFlags.Instance);
            method.Invoke(renderer, new object[] { index, subset });
            return renderer.sharedMaterials.Length.ToString();
        }

        public static string Switches(Renderer renderer)
        {
            renderer.enabled = false;
            renderer.castShadows = false;
            renderer.lightmapIndex = 3;
            renderer.lightmapTilingOffset = new Vector4 { x = 2, y = 2, z = 0.5f, w = 0 };
            return renderer.enabled + " " + renderer.castShadows + " " + renderer.lightmapIndex + " " +
                   renderer.lightmapTilingOffset.z;
        }

        public static void PropertyBlock(Renderer renderer, bool set)
        {
            if (!set)
            {
                renderer.SetPropertyBlock(null);
                return;
            }
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.AddFloat("_Shininess", 0.5f);
            renderer.SetPropertyBlock(block);
        }

        public static string Enabled(Renderer renderer)
        {
            return Outcome.Of(() => renderer.enabled.ToString());
        }

        public static string RenderNow(Renderer renderer)
        {
            return Outcome.Of(() => renderer.Render(0));
        }
    }
}
