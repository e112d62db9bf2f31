using System.Collections;
using System.Threading;
using ZeltaEngine;

// Kept across level loads: holds engine objects only scripts refer to - a mesh made at run time in a
// field, one in a static, a scriptable object in a static, a material in a running coroutine's local
// and a texture in a serialized field - while another managed thread makes garbage and collects it,
// keeping the only path to one more mesh in young objects that each collection moves. It reloads
// level 0 ten times and then unloads unused assets once more, checking after each that every held
// object is still loaded and that a mesh whose field was nulled is not. It logs what it lost, gives
// Resources.UnloadAsset objects of the scene, which must be refused, and quits 100 frames later. The
// capture frame rate it sets in Awake must hold through the first level's load and every reload: each
// frame takes its step.
public class AssetKeeper : MonoBehaviour
{
    private const int kLoads = 10;
    private const int kFramesBetweenLoads = 5;
    private const int kCaptureFramerate = 30;

    private static AssetKeeper s_Keeper;
    private static Mesh s_StaticMesh;
    private static HeldData s_Data;
    private static volatile bool s_StopCollecting;
    // Made again by the collecting thread all the time: the only path to its mesh is young garbage that
    // each collection moves.
    private static object[] s_Churn;

    public Texture2D serializedTexture;
    private Mesh m_FieldMesh;
    private Mesh m_DroppedMesh;
    private int m_DroppedMeshID;
    private int m_CoroutineMaterialID;
    private int m_Loads;
    private int m_Frames;
    private int m_Losses;
    private int m_CaptureLosses;
    private bool m_Duplicate;
    private Thread m_Collector;

    void Awake()
    {
        // Level 0 is this keeper's own level: each reload brings a copy, which goes at once.
        if (s_Keeper != null)
        {
            m_Duplicate = true;
            Destroy(gameObject);
            return;
        }
        s_Keeper = this;
        DontDestroyOnLoad(gameObject);
        Time.captureFramerate = kCaptureFramerate;
    }

    void Start()
    {
        if (m_Duplicate)
            return;
        m_FieldMesh = MakeMesh("field mesh");
        s_StaticMesh = MakeMesh("static mesh");
        s_Data = ScriptableObject.CreateInstance<HeldData>();
        m_DroppedMesh = MakeMesh("dropped mesh");
        m_DroppedMeshID = m_DroppedMesh.GetInstanceID();
        m_DroppedMesh = null;
        s_Churn = new object[] { MakeMesh("churned mesh") };
        StartCoroutine(HoldMaterial());
        m_Collector = new Thread(CollectGarbage);
        m_Collector.Start();
    }

    static Mesh MakeMesh(string name)
    {
        Mesh mesh = new Mesh();
        mesh.name = name;
        mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(0, 1, 0), new Vector3(1, 0, 0) };
        mesh.triangles = new int[] { 0, 1, 2 };
        return mesh;
    }

    // The material lives only in this coroutine's local (a field of its enumerator).
    IEnumerator HoldMaterial()
    {
        Material material = new Material("Shader \"Held\" { SubShader { Pass { Color (1,1,1,1) } } }");
        material.name = "coroutine material";
        m_CoroutineMaterialID = material.GetInstanceID();
        while (true)
        {
            yield return null;
            material.color = new Color(1f, 1f, 1f, 1f);
        }
    }

    static void CollectGarbage()
    {
        byte[][] blocks = new byte[64][];
        int next = 0;
        while (!s_StopCollecting)
        {
            for (int i = 0; i < 256; i++)
                blocks[(next++) % blocks.Length] = new byte[1024];
            s_Churn = new object[] { s_Churn[0] };
            System.GC.Collect();
        }
    }

    void CountCaptureLoss(bool held, string when)
    {
        if (held)
            return;
        m_CaptureLosses++;
        Debug.Log("AssetKeeper: capture frame rate " + Time.captureFramerate + ", frame step " + Time.deltaTime +
                  " in " + when);
    }

    void Update()
    {
        if (m_Duplicate)
            return;
        m_Frames++;
        CountCaptureLoss(Time.captureFramerate == kCaptureFramerate &&
                             Mathf.Abs(Time.deltaTime - 1f / kCaptureFramerate) < 1e-4f,
                         "frame " + m_Frames);
        if (m_Frames % kFramesBetweenLoads != 0 || m_Loads >= kLoads)
            return;
        m_Loads++;
        Application.LoadLevel(0);
    }

    void OnLevelWasLoaded(int level)
    {
        if (m_Duplicate)
            return;
        CheckHeldObjects("level load " + m_Loads);
        CountCaptureLoss(Time.captureFramerate == kCaptureFramerate, "level load " + m_Loads);
        if (m_Loads == kLoads)
            StartCoroutine(UnloadAndQuit());
    }

    IEnumerator UnloadAndQuit()
    {
        yield return Resources.UnloadUnusedAssets();
        CheckHeldObjects("UnloadUnusedAssets");
        s_StopCollecting = true;
        m_Collector.Join();
        Debug.Log("AssetKeeper: " + m_Loads + " level loads and one unload, " + m_Losses + " lost");
        Debug.Log("AssetKeeper: the capture frame rate failed " + m_CaptureLosses + " times in " + m_Frames +
                  " frames");
        yield return StartCoroutine(UnloadSceneObjects());
        Application.Quit();
    }

    // Resources.UnloadAsset of objects of the scene: each is refused (the engine says so, naming it) and
    // stays where the scene points to it. The game goes on for 100 frames, physics stepping the rigid
    // bodies, and destroys the game objects halfway (a transform unloaded at once crashed that destroy,
    // a game object with a rigid body the second physics step after).
    IEnumerator UnloadSceneObjects()
    {
        GameObject withBody = SceneObject("game object");
        withBody.AddComponent<Rigidbody>();
        Object[] table = {
            SceneObject("transform").transform,
            SceneObject("rigidbody").AddComponent<Rigidbody>(),
            SceneObject("collider").AddComponent<BoxCollider>(),
            SceneObject("behaviour").AddComponent<SceneBehaviour>(),
            withBody,
            SceneObject("camera").AddComponent<Camera>(),
        };
        foreach (Object sceneObject in table)
            Resources.UnloadAsset(sceneObject);
        int kept = 0;
        foreach (Object sceneObject in table)
            if (sceneObject != null)
                kept++;
        const int kFrames = 100;
        for (int frame = 1; frame <= kFrames; frame++)
        {
            yield return null;
            if (frame == kFrames / 2)
                foreach (Object sceneObject in table)
                    Destroy(sceneObject is Component ? ((Component)sceneObject).gameObject : sceneObject);
        }
        Debug.Log("AssetKeeper: UnloadAsset kept " + kept + " of " + table.Length + " scene objects; " + kFrames +
                  " frames went on, the behaviour " + (SceneBehaviour.s_Updates > 0 ? "ran" : "never ran") + ", " +
                  FindObjectsOfType(typeof(SceneBehaviour)).Length + " left after Destroy");
    }

    static GameObject SceneObject(string kind)
    {
        GameObject gameObject = new GameObject("unloaded " + kind);
        gameObject.transform.position = new Vector3(0, 10, 0);
        return gameObject;
    }

    void CheckHeldObjects(string after)
    {
        Expect(IsLoaded(typeof(Mesh), m_FieldMesh.GetInstanceID()), "the field's mesh", after);
        Expect(IsLoaded(typeof(Mesh), s_StaticMesh.GetInstanceID()), "the static's mesh", after);
        Expect(IsLoaded(typeof(HeldData), s_Data.GetInstanceID()), "the static's scriptable object", after);
        Expect(IsLoaded(typeof(Mesh), ((Mesh)s_Churn[0]).GetInstanceID()), "the churned mesh", after);
        Expect(IsLoaded(typeof(Material), m_CoroutineMaterialID), "the coroutine's material", after);
        Expect(IsLoaded(typeof(Texture2D), serializedTexture.GetInstanceID()), "the serialized texture", after);
        Expect(!IsLoaded(typeof(Mesh), m_DroppedMeshID), "the freeing of the dropped mesh", after);
    }

    void Expect(bool held, string what, string after)
    {
        if (held)
            return;
        m_Losses++;
        Debug.Log("AssetKeeper: lost " + what + " after " + after);
    }

    // Whether the object of that ID is among the loaded objects (a freed one is not, even when a handle
    // to it could load it again).
    static bool IsLoaded(System.Type type, int instanceID)
    {
        foreach (Object loaded in Resources.FindObjectsOfTypeAll(type))
            if (loaded.GetInstanceID() == instanceID)
                return true;
        return false;
    }

    void OnApplicationQuit()
    {
        s_StopCollecting = true;
    }
}

// Made at run time and kept only in a static.
public class HeldData : ScriptableObject
{
}

// A script behaviour of the scene, given to Resources.UnloadAsset: counts the frames it runs.
public class SceneBehaviour : MonoBehaviour
{
    public static int s_Updates;

    void Update()
    {
        s_Updates++;
    }
}
