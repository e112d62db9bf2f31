using ZeltaEngine;

// Graphics made by a script at run time: a quad mesh and a 64 x 64 texture of one colour, drawn every
// frame with Graphics.DrawMesh under the built-in "Diffuse" shader, in front of the camera at the upper
// right.
public class GraphicsShowcase : MonoBehaviour
{
    Mesh quad;
    Material material;

    void Start()
    {
        // One colour, (60, 180, 120): the player test computes the lit centre from it.
        Color32 texel = new Color32();
        texel.r = 60;
        texel.g = 180;
        texel.b = 120;
        texel.a = 255;
        Texture2D texture = new Texture2D(64, 64);
        Color32[] texels = new Color32[64 * 64];
        for (int i = 0; i < texels.Length; ++i)
            texels[i] = texel;
        texture.SetPixels32(texels);
        texture.Apply();

        quad = new Mesh();
        quad.name = "Showcase Quad";
        quad.vertices = new Vector3[] { new Vector3(-0.4f, -0.4f, 0), new Vector3(0.4f, -0.4f, 0),
                                        new Vector3(0.4f, 0.4f, 0), new Vector3(-0.4f, 0.4f, 0) };
        Vector3 towardsCamera = Vector3.back;
        quad.normals = new Vector3[] { towardsCamera, towardsCamera, towardsCamera, towardsCamera };
        quad.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
        quad.triangles = new int[] { 0, 3, 2, 0, 2, 1 };

        material = new Material(Shader.Find("Diffuse"));
        material.mainTexture = texture;
        Debug.Log("GraphicsShowcase: drawing a " + texture.width + "x" + texture.height + " texture on a mesh of " +
                  quad.vertexCount + " vertices");
    }

    void Update()
    {
        Graphics.DrawMesh(quad, new Vector3(1.4f, 2.2f, -5f), Quaternion.identity, material, 0);
    }
}

// On the main camera: after its picture, seven yellow lines one pixel apart at the lower right, drawn
// with GL in the camera's pixels with a material made from shader text.
public class LineOverlay : MonoBehaviour
{
    const string LineShader =
        "Shader \"Showcase/Lines\" { SubShader { Pass { ZWrite Off ZTest Always Cull Off Fog { Mode Off } " +
        "BindChannels { Bind \"vertex\", vertex Bind \"color\", color } } } }";

    Material lines;

    void Start()
    {
        lines = new Material(LineShader);
    }

    void OnPostRender()
    {
        GL.PushMatrix();
        GL.LoadPixelMatrix();
        lines.SetPass(0);
        GL.Begin(GL.LINES);
        GL.Color(new Color(1, 1, 0, 1));
        for (int row = 20; row <= 26; ++row)
        {
            GL.Vertex3(440, row + 0.5f, 0);
            GL.Vertex3(620, row + 0.5f, 0);
        }
        GL.End();
        GL.PopMatrix();
    }
}

// The procedural quad: one second in, the "tint" input of its procedural material turns green and its
// texture is rebuilt on the substance worker; the log says when the material no longer processes.
public class ProceduralTint : MonoBehaviour
{
    ProceduralMaterial material;
    bool tinted;
    bool reported;

    void Start()
    {
        material = renderer.sharedMaterial as ProceduralMaterial;
    }

    void Update()
    {
        if (material == null || reported)
            return;
        if (!tinted && Time.time >= 1.0f)
        {
            material.SetProceduralColor("tint", new Color(0, 1, 0, 1));
            material.RebuildTextures();
            tinted = true;
            Debug.Log("Procedural: tint set to green, rebuilding");
        }
        else if (tinted && !material.isProcessing)
        {
            reported = true;
            Debug.Log("Procedural: texture regenerated");
        }
    }
}
