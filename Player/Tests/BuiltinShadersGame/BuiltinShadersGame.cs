using System.Collections.Generic;
using ZeltaEngine;

// One cube (a square for the two-sided ones) for each shader of the built-in resources that a game draws
// with, in a grid of 7 x 7 cells, lit head-on by one directional light over the six-sided skybox; a
// second camera shows the cube-map skybox in the lower right corner. Each shader is found by name
// (Shader.Find) and must be the same object as the stored reference the script holds into the resources
// file. The camera takes a screenshot on the forward path ("forward.png" in the data folder), then on the
// deferred and the vertex-lit paths; BuiltinShadersGame.py knows the grid and each shader's colours. Then,
// on the forward path with the grid hidden, walls of the specular shaders show the sun's highlight alone
// ("specular.png"), walls of the parallax shaders their texture's edge moved by the height map
// ("parallax.png"), and two cut-out squares cast the sun's hard shadow onto a white wall
// ("cutoutshadow.png"), then a spot light's ("cutoutspotshadow.png") and a point light's in its place
// ("cutoutpointshadow.png"): each shadow must have the squares' holes. It logs "BuiltinShaders: shot NAME"
// for each screenshot, then quits.
public class BuiltinShaderCases : MonoBehaviour
{
    // In the grid's order, left to right, top to bottom; the stored references follow the same order.
    static readonly string[] kNames = {
        "VertexLit", "Diffuse", "Legacy Shaders/Diffuse Fast", "Bumped Diffuse", "Specular",
        "Bumped Specular", "Diffuse Detail", "Parallax Diffuse", "Parallax Specular", "Decal",
        "Self-Illumin/VertexLit", "Self-Illumin/Diffuse", "Self-Illumin/Bumped Diffuse",
        "Self-Illumin/Specular", "Self-Illumin/Bumped Specular", "Self-Illumin/Parallax Diffuse",
        "Self-Illumin/Parallax Specular", "Reflective/VertexLit", "Reflective/Bumped Unlit",
        "Reflective/Diffuse", "Reflective/Bumped Diffuse", "Reflective/Bumped VertexLit",
        "Reflective/Specular", "Reflective/Bumped Specular", "Reflective/Parallax Diffuse",
        "Reflective/Parallax Specular", "Transparent/VertexLit", "Transparent/Diffuse",
        "Transparent/Bumped Diffuse", "Transparent/Specular", "Transparent/Bumped Specular",
        "Transparent/Parallax Diffuse", "Transparent/Parallax Specular", "Transparent/Cutout/VertexLit",
        "Transparent/Cutout/Diffuse", "Transparent/Cutout/Bumped Diffuse", "Transparent/Cutout/Specular",
        "Transparent/Cutout/Bumped Specular", "FX/Flare", "Particles/Additive",
        "Particles/~Additive-Multiply", "Particles/Additive (Soft)", "Particles/Alpha Blended",
        "Particles/Multiply", "Particles/Multiply (Double)", "Particles/Alpha Blended Premultiply",
        "Particles/VertexLit Blended", "Transparent/Cutout/Soft Edge Unlit", "GUI/Text Shader",
    };

    public Shader[] stored;
    public Camera cubeSkyCamera;
    public Light sun;

    static readonly RenderingPath[] kPaths = {
        RenderingPath.Forward, RenderingPath.DeferredLighting, RenderingPath.VertexLit
    };
    // A screenshot for each path, then the cut-out square's shadows.
    static readonly string[] kShotNames = {
        "forward", "deferred", "vertexlit", "specular", "parallax", "cutoutshadow", "cutoutspotshadow",
        "cutoutpointshadow"
    };
    const int kFramesPerShot = 6;
    int m_Frame;
    // What the current shot shows: the grid's cubes, then each scene's walls.
    readonly List<GameObject> m_Shown = new List<GameObject>();
    Texture2D m_Halves;
    Light m_Lamp;

    void Start()
    {
        // Two texels side by side: white, opaque on the left, a quarter opaque on the right.
        Texture2D halves = new Texture2D(2, 1);
        halves.SetPixels(new Color[] { new Color(1, 1, 1, 1), new Color(1, 1, 1, 0.25f) });
        halves.filterMode = FilterMode.Point;
        halves.wrapMode = TextureWrapMode.Clamp;
        halves.Apply();
        m_Halves = halves;

        // The normal map: every texel the tangent-space normal (sin 60, 0, cos 60), tilted 60 degrees
        // towards the tangent, so a face lit head-on per pixel by it gets half the light.
        Texture2D tilted = new Texture2D(1, 1);
        tilted.SetPixels(new Color[] { new Color(0.5f + 0.5f * Mathf.Sin(Mathf.PI / 3), 0.5f,
                                                 0.5f + 0.5f * Mathf.Cos(Mathf.PI / 3), 1) });
        tilted.filterMode = FilterMode.Point;
        tilted.Apply();

        // The decal: green, opaque on the left, clear on the right.
        Texture2D decal = new Texture2D(2, 1);
        decal.SetPixels(new Color[] { new Color(0, 1, 0, 1), new Color(0, 1, 0, 0) });
        decal.filterMode = FilterMode.Point;
        decal.wrapMode = TextureWrapMode.Clamp;
        decal.Apply();
        // The skyboxes' and reflections' cube map: every face one colour, so a reflection has it whichever
        // way it looks.
        Cubemap sky = new Cubemap(1, TextureFormat.RGBA32, false);
        for (int face = 0; face < 6; ++face)
            sky.SetPixel((CubemapFace)face, 0, 0, new Color(0.9f, 0.2f, 0.1f, 1));
        sky.Apply(false, false);

        int found = 0;
        for (int i = 0; i < kNames.Length; ++i)
        {
            Shader byName = Shader.Find(kNames[i]);
            Shader byReference = stored != null && i < stored.Length ? stored[i] : null;
            if (byName == null)
                Debug.Log("BuiltinShaders: Shader.Find finds no \"" + kNames[i] + "\"");
            else if (byReference != byName)
                Debug.Log("BuiltinShaders: the stored reference of \"" + kNames[i] +
                          "\" is not the shader found by name");
            else if (!byName.isSupported)
                Debug.Log("BuiltinShaders: \"" + kNames[i] + "\" is not supported");
            else
                ++found;
            Shader shader = byName != null ? byName : byReference;
            if (shader != null)
                MakeCube(i, shader, halves, decal, tilted, sky, m_Shown);
        }
        Debug.Log("BuiltinShaders: " + found + " of " + kNames.Length + " found by name and by stored reference");

        Material cubed = new Material(Shader.Find("RenderFX/Skybox Cubed"));
        cubed.SetTexture("_Tex", sky);
        cubeSkyCamera.gameObject.AddComponent<Skybox>().material = cubed;
    }

    static void MakeCube(int index, Shader shader, Texture2D halves, Texture2D decal, Texture2D normals, Cubemap sky,
                         List<GameObject> grid)
    {
        // The particle, flare, soft-edged and text shaders draw both sides, so a cube would show its back faces through its
        // front: they get a square facing the camera where a cube's front face would be.
        bool twoSided = shader.name.StartsWith("Particles/") || shader.name.StartsWith("FX/") ||
                        shader.name.EndsWith("Soft Edge Unlit") || shader.name.StartsWith("GUI/");
        GameObject cube = GameObject.CreatePrimitive(twoSided ? PrimitiveType.Plane : PrimitiveType.Cube);
        cube.name = shader.name;
        grid.Add(cube);
        Debug.Log("BuiltinShaders: cube " + index + " \"" + shader.name + "\"");
        float x = -4.2f + 1.4f * (index % 7);
        float y = 4.2f - 1.4f * (index / 7);
        cube.transform.position = new Vector3(x, y, twoSided ? -0.5f : 0);
        if (twoSided)
        {
            cube.transform.rotation = Quaternion.Euler(-90, 0, 0);
            cube.transform.localScale = new Vector3(0.1f, 0.1f, 0.1f);
        }
        Material material = new Material(shader);
        material.SetColor("_Color", new Color(0.8f, 0.4f, 0.2f, 1));
        material.SetColor("_SpecColor", new Color(0, 0, 0, 0));
        material.SetColor("_ReflectColor", new Color(0.5f, 0.5f, 0.5f, 1));
        material.SetColor("_TintColor", new Color(0.25f, 0.25f, 0.25f, 0.5f));
        material.SetColor("_EmisColor", new Color(0.2f, 0.2f, 0.2f, 0));
        // The base texture's alpha is what the transparent and cut-out ones blend and cut by, and how
        // strongly the reflective ones reflect; the glow's alpha is where the self-illuminated ones glow.
        material.SetTexture("_MainTex", halves);
        material.SetTexture("_Illum", halves);
        material.SetTexture("_Detail", halves);
        material.SetTexture("_DecalTex", decal);
        material.SetTexture("_Cube", sky);
        material.SetTexture("_BumpMap", normals);
        cube.GetComponent<Renderer>().material = material;
        // A soft edge is blended in the opaque queue, before the skybox, which would cover it: a white cube
        // stands behind it, its front face (one unit farther than the square) seen round the same point.
        if (shader.name.EndsWith("Soft Edge Unlit"))
        {
            GameObject backdrop = GameObject.CreatePrimitive(PrimitiveType.Cube);
            backdrop.transform.position = new Vector3(x * 10.5f / 9.5f, y * 10.5f / 9.5f, 1);
            backdrop.transform.localScale = new Vector3(1.2f, 1.2f, 1);
            backdrop.GetComponent<Renderer>().material = new Material(Shader.Find("Diffuse"));
            grid.Add(backdrop);
        }
    }

    // Hides what the last shot showed: the grid, or the walls and squares of the scene before.
    void HideShown()
    {
        foreach (GameObject shown in m_Shown)
            shown.SetActive(false);
    }

    // A wall of the named shader facing the camera, centred at (x, y), its front face at z = 0.95, hidden
    // with the next scene. Its material, for the caller's values.
    Material MakeWall(string shaderName, float x, float y, float width, float height)
    {
        GameObject wall = GameObject.CreatePrimitive(PrimitiveType.Cube);
        wall.transform.position = new Vector3(x, y, 1);
        wall.transform.localScale = new Vector3(width, height, 0.1f);
        Material material = new Material(Shader.Find(shaderName));
        wall.GetComponent<Renderer>().material = material;
        m_Shown.Add(wall);
        return material;
    }

    // The grid hidden, six walls facing the camera, their front faces at z = 0.95, 4 wide and 2 high, in
    // three rows (centred at y = 2.2, 0, -2.2) of two (centred at x = -2.05, 2.05): the specular shaders,
    // each beside its bumped one (its flat default normal map). Black, with neither reflection nor glow, so
    // that only the head-on sun's highlight shows, white and sharp (_Shininess 100 / 128: the half vector's
    // cosine to the power 100).
    void BuildSpecularScene()
    {
        HideShown();
        string[] names = {
            "Specular", "Bumped Specular", "Self-Illumin/Specular", "Self-Illumin/Bumped Specular",
            "Reflective/Specular", "Reflective/Bumped Specular"
        };
        for (int i = 0; i < names.Length; ++i)
        {
            Material glossy = MakeWall(names[i], i % 2 == 0 ? -2.05f : 2.05f, 2.2f - 2.2f * (i / 2), 4, 2);
            glossy.SetColor("_Color", new Color(0, 0, 0, 1));
            glossy.SetColor("_SpecColor", Color.white);
            glossy.SetFloat("_Shininess", 100.0f / 128.0f);
            glossy.SetColor("_ReflectColor", new Color(0, 0, 0, 0));
        }
    }

    // The walls hidden, six walls of the parallax shaders facing the camera, their front faces at z = 0.95,
    // 4 wide and 2 high, in three rows (centred at y = 2.2, 0, -2.2) of two (centred at x = -3, 3), each
    // diffuse one beside its specular one (no highlight, glow or reflection): the texture black on one half
    // and white on the other, the height map 1 everywhere and _Parallax 1, so that the edge between the
    // halves moves by half of _Parallax along the eye's direction.
    void BuildParallaxScene()
    {
        HideShown();
        Texture2D edge = new Texture2D(2, 1);
        edge.SetPixels(new Color[] { Color.black, Color.white });
        edge.filterMode = FilterMode.Point;
        edge.wrapMode = TextureWrapMode.Clamp;
        edge.Apply();
        Texture2D raised = new Texture2D(1, 1);
        raised.SetPixels(new Color[] { Color.white });
        raised.Apply();
        Texture2D dark = new Texture2D(1, 1);
        dark.SetPixels(new Color[] { new Color(0, 0, 0, 0) });
        dark.Apply();
        string[] names = {
            "Parallax Diffuse", "Parallax Specular", "Self-Illumin/Parallax Diffuse", "Self-Illumin/Parallax Specular",
            "Reflective/Parallax Diffuse", "Reflective/Parallax Specular"
        };
        for (int i = 0; i < names.Length; ++i)
        {
            Material raisedMaterial = MakeWall(names[i], i % 2 == 0 ? -3 : 3, 2.2f - 2.2f * (i / 2), 4, 2);
            raisedMaterial.SetTexture("_MainTex", edge);
            raisedMaterial.SetTexture("_ParallaxMap", raised);
            raisedMaterial.SetFloat("_Parallax", 1);
            raisedMaterial.SetColor("_SpecColor", new Color(0, 0, 0, 0));
            raisedMaterial.SetTexture("_Illum", dark);
            raisedMaterial.SetColor("_ReflectColor", new Color(0, 0, 0, 0));
        }
    }

    // The walls hidden, a white "Diffuse" wall (front face at z = 0.95) and, two units in front of it, two
    // 1.8 x 1.8 squares centred at x = -2, opaque on one half and cut out on the other (the halves texture):
    // "Transparent/Cutout/Diffuse" at y = 1.2, "Transparent/Cutout/Soft Edge Unlit" at y = -1.2. The sun
    // turned 45 degrees about y casts hard shadows, so each square's shadow falls 1.95 units to the right
    // of it, beside the square as the camera sees it.
    void BuildCutoutShadowScene()
    {
        HideShown();
        MakeWall("Diffuse", 0, 0, 8, 7);
        foreach (string name in new[] { "Transparent/Cutout/Diffuse", "Transparent/Cutout/Soft Edge Unlit" })
        {
            GameObject square = GameObject.CreatePrimitive(PrimitiveType.Plane);
            square.transform.position = new Vector3(-2, name.EndsWith("Diffuse") ? 1.2f : -1.2f, -1);
            square.transform.rotation = Quaternion.Euler(-90, 0, 0);
            square.transform.localScale = new Vector3(0.18f, 0.18f, 0.18f);
            Material cutout = new Material(Shader.Find(name));
            cutout.SetTexture("_MainTex", m_Halves);
            square.GetComponent<Renderer>().material = cutout;
        }
        sun.transform.rotation = Quaternion.Euler(0, 45, 0);
        sun.shadows = LightShadows.Hard;
        // The game's own level ("Fast") casts no shadows; "Simple" casts hard ones.
        QualitySettings.SetQualityLevel(2, false);
    }

    // The sun off, a spot light 2 units before the squares and 2 to the left of their centres, along the sun's
    // direction, at y = 0, casts their shadows 1.975 times their size and distance from it onto the wall.
    void LightCutoutBySpot()
    {
        sun.enabled = false;
        GameObject lamp = new GameObject("Spot");
        lamp.transform.position = new Vector3(-4, 0, -3);
        lamp.transform.rotation = Quaternion.Euler(0, 45, 0);
        m_Lamp = lamp.AddComponent<Light>();
        m_Lamp.type = LightType.Spot;
        m_Lamp.color = Color.white;
        m_Lamp.intensity = 2;
        m_Lamp.range = 20;
        m_Lamp.spotAngle = 90;
        m_Lamp.shadows = LightShadows.Hard;
    }

    void Update()
    {
        int shot = m_Frame / kFramesPerShot;
        if (shot < kShotNames.Length && m_Frame % kFramesPerShot == 0)
        {
            if (shot < kPaths.Length)
                GetComponent<Camera>().renderingPath = kPaths[shot];
            else if (kShotNames[shot] == "specular")
            {
                GetComponent<Camera>().renderingPath = RenderingPath.Forward;
                BuildSpecularScene();
            }
            else if (kShotNames[shot] == "parallax")
                BuildParallaxScene();
            else if (kShotNames[shot] == "cutoutshadow")
                BuildCutoutShadowScene();
            else if (kShotNames[shot] == "cutoutspotshadow")
                LightCutoutBySpot();
            else if (kShotNames[shot] == "cutoutpointshadow")
                m_Lamp.type = LightType.Point;
        }
        if (shot < kShotNames.Length && m_Frame % kFramesPerShot == kFramesPerShot - 2)
        {
            Application.CaptureScreenshot(Application.dataPath + "/" + kShotNames[shot] + ".png", 0);
            Debug.Log("BuiltinShaders: shot " + kShotNames[shot]);
        }
        if (shot == kShotNames.Length)
            Application.Quit();
        ++m_Frame;
    }
}
