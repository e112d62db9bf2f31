using System;
using ZeltaEngine;

namespace TestGame
{
    // Meshes built and read by a script.
    public static class MeshFixture
    {
        // A quad of two triangles with positions and uvs, no colours.
        public static Mesh Quad()
        {
            Mesh mesh = new Mesh();
            mesh.name = "Quad";
            mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(1, 1, 0),
                                            new Vector3(0, 1, 0) };
            mesh.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
            mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
            return mesh;
        }

        private static string Join(int[] values)
        {
            return string.Join(",", Array.ConvertAll(values, v => v.ToString()));
        }

        // What the script reads back from the quad, and the channels it never set.
        public static string ReadBack()
        {
            Mesh mesh = Quad();
            Vector3[] vertices = mesh.vertices;
            return mesh.vertexCount + " " + vertices[2].x + "," + vertices[2].y + " " + mesh.uv[3].y + " " +
                   mesh.colors.Length + " " + mesh.colors32.Length + " " + mesh.normals.Length + " " +
                   mesh.boneWeights.Length + " " + mesh.bindposes.Length + " [" + Join(mesh.triangles) + "] " +
                   mesh.GetTopology(0);
        }

        // Three sub-meshes, then triangles set for the whole mesh.
        public static string TrianglesLeaveOneSubMesh()
        {
            Mesh mesh = Quad();
            mesh.subMeshCount = 3;
            mesh.SetTriangles(new int[] { 0, 1, 2 }, 1);
            string before = mesh.subMeshCount + " [" + Join(mesh.GetTriangles(1)) + "]";
            mesh.triangles = new int[] { 0, 2, 3 };
            return before + " " + mesh.subMeshCount + " [" + Join(mesh.GetIndices(0)) + "]";
        }

        // Bad indices, counts and missing objects: each call's outcome.
        public static string[] Hostile()
        {
            Mesh mesh = Quad();
            Mesh destroyed = Quad();
            ZeltaEngine.Object.DestroyImmediate(destroyed);
            return new string[] {
                Outcome.Of(() => mesh.GetTopology(mesh.subMeshCount).ToString()),
                Outcome.Of(() => mesh.GetTopology(-1).ToString()),
                Outcome.Of(() => { mesh.subMeshCount = -2; }),
                mesh.subMeshCount.ToString(),
                Outcome.Of(() => mesh.GetTriangles(5).Length.ToString()),
                Outcome.Of(() => mesh.GetIndices(-1).Length.ToString()),
                Outcome.Of(() => mesh.SetTriangles(new int[] { 0, 1 }, 0)),
                Outcome.Of(() => mesh.SetIndices(null, MeshTopology.Lines, 7)),
                Outcome.Of(() => { mesh.vertices = null; }),
                Outcome.Of(() => { mesh.boneWeights = new BoneWeight[1]; }),
                Outcome.Of(() => mesh.GetTriangleStrip(9).Length.ToString()),
                Outcome.Of(() => mesh.SetTriangleStrip(null, 0)),
                Outcome.Of(() => destroyed.vertices.Length.ToString()),
                Outcome.Of(() => { destroyed.triangles = null; }),
                Outcome.Of(() => destroyed.GetTopology(0).ToString()),
            };
        }

        // A strip of four indices set and read back as triangles and as a strip.
        public static string Strips()
        {
            Mesh mesh = Quad();
            mesh.SetTriangleStrip(new int[] { 0, 1, 3, 2 }, 0);
            return "[" + Join(mesh.triangles) + "] " + mesh.GetTriangleStrip(0).Length;
        }

        // The channels of an unreadable mesh as the script sees them.
        public static string[] Unreadable(Mesh mesh)
        {
            mesh.MarkDynamic();
            return new string[] {
                mesh.vertices.Length.ToString(),
                mesh.triangles.Length.ToString(),
                mesh.colors.Length.ToString(),
                mesh.vertexCount.ToString(),
                mesh.isReadable.ToString(),
            };
        }

        // A mesh used as game code uses it, whatever the engine object behind it: its outcome.
        public static string SetTriangles(Mesh mesh)
        {
            return Outcome.Of(() =>
                              {
                                  mesh.triangles = new int[] { 0, 1, 2 };
                              });
        }

        // The filter's shared mesh as the script reads it.
        public static string SharedMesh(MeshFilter filter)
        {
            Mesh mesh = filter.sharedMesh;
            return ReferenceEquals(mesh, null) ? "null" : mesh.GetType().Name;
        }

        // The filter's own copy: made once, named after the shared mesh.
        public static string FilterCopy(MeshFilter filter)
        {
            Mesh first = filter.mesh;
            Mesh second = filter.mesh;
            return first.name + " " + (first == second) + " " + (filter.sharedMesh == first);
        }

        // A skinned renderer's bones (one null), root, quality, mesh and bounds set and read back; baking
        // into no mesh does nothing.
        public static string Skin(SkinnedMeshRenderer skin, Transform bone, Mesh mesh)
        {
            return Outcome.Of((Func<string>)(() =>
            {
                skin.bones = new Transform[] { bone, null };
                skin.rootBone = bone;
                skin.quality = SkinQuality.Bone2;
                skin.sharedMesh = mesh;
                skin.localBounds = new Bounds(new Vector3(1, 2, 3), new Vector3(2, 2, 2));
                skin.BakeMesh(null);
                Transform[] bones = skin.bones;
                return bones.Length + " " + (bones[0] == bone) + " " + (bones[1] == null) + " " +
                       (skin.rootBone == bone) + " " + skin.quality + " " + (skin.sharedMesh == mesh) + " " +
                       (skin.localBounds.center.y == 2);
            }));
        }

        public static string CombineLookup(Mesh mesh, int otherInstanceID)
        {
            CombineInstance instance = new CombineInstance();
            instance.mesh = mesh;
            string found = (instance.mesh == mesh).ToString();
            instance.mesh = null;
            CombineInstance other = new CombineInstance();
            typeof(CombineInstance).GetField("m_MeshInstanceID", System.Reflection.BindingFlags.NonPublic |
                                              System.Reflection.BindingFlags.Instance)
                .SetValueDirect(__makeref(other), otherInstanceID);
            return found + " " + (instance.mesh == null) + " " + ((object)other.mesh == null);
        }
    }

    // Meshes combined by a script.
    public static class CombineFixture
    {
        private static Matrix4x4 Placed(float scaleX, float moveX)
        {
            Matrix4x4 m = new Matrix4x4();
            m.m00 = scaleX;
            m.m11 = 1;
            m.m22 = 1;
            m.m33 = 1;
            m.m03 = moveX;
            return m;
        }

        private static CombineInstance Instance(Mesh mesh, int subMesh, Matrix4x4 transform)
        {
            CombineInstance instance = new CombineInstance();
            instance.mesh = mesh;
            instance.subMeshIndex = subMesh;
            instance.transform = transform;
            return instance;
        }

        private static string Join(int[] values)
        {
            return string.Join(",", Array.ConvertAll(values, v => v.ToString()));
        }

        // A red quad without normals as it is, and a quad with normals mirrored and moved 3 along x.
        public static string Merged()
        {
            Mesh red = MeshFixture.Quad();
            Color32 redColor = new Color32();
            redColor.r = 255;
            redColor.a = 255;
            red.colors32 = new Color32[] { redColor, redColor, redColor, redColor };
            Mesh facing = MeshFixture.Quad();
            Vector3 back = new Vector3(0, 0, -1);
            facing.normals = new Vector3[] { back, back, back, back };
            Mesh target = new Mesh();
            target.name = "Target";
            target.CombineMeshes(new CombineInstance[] { Instance(red, 0, Placed(1, 0)), Instance(facing, 0, Placed(-1, 3)) });
            Vector3[] normals = target.normals;
            Color32[] colors = target.colors32;
            return target.name + " " + target.vertexCount + " " + target.subMeshCount + " " + normals[0].y + " " +
                   normals[4].z + " " + target.vertices[5].x + " " + colors[0].g + " " + colors[4].g + " [" +
                   Join(target.triangles) + "]";
        }

        // One sub-mesh per instance; the one naming a sub-mesh its mesh lacks stays empty.
        public static string Separate()
        {
            Mesh quad = MeshFixture.Quad();
            Mesh target = new Mesh();
            target.CombineMeshes(new CombineInstance[] { Instance(quad, 0, Placed(1, 0)), Instance(quad, 5, Placed(1, 0)),
                                                         Instance(quad, 0, Placed(1, 2)) }, false);
            return target.vertexCount + " " + target.subMeshCount + " [" + Join(target.GetTriangles(0)) + "] [" +
                   Join(target.GetTriangles(1)) + "] [" + Join(target.GetTriangles(2)) + "]";
        }

        // A null mesh, an object that is no mesh, an unreadable source or target, a null array.
        public static string Refusals(Mesh unreadable, int notAMeshID)
        {
            Mesh quad = MeshFixture.Quad();
            Mesh target = new Mesh();
            CombineInstance notAMesh = Instance(null, 0, Placed(1, 0));
            typeof(CombineInstance).GetField("m_MeshInstanceID", System.Reflection.BindingFlags.NonPublic |
                                              System.Reflection.BindingFlags.Instance)
                .SetValueDirect(__makeref(notAMesh), notAMeshID);
            target.CombineMeshes(new CombineInstance[] { Instance(null, 0, Placed(1, 0)), notAMesh,
                                                         Instance(quad, 0, Placed(1, 0)) });
            string skipped = target.vertexCount.ToString();
            target.CombineMeshes(new CombineInstance[] { Instance(unreadable, 0, Placed(1, 0)), Instance(quad, 0, Placed(1, 0)) });
            string unchanged = target.vertexCount.ToString();
            unreadable.CombineMeshes(new CombineInstance[] { Instance(quad, 0, Placed(1, 0)) });
            target.CombineMeshes(null);
            return skipped + " " + unchanged + " " + unreadable.vertexCount + " " + target.vertexCount;
        }
    }
}
