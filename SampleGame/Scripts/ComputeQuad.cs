using ZeltaEngine;

// The "Compute" quad, on the director: 64 values doubled, shown as 8 x 8 grey texels (value i at column
// i % 8 and row i / 8 from the bottom, its double times 2 as the level), on a small unlit quad standing
// on the ground down left, in front of the camera. Where the device runs compute kernels the doubler's
// kernel doubles them on the GPU, and the director says whether the GPU's values equal the CPU's; on the
// others the CPU's are shown.
public class ComputeQuad : MonoBehaviour
{
    const int kCount = 64;
    const int kSide = 8;
    const string kUnlitShader =
        "Shader \"Showcase/Compute\" { Properties { _MainTex (\"Values\", 2D) = \"white\" {} } " +
        "SubShader { Pass { Lighting Off Cull Off Fog { Mode Off } SetTexture [_MainTex] { combine texture } } } }";
    // 2 m in front of the camera, 64 pixels wide on a 640 x 480 window, centred at (284, 390) there.
    static readonly Vector3 s_Position = new Vector3(-0.1732f, 0.2783f, -8.0f);
    const float kHalfSize = 0.154f;

    public ComputeShader doubler;
    Mesh m_Quad;
    Material m_Material;

    void Start()
    {
        int[] values = new int[kCount];
        int[] doubled = new int[kCount];
        for (int i = 0; i < kCount; ++i)
        {
            values[i] = i;
            doubled[i] = 2 * i;
        }
        int[] shown = doubled;
        if (SystemInfo.supportsComputeShaders)
            shown = DoubleOnGPU(values, doubled);
        else
            Debug.Log("Compute: the device runs no compute kernels; showing the CPU's 64 values");
        m_Material = new Material(kUnlitShader);
        m_Material.mainTexture = MakeTexture(shown);
        m_Quad = MakeQuad();
    }

    void Update()
    {
        Graphics.DrawMesh(m_Quad, s_Position, Quaternion.identity, m_Material, 0);
    }

    int[] DoubleOnGPU(int[] values, int[] cpu)
    {
        ComputeBuffer buffer = new ComputeBuffer(kCount, sizeof(int));
        buffer.SetData(values);
        int kernel = doubler.FindKernel("CSMain");
        doubler.SetBuffer(kernel, "values", buffer);
        doubler.Dispatch(kernel, kCount, 1, 1);
        int[] gpu = new int[kCount];
        buffer.GetData(gpu);
        buffer.Release();
        for (int i = 0; i < kCount; ++i)
            if (gpu[i] != cpu[i])
            {
                Debug.LogError("Compute: value " + i + " from the GPU is " + gpu[i] + ", the CPU's " + cpu[i]);
                return gpu;
            }
        Debug.Log("Compute: 64 values from the GPU equal the CPU's");
        return gpu;
    }

    static Texture2D MakeTexture(int[] shown)
    {
        Texture2D texture = new Texture2D(kSide, kSide, TextureFormat.RGBA32, false);
        Color32[] texels = new Color32[kCount];
        for (int i = 0; i < kCount; ++i)
        {
            byte level = (byte)Mathf.Clamp(2 * shown[i], 0, 255);
            texels[i] = new Color32(level, level, level, 255);
        }
        texture.SetPixels32(texels);
        texture.filterMode = FilterMode.Point;
        texture.wrapMode = TextureWrapMode.Clamp;
        texture.Apply();
        return texture;
    }

    static Mesh MakeQuad()
    {
        Mesh quad = new Mesh();
        quad.name = "Compute";
        quad.vertices = new Vector3[] { new Vector3(-kHalfSize, -kHalfSize, 0), new Vector3(kHalfSize, -kHalfSize, 0),
                                        new Vector3(kHalfSize, kHalfSize, 0), new Vector3(-kHalfSize, kHalfSize, 0) };
        quad.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
        quad.triangles = new int[] { 0, 3, 2, 0, 2, 1 };
        return quad;
    }
}
