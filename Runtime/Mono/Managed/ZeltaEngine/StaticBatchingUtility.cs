using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZeltaEngine
{
    // Combines the meshes of the mesh renderers below a root into a few large meshes in the root's
    // space, so that renderers of one material draw as one static batch. Each renderer is then pointed
    // at its combined mesh with the sub-meshes of its own mesh.
    public sealed class StaticBatchingUtility
    {
        // A combined mesh stays below the 16-bit index limit with room to spare.
        private const int kMaxVerticesInBatch = 64000;

        [StructLayout(LayoutKind.Sequential)]
        internal struct MeshInstance
        {
            public int meshInstanceID;
            public Matrix4x4 transform;
            public Vector4 lightmapTilingOffset;
        }

        [StructLayout(LayoutKind.Sequential)]
        internal struct SubMeshInstance
        {
            public int meshInstanceID;
            public int vertexOffset;
            public int subMeshIndex;
            public Matrix4x4 transform;
        }

        private sealed class Source
        {
            public Renderer renderer;
            public MeshFilter filter;
            public Mesh mesh;
            public string group;
        }

        public static void Combine(GameObject staticBatchRoot)
        {
            if (staticBatchRoot == null)
                return;
            List<Source> sources = new List<Source>();
            Collect(staticBatchRoot.transform, sources);
            // Renderers of one lightmap and the same materials share combined meshes, in their order.
            List<Source> sorted = new List<Source>(sources);
            sorted.Sort((a, b) => string.CompareOrdinal(a.group, b.group) != 0
                                      ? string.CompareOrdinal(a.group, b.group)
                                      : sources.IndexOf(a).CompareTo(sources.IndexOf(b)));

            Transform root = staticBatchRoot.transform;
            Matrix4x4 toRoot = root.worldToLocalMatrix;
            int batchNumber = 0;
            int start = 0;
            while (start < sorted.Count)
            {
                int end = start;
                int vertices = 0;
                while (end < sorted.Count && sorted[end].group == sorted[start].group &&
                       (end == start || vertices + sorted[end].mesh.vertexCount <= kMaxVerticesInBatch))
                {
                    vertices += sorted[end].mesh.vertexCount;
                    ++end;
                }
                CombineBatch(sorted.GetRange(start, end - start), root, toRoot, batchNumber++);
                start = end;
            }
        }

        private static void Collect(Transform transform, List<Source> sources)
        {
            GameObject gameObject = transform.gameObject;
            Renderer renderer = gameObject.renderer;
            MeshFilter filter = gameObject.GetComponent<MeshFilter>();
            Mesh mesh = filter != null ? filter.sharedMesh : null;
            if (renderer != null && mesh != null && mesh.isReadable && !renderer.isPartOfStaticBatch &&
                mesh.vertexCount <= kMaxVerticesInBatch)
            {
                Source source = new Source();
                source.renderer = renderer;
                source.filter = filter;
                source.mesh = mesh;
                source.group = GroupOf(renderer);
                sources.Add(source);
            }
            for (int i = 0; i < transform.childCount; ++i)
                Collect(transform.GetChild(i), sources);
        }

        private static string GroupOf(Renderer renderer)
        {
            string group = renderer.lightmapIndex.ToString();
            foreach (Material material in renderer.sharedMaterials)
                group += " " + (material != null ? material.GetInstanceID() : 0);
            return group;
        }

        private static void CombineBatch(List<Source> batch, Transform root, Matrix4x4 toRoot, int batchNumber)
        {
            MeshInstance[] meshes = new MeshInstance[batch.Count];
            List<SubMeshInstance> subMeshes = new List<SubMeshInstance>();
            int vertexOffset = 0;
            for (int i = 0; i < batch.Count; ++i)
            {
                Source source = batch[i];
                Matrix4x4 transform = Multiply(toRoot, source.renderer.transform.localToWorldMatrix);
                meshes[i].meshInstanceID = source.mesh.GetInstanceID();
                meshes[i].transform = transform;
                meshes[i].lightmapTilingOffset = source.renderer.lightmapTilingOffset;
                for (int s = 0; s < source.mesh.subMeshCount; ++s)
                {
                    SubMeshInstance subMesh = new SubMeshInstance();
                    subMesh.meshInstanceID = source.mesh.GetInstanceID();
                    subMesh.vertexOffset = vertexOffset;
                    subMesh.subMeshIndex = s;
                    subMesh.transform = transform;
                    subMeshes.Add(subMesh);
                }
                vertexOffset += source.mesh.vertexCount;
            }

            Mesh combined = InternalCombineVertices(meshes, "Combined Mesh (root: " + root.name + ") " + batchNumber);
            InternalCombineIndices(subMeshes.ToArray(), combined);

            // The lightmap tiling now lies in the combined second texture coordinates.
            Vector4 noTiling = new Vector4();
            noTiling.x = 1;
            noTiling.y = 1;
            int firstSubMesh = 0;
            foreach (Source source in batch)
            {
                int subMeshCount = source.mesh.subMeshCount;
                source.filter.sharedMesh = combined;
                Material[] materials = source.renderer.sharedMaterials;
                for (int m = 0; m < materials.Length; ++m)
                    source.renderer.SetSubsetIndex(m, firstSubMesh + Math.Min(m, subMeshCount - 1));
                source.renderer.staticBatchRootTransform = root;
                source.renderer.lightmapTilingOffset = noTiling;
                firstSubMesh += subMeshCount;
            }
        }

        private static Matrix4x4 Multiply(Matrix4x4 a, Matrix4x4 b)
        {
            float[] x = Elements(a), y = Elements(b), product = new float[16];
            for (int column = 0; column < 4; ++column)
            {
                for (int row = 0; row < 4; ++row)
                {
                    float sum = 0;
                    for (int k = 0; k < 4; ++k)
                        sum += x[k * 4 + row] * y[column * 4 + k];
                    product[column * 4 + row] = sum;
                }
            }
            Matrix4x4 m = new Matrix4x4();
            m.m00 = product[0]; m.m10 = product[1]; m.m20 = product[2]; m.m30 = product[3];
            m.m01 = product[4]; m.m11 = product[5]; m.m21 = product[6]; m.m31 = product[7];
            m.m02 = product[8]; m.m12 = product[9]; m.m22 = product[10]; m.m32 = product[11];
            m.m03 = product[12]; m.m13 = product[13]; m.m23 = product[14]; m.m33 = product[15];
            return m;
        }

        // Column by column, as the fields lie.
        private static float[] Elements(Matrix4x4 m)
        {
            return new float[] { m.m00, m.m10, m.m20, m.m30, m.m01, m.m11, m.m21, m.m31,
                                 m.m02, m.m12, m.m22, m.m32, m.m03, m.m13, m.m23, m.m33 };
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Mesh InternalCombineVertices(MeshInstance[] meshes, string meshName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InternalCombineIndices(SubMeshInstance[] submeshes, Mesh combinedMesh);
    }
}
