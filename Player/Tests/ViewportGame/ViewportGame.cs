using ZeltaEngine;

// Split screens with shadows: a grey box on a ground plane under a sun with hard shadows, seen by a camera
// that draws into a part of its target. For each rendering path (forward, deferred) and target (a render
// texture, the screen) the camera draws once into the whole target, then into every quarter and half;
// each part must be the whole picture scaled into it (each pixel against the closest whole pixel around
// its sample point: at most 1 % more than 24 levels off, 3 on average) and the target outside it must
// keep what it held; the whole picture must show the box's shadow. One line a case, "Viewport: ... match" or "... MISMATCH", then "Viewport: done, N
// mismatches", and the game quits.
public class ViewportCases : MonoBehaviour
{
    static readonly Rect[] kRects = {
        new Rect(0, 0, 0.5f, 0.5f), new Rect(0.5f, 0, 0.5f, 0.5f), new Rect(0, 0.5f, 0.5f, 0.5f),
        new Rect(0.5f, 0.5f, 0.5f, 0.5f), new Rect(0, 0, 0.5f, 1), new Rect(0.5f, 0, 0.5f, 1),
        new Rect(0, 0, 1, 0.5f), new Rect(0, 0.5f, 1, 0.5f)
    };
    static readonly Color kUntouched = new Color(1, 0, 1, 1);
    const int kTextureSize = 128;

    Camera m_Camera;
    RenderTexture m_Texture;
    int m_Frame;

    void Start()
    {
        GameObject ground = GameObject.CreatePrimitive(PrimitiveType.Plane);
        ground.transform.localScale = new Vector3(1.6f, 1, 1.6f);
        GameObject box = GameObject.CreatePrimitive(PrimitiveType.Cube);
        box.transform.position = new Vector3(0, 1, 0);

        GameObject sun = new GameObject("Sun");
        sun.transform.localEulerAngles = new Vector3(50, 30, 0);
        Light light = sun.AddComponent<Light>();
        light.type = LightType.Directional;
        light.color = Color.white;
        light.intensity = 0.45f;
        light.shadows = LightShadows.Hard;

        GameObject eye = new GameObject("Viewport Camera");
        eye.transform.position = new Vector3(0, 4, -4);
        eye.transform.localEulerAngles = new Vector3(40, 0, 0);
        m_Camera = eye.AddComponent<Camera>();
        m_Camera.enabled = false;
        m_Camera.clearFlags = CameraClearFlags.SolidColor;
        m_Camera.backgroundColor = new Color(0.1f, 0.2f, 0.3f, 1);
        m_Camera.nearClipPlane = 0.3f;
        m_Camera.farClipPlane = 30;
        m_Texture = new RenderTexture(kTextureSize, kTextureSize, 24);
    }

    void Update()
    {
        // A few frames in: the level and its shaders are loaded and the window has its size.
        if (++m_Frame != 3)
            return;
        int mismatches = 0;
        foreach (RenderingPath path in new[] { RenderingPath.Forward, RenderingPath.DeferredLighting })
            foreach (RenderTexture target in new[] { m_Texture, null })
            {
                int width = target != null ? kTextureSize : Screen.width;
                int height = target != null ? kTextureSize : Screen.height;
                Color32[] whole = Render(path, target, new Rect(0, 0, 1, 1), width, height);
                if (!ShowsTheScene(whole, path + (target != null ? " texture" : " screen")))
                    ++mismatches;
                foreach (Rect rect in kRects)
                {
                    Color32[] part = Render(path, target, rect, width, height);
                    if (!Compare(whole, part, rect, width, height, path + (target != null ? " texture" : " screen")))
                        ++mismatches;
                }
            }
        Debug.Log("Viewport: done, " + mismatches + " mismatches");
        Application.Quit();
    }

    // The scene through the camera with this rectangle into the target (the screen for null), read back
    // whole; the target holds kUntouched before.
    Color32[] Render(RenderingPath path, RenderTexture target, Rect rect, int width, int height)
    {
        RenderTexture.active = target;
        GL.Viewport(new Rect(0, 0, width, height));
        GL.Clear(true, true, kUntouched);
        m_Camera.renderingPath = path;
        m_Camera.targetTexture = target;
        m_Camera.rect = rect;
        // The whole target's aspect, so that a part shows the whole picture scaled.
        m_Camera.aspect = (float)width / height;
        m_Camera.Render();
        RenderTexture.active = target;
        Texture2D read = new Texture2D(width, height, TextureFormat.ARGB32, false);
        read.ReadPixels(new Rect(0, 0, width, height), 0, 0, false);
        Color32[] pixels = read.GetPixels32();
        Object.Destroy(read);
        RenderTexture.active = null;
        m_Camera.targetTexture = null;
        return pixels;
    }

    // The whole picture shows the scene: the camera's background, sunlit ground and ground in the box's
    // shadow (grey below 100, where the sunlit ground is above 150).
    static bool ShowsTheScene(Color32[] whole, string name)
    {
        int background = 0, sunlit = 0, shadowed = 0;
        foreach (Color32 pixel in whole)
        {
            bool grey = Mathf.Abs(pixel.r - pixel.b) < 8 && Mathf.Abs(pixel.g - pixel.b) < 8;
            if (pixel.b > pixel.r + 30)
                ++background;
            else if (grey && pixel.r > 150)
                ++sunlit;
            else if (grey && pixel.r < 100)
                ++shadowed;
        }
        bool shown = background > whole.Length / 20 && sunlit > whole.Length / 4 && shadowed > whole.Length / 300;
        Debug.Log("Viewport: " + name + " whole: " + background + " background, " + sunlit + " sunlit, " +
                  shadowed + " shadowed of " + whole.Length + ": " + (shown ? "shows the scene" : "MISMATCH"));
        return shown;
    }

    static int Difference(Color32 a, Color32 b)
    {
        return Mathf.Max(Mathf.Abs(a.r - b.r), Mathf.Max(Mathf.Abs(a.g - b.g), Mathf.Abs(a.b - b.b)));
    }

    static bool Compare(Color32[] whole, Color32[] part, Rect rect, int width, int height, string name)
    {
        int x0 = Mathf.RoundToInt(rect.x * width), y0 = Mathf.RoundToInt(rect.y * height);
        int w = Mathf.RoundToInt(rect.width * width), h = Mathf.RoundToInt(rect.height * height);
        float sx = (float)width / w, sy = (float)height / h;
        long total = 0;
        int far = 0, outside = 0;
        Color32 untouched = kUntouched;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                Color32 pixel = part[y * width + x];
                if (x < x0 || x >= x0 + w || y < y0 || y >= y0 + h)
                {
                    if (Difference(pixel, untouched) > 2)
                        ++outside;
                    continue;
                }
                // The pixel's centre in whole-target pixels; the whole pixels whose centres lie within one
                // pixel of it.
                float cx = (x - x0 + 0.5f) * sx, cy = (y - y0 + 0.5f) * sy;
                int best = 255;
                for (int v = (int)(cy - 1); v <= (int)cy; ++v)
                    for (int u = (int)(cx - 1); u <= (int)cx; ++u)
                        if (u >= 0 && v >= 0 && u < width && v < height)
                            best = Mathf.Min(best, Difference(pixel, whole[v * width + u]));
                total += best;
                if (best > 24)
                    ++far;
            }
        int count = w * h;
        double mean = (double)total / count;
        bool match = far <= count / 100 && mean < 3 && outside == 0;
        Debug.Log("Viewport: " + name + " rect (" + rect.x + ", " + rect.y + ", " + rect.width + ", " + rect.height +
                  "): " + far + " of " + count + " far, mean " + mean.ToString("F2") + ", " + outside +
                  " changed outside: " + (match ? "match" : "MISMATCH"));
        return match;
    }
}
