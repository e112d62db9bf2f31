using System;
using System.Reflection;
using ZeltaEngine;

namespace TestGame
{
    // Calls that a binding refuses by raising after it has begun building what it would have set: a
    // destroyed object or a null element. Each is caught here; the test counts what stays allocated.
    public static class RaiseLeakFixture
    {
        static void Try(Action action)
        {
            try { action(); }
            catch (Exception) { }
        }

        public static void RefusedSetters(int times)
        {
            TerrainData data = new TerrainData();
            DestroyNow(data);
            GameObject holder = new GameObject("lod");
            LODGroup group = holder.AddComponent<LODGroup>();
            DestroyNow(group);
            Mesh destroyedMesh = new Mesh();
            DestroyNow(destroyedMesh);
            MethodInfo combineIndices = typeof(StaticBatchingUtility).GetMethod(
                "InternalCombineIndices", BindingFlags.NonPublic | BindingFlags.Static);
            Type subMeshType =
                typeof(StaticBatchingUtility).GetNestedType("SubMeshInstance", BindingFlags.NonPublic);
            Array subMeshes = Array.CreateInstance(subMeshType, 3);
            LOD[] levels = new LOD[] { new LOD(0.5f, new Renderer[0]), new LOD(0.25f, new Renderer[0]) };
            for (int i = 0; i < times; ++i)
            {
                Try(() => data.splatPrototypes = new SplatPrototype[] { new SplatPrototype() });
                Try(() => data.detailPrototypes = new DetailPrototype[] { new DetailPrototype() });
                Try(() => data.treePrototypes = new TreePrototype[] { new TreePrototype() });
                Try(() => LightmapSettings.lightmaps = new LightmapData[] { new LightmapData(), null });
                Try(() => group.SetLODS(levels));
                Try(() => combineIndices.Invoke(null, new object[] { subMeshes, destroyedMesh }));
            }
            DestroyNow(holder);
        }

        static void DestroyNow(ZeltaEngine.Object target)
        {
            ZeltaEngine.Object.DestroyImmediate(target);
        }
    }
}
