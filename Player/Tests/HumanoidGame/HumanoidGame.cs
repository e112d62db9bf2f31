using ZeltaEngine;

// Pulls a figure's hands and feet to goals given in the figure's own frame, every frame.
public class FigureGoals : MonoBehaviour
{
    public Vector3[] localGoals; // per AvatarIKGoal; null: none yet

    void OnAnimatorIK(int layer)
    {
        if (localGoals == null)
            return;
        Animator animator = GetComponent<Animator>();
        for (int g = 0; g < 4; ++g)
        {
            animator.SetIKPosition((AvatarIKGoal)g, transform.TransformPoint(localGoals[g]));
            animator.SetIKPositionWeight((AvatarIKGoal)g, 1);
        }
    }
}

// Builds the tool-made humanoid's figures at run time, lets them play a few frames and checks them: IK at
// five headings against the unturned figure, bone lengths with and without IK, a clip with a zero root
// rotation, the state names and the curve helpers. Every check logs "Humanoid: <check>: ok" or
// "Humanoid: <check>: FAILED <what>"; the end-to-end test reads them.
public class HumanoidChecker : MonoBehaviour
{
    public Avatar avatar;
    public RuntimeAnimatorController ikController;
    public RuntimeAnimatorController plainController;
    public RuntimeAnimatorController feetController;
    public RuntimeAnimatorController brokenController;

    // The avatar's nodes as its description lists them.
    static readonly string[] Names = { "", "Hips", "Spine", "Chest", "Neck", "Head", "LeftUpLeg", "LeftLeg", "LeftFoot",
                                       "RightUpLeg", "RightLeg", "RightFoot", "LeftArm", "LeftForeArm", "LeftHand",
                                       "RightArm", "RightForeArm", "RightHand" };
    static readonly int[] Parents = { -1, 0, 1, 2, 3, 4, 1, 6, 7, 1, 9, 10, 3, 12, 13, 3, 15, 16 };
    static readonly Vector3[] Offsets = {
        Vector3.zero, new Vector3(0, 1, 0), new Vector3(0, 0.15f, 0), new Vector3(0, 0.2f, 0), new Vector3(0, 0.25f, 0),
        new Vector3(0, 0.1f, 0), new Vector3(-0.1f, 0, 0), new Vector3(0, -0.48f, 0), new Vector3(0, -0.46f, 0),
        new Vector3(0.1f, 0, 0), new Vector3(0, -0.48f, 0), new Vector3(0, -0.46f, 0), new Vector3(-0.2f, 0.2f, 0),
        new Vector3(-0.3f, 0, 0), new Vector3(-0.25f, 0, 0), new Vector3(0.2f, 0.2f, 0), new Vector3(0.3f, 0, 0),
        new Vector3(0.25f, 0, 0) };

    // Per limb (in AvatarIKGoal order): top, middle and end bone, and the skeleton's two bone lengths.
    static readonly HumanBodyBones[,] Limbs = {
        { HumanBodyBones.LeftUpperLeg, HumanBodyBones.LeftLowerLeg, HumanBodyBones.LeftFoot },
        { HumanBodyBones.RightUpperLeg, HumanBodyBones.RightLowerLeg, HumanBodyBones.RightFoot },
        { HumanBodyBones.LeftUpperArm, HumanBodyBones.LeftLowerArm, HumanBodyBones.LeftHand },
        { HumanBodyBones.RightUpperArm, HumanBodyBones.RightLowerArm, HumanBodyBones.RightHand } };
    static readonly float[,] BoneLengths = { { 0.48f, 0.46f }, { 0.48f, 0.46f }, { 0.3f, 0.25f }, { 0.3f, 0.25f } };

    static readonly float[] Headings = { 0, 90, 180, 270, 33 };
    Animator[] m_Turned = new Animator[Headings.Length];
    Animator m_Plain;
    Animator m_OutOfReach;
    Animator m_Broken;
    int m_Frame;

    Animator Build(string name, float heading, float x, RuntimeAnimatorController controller)
    {
        GameObject root = new GameObject(name);
        root.transform.position = new Vector3(x, 0, 0);
        root.transform.rotation = Quaternion.Euler(0, heading, 0);
        Transform[] nodes = new Transform[Names.Length];
        nodes[0] = root.transform;
        for (int i = 1; i < Names.Length; ++i)
        {
            GameObject node = new GameObject(Names[i]);
            node.transform.parent = nodes[Parents[i]];
            node.transform.localPosition = Offsets[i];
            node.transform.localRotation = Quaternion.identity;
            nodes[i] = node.transform;
        }
        root.AddComponent<FigureGoals>();
        Animator animator = root.AddComponent<Animator>();
        animator.cullingMode = AnimatorCullingMode.AlwaysAnimate;
        animator.applyRootMotion = controller == brokenController;
        animator.avatar = avatar;
        animator.runtimeAnimatorController = controller;
        return animator;
    }

    void Start()
    {
        for (int i = 0; i < Headings.Length; ++i)
            m_Turned[i] = Build("Turned " + Headings[i], Headings[i], 3 * i, ikController);
        m_Plain = Build("Plain", 33, -3, plainController);
        m_OutOfReach = Build("Out Of Reach", 0, -6, feetController);
        m_Broken = Build("Broken", 0, -9, brokenController);
        CheckCurveHelpers();
    }

    static Vector3 Local(Animator figure, HumanBodyBones bone)
    {
        return figure.transform.InverseTransformPoint(figure.GetBoneTransform(bone).position);
    }

    static void Report(string check, bool ok, string details)
    {
        Debug.Log("Humanoid: " + check + ": " + (ok ? "ok" : "FAILED") + " (" + details + ")");
    }

    static string Show(Vector3 v) { return v.x.ToString("F4") + "," + v.y.ToString("F4") + "," + v.z.ToString("F4"); }

    void LateUpdate()
    {
        ++m_Frame;
        if (m_Frame == 3)
            SetGoals();
        if (m_Frame < 12)
            return;
        CheckHeadings();
        CheckBoneLengths("bone lengths without IK", m_Plain, 1.0001f, 0.9999f);
        CheckBoneLengths("bone lengths out of reach", m_OutOfReach, 1.0501f, 0.9999f);
        CheckBroken();
        CheckStateNames();
        enabled = false;
        Application.Quit();
    }

    // The unturned figure's hips and shoulders give every figure the same goals in its own frame: each
    // foot 0.85 m straight below its hip, each hand 0.45 m out from its shoulder along the straight arm.
    // Out of reach: 2.5 m out from the hip or shoulder, the same ways.
    void SetGoals()
    {
        Vector3[] goals = new Vector3[4];
        Vector3[] far = new Vector3[4];
        for (int g = 0; g < 4; ++g)
        {
            Vector3 top = Local(m_Turned[0], Limbs[g, 0]);
            Vector3 direction = g < 2 ? Vector3.down : (g == 2 ? Vector3.left : Vector3.right);
            goals[g] = top + direction * (g < 2 ? 0.85f : 0.45f);
            far[g] = top + direction * 2.5f;
        }
        foreach (Animator figure in m_Turned)
            figure.GetComponent<FigureGoals>().localGoals = goals;
        m_OutOfReach.GetComponent<FigureGoals>().localGoals = far;
    }

    void CheckHeadings()
    {
        Vector3[] goals = m_Turned[0].GetComponent<FigureGoals>().localGoals;
        float joints = 0, ends = 0;
        string details = "";
        foreach (Animator figure in m_Turned)
        {
            details += figure.name + ":";
            for (int g = 0; g < 4; ++g)
            {
                Vector3 middle = Local(figure, Limbs[g, 1]);
                joints = Mathf.Max(joints, (middle - Local(m_Turned[0], Limbs[g, 1])).magnitude);
                ends = Mathf.Max(ends, (Local(figure, Limbs[g, 2]) - goals[g]).magnitude);
                details += " " + Show(middle);
            }
            details += "; ";
        }
        Report("knees and elbows at every heading", joints <= 1e-3f && ends <= 1e-3f,
               "joints differ by " + joints.ToString("F5") + ", ends off their goals by " + ends.ToString("F5") +
               "; " + details);
    }

    void CheckBoneLengths(string check, Animator figure, float most, float least)
    {
        bool ok = true;
        string details = "";
        for (int g = 0; g < 4; ++g)
            for (int b = 0; b < 2; ++b)
            {
                float length = (figure.GetBoneTransform(Limbs[g, b + 1]).position -
                                figure.GetBoneTransform(Limbs[g, b]).position).magnitude;
                float ratio = length / BoneLengths[g, b];
                ok = ok && ratio <= most && ratio >= least;
                details += " " + Limbs[g, b] + " " + length.ToString("F4") + " (x" + ratio.ToString("F4") + ")";
            }
        Report(check, ok, details.Trim());
    }

    static bool Finite(float f) { return !float.IsNaN(f) && !float.IsInfinity(f); }

    void CheckBroken()
    {
        Transform t = m_Broken.transform;
        Vector3 p = t.position;
        Quaternion q = t.rotation;
        Vector3 hips = m_Broken.GetBoneTransform(HumanBodyBones.Hips).position;
        bool ok = Finite(p.x) && Finite(p.y) && Finite(p.z) && Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w) &&
                  Finite(hips.x) && Finite(hips.y) && Finite(hips.z);
        Report("a zero root rotation leaves the Transform finite", ok,
               "position " + Show(p) + " rotation " + q.x + "," + q.y + "," + q.z + "," + q.w + " hips " + Show(hips));
    }

    void CheckStateNames()
    {
        AnimatorStateInfo state = m_Turned[0].GetCurrentAnimatorStateInfo(0);
        bool own = state.IsName("Stand"), qualified = state.IsName("Base Layer.Stand");
        bool other = state.IsName("Base Layer.Walk") || state.IsName("Walk") || state.IsName("Base Layer.");
        Report("IsName takes the state's own and its layer-qualified name", own && qualified && !other,
               "own " + own + ", qualified " + qualified + ", another " + other + ", nameHash " + state.nameHash +
               " = StringToHash(\"Stand\") " + (state.nameHash == Animator.StringToHash("Stand")));
    }

    static void CheckCurveHelpers()
    {
        AnimationCurve linear = AnimationCurve.Linear(0, 2, 1, 6);
        AnimationCurve ease = AnimationCurve.EaseInOut(0, 2, 1, 6);
        bool ok = true;
        string details = "";
        foreach (float t in new float[] { 0, 0.25f, 0.5f, 1 })
        {
            float line = 2 + 4 * t, step = 2 + 4 * t * t * (3 - 2 * t);
            float l = linear.Evaluate(t), e = ease.Evaluate(t);
            ok = ok && Mathf.Abs(l - line) <= 1e-5f && Mathf.Abs(e - step) <= 1e-5f;
            details += " t " + t + ": linear " + l + " (" + line + "), ease " + e + " (" + step + ")";
        }
        ok = ok && linear.length == 2 && ease.length == 2 && ease[0].outTangent == 0 && ease[1].inTangent == 0 &&
             linear[0].outTangent == 4 && linear[1].inTangent == 4;
        Report("AnimationCurve.Linear and EaseInOut", ok, details.Trim());
    }
}
