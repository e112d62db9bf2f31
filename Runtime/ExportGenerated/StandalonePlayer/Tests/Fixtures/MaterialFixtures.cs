using System;
using ZeltaEngine;

namespace TestGame
{
    // Materials made and changed by a script, and the global shader state it sets.
    public static class MaterialFixture
    {
        private const string kShader =
            "Shader \"Test/Valued\" { Properties { _Value (\"Value\", Float) = 0 _Tint (\"Tint\", Color) = (1,1,1,1) } " +
            "SubShader { Pass { Color [_Tint] } } }";

        public static Material Valued(float value)
        {
            Material material = new Material(kShader);
            material.name = "Valued";
            material.SetFloat("_Value", value);
            return material;
        }

        // Interpolation clamped at both ends, the pass count and its refusals, the render queue.
        public static string[] Properties()
        {
            Material start = Valued(2), end = Valued(6), target = Valued(0);
            target.Lerp(start, end, 2);
            string above = target.GetFloat("_Value").ToString();
            target.Lerp(start, end, -1);
            string below = target.GetFloat("_Value").ToString();
            target.Lerp(start, end, 0.25f);
            string between = target.GetFloat("_Value").ToString();
            target.renderQueue = 3000;
            target.SetColor("_Tint", new Color(0.5f, 0.25f, 1, 1));
            return new string[] {
                above, below, between,
                target.passCount.ToString(),
                target.SetPass(target.passCount).ToString(),
                target.SetPass(-1).ToString(),
                target.renderQueue.ToString(),
                target.GetColor("_Tint").g.ToString(),
                target.HasProperty("_Value") + " " + target.HasProperty("_Missing"),
                target.shader.name,
                new Material(end).GetFloat("_Value").ToString(),
                new Material(target.shader).passCount.ToString(),
            };
        }

        public static string Keywords()
        {
            Material material = Valued(0);
            material.shaderKeywords = new string[] { "FIRST_ON", "SECOND_ON" };
            string set = string.Join(",", material.shaderKeywords);
            material.shaderKeywords = null;
            return set + " " + material.shaderKeywords.Length;
        }

        public static void ToggleGlobalKeyword(string keyword)
        {
            Shader.EnableKeyword(keyword);
            Shader.EnableKeyword(keyword);
            Shader.DisableKeyword(keyword);
        }

        public static void EnableGlobalKeyword(string keyword)
        {
            Shader.EnableKeyword(keyword);
        }

        // Missing objects and empty names: each call's outcome.
        public static string[] Hostile()
        {
            Material material = Valued(0);
            Material destroyed = Valued(0);
            ZeltaEngine.Object.DestroyImmediate(destroyed);
            return new string[] {
                Outcome.Of(() => Shader.SetGlobalTextureMatrixName("", "_Matrix")),
                Outcome.Of(() => Shader.SetGlobalTextureMatrixName("_MainTex", "")),
                Outcome.Of(() => material.CopyPropertiesFromMaterial(null)),
                Outcome.Of(() => material.CopyPropertiesFromMaterial(destroyed)),
                Outcome.Of(() => destroyed.GetFloat("_Value").ToString()),
                Outcome.Of(() => destroyed.SetPass(0).ToString()),
                Outcome.Of(() => material.Lerp(destroyed, material, 0.5f)),
                Outcome.Of(() => { new Material((Shader)null); }),
                Outcome.Of(() => { new Material((Material)null); }),
                Outcome.Of(() => material.SetFloat(null, 1)),
                Outcome.Of(() => material.SetTexture("_MainTex", null)),
                Outcome.Of(() => (material.GetTexture("_MainTex") == null).ToString()),
                Outcome.Of(() => Shader.SetGlobalTexture("_Global", null)),
                Outcome.Of(() => (Shader.Find("No/Such Shader") == null).ToString()),
            };
        }
    }
}

namespace TestGame
{
    // The scene's skybox as a script sets and clears it.
    public static class SkyboxFixture
    {
        public static string SetThenClear()
        {
            Material material = MaterialFixture.Valued(0);
            RenderSettings.skybox = material;
            string set = (RenderSettings.skybox == material).ToString();
            RenderSettings.skybox = null;
            return set + " " + (RenderSettings.skybox == null);
        }
    }
}

namespace TestGame
{
    // Property blocks as a script fills them, and a block whose native part is gone.
    public static class PropertyBlockFixture
    {
        public static MaterialPropertyBlock Filled()
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.AddFloat("_Value", 2);
            block.AddVector("_Vector", new Vector4());
            block.AddColor("_Tint", new Color(1, 0, 0, 1));
            return block;
        }

        public static string[] Destroyed()
        {
            MaterialPropertyBlock block = Filled();
            System.Reflection.MethodInfo destroy = typeof(MaterialPropertyBlock).GetMethod(
                "DestroyBlock", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
            destroy.Invoke(block, null);
            string twice = Outcome.Of(() => { destroy.Invoke(block, null); });
            return new string[] {
                twice,
                Outcome.Of(() => block.AddFloat("_Value", 1)),
                Outcome.Of(() => block.AddColor("_Tint", new Color(0, 0, 0, 0))),
                Outcome.Of(() => block.Clear()),
            };
        }
    }
}
