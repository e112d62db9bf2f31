using ZeltaEngine;

// The main camera's image effects, put on and off by the director's T and B keys. Each makes its
// fixed-function material once and draws the camera's image through it.

// Every pixel times (1, 0.5, 0.25): a warm orange cast.
public class SampleTint : MonoBehaviour
{
    Material m_Material;

    void Awake()
    {
        m_Material = new Material(
            "Shader \"Hidden/Game/Tint\" { Properties { _MainTex (\"\", any) = \"\" {} } " +
            "SubShader { Pass { ZTest Always Cull Off ZWrite Off Fog { Mode Off } " +
            "SetTexture [_MainTex] { ConstantColor (1, 0.5, 0.25, 1) Combine texture * constant } } } }");
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        Graphics.Blit(source, destination, m_Material);
    }
}

// Every pixel the average of its four diagonal neighbours: four taps one texel away, summed by the
// texture stages as running averages (1/2, 1/3, 1/4 of the new tap each).
public class SampleBlur : MonoBehaviour
{
    static readonly Vector2[] kTaps = { new Vector2(-1, -1), new Vector2(1, -1), new Vector2(-1, 1), new Vector2(1, 1) };
    Material m_Material;

    void Awake()
    {
        m_Material = new Material(
            "Shader \"Hidden/Game/Blur\" { Properties { _MainTex (\"\", any) = \"\" {} } " +
            "SubShader { Pass { ZTest Always Cull Off ZWrite Off Fog { Mode Off } " +
            "SetTexture [_MainTex] { Combine texture } " +
            "SetTexture [_MainTex] { ConstantColor (0, 0, 0, 0.5) Combine texture lerp(constant) previous } " +
            "SetTexture [_MainTex] { ConstantColor (0, 0, 0, 0.33333) Combine texture lerp(constant) previous } " +
            "SetTexture [_MainTex] { ConstantColor (0, 0, 0, 0.25) Combine texture lerp(constant) previous } } } }");
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        Graphics.BlitMultiTap(source, destination, m_Material, kTaps);
    }
}
