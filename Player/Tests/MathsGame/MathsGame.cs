using System;
using System.Globalization;
using System.Threading;
using ZeltaEngine;

// Checks the engine assembly's value types and Mathf from tables: against what the engine computes for
// the same values (transforms, meshes, textures) and against closed forms. Each failure logs a line
// "MathsChecker: FAIL <check>: ..."; the last line is "MathsChecker: <n> checks, <m> failed", then the
// game quits.
public class MathsChecker : MonoBehaviour
{
    const float kEngineTolerance = 1e-6f;

    static readonly Vector3[] s_Angles = {
        new Vector3(0, 0, 0), new Vector3(30, 45, 60), new Vector3(-10, 370, 0), new Vector3(90, 0, 0),
        new Vector3(0, 180, 0), new Vector3(275, -33, 12.5f), new Vector3(-89.5f, 10, 200),
    };

    static readonly Vector3[] s_Vectors = {
        new Vector3(1, 0, 0), new Vector3(0, 1, 0), new Vector3(0, 0, 1), new Vector3(1, 2, 3),
        new Vector3(-0.5f, 0.25f, -2), new Vector3(3, -4, 0.125f),
    };

    int m_Checks;
    int m_Failures;

    void Check(string what, bool passed, string detail)
    {
        ++m_Checks;
        if (passed)
            return;
        ++m_Failures;
        Debug.Log("MathsChecker: FAIL " + what + ": " + detail);
    }

    // Within tolerance, and never NaN.
    static bool Near(float a, float b, float tolerance) { return Math.Abs(a - b) <= tolerance; }

    static bool Near(Vector3 a, Vector3 b, float tolerance)
    {
        return Near(a.x, b.x, tolerance) && Near(a.y, b.y, tolerance) && Near(a.z, b.z, tolerance);
    }

    static bool Near(Quaternion a, Quaternion b, float tolerance)
    {
        return Near(a.x, b.x, tolerance) && Near(a.y, b.y, tolerance) && Near(a.z, b.z, tolerance) && Near(a.w, b.w, tolerance);
    }

    static bool Near(Matrix4x4 a, Matrix4x4 b, float tolerance)
    {
        for (int i = 0; i < 16; i++)
            if (!Near(a[i], b[i], tolerance))
                return false;
        return true;
    }

    void CheckNear(string what, Vector3 got, Vector3 expected, float tolerance)
    {
        Check(what, Near(got, expected, tolerance), "got " + got.ToString("R") + ", expected " + expected.ToString("R"));
    }

    void CheckNear(string what, float got, float expected, float tolerance)
    {
        Check(what, Near(got, expected, tolerance), "got " + got.ToString("R") + ", expected " + expected.ToString("R"));
    }

    void CheckText(string what, string got, string expected)
    {
        Check(what, got == expected, "got '" + got + "', expected '" + expected + "'");
    }

    void Start()
    {
        CheckAgainstTransforms();
        CheckEncapsulateAgainstMesh();
        CheckColor32AgainstTexture();
        CheckClosedForms();
        CheckEquality();
        CheckMathf();
        CheckSmoothDamp();
        CheckTextInAnotherCulture();
        CheckNoGarbage();
        Debug.Log("MathsChecker: " + m_Checks + " checks, " + m_Failures + " failed");
        Application.Quit();
    }

    void CheckAgainstTransforms()
    {
        Transform parent = new GameObject("Parent").transform;
        Transform child = new GameObject("Child").transform;
        child.parent = parent;
        foreach (Vector3 angles in s_Angles)
        {
            Quaternion q = Quaternion.Euler(angles);
            string at = " at " + angles;
            parent.localEulerAngles = angles;
            Check("Euler(e) and localEulerAngles" + at, Near(parent.localRotation, q, kEngineTolerance),
                  "got " + q.ToString("R") + ", engine " + parent.localRotation.ToString("R"));
            // The engine keeps the rotation normalized: turn by the one it holds.
            parent.rotation = q;
            Quaternion held = parent.rotation;
            foreach (Vector3 v in s_Vectors)
                CheckNear("q * v and TransformDirection" + at + " of " + v, held * v, parent.TransformDirection(v),
                          kEngineTolerance);

            Vector3 position = new Vector3(angles.y * 0.01f, -1.5f, 2);
            Vector3 scale = new Vector3(1, 2, 0.5f);
            parent.localPosition = position;
            parent.localScale = scale;
            Matrix4x4 trs = Matrix4x4.TRS(position, q, scale);
            Check("TRS and localToWorldMatrix" + at, Near(trs, parent.localToWorldMatrix, kEngineTolerance),
                  "got\n" + trs.ToString("R") + "engine\n" + parent.localToWorldMatrix.ToString("R"));

            child.localPosition = new Vector3(0.5f, 1, -1);
            child.localRotation = Quaternion.Euler(angles.z, angles.x, 15);
            Quaternion world = parent.rotation * child.localRotation;
            Check("parent.rotation * child.localRotation" + at, Near(world, child.rotation, kEngineTolerance),
                  "got " + world.ToString("R") + ", engine " + child.rotation.ToString("R"));
            foreach (Vector3 p in s_Vectors)
                CheckNear("MultiplyPoint and TransformPoint" + at + " of " + p, child.localToWorldMatrix.MultiplyPoint(p),
                          child.TransformPoint(p), kEngineTolerance);
        }
        Destroy(child.gameObject);
        Destroy(parent.gameObject);
    }

    void CheckEncapsulateAgainstMesh()
    {
        Vector3[] vertices = { new Vector3(1, 2, 3), new Vector3(-4, 0.5f, 2), new Vector3(0.25f, -3, 7), new Vector3(2, 2, -1) };
        Mesh mesh = new Mesh();
        mesh.vertices = vertices;
        mesh.RecalculateBounds();
        Bounds bounds = new Bounds(vertices[0], Vector3.zero);
        foreach (Vector3 v in vertices)
            bounds.Encapsulate(v);
        CheckNear("Encapsulate and RecalculateBounds: center", bounds.center, mesh.bounds.center, kEngineTolerance);
        CheckNear("Encapsulate and RecalculateBounds: extents", bounds.extents, mesh.bounds.extents, kEngineTolerance);
    }

    void CheckColor32AgainstTexture()
    {
        Color[] colors = {
            new Color(0, 0.5f, 1, 1), new Color(float.NaN, -1, 2, 0.25f), new Color(0.2f, 0.7f, 0.999f, 0.001f),
            new Color(1.0f / 255 * 0.5f, 254.5f / 255, float.PositiveInfinity, float.NegativeInfinity),
        };
        Texture2D texture = new Texture2D(colors.Length, 1, TextureFormat.RGBA32, false);
        for (int i = 0; i < colors.Length; i++)
            texture.SetPixel(i, 0, colors[i]);
        Color32[] stored = texture.GetPixels32();
        for (int i = 0; i < colors.Length; i++)
        {
            Color32 converted = colors[i];
            Check("(Color32)c and SetPixel of " + colors[i], converted.r == stored[i].r && converted.g == stored[i].g &&
                  converted.b == stored[i].b && converted.a == stored[i].a, "got " + converted + ", engine " + stored[i]);
        }
        Destroy(texture);
    }

    void CheckClosedForms()
    {
        CheckNear("AngleAxis(90, up) * forward", Quaternion.AngleAxis(90, Vector3.up) * Vector3.forward, Vector3.right, kEngineTolerance);
        foreach (Vector3 v in s_Vectors)
            CheckNear("Angle(v, v) of " + v, Vector3.Angle(v, v), 0, 0);
        CheckNear("Angle(right, up)", Vector3.Angle(Vector3.right, Vector3.up), 90, 1e-5f);
        CheckNear("Angle(zero, up)", Vector3.Angle(Vector3.zero, Vector3.up), 0, 0);
        CheckNear("normalized of (1e-6, 0, 0)", new Vector3(1e-6f, 0, 0).normalized, Vector3.zero, 0);
        CheckNear("normalized of (3e20, 4e20, 0)", new Vector3(3e20f, 4e20f, 0).normalized, new Vector3(0.6f, 0.8f, 0), 1e-6f);
        CheckNear("Euler(-10, 370, 0).eulerAngles", Quaternion.Euler(-10, 370, 0).eulerAngles, new Vector3(350, 10, 0), 1e-3f);
        CheckNear("Cross(right, up)", Vector3.Cross(Vector3.right, Vector3.up), Vector3.forward, 0);
        CheckNear("Reflect", Vector3.Reflect(new Vector3(1, -1, 0), Vector3.up), new Vector3(1, 1, 0), 0);
        CheckNear("Distance", Vector3.Distance(new Vector3(1, 1, 1), new Vector3(4, 5, 1)), 5, 0);
        CheckNear("Lerp clamps t", Vector3.Lerp(Vector3.zero, Vector3.one, 1.5f), Vector3.one, 0);
        CheckNear("MoveTowards stops at the target", Vector3.MoveTowards(Vector3.zero, Vector3.up, 5), Vector3.up, 0);
        CheckNear("MoveTowards steps", Vector3.MoveTowards(Vector3.zero, new Vector3(0, 10, 0), 2), new Vector3(0, 2, 0), 0);
        CheckNear("Quaternion.RotateTowards", Quaternion.Angle(Quaternion.RotateTowards(Quaternion.identity,
                  Quaternion.Euler(0, 90, 0), 30), Quaternion.identity), 30, 1e-3f);
        CheckNear("Quaternion.Angle", Quaternion.Angle(Quaternion.identity, Quaternion.Euler(0, 0, 45)), 45, 1e-3f);

        Matrix4x4 projection = Matrix4x4.Perspective(60, 1, 1, 100);
        Vector3 onFarPlane = projection.MultiplyPoint(new Vector3(0, 0, -100));
        CheckNear("MultiplyPoint divides by w", onFarPlane.z, 1, 1e-5f);
        CheckNear("Matrix4x4 * inverse", (projection * projection.inverse).MultiplyPoint(new Vector3(1, 2, 3)), new Vector3(1, 2, 3), 1e-4f);

        Bounds box = new Bounds(Vector3.zero, new Vector3(2, 2, 2));
        box.Encapsulate(new Bounds(new Vector3(3, 0, 0), Vector3.one));
        CheckNear("Encapsulate(Bounds) min", box.min, new Vector3(-1, -1, -1), 0);
        CheckNear("Encapsulate(Bounds) max", box.max, new Vector3(3.5f, 1, 1), 0);

        Plane ground = new Plane(Vector3.up, Vector3.zero);
        float enter;
        bool hit = ground.Raycast(new Ray(new Vector3(0, 5, 0), new Vector3(0, -2, 0)), out enter);
        Check("Plane.Raycast hits in front", hit && enter == 5, "got " + hit + " " + enter);
        hit = ground.Raycast(new Ray(new Vector3(0, 5, 0), Vector3.right), out enter);
        Check("Plane.Raycast misses a parallel ray", !hit && enter == 0, "got " + hit + " " + enter);
        hit = ground.Raycast(new Ray(new Vector3(0, 5, 0), Vector3.up), out enter);
        Check("Plane.Raycast misses behind", !hit && enter == -5, "got " + hit + " " + enter);

        Color color = new Color(0.25f, 0.5f, 0.75f, 1);
        Vector4 asVector = color;
        Color back = asVector;
        Check("Color to Vector4 and back", back.Equals(color) && asVector.z == 0.75f, back.ToString());
        Color32 bytes = new Color32(255, 128, 0, 255);
        Color fromBytes = bytes;
        CheckNear("Color32 to Color", fromBytes.g, 128 / 255f, 0);
        LayerMask mask = 1 << 8;
        int maskValue = mask;
        Check("int to LayerMask and back", maskValue == 256 && mask.value == 256, maskValue.ToString());
        Vector2 flat = new Vector3(1, 2, 3);
        Vector3 raised = flat;
        CheckNear("Vector3 to Vector2 and back", raised, new Vector3(1, 2, 0), 0);
        CheckNear("indexers", new Vector3(new Vector4(4, 5, 6, 7)[2], Matrix4x4.identity[3, 3], Quaternion.identity[3]),
                  new Vector3(6, 1, 1), 0);
    }

    void CheckEquality()
    {
        Vector3 a = new Vector3(1, 2, 3);
        Check("Vector3 == within 1e-5", a == new Vector3(1, 2, 3.000005f), "");
        Check("Vector3 != beyond 1e-5", a != new Vector3(1, 2, 3.00002f), "");
        Check("Vector3.Equals is exact", !a.Equals(new Vector3(1, 2, 3.000005f)) && a.Equals(new Vector3(1, 2, 3)), "");
        Quaternion q = Quaternion.Euler(10, 20, 30);
        Check("Quaternion == at a dot above 0.999999", q == Quaternion.Euler(10, 20, 30.1f), "");
        Check("Quaternion != at a dot below 0.999999", q != Quaternion.Euler(10, 20, 30.5f), "");
        Check("Quaternion.Equals is exact", !q.Equals(Quaternion.Euler(10, 20, 30.1f)), "");
    }

    void CheckMathf()
    {
        Check("Epsilon is float.Epsilon", Mathf.Epsilon == float.Epsilon, "");
        float[][] cases = {
            // got, expected
            new float[] { Mathf.Min(new float[0]), 0 }, new float[] { Mathf.Max(new float[0]), 0 },
            new float[] { Mathf.Min(3, 1, 2), 1 }, new float[] { Mathf.Max(3, 1, 2), 3 },
            new float[] { Mathf.Log(8, 2), 3 }, new float[] { Mathf.Round(2.5f), 2 }, new float[] { Mathf.Round(3.5f), 4 },
            new float[] { Mathf.RoundToInt(2.5f), 2 }, new float[] { Mathf.RoundToInt(-2.5f), -2 },
            new float[] { Mathf.FloorToInt(-0.5f), -1 }, new float[] { Mathf.CeilToInt(0.1f), 1 },
            new float[] { Mathf.Sign(0), 1 }, new float[] { Mathf.Sign(-3), -1 },
            new float[] { Mathf.Clamp01(1.5f), 1 }, new float[] { Mathf.Clamp01(-1), 0 }, new float[] { Mathf.Clamp(5, 1, 3), 3 },
            new float[] { Mathf.InverseLerp(10, 20, 15), 0.5f }, new float[] { Mathf.InverseLerp(5, 5, 7), 0 },
            new float[] { Mathf.LerpAngle(350, 10, 0.5f), 360 }, new float[] { Mathf.DeltaAngle(350, 10), 20 },
            new float[] { Mathf.DeltaAngle(10, 350), -20 }, new float[] { Mathf.DeltaAngle(0, 540), 180 },
            new float[] { Mathf.Repeat(-1, 3), 2 }, new float[] { Mathf.Repeat(7, 3), 1 },
            new float[] { Mathf.PingPong(4, 3), 2 }, new float[] { Mathf.PingPong(7, 3), 1 },
            new float[] { Mathf.Lerp(0, 10, 2), 10 }, new float[] { Mathf.MoveTowards(0, 10, 3), 3 },
            new float[] { Mathf.SmoothStep(0, 10, 0.5f), 5 }, new float[] { Mathf.NextPowerOfTwo(1025), 2048 },
        };
        for (int i = 0; i < cases.Length; i++)
            CheckNear("Mathf case " + i, cases[i][0], cases[i][1], 1e-5f);
        object[][] approximately = {
            new object[] { 1f, 1.0000001f, true }, new object[] { 1f, 1.00001f, false }, new object[] { 0f, float.Epsilon, true },
            new object[] { 0f, 1e-40f, false }, new object[] { 1e6f, 1e6f + 0.5f, true }, new object[] { 1e6f, 1e6f + 2f, false },
        };
        foreach (object[] c in approximately)
            Check("Approximately(" + c[0] + ", " + c[1] + ")", Mathf.Approximately((float)c[0], (float)c[1]) == (bool)c[2], "");
    }

    void CheckSmoothDamp()
    {
        // From 0 to 10 in 0.5 s: close to the critically damped 10 - 10(1 + 4t)e^(-4t), never past 10.
        float position = 0, velocity = 0, worst = 0;
        bool overshot = false;
        for (int step = 1; step <= 180; step++)
        {
            position = Mathf.SmoothDamp(position, 10, ref velocity, 0.5f, Mathf.Infinity, 1 / 60f);
            double t = step / 60.0;
            worst = Math.Max(worst, (float)Math.Abs(position - (10 - 10 * (1 + 4 * t) * Math.Exp(-4 * t))));
            overshot |= position > 10;
        }
        Check("SmoothDamp within 1 % of the travel", worst <= 0.1f, "worst difference " + worst);
        Check("SmoothDamp does not overshoot", !overshot, "");
        float[][] degenerate = { new float[] { 0, 1 / 60f }, new float[] { 0.5f, 0 }, new float[] { 0, 0 } };
        foreach (float[] times in degenerate)
        {
            foreach (float start in new float[] { 0, 10 })
            {
                velocity = 0;
                float result = Mathf.SmoothDamp(start, 10, ref velocity, times[0], Mathf.Infinity, times[1]);
                Check("SmoothDamp from " + start + " with smoothTime " + times[0] + " and deltaTime " + times[1] + " is a number",
                      !float.IsNaN(result) && !float.IsNaN(velocity) && result <= 10, "got " + result + ", velocity " + velocity);
            }
        }
        Vector3 vectorVelocity = Vector3.zero;
        Vector3 damped = Vector3.SmoothDamp(Vector3.zero, Vector3.zero, ref vectorVelocity, 0, Mathf.Infinity, 0);
        Check("Vector3.SmoothDamp at rest is a number", !float.IsNaN(damped.x) && !float.IsNaN(vectorVelocity.x), damped.ToString());
    }

    void CheckTextInAnotherCulture()
    {
        CultureInfo previous = Thread.CurrentThread.CurrentCulture;
        Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
        CheckText("the culture writes a decimal comma", 1.5f.ToString(), "1,5");
        CheckText("Vector3.ToString", new Vector3(1, 2, 3).ToString(), "(1.0, 2.0, 3.0)");
        CheckText("Vector3.ToString(format)", new Vector3(1, 2.5f, -3).ToString("F2"), "(1.00, 2.50, -3.00)");
        CheckText("Vector2.ToString", new Vector2(0.5f, 1234.5f).ToString(), "(0.5, 1234.5)");
        CheckText("Vector4.ToString", new Vector4(1, 2, 3, 4).ToString(), "(1.0, 2.0, 3.0, 4.0)");
        CheckText("Quaternion.ToString", Quaternion.identity.ToString(), "(0.0, 0.0, 0.0, 1.0)");
        CheckText("Color.ToString", new Color(1, 0.5f, 0, 1).ToString(), "RGBA(1.000, 0.500, 0.000, 1.000)");
        CheckText("Color32.ToString", new Color32(255, 128, 0, 255).ToString(), "RGBA(255, 128, 0, 255)");
        CheckText("Rect.ToString", new Rect(1, 2, 3.5f, 4).ToString(), "(x:1.00, y:2.00, width:3.50, height:4.00)");
        CheckText("Bounds.ToString", new Bounds(Vector3.one, Vector3.one).ToString(), "Center: (1.0, 1.0, 1.0), Extents: (0.5, 0.5, 0.5)");
        CheckText("Ray.ToString", new Ray(Vector3.zero, Vector3.up).ToString(), "Origin: (0.0, 0.0, 0.0), Dir: (0.0, 1.0, 0.0)");
        CheckText("Plane.ToString", new Plane(Vector3.up, 1.5f).ToString(), "(normal:(0.0, 1.0, 0.0), distance:1.5)");
        CheckText("Matrix4x4.ToString", Matrix4x4.Scale(new Vector3(0.5f, 1, 1)).ToString().Split('\n')[0], "0.50000\t0.00000\t0.00000\t0.00000");
        Thread.CurrentThread.CurrentCulture = previous;
    }

    void CheckNoGarbage()
    {
        int collections = GC.CollectionCount(0);
        Vector3 sum = Vector3.zero;
        Quaternion turn = Quaternion.Euler(0, 1, 0);
        Quaternion orientation = Quaternion.identity;
        for (int i = 0; i < 250000; i++)
        {
            sum = (sum + Vector3.Cross(sum, Vector3.up) * 0.001f).normalized + Vector3.one;
            orientation = orientation * turn;
            sum = orientation * sum;
            sum.x = Mathf.Repeat(sum.x + Mathf.Sin(sum.y), 10);
        }
        Check("1,000,000 operations make no garbage", GC.CollectionCount(0) == collections,
              (GC.CollectionCount(0) - collections) + " collections, " + sum);
    }
}
