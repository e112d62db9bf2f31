using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using ZeltaEngine;

// The sample game's scripts, compiled with mcs into the game's assembly.

// Turns its object about the vertical axis, frame by frame.
public class Spinner : MonoBehaviour
{
    public float degreesPerSecond = 90.0f;
    public float angle;

    void Update()
    {
        Turn(Time.deltaTime);
        transform.localRotation = Quaternion.AngleAxis(angle, Vector3.up);
    }

    public void Turn(float seconds)
    {
        angle = (angle + degreesPerSecond * seconds) % 360.0f;
    }
}

// The radio of level 1: switches the low-pass filter beside its source on and off each second of the
// audio clock, telling when, so that what was heard can be matched with what was asked.
public class Radio : MonoBehaviour
{
    private AudioLowPassFilter m_LowPass;
    private double m_NextSwitch;

    void Start()
    {
        m_LowPass = GetComponent<AudioLowPassFilter>();
        Report();
    }

    void Update()
    {
        if (AudioSettings.dspTime < m_NextSwitch)
            return;
        m_LowPass.enabled = !m_LowPass.enabled;
        Report();
    }

    private void Report()
    {
        double now = AudioSettings.dspTime;
        m_NextSwitch = now + 1.0;
        Debug.Log("Radio: low-pass " + (m_LowPass.enabled ? "on" : "off") + " at dsp " +
                  now.ToString("F4", System.Globalization.CultureInfo.InvariantCulture));
    }
}

// Puts the crate back where it started every few seconds: it falls, lands, rests, and falls again, so
// the scene never stands still.
public class CrateDropper : MonoBehaviour
{
    public float secondsBetweenDrops = 2.0f;
    private Vector3 m_Start;
    private Quaternion m_StartRotation;
    private float m_NextDrop;

    void Start()
    {
        m_Start = transform.position;
        m_StartRotation = transform.rotation;
        m_NextDrop = Time.time + secondsBetweenDrops;
    }

    void Update()
    {
        if (Time.time < m_NextDrop)
            return;
        m_NextDrop += secondsBetweenDrops;
        transform.rotation = m_StartRotation;
        transform.position = m_Start;
    }
}

// Makes one game object of each built-in primitive type in a row at the back of the scene, and tells
// what a number that names no type makes.
public class PrimitiveRow : MonoBehaviour
{
    void Start()
    {
        for (int type = 0; type <= (int)PrimitiveType.Plane; ++type)
        {
            GameObject primitive = GameObject.CreatePrimitive((PrimitiveType)type);
            primitive.transform.position = new Vector3(-4.0f + 2.0f * type, 3.0f, 8.0f);
        }
        // The plane is 10 m wide and faces up: a small one, stood up to face the camera.
        Transform plane = GameObject.Find("Plane").transform;
        plane.localScale = Vector3.one * 0.15f;
        plane.localRotation = Quaternion.AngleAxis(-90.0f, Vector3.right);
        Debug.Log("Primitives: type 5 makes " + (GameObject.CreatePrimitive((PrimitiveType)5) == null ? "none" : "an object"));
    }
}

// Rides the windmill's looping clip: logs its height for the first frames (after the animation step)
// and the clip's event.
public class Windmill : MonoBehaviour
{
    int frames;

    void LateUpdate()
    {
        if (frames++ < 20)
            Debug.Log("Windmill: time " + Time.time.ToString("R") + " height " + transform.localPosition.y.ToString("R"));
    }

    void OnWindmillTurn(float height)
    {
        Debug.Log("Windmill: turned at height " + height);
    }
}

// Counts the OnRenderObject calls, which each camera makes once after drawing its image, and tells each
// of the first frames' count when the next frame's first call comes.
public class RenderObjectReporter : MonoBehaviour
{
    public int framesToReport = 5;
    private int m_Frame = -1;
    private int m_Calls;

    void OnRenderObject()
    {
        int frame = Time.frameCount;
        if (frame != m_Frame)
        {
            if (m_Frame >= 0 && framesToReport > 0)
            {
                framesToReport--;
                Debug.Log("Sample game: OnRenderObject called " + m_Calls + " times in frame " + m_Frame);
            }
            m_Frame = frame;
            m_Calls = 0;
        }
        m_Calls++;
    }
}

public class LevelAnnouncer : MonoBehaviour
{
    public void OnLevelWasLoaded(int level)
    {
        Debug.Log("Sample game: level " + level + " loaded");
    }
}

// The crate's script: it tells each time it lands, and whether on something static; once it has settled
// after it first lands on a terrain (half a second on, and then at rest: landing flat on the level top of
// the terrain's plateau, it sometimes bounces on a little longer; the dropper puts it back up before it
// sleeps), its height and the terrain's surface under its centre. A landing the dropper cut short (the
// crate put back up before it settled) goes unreported. The screenshot C asks for is of the frame 0.3 s
// after the next such landing: the first fall, from rest, has the crate at its resting height by then
// (to the millimetre), and that frame comes before two seconds, when the crate is put back up and level 1
// is asked for, however long a frame takes (a third of a second at most).
public class CrateReporter : MonoBehaviour
{
    const float kSettleSeconds = 0.5f;
    const float kScreenshotSeconds = 0.3f;
    const float kRestingSpeed = 0.05f; // metres, and radians, a second
    // The file C asked for, saved from the next landing on a terrain, or null; and that landing's.
    public static string screenshotOnSettling;
    string m_Screenshot;
    TerrainCollider m_Terrain;
    float m_LandedAt;
    float m_LandedHeight;

    void OnCollisionEnter(Collision collision)
    {
        string on = collision.rigidbody == null ? "a static collider" : "a rigid body";
        Debug.Log("Crate: landed on " + on + " (" + collision.contacts.Length + " contact points)");
        TerrainCollider terrain = collision.collider as TerrainCollider;
        if (terrain != null && m_Terrain == null)
        {
            m_Terrain = terrain;
            m_LandedAt = Time.time;
            m_LandedHeight = transform.position.y;
            m_Screenshot = screenshotOnSettling;
            screenshotOnSettling = null;
        }
    }

    void FixedUpdate()
    {
        if (m_Terrain == null)
            return;
        Vector3 at = transform.position;
        if (at.y > m_LandedHeight + 1.0f)
            m_Terrain = null;
        if (m_Terrain == null || Time.time < m_LandedAt + kScreenshotSeconds)
            return;
        if (m_Screenshot != null)
        {
            Application.CaptureScreenshot(m_Screenshot);
            Debug.Log("Crate: screenshot " + m_Screenshot + " as it settles, at height " + at.y.ToString("F3"));
            m_Screenshot = null;
        }
        if (Time.time < m_LandedAt + kSettleSeconds || !AtRest())
            return;
        Terrain ground = m_Terrain.GetComponent<Terrain>();
        float surface = ground.transform.position.y + ground.SampleHeight(at);
        Debug.Log("Crate: settled on the terrain at height " + at.y.ToString("F3") + ", its surface at " +
                  surface.ToString("F3"));
        m_Terrain = null;
    }

    bool AtRest()
    {
        Rigidbody body = GetComponent<Rigidbody>();
        float limit = kRestingSpeed * kRestingSpeed;
        return body.velocity.sqrMagnitude < limit && body.angularVelocity.sqrMagnitude < limit;
    }
}

// The fountain's script: once a second it logs how many particles the fountain has and the height of the
// lowest one, read back through GetParticles.
public class FountainReporter : MonoBehaviour
{
    ParticleSystem.Particle[] particles = new ParticleSystem.Particle[1000];
    float nextReport = 1.0f;

    void Update()
    {
        if (Time.time < nextReport)
            return;
        nextReport += 1.0f;
        int count = particleSystem.GetParticles(particles);
        float lowest = Mathf.Infinity;
        for (int i = 0; i < count; ++i)
            lowest = Mathf.Min(lowest, particles[i].position.y);
        Debug.Log("Fountain: " + count + " particles, lowest at " + (count == 0 ? "none" : lowest.ToString("0.000")));
    }
}

public enum Mood : byte { Calm = 1, Eager = 7 }
public enum Rank { Rookie = 10, Veteran = 20 }

[Serializable]
public class Waypoint
{
    public string label;
    public Vector3 position;
}

// The player's script: it tells each step of its life, starts a coroutine that waits a frame and then a
// second, and stumbles once in its third update to show that the game goes on after a script exception.
public class PlayerController : MonoBehaviour
{
    static readonly IFormatProvider Invariant = System.Globalization.CultureInfo.InvariantCulture;

    // One serialized field of each kind, set in the data folder's description and logged at Start.
    public bool brave;
    public byte lives;
    public int score;
    public float speed;
    public double precision;
    public string motto;
    public Mood mood;
    public Rank rank;
    public Vector3 spawn;
    public Color tint;
    public Color32 badge;
    public LayerMask mask;
    public CrateReporter crate;
    public int[] checkpoints;
    public List<Waypoint> route;
    public AnimationCurve jump;
    public Gradient glow;

    private int m_Updates;

    void Awake()
    {
        Debug.Log("PlayerController: Awake");
    }

    void OnEnable()
    {
        Debug.Log("PlayerController: OnEnable");
    }

    IEnumerator Start()
    {
        Debug.Log("PlayerController: Start");
        LogFields();
        yield return null;
        Debug.Log("PlayerController: Start resumed a frame later");
        yield return new WaitForSeconds(1.0f);
        Debug.Log("PlayerController: Start resumed a second later");
    }

    void Update()
    {
        m_Updates++;
        if (m_Updates == 1)
            Debug.Log("PlayerController: first Update");
        if (m_Updates == 3)
            Stumble();
        if (m_Updates == 4)
            Debug.Log("PlayerController: Update goes on after the exception");
    }

    void LogFields()
    {
        Debug.Log(string.Format(Invariant, "PlayerController: brave={0} lives={1} score={2} speed={3:0.###} " +
                                "precision={4:0.###} motto={5} mood={6} rank={7}", brave, lives, score, speed,
                                precision, motto, mood, rank));
        Debug.Log(string.Format(Invariant, "PlayerController: spawn={0:0.###},{1:0.###},{2:0.###} " +
                                "tint={3:0.###},{4:0.###},{5:0.###},{6:0.###} badge={7},{8},{9},{10} mask={11}",
                                spawn.x, spawn.y, spawn.z, tint.r, tint.g, tint.b, tint.a, badge.r, badge.g, badge.b,
                                badge.a, mask.value));
        string points = "";
        foreach (int checkpoint in checkpoints)
            points += " " + checkpoint;
        string waypoints = "";
        foreach (Waypoint waypoint in route)
            waypoints += string.Format(Invariant, " {0}@{1:0.###},{2:0.###},{3:0.###}", waypoint.label,
                                       waypoint.position.x, waypoint.position.y, waypoint.position.z);
        Debug.Log("PlayerController: crate=" + (crate != null ? crate.GetType().Name : "none") + " checkpoints=" + points +
                  " route=" + waypoints + " jump=" + (jump != null ? "curve" : "none") + " glow=" +
                  (glow != null ? "gradient" : "none"));
    }


    [MethodImpl(MethodImplOptions.NoInlining)]
    void Stumble()
    {
        throw new InvalidOperationException("The player stumbled on purpose");
    }
}

// The game's director: it keeps itself (and the level announcer beside it) across level loads, reports
// the clocks and the input now and then, adds level 1 to level 0 by index after a few seconds, answers
// the keys of the showcase, quits when Escape is pressed, and shows the sun panel. With
// SAMPLE_GAME_SCENE_SHOT=PATH it plays at a fixed 30 frames a second from its first frame, writes frame 2
// to PATH and quits: the same picture on every run, to compare devices and builds. With
// SAMPLE_GAME_FIGURE_SHOT=PATH as well it adds level 1 at once and plays on until level 1's Figure has
// idled for half a second and writes that frame to PATH before quitting: level 1 comes in the frame after
// it is asked for, so that frame too is the same on every run.
public class GameDirector : MonoBehaviour
{
    static readonly IFormatProvider Invariant = System.Globalization.CultureInfo.InvariantCulture;
    // Down left, between the HUD and the caption: no other check reads these pixels.
    static readonly Rect s_SunPanel = new Rect(178, 356, 66, 60);
    public float secondsBeforeNextLevel = 2.0f;
    private bool m_NextLevelRequested;
    private bool m_NextLevelLoaded;
    private int m_Updates;
    private Light m_Sun;
    private bool m_SliderShown;
    private string m_SceneShot;
    private string m_FigureShot;
    private int m_FigureShotFrame = -1; // known once level 1 is in

    void Awake()
    {
        DontDestroyOnLoad(gameObject);
        m_SceneShot = Environment.GetEnvironmentVariable("SAMPLE_GAME_SCENE_SHOT");
        m_FigureShot = Environment.GetEnvironmentVariable("SAMPLE_GAME_FIGURE_SHOT");
        // Every frame of a shot's run takes the same step, whatever the machine's speed.
        if (!string.IsNullOrEmpty(m_SceneShot))
            Time.captureFramerate = 30;
    }

    void Update()
    {
        m_Updates++;
        if (!string.IsNullOrEmpty(m_SceneShot))
            TakeSceneShot();
        if (m_Updates % 60 == 1)
            Report();
        // The Figure's shot does not wait for level 1: it is added once frame 2's shot is taken.
        bool nextLevelDue = Time.timeSinceLevelLoad >= secondsBeforeNextLevel ||
                            (!string.IsNullOrEmpty(m_FigureShot) && Time.frameCount > 2);
        if (!m_NextLevelRequested && nextLevelDue)
        {
            m_NextLevelRequested = true;
            Debug.Log("Sample game: loading level 1 of " + Application.levelCount);
            // Added to level 0, which plays on: the window always has its camera and its moving scene.
            Application.LoadLevelAdditive(1);
        }
        else if (m_NextLevelRequested && !m_NextLevelLoaded && !Application.isLoadingLevel)
        {
            m_NextLevelLoaded = true;
            m_FigureShotFrame = Time.frameCount + 15;
            Debug.Log("Sample game: level 1 added to level " + Application.loadedLevel);
        }
        if (Input.GetKeyDown(KeyCode.F12))
        {
            Application.CaptureScreenshot("shot.png");
            Debug.Log("Sample game: F12 pressed, screenshot shot.png at time " + Time.time.ToString("F2", System.Globalization.CultureInfo.InvariantCulture));
        }
        // C asks for a screenshot of the crate settling after it next lands on the terrain.
        if (Input.GetKeyDown("c"))
        {
            CrateReporter.screenshotOnSettling = "crate.png";
            Debug.Log("Sample game: C pressed, screenshot crate.png once the crate settles");
        }
        // D shows the scene as the deferred-lighting path draws it, which should match the forward one.
        if (Input.GetKeyDown("d"))
        {
            Camera.main.renderingPath = RenderingPath.DeferredLighting;
            Debug.Log("Sample game: D pressed, the main camera renders deferred");
        }
        // V shows the scene as the vertex-lit path draws it: fixed-function lights per vertex, no shadows.
        if (Input.GetKeyDown("v"))
        {
            Camera.main.renderingPath = RenderingPath.VertexLit;
            Debug.Log("Sample game: V pressed, the main camera renders vertex-lit");
        }
        // T and B put a tint and a blur on the main camera's image and take them off again; letters typed
        // into the HUD's text field are text, not commands.
        if (Input.GetKeyDown("t") && GUIUtility.keyboardControl == 0)
            ToggleImageEffect<SampleTint>("T", "tint");
        if (Input.GetKeyDown("b") && GUIUtility.keyboardControl == 0)
            ToggleImageEffect<SampleBlur>("B", "blur");
        if (Input.GetKeyDown(KeyCode.Escape))
        {
            Debug.Log("Sample game: Escape pressed, quitting");
            Application.Quit();
        }
    }

    // The sun panel: "Sun" over a slider for the sun's intensity, laid out in a box. It tells where the
    // slider lies on the screen once, and each intensity the slider gives.
    void OnGUI()
    {
        if (m_Sun == null)
        {
            GameObject sun = GameObject.Find("Sun");
            if (sun == null)
                return;
            m_Sun = sun.light;
        }
        GUILayout.BeginArea(s_SunPanel, GUI.skin.box);
        GUILayout.Label("Sun");
        float intensity = GUILayout.HorizontalSlider(m_Sun.intensity, 0.0f, 1.0f);
        if (!m_SliderShown && Event.current.type == EventType.Repaint)
        {
            m_SliderShown = true;
            Rect slider = GUILayoutUtility.GetLastRect();
            Vector2 corner = GUIUtility.GUIToScreenPoint(slider.position);
            Debug.Log(string.Format(Invariant, "HUD: sun slider at {0} {1} {2} {3}", corner.x, corner.y, slider.width,
                                    slider.height));
        }
        GUILayout.EndArea();
        if (intensity != m_Sun.intensity)
        {
            m_Sun.intensity = intensity;
            Debug.Log("HUD: sun intensity " + intensity.ToString("0.00", Invariant));
        }
    }

    // A shot is written as its frame ends; the game quits two frames after the last one, once it is on disk.
    void TakeSceneShot()
    {
        bool figureShot = !string.IsNullOrEmpty(m_FigureShot);
        int lastShotFrame = figureShot ? m_FigureShotFrame : 2;
        if (Time.frameCount == 2)
        {
            Application.CaptureScreenshot(m_SceneShot);
            Debug.Log("Sample game: scene shot " + m_SceneShot + " of frame 2");
        }
        else if (figureShot && Time.frameCount == m_FigureShotFrame)
        {
            Application.CaptureScreenshot(m_FigureShot);
            Debug.Log("Sample game: Figure shot " + m_FigureShot + " of frame " + Time.frameCount);
        }
        else if (lastShotFrame > 0 && Time.frameCount == lastShotFrame + 2)
        {
            Debug.Log("Sample game: scene shot taken, quitting");
            Application.Quit();
        }
    }

    // The effect joins the camera's chain when first asked for, after those it has already.
    static void ToggleImageEffect<T>(string key, string name) where T : Behaviour
    {
        GameObject camera = Camera.main.gameObject;
        T effect = camera.GetComponent<T>();
        if (effect == null)
            camera.AddComponent<T>();
        else
            effect.enabled = !effect.enabled;
        bool on = effect == null || effect.enabled;
        Debug.Log("Sample game: " + key + " pressed, " + name + " " + (on ? "on" : "off"));
    }

    // Whole numbers only (milliseconds, hundredths): they print the same under every culture.
    void Report()
    {
        Vector3 mouse = Input.mousePosition;
        Debug.Log("Sample game: frame " + Time.frameCount + " time " + (int)(Time.time * 1000) + " ms delta " +
                  (int)(Time.deltaTime * 1000) + " ms level " + Application.loadedLevel + " mouse " + (int)mouse.x +
                  "," + (int)mouse.y + " any key " + (Input.anyKey ? "yes" : "no") + " horizontal " +
                  (int)(Input.GetAxis("Horizontal") * 100) + "%");
    }
}

// Walks ahead on SimpleMove for a while: up the steps in its way (logging the height of each step it
// comes to stand on, above where it started), then through the door it meets, pushed open from
// OnControllerColliderHit. When it stops it logs how far the door opened.
public class Walker : MonoBehaviour
{
    public float speed = 1.0f;
    public float stepHeight = 0.25f;
    public int steps = 4;
    public float pushForce = 40.0f;
    public float walkSeconds = 5.0f;
    public HingeJoint door;
    private CharacterController m_Controller;
    private float m_StopTime;
    private bool m_Started;
    private float m_StartHeight;
    private int m_Climbed;
    private bool m_Reported;

    void Start()
    {
        m_Controller = GetComponent<CharacterController>();
        m_StopTime = Time.time + walkSeconds;
    }

    void Update()
    {
        bool walking = Time.time < m_StopTime;
        m_Controller.SimpleMove(walking ? Vector3.forward * speed : Vector3.zero);
        if (!walking && !m_Reported)
        {
            m_Reported = true;
            Debug.Log("Door: open at " + Mathf.Abs(door.angle).ToString("0.0") + " degrees");
        }
        if (!m_Controller.isGrounded)
            return;
        float height = transform.position.y;
        if (!m_Started)
        {
            m_Started = true;
            m_StartHeight = height;
            return;
        }
        // The walker rides up onto each tread over a few frames: a step counts once it stands on it.
        if (m_Climbed < steps && height - m_StartHeight > (m_Climbed + 1) * stepHeight - 0.005f)
        {
            m_Climbed++;
            Debug.Log("Walker: step " + m_Climbed + " at y=" + (height - m_StartHeight).ToString("0.00"));
        }
    }

    void OnControllerColliderHit(ControllerColliderHit hit)
    {
        Rigidbody body = hit.rigidbody;
        if (body == null || body.isKinematic)
            return;
        body.AddForceAtPosition(hit.moveDirection * pushForce, hit.point);
    }
}

// Three seconds after it came, tells where the cloth dropped over the crate lies: the lowest and the
// highest of its particles above the crate's top, and the highest of those beside the crate, which
// should hang below the top.
public class ClothDrape : MonoBehaviour
{
    public InteractiveCloth cloth;
    public BoxCollider crate;
    public float seconds = 3.0f;
    private float m_ReportTime;
    private bool m_Reported;

    void Start()
    {
        m_ReportTime = Time.time + seconds;
    }

    void Update()
    {
        if (m_Reported || Time.time < m_ReportTime)
            return;
        m_Reported = true;
        Bounds top = crate.bounds;
        float lowest = float.MaxValue, highest = float.MinValue, edges = float.MinValue;
        foreach (Vector3 p in cloth.vertices)
        {
            bool over = Mathf.Abs(p.x - top.center.x) < top.extents.x && Mathf.Abs(p.z - top.center.z) < top.extents.z;
            if (over)
            {
                lowest = Mathf.Min(lowest, p.y);
                highest = Mathf.Max(highest, p.y);
            }
            else
                edges = Mathf.Max(edges, p.y);
        }
        Debug.Log("Drape: top " + lowest.ToString("0.000") + " " + highest.ToString("0.000") + " edges " +
                  edges.ToString("0.000") + " crate top " + top.max.y.ToString("0.000"));
    }
}

// The HUD over the game, on the director, down left over the ground: the frame count (its digits yellow
// through rich text), a button that paints the HUD's box a new colour, a text field whose every change is
// logged, and how many times the game has started (kept in its preferences). Down right, above the yellow
// lines, it names the graphics device the game draws with.
public class GameHUD : MonoBehaviour
{
    private static readonly Color[] s_Paints = { new Color(0.2f, 0.6f, 0.2f, 1), new Color(0.9f, 0.5f, 0.1f, 1) };
    // Two lines at most: the OpenGL device's version text is the longest.
    private static readonly Rect s_DeviceLabel = new Rect(400, 410, 236, 40);
    private int m_Paint;
    private string m_Typed = "";
    private GUIStyle m_BoxStyle;
    private GUIStyle m_DeviceStyle;
    private int m_Start;

    // Counts the game's starts in its preferences, kept between runs.
    void Start()
    {
        m_Start = PlayerPrefs.GetInt("starts") + 1;
        PlayerPrefs.SetInt("starts", m_Start);
        Debug.Log("Sample game: start " + m_Start);
    }

    void OnGUI()
    {
        if (m_BoxStyle == null)
        {
            Texture2D white = new Texture2D(1, 1);
            white.SetPixel(0, 0, new Color(1, 1, 1, 1));
            white.Apply();
            m_BoxStyle = new GUIStyle();
            m_BoxStyle.normal.background = white;
            m_DeviceStyle = new GUIStyle(GUI.skin.label);
            m_DeviceStyle.wordWrap = true;
            m_DeviceStyle.fontSize = 11;
            m_DeviceStyle.alignment = TextAnchor.LowerRight;
            m_DeviceStyle.normal.textColor = new Color(0.1f, 0.1f, 0.2f, 1);
        }
        GUI.color = s_Paints[m_Paint];
        GUI.Box(new Rect(10, 350, 160, 130), GUIContent.none, m_BoxStyle);
        GUI.color = new Color(1, 1, 1, 1);
        GUI.Label(new Rect(20, 354, 140, 20), "Frame <color=#ffd000>" + Time.frameCount + "</color>");
        if (GUI.Button(new Rect(20, 380, 140, 30), "Paint"))
        {
            m_Paint = (m_Paint + 1) % s_Paints.Length;
            Debug.Log("Sample game: Paint clicked");
        }
        string typed = GUI.TextField(new Rect(20, 420, 140, 24), m_Typed);
        if (typed != m_Typed)
        {
            m_Typed = typed;
            Debug.Log("Sample game: typed " + m_Typed);
        }
        GUI.Label(new Rect(20, 450, 140, 20), "Start " + m_Start);
        GUI.Label(s_DeviceLabel, SystemInfo.graphicsDeviceVersion, m_DeviceStyle);
    }
}

// On the HUD's badge: a click on it (and not on the HUD's controls) reaches the badge's game object.
public class BadgeReporter : MonoBehaviour
{
    void OnMouseDown()
    {
        Debug.Log("Sample game: badge OnMouseDown");
    }
}

// The Figure of level 1: walks while W is held (its Animator's "Walking"), idles otherwise, and moves by the
// root motion its clips give, telling where it is each second it walks.
public class FigureDriver : MonoBehaviour
{
    private Animator m_Animator;
    private bool m_Walking;
    private float m_NextReport;

    void Start()
    {
        m_Animator = GetComponent<Animator>();
    }

    void Update()
    {
        bool walking = Input.GetKey(KeyCode.W);
        if (walking != m_Walking)
        {
            m_Walking = walking;
            m_Animator.SetBool("Walking", walking);
            Debug.Log("Figure: " + (walking ? "walking" : "idle"));
        }
    }

    void OnAnimatorMove()
    {
        transform.position += m_Animator.deltaPosition;
        if (m_Walking && Time.time >= m_NextReport)
        {
            m_NextReport = Time.time + 1;
            Debug.Log("Figure: at " + transform.position.x.ToString("0.00") + " " + transform.position.z.ToString("0.00"));
        }
    }
}

// A renderer of a level-of-detail group: says when its level comes into view.
public class LODReporter : MonoBehaviour
{
    public int level;

    void OnBecameVisible()
    {
        Debug.Log("LOD: level " + level + " visible");
    }
}

// Takes its level-of-detail group straight away from the camera, 2 m a second; once a level has shown
// and none shows any more (the group is too small on screen for its last level), it says so.
public class LODMover : MonoBehaviour
{
    private bool m_Seen;
    private bool m_Gone;

    void Update()
    {
        transform.position += Vector3.forward * (2.0f * Time.deltaTime);
        bool visible = false;
        for (int i = 0; i < transform.childCount; ++i)
        {
            Renderer child = transform.GetChild(i).renderer;
            visible |= child != null && child.isVisible;
        }
        m_Seen |= visible;
        if (m_Seen && !visible && !m_Gone)
        {
            m_Gone = true;
            Debug.Log("LOD: none visible");
        }
    }
}

// The occlusion rooms: O switches on the rooms' camera, which looks from the west room at the closed
// door; two seconds later the door's portal opens and the door itself goes away.
public class OcclusionDoorOpener : MonoBehaviour
{
    public Camera roomCamera;
    public OcclusionPortal portal;
    public GameObject door;
    private float m_OpenAt = -1.0f;
    private bool m_Opened;

    void Update()
    {
        if (m_OpenAt < 0.0f && Input.GetKeyDown("o"))
        {
            roomCamera.enabled = true;
            m_OpenAt = Time.time + 2.0f;
            Debug.Log("Occlusion: O pressed, the rooms' camera faces the closed door");
        }
        else if (m_OpenAt >= 0.0f && !m_Opened && Time.time >= m_OpenAt)
        {
            m_Opened = true;
            portal.open = true;
            door.SetActive(false);
            Debug.Log("Occlusion: the door opened");
        }
    }
}

// The cube behind the occlusion rooms' door: says when a camera sees it.
public class OcclusionCubeReporter : MonoBehaviour
{
    void OnBecameVisible()
    {
        Debug.Log("Occlusion: the cube became visible");
    }
}

// Makes the ground's two terrains neighbours, the left one's right edge against the right one's left edge,
// so that the patches along their border meet.
public class TerrainNeighbours : MonoBehaviour
{
    public Terrain left;
    public Terrain right;

    void Awake()
    {
        left.SetNeighbors(null, null, right, null);
        right.SetNeighbors(left, null, null, null);
    }
}
