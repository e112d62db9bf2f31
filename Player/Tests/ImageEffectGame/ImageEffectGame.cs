using ZeltaEngine;

// Multiplies its camera's image by (1, 0.5, 0.25) in OnRenderImage and counts its calls.
public class TintEffect : MonoBehaviour
{
    public static int calls;
    Material m_Material;

    void Awake()
    {
        m_Material = new Material(
            "Shader \"Game/Tint\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } " +
            "SubShader { Pass { Cull Off ZTest Always ZWrite Off " +
            "Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n" +
            "uniform sampler2D _MainTex;\n" +
            "varying vec2 uv;\n" +
            "#ifdef VERTEX\n" +
            "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; uv = gl_MultiTexCoord0.xy; }\n" +
            "#endif\n" +
            "#ifdef FRAGMENT\n" +
            "void main() { gl_FragColor = texture2D(_MainTex, uv) * vec4(1.0, 0.5, 0.25, 1.0); }\n" +
            "#endif\n" +
            "\" } } } } }");
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        ++calls;
        Graphics.Blit(source, destination, m_Material);
    }
}

// Runs the tint for 30 frames and logs its calls in them, takes a screenshot with it ("tinted.png"),
// disables it for 30 frames and logs its calls again, takes one without it ("plain.png") and quits.
public class ImageEffectCases : MonoBehaviour
{
    const int kFirstCounted = 10;
    const int kFrames = 30;
    int m_Frame;
    int m_Calls;

    void Update()
    {
        ++m_Frame;
        TintEffect tint = (TintEffect)GetComponent(typeof(TintEffect));
        if (m_Frame == kFirstCounted)
            m_Calls = TintEffect.calls;
        if (m_Frame == kFirstCounted + kFrames - 5)
            Shot("tinted");
        if (m_Frame == kFirstCounted + kFrames)
        {
            Debug.Log("ImageEffectCases: enabled " + (TintEffect.calls - m_Calls) + " calls in " + kFrames + " frames");
            tint.enabled = false;
            m_Calls = TintEffect.calls;
        }
        if (m_Frame == kFirstCounted + 2 * kFrames - 5)
            Shot("plain");
        if (m_Frame == kFirstCounted + 2 * kFrames)
        {
            Debug.Log("ImageEffectCases: disabled " + (TintEffect.calls - m_Calls) + " calls in " + kFrames + " frames");
            Debug.Log("ImageEffectCases: done");
            Application.Quit();
        }
    }

    void Shot(string name)
    {
        Application.CaptureScreenshot(Application.dataPath + "/" + name + ".png", 0);
        Debug.Log("ImageEffectCases: shot " + name);
    }
}
