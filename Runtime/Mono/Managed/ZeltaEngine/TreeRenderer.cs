// The native renderer of one terrain's trees, which the Terrain component makes and drives; the engine
// keeps it in the first field.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZeltaEngine
{
    // One frame's tree settings, in the order the native renderer takes them.
    [StructLayout(LayoutKind.Sequential)]
    internal struct TreeRenderSettings
    {
        public float billboardDistance;
        public float treeDistance;
        public float crossFadeLength;
        public int maximumMeshTrees;
        public int layer;
    }

    [StructLayout(LayoutKind.Sequential)]
    internal sealed class TreeRenderer
    {
        internal IntPtr m_TreeRenderer;

        public TreeRenderer(TerrainData terrainData, Vector3 position, int lightmapIndex)
        {
            INTERNAL_CALL_TreeRenderer(this, terrainData, ref position, lightmapIndex);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_TreeRenderer(TreeRenderer self, TerrainData terrainData,
                                                              ref Vector3 position, int lightmapIndex);

        // After the terrain data's trees changed.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ReloadTrees();
        // Lights past the first 16 are not used.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Render(Camera camera, Light[] lights, ref TreeRenderSettings settings);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RenderShadowCasters(Light light, Camera camera, float distance, int maximumTrees, int layer);
        // Frees the native renderer; the object is of no use afterwards.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Cleanup();
        // The terrain data's tree at the index was just added.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void InjectTree(int index);
        public void RemoveTrees(Vector3 position, float radius, int prototypeIndex)
        {
            INTERNAL_CALL_RemoveTrees(ref position, radius, prototypeIndex);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_CALL_RemoveTrees(ref Vector3 position, float radius, int prototypeIndex);
        // The imposters are drawn again at the next render.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void InvalidateImposters();

        public extern int lightmapIndex
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
