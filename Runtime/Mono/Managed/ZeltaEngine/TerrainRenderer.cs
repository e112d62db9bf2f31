// The native renderer of one terrain, which the Terrain component makes and drives; the engine keeps it
// in the first field.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZeltaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    internal sealed class TerrainRenderer : IDisposable
    {
        internal IntPtr m_TerrainRenderer;

        public TerrainRenderer(int instanceID, TerrainData terrainData, Vector3 position, int lightmapIndex)
        {
            INTERNAL_CALL_TerrainRenderer(this, instanceID, terrainData, ref position, lightmapIndex);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_TerrainRenderer(TerrainRenderer self, int instanceID,
                                                                 TerrainData terrainData, ref Vector3 position,
                                                                 int lightmapIndex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Dispose();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ReloadPrecomputedError();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ReloadBounds();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ReloadAll();

        // Chooses the patches the camera needs: a patch splits while its error, seen from the camera, is
        // above tau pixels; nearer than splitDistance the patches draw their splats.
        public void RenderStep1(Camera camera, int maxLodLevel, float tau, float splitDistance)
        {
            Internal_RenderStep1(camera, maxLodLevel, tau, splitDistance);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_RenderStep1(Camera camera, int maxLodLevel, float tau, float splitDistance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RenderStep2();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RenderStep3(Camera camera, int layer, bool castShadows, Material templateMaterial);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetNeighbors(TerrainRenderer left, TerrainRenderer top, TerrainRenderer right,
                                        TerrainRenderer bottom);

        public extern TerrainData terrainData
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern int lightmapIndex
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetLightmapSize(int size);
    }
}
