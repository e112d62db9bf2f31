using ZeltaEngine;

// Draws an overlay of twelve labels, a box and a button from OnGUI while it puts the camera through one
// case after another (pitches, a camera following a moving player on a slab that its shadow falls on, a
// second camera rendering into a render texture, beside the main camera or alone, the three rendering
// paths, the deferred one also through an image effect), and takes a screenshot of each case into the data
// folder:
// "<case>.png", announced by "OverlayCases: shot <case>". The overlay must show at its rectangles in
// every one. Quits after the last.
public class OverlayCases : MonoBehaviour
{
    struct Case
    {
        public string name;
        public float pitch;
        public RenderingPath path;
        public float followDistance; // 0: the camera stands at the origin; else behind the moving player
        public bool renderTextureCamera;
        public bool imageEffect;

        public Case(string name, float pitch, RenderingPath path, float followDistance, bool renderTextureCamera,
                    bool imageEffect = false)
        {
            this.name = name;
            this.pitch = pitch;
            this.path = path;
            this.followDistance = followDistance;
            this.renderTextureCamera = renderTextureCamera;
            this.imageEffect = imageEffect;
        }
    }

    // The case without the main camera: only the render-texture camera renders.
    const string kOffscreenOnly = "offscreenonly";
    // The pitch of a case whose camera stays as the data folder placed it.
    const float kAsInTheFolder = -1;
    static readonly Case[] kCases = {
        new Case("folder", kAsInTheFolder, RenderingPath.Forward, 0, false),
        new Case("pitch0", 0, RenderingPath.Forward, 0, false),
        new Case("pitch4", 4, RenderingPath.Forward, 0, false),
        new Case("pitch8", 8, RenderingPath.Forward, 0, false),
        new Case("pitch15", 15, RenderingPath.Forward, 0, false),
        new Case("pitch90", 90, RenderingPath.Forward, 0, false),
        new Case("follow", 0, RenderingPath.Forward, 6, false),
        new Case("followback", 0, RenderingPath.Forward, 11, false),
        new Case("followforward", 0, RenderingPath.Forward, 2, false),
        new Case("rendertexture", 8, RenderingPath.Forward, 0, true),
        new Case(kOffscreenOnly, 8, RenderingPath.Forward, 0, true),
        new Case("deferred", 8, RenderingPath.DeferredLighting, 6, false),
        new Case("deferredeffect", 8, RenderingPath.DeferredLighting, 6, false, true),
        new Case("vertexlit", 8, RenderingPath.VertexLit, 6, false),
    };
    const int kFramesBeforeShot = 6;
    const int kFramesPerCase = 12;

    // The cases this run goes through: those OVERLAY_CASES names (separated by blanks), else all.
    Case[] m_Cases = kCases;
    int m_Frame = -1;
    int m_Case = -1;
    GameObject m_Player;
    GameObject m_Mirror;
    Texture2D m_Backdrop;

    void Start()
    {
        string chosen = System.Environment.GetEnvironmentVariable("OVERLAY_CASES");
        if (!string.IsNullOrEmpty(chosen))
            m_Cases = System.Array.FindAll(kCases, c => System.Array.IndexOf(chosen.Split(' '), c.name) >= 0);
        m_Player = GameObject.CreatePrimitive(PrimitiveType.Cube);
        m_Player.transform.position = new Vector3(0, 0, 5);
        GameObject slab = GameObject.CreatePrimitive(PrimitiveType.Cube);
        slab.transform.parent = m_Player.transform;
        slab.transform.localPosition = new Vector3(0, -1, 0);
        slab.transform.localScale = new Vector3(3, 0.2f, 3);
        m_Mirror = new GameObject("Mirror Camera");
        Camera mirror = (Camera)m_Mirror.AddComponent(typeof(Camera));
        mirror.targetTexture = new RenderTexture(256, 256, 16);
        mirror.depth = 1;
        mirror.backgroundColor = new Color(1, 0, 1, 1);
        m_Mirror.transform.position = new Vector3(3, 4, -2);
        m_Mirror.transform.localRotation = Quaternion.AngleAxis(30, new Vector3(1, 0, 0));
        m_Mirror.SetActive(false);
        // As large as the window: drawn at its own size, it covers the window whatever the image scaling.
        m_Backdrop = new Texture2D(640, 480);
        Color[] green = new Color[640 * 480];
        for (int i = 0; i < green.Length; ++i)
            green[i] = new Color(0, 0.5f, 0, 1);
        m_Backdrop.SetPixels(green);
        m_Backdrop.Apply();
        Debug.Log("OverlayCases: screen " + Screen.width + "x" + Screen.height);
        // The game's own size, asked for at every start; a batch run has no window to give it.
        Screen.SetResolution(640, 480, false);
        Rect pixels = Camera.main.pixelRect;
        Debug.Log("OverlayCases: camera " + pixels.width + "x" + pixels.height);
        Rect digits = GameObject.Find("Digits").guiText.GetScreenRect();
        Debug.Log("OverlayCases: digits " + digits.x + " " + digits.y + " " + digits.width + " " + digits.height);
    }

    void Update()
    {
        ++m_Frame;
        if (m_Frame % kFramesPerCase == 0)
        {
            ++m_Case;
            if (m_Case == m_Cases.Length)
            {
                Debug.Log("OverlayCases: done");
                Application.Quit();
                return;
            }
            Begin(m_Cases[m_Case]);
        }
        Place(m_Cases[m_Case]);
        if (m_Frame % kFramesPerCase == kFramesBeforeShot)
        {
            Application.CaptureScreenshot(Application.dataPath + "/" + m_Cases[m_Case].name + ".png", 0);
            Debug.Log("OverlayCases: shot " + m_Cases[m_Case].name);
        }
    }

    void Begin(Case c)
    {
        camera.renderingPath = c.path;
        m_Mirror.SetActive(c.renderTextureCamera);
        camera.enabled = c.name != kOffscreenOnly;
        ((CopyEffect)GetComponent(typeof(CopyEffect))).enabled = c.imageEffect;
    }

    // The player walks on along z; a following camera keeps behind it.
    void Place(Case c)
    {
        m_Player.transform.position = new Vector3(0, 0, 5 + 0.05f * m_Frame);
        if (c.pitch == kAsInTheFolder)
            return;
        if (c.followDistance == 0)
        {
            transform.position = new Vector3(0, 0, 0);
            transform.localRotation = Quaternion.AngleAxis(c.pitch, new Vector3(1, 0, 0));
            return;
        }
        Vector3 player = m_Player.transform.position;
        transform.position = new Vector3(player.x, player.y + 2, player.z - c.followDistance);
        transform.LookAt(player);
    }

    void OnGUI()
    {
        // Nothing clears the screen without the main camera: the overlay brings its own backdrop.
        if (m_Case >= 0 && m_Case < m_Cases.Length && m_Cases[m_Case].name == kOffscreenOnly)
            GUI.DrawTexture(new Rect(0, 0, Screen.width, Screen.height), m_Backdrop);
        for (int row = 0; row < 12; ++row)
            GUI.Label(new Rect(10, 10 + 40 * row, 200, 24), "Label row " + row);
        GUI.Box(new Rect(400, 10, 226, 26), "Box");
        GUI.Button(new Rect(400, 60, 140, 30), "Button");
    }
}

// An image effect that copies the camera's image as it is (a blit without a material).
public class CopyEffect : MonoBehaviour
{
    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        Graphics.Blit(source, destination);
    }
}
