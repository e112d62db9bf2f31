using ZeltaEngine;

namespace TestGame
{
    // Image effects on a camera: each blits the camera's image through a colour formula and counts its
    // calls. Tint multiplies by (1, 0.5, 0.25); invert takes 1 - colour.
    public static class ImageEffectMaterials
    {
        private static Material s_Tint;
        private static Material s_Invert;

        private static Material Make(string name, string colour)
        {
            return new Material(
                "Shader \"Test/" + name + "\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } " +
                "SubShader { Pass { Cull Off ZTest Always ZWrite Off " +
                "Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n" +
                "uniform sampler2D _MainTex;\n" +
                "varying vec2 uv;\n" +
                "#ifdef VERTEX\n" +
                "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; uv = gl_MultiTexCoord0.xy; }\n" +
                "#endif\n" +
                "#ifdef FRAGMENT\n" +
                "void main() { vec4 c = texture2D(_MainTex, uv); gl_FragColor = " + colour + "; }\n" +
                "#endif\n" +
                "\" } } } } }");
        }

        public static Material Tint
        {
            get { return s_Tint != null ? s_Tint : (s_Tint = Make("Tint", "c * vec4(1.0, 0.5, 0.25, 1.0)")); }
        }

        public static Material Invert
        {
            get { return s_Invert != null ? s_Invert : (s_Invert = Make("Invert", "vec4(1.0 - c.rgb, 1.0)")); }
        }

        // Both materials go with their shaders, before the device they were made on.
        public static void Discard()
        {
            foreach (Material material in new Material[] { s_Tint, s_Invert })
            {
                if (material == null)
                    continue;
                Shader shader = material.shader;
                Object.DestroyImmediate(material);
                Object.DestroyImmediate(shader);
            }
            s_Tint = null;
            s_Invert = null;
        }
    }

    // What the effects noted, for the native checks.
    public static class ImageEffectFixture
    {
        public static void ResetCounts()
        {
            TintEffect.calls = 0;
            InvertEffect.calls = 0;
            OpaqueTintEffect.calls = 0;
            SelfEndingTintEffect.calls = 0;
            DestroyingTintEffect.calls = 0;
            LDRInvertEffect.source = "";
            FormatProbeEffect.source = "";
        }

        public static int Calls(string effect)
        {
            switch (effect)
            {
                case "TintEffect": return TintEffect.calls;
                case "InvertEffect": return InvertEffect.calls;
                case "OpaqueTintEffect": return OpaqueTintEffect.calls;
                case "SelfEndingTintEffect": return SelfEndingTintEffect.calls;
                case "DestroyingTintEffect": return DestroyingTintEffect.calls;
                default: return -1;
            }
        }

        // The formats of the sources the LDR effect and the one after it were given.
        public static string Sources()
        {
            return LDRInvertEffect.source + " " + FormatProbeEffect.source;
        }
    }

    public class TintEffect : MonoBehaviour
    {
        public static int calls;

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            ++calls;
            Graphics.Blit(source, destination, ImageEffectMaterials.Tint);
        }
    }

    public class InvertEffect : MonoBehaviour
    {
        public static int calls;

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            ++calls;
            Graphics.Blit(source, destination, ImageEffectMaterials.Invert);
        }
    }

    // Runs between the opaque and the transparent objects.
    public class OpaqueTintEffect : MonoBehaviour
    {
        public static int calls;

        [ImageEffectOpaque]
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            ++calls;
            Graphics.Blit(source, destination, ImageEffectMaterials.Tint);
        }
    }

    // Tints once, then turns itself off or destroys itself at once, from inside the chain.
    public class SelfEndingTintEffect : MonoBehaviour
    {
        public static int calls;
        public static bool destroy;

        public static void Use(bool destroyItself)
        {
            destroy = destroyItself;
        }

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            ++calls;
            Graphics.Blit(source, destination, ImageEffectMaterials.Tint);
            if (destroy)
                Object.DestroyImmediate(this);
            else
                enabled = false;
        }
    }

    // Tints, and destroys the effect it was given at once, from inside the chain.
    public class DestroyingTintEffect : MonoBehaviour
    {
        public static int calls;
        public static Behaviour victim;

        public static void Use(Behaviour effect)
        {
            victim = effect;
        }

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            ++calls;
            Graphics.Blit(source, destination, ImageEffectMaterials.Tint);
            if (victim != null)
                Object.DestroyImmediate(victim);
            victim = null;
        }
    }

    // Hands the effects after it a low dynamic range image; notes the format it was given.
    public class LDRInvertEffect : MonoBehaviour
    {
        public static string source = "";

        [ImageEffectTransformsToLDR]
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            LDRInvertEffect.source = source.format.ToString();
            Graphics.Blit(source, destination, ImageEffectMaterials.Invert);
        }
    }

    public class FormatProbeEffect : MonoBehaviour
    {
        public static string source = "";

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            FormatProbeEffect.source = source.format.ToString();
            Graphics.Blit(source, destination, ImageEffectMaterials.Invert);
        }
    }

    // Tints the camera's image and silences the left channel of its game object's audio.
    public class TintAndSilenceLeftEffect : MonoBehaviour
    {
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Graphics.Blit(source, destination, ImageEffectMaterials.Tint);
        }

        void OnAudioFilterRead(float[] data, int channels)
        {
            for (int i = 0; i < data.Length; i += channels)
                data[i] = 0.0f;
        }
    }
}
