using ZeltaEngine;
using Object = ZeltaEngine.Object;

namespace TestGame
{
    // Blits, screen-space textures and procedural draws as an image effect or an OnPostRender does them.
    public static class BlitFixture
    {
        // The texture times the vertex colour.
        public const string TexturedShader =
            "Shader \"Test/Textured\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } " +
            "SubShader { Pass { Cull Off ZTest Always ZWrite Off " +
            "Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n" +
            "uniform sampler2D _MainTex;\n" +
            "varying vec2 uv;\n" +
            "varying vec4 tint;\n" +
            "#ifdef VERTEX\n" +
            "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; uv = gl_MultiTexCoord0.xy; tint = gl_Color; }\n" +
            "#endif\n" +
            "#ifdef FRAGMENT\n" +
            "void main() { gl_FragColor = texture2D(_MainTex, uv) * tint; }\n" +
            "#endif\n" +
            "\" } } } } }";

        // Blue over the whole view from three vertices made from their index alone (no vertex data).
        public const string ProceduralShader =
            "Shader \"Test/Procedural\" { SubShader { Pass { Cull Off ZTest Always ZWrite Off " +
            "Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n" +
            "#extension GL_EXT_gpu_shader4 : require\n" +
            "#ifdef VERTEX\n" +
            "void main() { gl_Position = vec4(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1), 0.0, 1.0); }\n" +
            "#endif\n" +
            "#ifdef FRAGMENT\n" +
            "void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }\n" +
            "#endif\n" +
            "\" } } } } }";

        private static Texture2D Solid(Color color)
        {
            Texture2D texture = new Texture2D(2, 2);
            texture.SetPixels(new Color[] { color, color, color, color });
            texture.Apply();
            return texture;
        }

        // A material made from shader text goes with its shader.
        private static void Discard(Material material)
        {
            Shader shader = material.shader;
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(shader);
        }

        // A 2D texture is a source like any other.
        public static void GreenTextureToScreen()
        {
            Texture2D green = Solid(new Color(0, 1, 0, 1));
            Material textured = new Material(TexturedShader);
            Graphics.Blit(green, (RenderTexture)null, textured);
            Discard(textured);
            Object.DestroyImmediate(green);
        }

        // A render texture cleared to red, left the active target.
        public static RenderTexture RedRenderTexture(int size)
        {
            RenderTexture target = new RenderTexture(size, size, 24);
            RenderTexture.active = target;
            GL.Clear(true, true, new Color(1, 0, 0, 1));
            return target;
        }

        // A render texture onto the screen, then destroyed.
        public static void RenderTextureToScreen(RenderTexture source)
        {
            Material textured = new Material(TexturedShader);
            Graphics.Blit(source, (RenderTexture)null, textured);
            Discard(textured);
            Object.DestroyImmediate(source);
        }

        // The taps of a multi-tap blit of the green texture.
        public static void MultiTapToScreen(int taps)
        {
            Texture2D green = Solid(new Color(0, 1, 0, 1));
            Material textured = new Material(TexturedShader);
            Graphics.BlitMultiTap(green, null, textured, new Vector2[taps]);
            Discard(textured);
            Object.DestroyImmediate(green);
        }

        // Null materials, a pass the material lacks, null sources and offsets: each logged or harmless.
        public static string BadBlits()
        {
            Texture2D green = Solid(new Color(0, 1, 0, 1));
            Material material = new Material(TexturedShader);
            string outcome = Outcome.Of(() =>
            {
                Graphics.Blit(green, (RenderTexture)null, (Material)null);
                Graphics.Blit(green, (Material)null);
                Graphics.BlitMultiTap(green, null, null, new Vector2(1, 1));
                Graphics.Blit(null, (RenderTexture)null, material, 3);
                Graphics.BlitMultiTap(null, null, material, null);
                Graphics.Blit(null, (RenderTexture)null);
            });
            Discard(material);
            Object.DestroyImmediate(green);
            return outcome;
        }

        // A white texture tinted green over the view, in pixels of a view of this size with y down.
        public static void TintedTextureToScreen(int size)
        {
            Texture2D white = Solid(new Color(1, 1, 1, 1));
            GL.PushMatrix();
            GL.LoadPixelMatrix(0, size, size, 0);
            Material textured = new Material(TexturedShader);
            Graphics.DrawTexture(new Rect(0, 0, size, size), white, new Rect(0, 0, 1, 1), 0, 0, 0, 0,
                                 new Color(0, 1, 0, 1), textured);
            GL.PopMatrix();
            Discard(textured);
            Object.DestroyImmediate(white);
        }

        public static string BadTextures()
        {
            Texture2D white = Solid(new Color(1, 1, 1, 1));
            string outcome = Outcome.Of(() =>
            {
                Graphics.DrawTexture(new Rect(0, 0, 10, 10), null);
                Graphics.DrawTexture(new Rect(float.NaN, 0, float.PositiveInfinity, 1e30f), white, 100000, -5,
                                     int.MaxValue, int.MinValue);
            });
            Object.DestroyImmediate(white);
            return outcome;
        }

        public static void ProceduralToScreen()
        {
            Material procedural = new Material(ProceduralShader);
            procedural.SetPass(0);
            Graphics.DrawProcedural(MeshTopology.Triangles, 3);
            Discard(procedural);
        }

        // A render texture made, cleared to red and drawn into green in one call, then read back: the
        // middle pixel's channels as whole numbers. The draw (0, 1, 2) is a blit of a green texture, a GL
        // quad or a mesh drawn at once, the last two through the material's pass.
        public static string DrawIntoFreshRenderTexture(int size, int depth, int draw)
        {
            RenderTexture target = new RenderTexture(size, size, depth);
            RenderTexture.active = target;
            GL.Clear(true, true, new Color(1, 0, 0, 1));
            Material textured = new Material(TexturedShader);
            Texture2D green = Solid(new Color(0, 1, 0, 1));
            textured.mainTexture = green;
            if (draw == 0)
                Graphics.Blit(green, target, textured);
            else if (draw == 1)
            {
                GL.PushMatrix();
                textured.SetPass(0);
                GL.LoadOrtho();
                GL.Begin(GL.QUADS);
                GL.Color(new Color(1, 1, 1, 1));
                GL.TexCoord2(0, 0);
                GL.Vertex3(0, 0, 0);
                GL.TexCoord2(1, 0);
                GL.Vertex3(1, 0, 0);
                GL.TexCoord2(1, 1);
                GL.Vertex3(1, 1, 0);
                GL.TexCoord2(0, 1);
                GL.Vertex3(0, 1, 0);
                GL.End();
                GL.PopMatrix();
            }
            else
            {
                Mesh quad = new Mesh();
                quad.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(1, 1, 0),
                                                new Vector3(0, 1, 0) };
                quad.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
                quad.colors = new Color[] { new Color(1, 1, 1, 1), new Color(1, 1, 1, 1), new Color(1, 1, 1, 1), new Color(1, 1, 1, 1) };
                quad.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
                GL.PushMatrix();
                GL.LoadOrtho();
                textured.SetPass(0);
                Graphics.DrawMeshNow(quad, new Vector3(0, 0, 0), new Quaternion(0, 0, 0, 1));
                GL.PopMatrix();
                Object.DestroyImmediate(quad);
            }
            RenderTexture.active = target;
            Texture2D readback = new Texture2D(size, size, TextureFormat.RGB24, false);
            readback.ReadPixels(new Rect(0, 0, size, size), 0, 0, false);
            Color pixel = readback.GetPixel(size / 2, size / 2);
            RenderTexture.active = null;
            Discard(textured);
            Object.DestroyImmediate(green);
            Object.DestroyImmediate(readback);
            Object.DestroyImmediate(target);
            return (int)(pixel.r * 255 + 0.5f) + " " + (int)(pixel.g * 255 + 0.5f) + " " +
                   (int)(pixel.b * 255 + 0.5f);
        }

        public static string Procedural(int topology, int vertexCount, int instanceCount)
        {
            return Outcome.Of(() => Graphics.DrawProcedural((MeshTopology)topology, vertexCount, instanceCount));
        }
    }
}
