// Looks at a terrain for a few frames, then takes a screenshot, "shot.png" in the data folder. Written as a
// game on a terrain is: at the start it stands a red strip of two bones, skinned from the script, on the
// active terrain's ground, and a red post beside it drawn by a mesh renderer the script adds; after the
// first shot it bends the strip's upper bone a quarter turn and takes "bent.png". Before each shot it logs
// where the strip's two halves and the post lie on the screen, for the shots' check. A failed check of the
// members it uses logs "TerrainView: FAIL <what>: ...".
using ZeltaEngine;

public class TerrainView : MonoBehaviour
{
    const int kFramesBeforeShot = 10;
    const int kFramesBeforeBentShot = 20;
    const float kTolerance = 1e-4f;
    // Unlit and two-sided: the shots find its colour as it is, whichever way the strip faces.
    const string kStripShader =
        "Shader \"Terrain Game/Strip\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) } " +
        "SubShader { Pass { Cull Off Lighting Off Color [_Color] } } }";

    int m_Frame;
    Transform m_Strip;
    Transform m_UpperBone;
    Transform m_Post;

    void Fail(string what, string detail)
    {
        Debug.Log("TerrainView: FAIL " + what + ": " + detail);
    }

    void CheckNear(string what, float got, float expected)
    {
        if (Mathf.Abs(got - expected) > kTolerance)
            Fail(what, "got " + got.ToString("F5") + ", expected " + expected.ToString("F5"));
    }

    void CheckNear(string what, Vector3 got, Vector3 expected)
    {
        if ((got - expected).magnitude > kTolerance)
            Fail(what, "got " + got.ToString("F5") + ", expected " + expected.ToString("F5"));
    }

    void Start()
    {
        Terrain terrain = Terrain.activeTerrain;
        if (terrain == null || terrain != GameObject.Find("Terrain").GetComponent<Terrain>())
        {
            Fail("Terrain.activeTerrain", "not the level's one terrain");
            return;
        }
        CheckSampleHeight(terrain);
        Material material = MakeStripMaterial();
        // On the ground at the heightmap's sample (16, 10), in the middle of the view.
        Vector3 foot = new Vector3(10, 0, 6.25f);
        foot.y = terrain.transform.position.y + terrain.SampleHeight(foot);
        m_Strip = MakeSkinnedStrip(foot, material);
        m_Post = MakePost(foot + new Vector3(2, 0, 0), material);
    }

    // Heights at a sample of the heightmap, between samples, and past an edge.
    void CheckSampleHeight(Terrain terrain)
    {
        TerrainData data = terrain.terrainData;
        Vector3 cell = data.heightmapScale;
        CheckNear("SampleHeight at a sample", terrain.SampleHeight(new Vector3(16 * cell.x, 0, 10 * cell.z)),
                  data.GetHeight(16, 10));
        CheckNear("SampleHeight between samples", terrain.SampleHeight(new Vector3(16 * cell.x, 5, 10.5f * cell.z)),
                  (data.GetHeight(16, 10) + data.GetHeight(16, 11)) / 2);
        CheckNear("SampleHeight past the edge", terrain.SampleHeight(new Vector3(-5, 0, 10 * cell.z)),
                  data.GetHeight(0, 10));
    }

    Material MakeStripMaterial()
    {
        Material material = new Material(kStripShader);
        material.SetVector("_Color", new Vector4(1, 0, 0, 1));
        CheckNear("GetVector", (Vector3)material.GetVector("_Color"), new Vector3(1, 0, 0));
        // Any vector, not only a colour's range.
        material.SetVector("_Offset", new Vector4(2.5f, -3, 0.25f, 7));
        Vector4 offset = material.GetVector("_Offset");
        CheckNear("GetVector beyond a colour's range", new Vector3(offset.x, offset.y, offset.z),
                  new Vector3(2.5f, -3, 0.25f));
        CheckNear("GetVector's w", offset.w, 7);
        return material;
    }

    // A strip 0.6 m wide and 2 m tall in three rows of vertices: the lower row on the lower bone (the
    // strip's own transform), the top row on the upper bone a metre up, the middle row on both.
    static Vector3[] StripVertices()
    {
        return new Vector3[] { new Vector3(-0.3f, 0, 0), new Vector3(0.3f, 0, 0), new Vector3(-0.3f, 1, 0),
                               new Vector3(0.3f, 1, 0), new Vector3(-0.3f, 2, 0), new Vector3(0.3f, 2, 0) };
    }

    static int[] StripTriangles()
    {
        return new int[] { 0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5 };
    }

    Transform MakeSkinnedStrip(Vector3 foot, Material material)
    {
        GameObject strip = new GameObject("Strip");
        strip.transform.position = foot;
        m_UpperBone = new GameObject("Upper Bone").transform;
        m_UpperBone.parent = strip.transform;
        m_UpperBone.localPosition = new Vector3(0, 1, 0);

        Mesh mesh = new Mesh();
        mesh.vertices = StripVertices();
        mesh.triangles = StripTriangles();
        BoneWeight[] weights = new BoneWeight[6];
        for (int i = 0; i < weights.Length; i++)
        {
            int row = i / 2;
            weights[i].boneIndex0 = row == 2 ? 1 : 0;
            weights[i].weight0 = row == 1 ? 0.5f : 1;
            weights[i].boneIndex1 = 1;
            weights[i].weight1 = row == 1 ? 0.5f : 0;
        }
        mesh.boneWeights = weights;
        BoneWeight stored = mesh.boneWeights[2];
        if (stored.boneIndex0 != 0 || stored.boneIndex1 != 1 || stored.weight0 != 0.5f || stored.weight1 != 0.5f)
            Fail("BoneWeight", "the mesh gave back bones " + stored.boneIndex0 + ", " + stored.boneIndex1 +
                 " weighing " + stored.weight0 + ", " + stored.weight1);
        Transform[] bones = { strip.transform, m_UpperBone };
        Matrix4x4[] bindposes = new Matrix4x4[bones.Length];
        for (int i = 0; i < bones.Length; i++)
            bindposes[i] = bones[i].worldToLocalMatrix * strip.transform.localToWorldMatrix;
        mesh.bindposes = bindposes;
        mesh.RecalculateBounds();

        SkinnedMeshRenderer skin = strip.AddComponent<SkinnedMeshRenderer>();
        skin.sharedMesh = mesh;
        skin.bones = bones;
        skin.updateWhenOffscreen = true;
        skin.sharedMaterial = material;
        return strip.transform;
    }

    Transform MakePost(Vector3 foot, Material material)
    {
        GameObject post = new GameObject("Post");
        post.transform.position = foot;
        Mesh mesh = new Mesh();
        mesh.vertices = StripVertices();
        mesh.triangles = StripTriangles();
        post.AddComponent<MeshFilter>().sharedMesh = mesh;
        MeshRenderer renderer = post.AddComponent<MeshRenderer>();
        if (renderer == null || post.GetComponent<MeshRenderer>() != renderer || !(post.renderer is MeshRenderer))
            Fail("AddComponent<MeshRenderer>", "no mesh renderer found on the post");
        else
            renderer.sharedMaterial = material;
        return post.transform;
    }

    // "TerrainView: <what> at X Y", in pixels from the screen's top left.
    static void LogOnScreen(string what, Vector3 world)
    {
        Vector3 screen = Camera.main.WorldToScreenPoint(world);
        Debug.Log("TerrainView: " + what + " at " + Mathf.RoundToInt(screen.x) + " " +
                  Mathf.RoundToInt(Screen.height - screen.y));
    }

    // The middle of each half of the strip, the lower half's and the upper one's, where the upper bone
    // has it now and where the bend puts it.
    void LogStrip()
    {
        Vector3 joint = m_UpperBone.position;
        LogOnScreen("lower half", m_Strip.position + m_Strip.up * 0.5f);
        LogOnScreen("upright upper half", joint + m_Strip.up * 0.5f);
        LogOnScreen("bent upper half", joint + m_Strip.right * 0.5f);
        LogOnScreen("post", m_Post.position + m_Post.up * 0.5f);
    }

    void Update()
    {
        ++m_Frame;
        if (m_Strip != null && (m_Frame == kFramesBeforeShot || m_Frame == kFramesBeforeBentShot))
            LogStrip();
        if (m_Frame == kFramesBeforeShot)
        {
            Application.CaptureScreenshot(Application.dataPath + "/shot.png", 0);
            Debug.Log("TerrainView: shot");
        }
        else if (m_Frame == kFramesBeforeShot + 1 && m_Strip != null)
        {
            // The upper bone's y axis turned onto the strip's x axis: a quarter turn about z, which takes
            // the bone's own x axis down.
            m_UpperBone.up = m_Strip.right;
            CheckNear("Transform.up", m_UpperBone.up, m_Strip.right);
            CheckNear("Transform.right", m_UpperBone.right, -m_Strip.up);
        }
        else if (m_Frame == kFramesBeforeBentShot)
        {
            Application.CaptureScreenshot(Application.dataPath + "/bent.png", 0);
            Debug.Log("TerrainView: bent shot");
        }
    }
}
