using ZeltaEngine;

// One cube (a square for the two-sided ones) for each shader of the built-in resources that a game draws
// with, in a grid of 7 x 7 cells, lit head-on by one directional light over the six-sided skybox; a second camera shows the cube-map
// skybox in the lower right corner. Each shader is found by name (Shader.Find) and must be the same
// object as the stored reference the script holds into the resources file. The camera takes a
// screenshot on the forward path ("forward.png" in the data folder), then on the deferred and the
// vertex-lit paths, logging "BuiltinShaders: shot PATH" for each, then quits. BuiltinShadersGame.py knows
// the grid and each shader's colours.
public class BuiltinShaderCases : MonoBehaviour
{
    // In the grid's order, left to right, top to bottom; the stored references follow the same order.
    static readonly string[] kNames = {
        "VertexLit", "Diffuse", "Legacy Shaders/Diffuse Fast", "Bumped Diffuse", "Specular", "Bumped Specular", "Diffuse Detail",
        "Parallax Diffuse", "Parallax Specular", "Decal", "Self-Illumin/VertexLit", "Self-Illumin/Diffuse", "Self-Illumin/Bumped Diffuse", "Self-Illumin/Specular",
        "Self-Illumin/Bumped Specular", "Self-Illumin/Parallax Diffuse", "Self-Illumin/Parallax Specular", "Reflective/VertexLit", "Reflective/Bumped Unlit", "Reflective/Diffuse", "Reflective/Bumped Diffuse",
        "Reflective/Bumped VertexLit", "Reflective/Specular", "Reflective/Bumped Specular", "Reflective/Parallax Diffuse", "Reflective/Parallax Specular", "Transparent/VertexLit", "Transparent/Diffuse",
        "Transparent/Bumped Diffuse", "Transparent/Specular", "Transparent/Bumped Specular", "Transparent/Parallax Diffuse", "Transparent/Parallax Specular", "Transparent/Cutout/VertexLit", "Transparent/Cutout/Diffuse",
        "Transparent/Cutout/Bumped Diffuse", "Transparent/Cutout/Specular", "Transparent/Cutout/Bumped Specular", "FX/Flare", "Particles/Additive", "Particles/~Additive-Multiply", "Particles/Additive (Soft)",
        "Particles/Alpha Blended", "Particles/Multiply", "Particles/Multiply (Double)", "Particles/Alpha Blended Premultiply", "Particles/VertexLit Blended",
    };

    public Shader[] stored;
    public Camera cubeSkyCamera;

    static readonly RenderingPath[] kPaths = { RenderingPath.Forward, RenderingPath.DeferredLighting, RenderingPath.VertexLit };
    static readonly string[] kPathNames = { "forward", "deferred", "vertexlit" };
    const int kFramesPerShot = 6;
    int m_Frame;

    void Start()
    {
        // Two texels side by side: white, opaque on the left, a quarter opaque on the right.
        Texture2D halves = new Texture2D(2, 1);
        halves.SetPixels(new Color[] { new Color(1, 1, 1, 1), new Color(1, 1, 1, 0.25f) });
        halves.filterMode = FilterMode.Point;
        halves.wrapMode = TextureWrapMode.Clamp;
        halves.Apply();

        int found = 0;
        for (int i = 0; i < kNames.Length; ++i)
        {
            Shader byName = Shader.Find(kNames[i]);
            Shader byReference = stored != null && i < stored.Length ? stored[i] : null;
            if (byName == null)
                Debug.Log("BuiltinShaders: Shader.Find finds no \"" + kNames[i] + "\"");
            else if (byReference != byName)
                Debug.Log("BuiltinShaders: the stored reference of \"" + kNames[i] + "\" is not the shader found by name");
            else if (!byName.isSupported)
                Debug.Log("BuiltinShaders: \"" + kNames[i] + "\" is not supported");
            else
                ++found;
            Shader shader = byName != null ? byName : byReference;
            if (shader != null)
                MakeCube(i, shader, halves);
        }
        Debug.Log("BuiltinShaders: " + found + " of " + kNames.Length + " found by name and by stored reference");

        // The cube-map skybox: every face one colour.
        Cubemap sky = new Cubemap(1, TextureFormat.RGBA32, false);
        for (int face = 0; face < 6; ++face)
            sky.SetPixel((CubemapFace)face, 0, 0, new Color(0.9f, 0.2f, 0.1f, 1));
        sky.Apply(false, false);
        Material cubed = new Material(Shader.Find("RenderFX/Skybox Cubed"));
        cubed.SetTexture("_Tex", sky);
        cubeSkyCamera.gameObject.AddComponent<Skybox>().material = cubed;
    }

    static void MakeCube(int index, Shader shader, Texture2D halves)
    {
        // The particle and flare shaders draw both sides, so a cube would show its back faces through its
        // front: they get a square facing the camera where a cube's front face would be.
        bool twoSided = shader.name.StartsWith("Particles/") || shader.name.StartsWith("FX/");
        GameObject cube = GameObject.CreatePrimitive(twoSided ? PrimitiveType.Plane : PrimitiveType.Cube);
        cube.name = shader.name;
        Debug.Log("BuiltinShaders: cube " + index + " \"" + shader.name + "\"");
        cube.transform.position = new Vector3(-4.2f + 1.4f * (index % 7), 4.2f - 1.4f * (index / 7), twoSided ? -0.5f : 0);
        if (twoSided)
        {
            cube.transform.rotation = Quaternion.Euler(-90, 0, 0);
            cube.transform.localScale = new Vector3(0.1f, 0.1f, 0.1f);
        }
        Material material = new Material(shader);
        material.SetColor("_Color", new Color(0.8f, 0.4f, 0.2f, 1));
        material.SetColor("_SpecColor", new Color(0, 0, 0, 0));
        material.SetColor("_ReflectColor", new Color(0, 0, 0, 0));
        material.SetColor("_TintColor", new Color(0.25f, 0.25f, 0.25f, 0.5f));
        material.SetColor("_EmisColor", new Color(0.2f, 0.2f, 0.2f, 0));
        material.SetTexture("_MainTex", halves);
        material.SetTexture("_DecalTex", halves);
        cube.GetComponent<Renderer>().material = material;
    }

    void Update()
    {
        int shot = m_Frame / kFramesPerShot;
        if (shot < kPaths.Length && m_Frame % kFramesPerShot == 0)
            GetComponent<Camera>().renderingPath = kPaths[shot];
        if (shot < kPaths.Length && m_Frame % kFramesPerShot == kFramesPerShot - 2)
        {
            Application.CaptureScreenshot(Application.dataPath + "/" + kPathNames[shot] + ".png", 0);
            Debug.Log("BuiltinShaders: shot " + kPathNames[shot]);
        }
        if (shot == kPaths.Length)
            Application.Quit();
        ++m_Frame;
    }
}
