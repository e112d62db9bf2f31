// The native grass and detail renderer of one terrain, which the Terrain component makes and drives; the
// engine keeps it in the first field.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZeltaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    internal sealed class DetailRenderer : IDisposable
    {
        internal IntPtr m_DetailRenderer;

        public DetailRenderer(TerrainData terrainData, Vector3 position, int lightmapIndex)
        {
            INTERNAL_CALL_DetailRenderer(this, terrainData, ref position, lightmapIndex);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DetailRenderer(DetailRenderer self, TerrainData terrainData,
                                                                ref Vector3 position, int lightmapIndex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Dispose();
        // Draws the details within viewDistance of the camera; detailDensity (0..1) thins them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Render(Camera camera, float viewDistance, int layer, float detailDensity);

        public extern int lightmapIndex
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ReloadAllDetails();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ReloadDirtyDetails();
    }
}
