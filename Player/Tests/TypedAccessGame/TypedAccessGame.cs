using System;
using System.Collections;
using ZeltaEngine;

// Checks the engine assembly's typed access (components by type, in children, shortcuts, messages,
// finding and cloning, the transform's helpers) and its additive level loads, from tables. Each failure
// logs "TypedAccessChecker: FAIL <check>: ..."; the last line is "TypedAccessChecker: <n> checks, <m>
// failed", then the game quits. It is compiled as C# 3: the members must be callable from it.
public class TypedAccessChecker : MonoBehaviour
{
    const float kTolerance = 1e-4f;
    const string kSecondLevelObject = "Second Level Object";

    class MessageCase
    {
        public string What;
        public Action Send;
        public string Heard;
    }

    class TurnCase
    {
        public string What;
        public Action<Transform> Turn;
        public Vector3 Forward;
        public Vector3 Right;
    }

    int m_Checks;
    int m_Failures;

    // The hierarchy the searches run on, children in this order:
    //   Root (BoxCollider, MessageReceiver)
    //     A (MessageReceiver)
    //       A1 (SphereCollider, MessageReceiver)
    //     C (BoxCollider)
    //     D, inactive (SphereCollider)
    GameObject m_Root, m_A, m_A1, m_C, m_D;

    void Check(string what, bool passed, string detail)
    {
        ++m_Checks;
        if (passed)
            return;
        ++m_Failures;
        Debug.Log("TypedAccessChecker: FAIL " + what + ": " + detail);
    }

    static bool Near(Vector3 a, Vector3 b)
    {
        return Math.Abs(a.x - b.x) <= kTolerance && Math.Abs(a.y - b.y) <= kTolerance &&
               Math.Abs(a.z - b.z) <= kTolerance;
    }

    void CheckNear(string what, Vector3 got, Vector3 expected)
    {
        Check(what, Near(got, expected), "got " + got.ToString("F5") + ", expected " + expected.ToString("F5"));
    }

    // The game objects' names, space-separated ("" for none, "null" for a null array).
    static string Names(Component[] components)
    {
        if (components == null)
            return "null";
        string[] names = new string[components.Length];
        for (int i = 0; i < components.Length; i++)
            names[i] = components[i].gameObject.name;
        return string.Join(" ", names);
    }

    static string Name(Component component)
    {
        return component != null ? component.gameObject.name : "null";
    }

    GameObject Make(string name, GameObject parent)
    {
        GameObject made = new GameObject(name);
        if (parent != null)
            made.transform.parent = parent.transform;
        return made;
    }

    IEnumerator Start()
    {
        BuildHierarchy();
        CheckGetComponent();
        CheckComponentArrays();
        CheckComponentInChildren();
        CheckShortcuts();
        CheckMessages();
        CheckFindAndInstantiate();
        CheckTransformHelpers();

        int frame = Time.frameCount;
        AsyncOperation load = Application.LoadLevelAdditiveAsync(1);
        Check("LoadLevelAdditiveAsync(1) gives an operation", load != null, "null");
        if (load != null)
        {
            Check("LoadLevelAdditiveAsync(1) is not done in its own frame", !load.isDone, "done at once");
            yield return load;
            Check("yield return of the load resumes when it is done", load.isDone, "not done");
            Check("the load resumes in a later frame", Time.frameCount > frame,
                  "frame " + Time.frameCount + " of " + frame);
            CheckBothLevels("after LoadLevelAdditiveAsync(1)", 1);
        }

        Application.LoadLevelAdditive("Second");
        for (int frames = 0; frames < 100 && CountSecondLevelObjects() < 2; frames++)
            yield return null;
        CheckBothLevels("after LoadLevelAdditive(\"Second\")", 2);

        yield return Application.LoadLevelAdditiveAsync("Second");
        CheckBothLevels("after LoadLevelAdditiveAsync(\"Second\")", 3);

        Debug.Log("TypedAccessChecker: " + m_Checks + " checks, " + m_Failures + " failed");
        Application.Quit();
    }

    void BuildHierarchy()
    {
        m_Root = Make("Root", null);
        m_A = Make("A", m_Root);
        m_A1 = Make("A1", m_A);
        m_C = Make("C", m_Root);
        m_D = Make("D", m_Root);
        m_Root.AddComponent<BoxCollider>();
        m_A1.AddComponent<SphereCollider>();
        m_C.AddComponent<BoxCollider>();
        m_D.AddComponent<SphereCollider>();
        m_D.SetActive(false);
        foreach (GameObject receiver in new GameObject[] { m_Root, m_A, m_A1 })
        {
            MessageReceiver added = receiver.AddComponent<MessageReceiver>();
            Check("AddComponent<MessageReceiver>() on " + receiver.name, added != null && added.gameObject == receiver,
                  "got " + Name(added));
        }
    }

    void CheckGetComponent()
    {
        Collider found = m_Root.GetComponent<Collider>();
        Check("GameObject.GetComponent<Collider>() finds the BoxCollider", found is BoxCollider,
              found == null ? "null" : found.GetType().Name);
        Check("Component.GetComponent<Collider>() finds the BoxCollider",
              m_Root.transform.GetComponent<Collider>() == found && found != null, "another");
        Check("GetComponent<Light>() without one is null", m_Root.GetComponent<Light>() == null, "not null");
        Check("GetComponent<MessageReceiver>() finds the script", m_A.GetComponent<MessageReceiver>() != null,
              "null");
        Check("GetComponent<SphereCollider>() of an inactive object", m_D.GetComponent<SphereCollider>() != null,
              "null");
    }

    void CheckComponentArrays()
    {
        object[][] cases = {
            new object[] { "GameObject.GetComponents<Collider>()", m_Root.GetComponents<Collider>(), typeof(Collider[]), "Root" },
            new object[] { "Component.GetComponents<Collider>()", m_Root.transform.GetComponents<Collider>(), typeof(Collider[]), "Root" },
            new object[] { "GameObject.GetComponents<Collider>() without one", m_A.GetComponents<Collider>(), typeof(Collider[]), "" },
            new object[] { "Component.GetComponents<Collider>() without one", m_A.transform.GetComponents<Collider>(), typeof(Collider[]), "" },
            new object[] { "GetComponents<MessageReceiver>()", m_A.GetComponents<MessageReceiver>(), typeof(MessageReceiver[]), "A" },
            new object[] { "GetComponentsInChildren<Collider>()", m_Root.GetComponentsInChildren<Collider>(), typeof(Collider[]), "Root A1 C" },
            new object[] { "GetComponentsInChildren<Collider>(true)", m_Root.GetComponentsInChildren<Collider>(true), typeof(Collider[]), "Root A1 C D" },
            new object[] { "Component.GetComponentsInChildren<SphereCollider>()", m_Root.transform.GetComponentsInChildren<SphereCollider>(), typeof(SphereCollider[]), "A1" },
            new object[] { "Component.GetComponentsInChildren<SphereCollider>(true)", m_Root.transform.GetComponentsInChildren<SphereCollider>(true), typeof(SphereCollider[]), "A1 D" },
            new object[] { "GetComponentsInChildren(typeof(Collider))", m_Root.GetComponentsInChildren(typeof(Collider)), typeof(Component[]), "Root A1 C" },
            new object[] { "Component.GetComponentsInChildren(typeof(Collider), true)", m_Root.transform.GetComponentsInChildren(typeof(Collider), true), typeof(Component[]), "Root A1 C D" },
            new object[] { "GetComponentsInChildren<Collider>() of an inactive object", m_D.GetComponentsInChildren<Collider>(), typeof(Collider[]), "" },
            new object[] { "GetComponentsInChildren<Collider>(true) of an inactive object", m_D.GetComponentsInChildren<Collider>(true), typeof(Collider[]), "D" },
        };
        foreach (object[] c in cases)
        {
            Component[] got = (Component[])c[1];
            Type type = got != null ? got.GetType() : null;
            Check((string)c[0], type == (Type)c[2] && Names(got) == (string)c[3],
                  "got " + (type != null ? type.Name : "null") + " '" + Names(got) + "', expected " +
                      ((Type)c[2]).Name + " '" + c[3] + "'");
        }
    }

    void CheckComponentInChildren()
    {
        object[][] cases = {
            new object[] { "GetComponentInChildren<Collider>() looks at the object first", m_Root.GetComponentInChildren<Collider>(), "Root" },
            new object[] { "GetComponentInChildren<Collider>() then its children", m_A.GetComponentInChildren<Collider>(), "A1" },
            new object[] { "Component.GetComponentInChildren<Collider>()", m_A.transform.GetComponentInChildren<Collider>(), "A1" },
            new object[] { "GetComponentInChildren(typeof(SphereCollider))", m_Root.GetComponentInChildren(typeof(SphereCollider)), "A1" },
            new object[] { "Component.GetComponentInChildren(typeof(BoxCollider))", m_C.transform.GetComponentInChildren(typeof(BoxCollider)), "C" },
            new object[] { "GetComponentInChildren<Collider>() of an inactive object", m_D.GetComponentInChildren<Collider>(), "null" },
            new object[] { "GetComponentInChildren<Light>() without one", m_Root.GetComponentInChildren<Light>(), "null" },
        };
        foreach (object[] c in cases)
        {
            string got = Name((Component)c[1]);
            Check((string)c[0], got == (string)c[2], "got " + got + ", expected " + c[2]);
        }
        int children = 0;
        string names = "";
        foreach (Transform child in m_Root.transform)
        {
            names += (children++ > 0 ? " " : "") + child.name;
        }
        Check("enumerating a transform visits its children in order", names == "A C D", "got '" + names + "'");
        foreach (Transform child in m_A1.transform)
            Check("enumerating a transform without children", false, "visited " + child.name);
    }

    // Each shortcut is typed: a member of its class is set through the game object's shortcut and read
    // back through the component's and the added component itself.
    void CheckShortcuts()
    {
        GameObject lit = Make("Lit", null);
        Light light = lit.AddComponent<Light>();
        lit.light.intensity = 0.25f;
        Check("light", light != null && lit.transform.light.intensity == 0.25f && light.intensity == 0.25f,
              "intensity " + (light != null ? light.intensity : -1));

        GameObject lined = Make("Lined", null);
        LineRenderer line = lined.AddComponent<LineRenderer>();
        lined.renderer.enabled = false;
        Check("renderer", line != null && lined.transform.renderer == line && !line.enabled,
              "renderer " + lined.renderer);

        GameObject viewed = Make("Viewed", null);
        NetworkView view = viewed.AddComponent<NetworkView>();
        viewed.networkView.group = 3;
        Check("networkView", view != null && viewed.transform.networkView.group == 3 && view.group == 3,
              "group " + (view != null ? view.group : -1));

        GameObject particles = Make("Particles", null);
        ParticleSystem system = particles.AddComponent<ParticleSystem>();
        particles.particleSystem.startSize = 2.5f;
        Check("particleSystem",
              system != null && particles.transform.particleSystem.startSize == 2.5f && system.startSize == 2.5f,
              "start size " + (system != null ? system.startSize : -1));

        GameObject emitting = Make("Emitting", null);
        ParticleEmitter emitter = emitting.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
        emitting.particleEmitter.minSize = 0.5f;
        Check("particleEmitter",
              emitter != null && emitting.transform.particleEmitter.minSize == 0.5f && emitter.minSize == 0.5f,
              "min size " + (emitter != null ? emitter.minSize : -1));

        GameObject pictured = Make("Pictured", null);
        GUITexture picture = pictured.AddComponent<GUITexture>();
        Texture2D texture = new Texture2D(2, 2);
        pictured.guiTexture.texture = texture;
        Check("guiTexture", picture != null && pictured.transform.guiTexture.texture == texture &&
                                picture.texture == texture,
              "texture " + (picture != null ? picture.texture : null));
    }

    void CheckMessages()
    {
        Transform a = m_A.transform;
        MessageCase[] cases = {
            new MessageCase { What = "GameObject.SendMessage(name)", Send = () => m_A.SendMessage("Pong"), Heard = "A" },
            new MessageCase { What = "GameObject.SendMessage(name, value)", Send = () => m_A.SendMessage("Ping", 2), Heard = "A2" },
            new MessageCase { What = "GameObject.BroadcastMessage(name)", Send = () => m_A.BroadcastMessage("Pong"), Heard = "A A1" },
            new MessageCase { What = "GameObject.BroadcastMessage(name, value)", Send = () => m_A.BroadcastMessage("Ping", 3), Heard = "A3 A13" },
            new MessageCase { What = "GameObject.SendMessageUpwards(name)", Send = () => m_A.SendMessageUpwards("Pong"), Heard = "A Root" },
            new MessageCase { What = "GameObject.SendMessageUpwards(name, value)", Send = () => m_A1.SendMessageUpwards("Ping", 4), Heard = "A14 A4 Root4" },
            new MessageCase { What = "Component.SendMessage(name)", Send = () => a.SendMessage("Pong"), Heard = "A" },
            new MessageCase { What = "Component.SendMessage(name, value)", Send = () => a.SendMessage("Ping", 5), Heard = "A5" },
            new MessageCase { What = "Component.BroadcastMessage(name)", Send = () => a.BroadcastMessage("Pong"), Heard = "A A1" },
            new MessageCase { What = "Component.BroadcastMessage(name, value)", Send = () => a.BroadcastMessage("Ping", 6), Heard = "A6 A16" },
            new MessageCase { What = "Component.SendMessageUpwards(name)", Send = () => a.SendMessageUpwards("Pong"), Heard = "A Root" },
            new MessageCase { What = "Component.SendMessageUpwards(name, value)", Send = () => a.SendMessageUpwards("Ping", 7), Heard = "A7 Root7" },
            new MessageCase { What = "SendMessage(name) that no script receives", Send = () => m_C.SendMessage("Pong"), Heard = "" },
        };
        foreach (MessageCase c in cases)
        {
            MessageReceiver.Heard = "";
            c.Send();
            string heard = MessageReceiver.Heard.Trim();
            Check(c.What, heard == c.Heard, "heard '" + heard + "', expected '" + c.Heard + "'");
        }
    }

    void CheckFindAndInstantiate()
    {
        SphereCollider[] spheres = FindObjectsOfType<SphereCollider>();
        Check("FindObjectsOfType<SphereCollider>() finds the active one", spheres.GetType() == typeof(SphereCollider[]) &&
                                                                              Names(spheres) == "A1",
              "got " + spheres.GetType().Name + " '" + Names(spheres) + "'");
        HingeJoint[] joints = FindObjectsOfType<HingeJoint>();
        Check("FindObjectsOfType<HingeJoint>() without any", joints != null && joints.Length == 0,
              joints == null ? "null" : Names(joints));
        Check("FindObjectOfType<HingeJoint>() without any", FindObjectOfType<HingeJoint>() == null, "not null");
        MessageReceiver receiver = FindObjectOfType<MessageReceiver>();
        Check("FindObjectOfType<MessageReceiver>()", receiver != null, "null");
        Check("FindObjectOfType(typeof(TypedAccessChecker))", FindObjectOfType(typeof(TypedAccessChecker)) == this,
              "another");

        // FindWithTag is FindGameObjectWithTag under the name most game code uses.
        Check("FindWithTag(\"Finish\") without any", GameObject.FindWithTag("Finish") == null, "not null");
        m_C.tag = "Finish";
        Check("FindWithTag(\"Finish\")", GameObject.FindWithTag("Finish") == m_C,
              "got " + Name(GameObject.FindWithTag("Finish") != null
                                ? GameObject.FindWithTag("Finish").transform
                                : null));
        m_C.tag = "Untagged";

        BoxCollider original = m_C.GetComponent<BoxCollider>();
        BoxCollider clone = Instantiate(original);
        Check("Instantiate<BoxCollider>() gives the clone's BoxCollider",
              clone != null && clone != original && clone.gameObject.name == "C(Clone)",
              "got " + Name(clone));
        if (clone != null)
            DestroyImmediate(clone.gameObject);
        GameObject copy = Instantiate(m_A1);
        Check("Instantiate<GameObject>() gives the clone", copy != null && copy != m_A1 && copy.name == "A1(Clone)",
              "got " + (copy != null ? copy.name : "null"));
        if (copy != null)
            DestroyImmediate(copy);
    }

    void CheckTransformHelpers()
    {
        Transform parent = Make("Turned", null).transform;
        Transform mover = Make("Mover", parent.gameObject).transform;

        mover.eulerAngles = new Vector3(10, 20, 30);
        CheckNear("eulerAngles read back", mover.eulerAngles, new Vector3(10, 20, 30));
        parent.eulerAngles = new Vector3(0, 90, 0);
        mover.eulerAngles = new Vector3(0, 135, 0);
        CheckNear("eulerAngles are the world's", mover.localEulerAngles, new Vector3(0, 45, 0));

        parent.eulerAngles = Vector3.zero;
        mover.eulerAngles = new Vector3(0, 90, 0);
        CheckNear("forward", mover.forward, new Vector3(1, 0, 0));
        mover.forward = new Vector3(0, 0, -2);
        CheckNear("forward set", mover.forward, new Vector3(0, 0, -1));
        CheckNear("forward set turns the transform", mover.eulerAngles, new Vector3(0, 180, 0));

        mover.position = Vector3.zero;
        mover.eulerAngles = new Vector3(0, 90, 0);
        mover.localScale = new Vector3(2, 2, 2);
        mover.Translate(0, 0, 1);
        CheckNear("Translate in its own axes, unscaled", mover.position, new Vector3(1, 0, 0));
        mover.Translate(Vector3.forward, Space.World);
        CheckNear("Translate in the world's axes", mover.position, new Vector3(1, 0, 1));
        mover.Translate(new Vector3(0, 0, 1));
        CheckNear("Translate(Vector3)", mover.position, new Vector3(2, 0, 1));
        mover.Translate(0, 1, 0, Space.World);
        CheckNear("Translate(x, y, z, Space.World)", mover.position, new Vector3(2, 1, 1));

        // From a turn of 90 degrees about y (forward +x, right -z), then the case's turn, under a parent
        // turned by 90 degrees about x for the axis-angle cases.
        TurnCase[] cases = {
            new TurnCase { What = "Rotate(euler) about its own axes", Turn = t => t.Rotate(90, 0, 0), Forward = new Vector3(0, -1, 0), Right = new Vector3(0, 0, -1) },
            new TurnCase { What = "Rotate(euler, Space.World)", Turn = t => t.Rotate(new Vector3(90, 0, 0), Space.World), Forward = new Vector3(1, 0, 0), Right = new Vector3(0, 1, 0) },
            new TurnCase { What = "Rotate(euler) by y", Turn = t => t.Rotate(new Vector3(0, 90, 0)), Forward = new Vector3(0, 0, -1), Right = new Vector3(-1, 0, 0) },
            new TurnCase { What = "Rotate(axis, angle) about its own axis", Turn = t => { t.localRotation = Quaternion.identity; t.parent.eulerAngles = new Vector3(90, 0, 0); t.Rotate(Vector3.up, 90); }, Forward = new Vector3(1, 0, 0), Right = new Vector3(0, 1, 0) },
            new TurnCase { What = "Rotate(axis, angle, Space.World)", Turn = t => { t.localRotation = Quaternion.identity; t.parent.eulerAngles = new Vector3(90, 0, 0); t.Rotate(Vector3.up, 90, Space.World); }, Forward = new Vector3(0, -1, 0), Right = new Vector3(0, 0, -1) },
        };
        foreach (TurnCase c in cases)
        {
            parent.rotation = Quaternion.identity;
            mover.eulerAngles = new Vector3(0, 90, 0);
            c.Turn(mover);
            CheckNear(c.What + ": forward", mover.forward, c.Forward);
            CheckNear(c.What + ": right", mover.TransformDirection(Vector3.right), c.Right);
        }
    }

    static int CountSecondLevelObjects()
    {
        int count = 0;
        foreach (Transform found in FindObjectsOfType<Transform>())
            if (found.name == kSecondLevelObject)
                count++;
        return count;
    }

    void CheckBothLevels(string when, int secondLevelCopies)
    {
        int copies = CountSecondLevelObjects();
        Check("level 1's objects " + when, copies == secondLevelCopies,
              copies + " copies, expected " + secondLevelCopies);
        Check("level 0's objects " + when, GameObject.Find("Root") != null && GameObject.Find("Checker") != null,
              "gone");
    }
}

// Records the messages it receives, with its game object's name.
public class MessageReceiver : MonoBehaviour
{
    public static string Heard = "";

    void Pong()
    {
        Heard += name + " ";
    }

    void Ping(int amount)
    {
        Heard += name + amount + " ";
    }
}
