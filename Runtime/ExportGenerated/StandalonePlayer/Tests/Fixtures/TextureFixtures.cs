using System;
using ZeltaEngine;

namespace TestGame
{
    // Textures made and read by a script: pixel access, its refusals, image files in and out, atlases.
    public static class TextureFixture
    {
        // A 4 x 2 RGBA32 texture without mip maps whose pixel (x, y) is (x / 4, y / 2, 0.5, 1).
        public static Texture2D Gradient()
        {
            Texture2D texture = new Texture2D(4, 2, TextureFormat.RGBA32, false);
            texture.name = "Gradient";
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 4; ++x)
                    texture.SetPixel(x, y, new Color(x / 4f, y / 2f, 0.5f, 1f));
            texture.Apply();
            return texture;
        }

        // The pixels through each reading path, and the sizes a script sees.
        public static string ReadBack()
        {
            Texture2D texture = Gradient();
            Color32[] all = texture.GetPixels32();
            Color[] block = texture.GetPixels(1, 1, 2, 1);
            return texture.width + "x" + texture.height + " " + texture.format + " " + texture.mipmapCount + " " +
                   all.Length + " " + all[5].r + "," + all[5].g + " " + block.Length + " " + block[1].r + " " +
                   texture.GetPixel(3, 0).r + " " + texture.texelSize.x;
        }

        // The texture whose pixels the engine keeps no more, and what each pixel path then does.
        public static string[] Unreadable(Texture2D texture)
        {
            texture.Apply(false, true);
            return new string[] {
                Outcome.Of(() => texture.GetPixel(0, 0).ToString()),
                Outcome.Of(() => texture.SetPixel(0, 0, new Color(1, 1, 1, 1))),
                Outcome.Of(() => texture.GetPixels32().Length.ToString()),
                Outcome.Of(() => { texture.EncodeToPNG(); }),
                Outcome.Of(() => texture.Resize(8, 8)),
                Outcome.Of(() => texture.Resize(8, 8, TextureFormat.RGBA32, false)),
                texture.width.ToString(),
            };
        }

        // Bad sizes, levels and missing objects: each call's outcome.
        public static string[] Hostile()
        {
            Texture2D texture = Gradient();
            Texture2D destroyed = Gradient();
            ZeltaEngine.Object.DestroyImmediate(destroyed);
            return new string[] {
                Outcome.Of(() => texture.GetPixels(0, 0, 65536, 65536, 0) == null ? "null" : "array"),
                Outcome.Of(() => texture.GetPixels(0, 0, -2, 3, 0) == null ? "null" : "array"),
                Outcome.Of(() => texture.GetPixels32(9).Length.ToString()),
                Outcome.Of(() => texture.GetPixels32(-1).Length.ToString()),
                Outcome.Of(() => texture.GetPixels32(32).Length.ToString()),
                Outcome.Of(() => texture.SetPixels(0, 0, 2, 2, null, 0)),
                Outcome.Of(() => texture.SetPixels(0, 0, 4, 2, new Color[3], 0)),
                Outcome.Of(() => texture.SetPixels32(new Color32[1], 0)),
                Outcome.Of(() => texture.LoadImage(null)),
                Outcome.Of(() => texture.LoadImage(new byte[] { 1, 2, 3 })),
                Outcome.Of(() => destroyed.GetPixel(0, 0).ToString()),
                Outcome.Of(() => destroyed.width.ToString()),
                Outcome.Of(() => { destroyed.filterMode = FilterMode.Point; }),
                Outcome.Of(() => { new Texture2D(-1, 5); }),
                Outcome.Of(() => { new Texture2D(4, 4, (TextureFormat)999, false); }),
            };
        }

        public static byte[] EncodeGradient()
        {
            return Gradient().EncodeToPNG();
        }

        // The format a texture of the given format has after loading a PNG file.
        public static string LoadInto(int format)
        {
            byte[] file = EncodeGradient();
            Texture2D texture = new Texture2D(2, 2, (TextureFormat)format, false);
            bool loaded = texture.LoadImage(file);
            return loaded + " " + texture.format + " " + texture.width + "x" + texture.height;
        }

        // Three inputs (a readable texture, an unreadable one, null) packed: the rectangles' count and the
        // readable one's size in the atlas.
        public static string Pack()
        {
            Texture2D readable = Gradient();
            Texture2D unreadable = Gradient();
            unreadable.Apply(false, true);
            Texture2D atlas = new Texture2D(1, 1);
            Rect[] rects = atlas.PackTextures(new Texture2D[] { readable, unreadable, null }, 0, 64);
            return rects.Length + " " + rects[0].width * atlas.width + "x" + rects[0].height * atlas.height + " " +
                   rects[2].width;
        }

        // The sampler settings as set and read back.
        public static string Settings()
        {
            Texture2D texture = Gradient();
            texture.filterMode = FilterMode.Point;
            texture.wrapMode = TextureWrapMode.Clamp;
            texture.anisoLevel = 3;
            texture.mipMapBias = 0.25f;
            return texture.filterMode + " " + texture.wrapMode + " " + texture.anisoLevel + " " + texture.mipMapBias;
        }

        public static void SetAnisotropicLimits(int forcedMin, int globalMax)
        {
            Texture.anisotropicFiltering = AnisotropicFiltering.ForceEnable;
            Texture.SetGlobalAnisotropicFilteringLimits(forcedMin, globalMax);
        }
        // Cube faces outside the six and the volume texture's pixels: each call's outcome.
        public static string[] CubeAndVolume()
        {
            Cubemap cube = new Cubemap(4, TextureFormat.RGBA32, false);
            cube.SetPixel(CubemapFace.NegativeZ, 1, 1, new Color(1, 0, 0, 1));
            Texture3D volume = new Texture3D(2, 2, 2, TextureFormat.RGBA32, false);
            volume.SetPixels(new Color[8] { new Color(0, 1, 0, 1), new Color(0, 1, 0, 1), new Color(0, 1, 0, 1),
                                            new Color(0, 1, 0, 1), new Color(0, 1, 0, 1), new Color(0, 1, 0, 1),
                                            new Color(0, 1, 0, 1), new Color(0, 0, 1, 1) });
            return new string[] {
                cube.GetPixel(CubemapFace.NegativeZ, 1, 1).r.ToString(),
                Outcome.Of(() => cube.GetPixel((CubemapFace)6, 0, 0).ToString()),
                Outcome.Of(() => cube.SetPixel((CubemapFace)(-1), 0, 0, new Color(1, 1, 1, 1))),
                Outcome.Of(() => cube.GetPixels((CubemapFace)7).Length.ToString()),
                Outcome.Of(() => cube.SetPixels(new Color[16], (CubemapFace)6)),
                cube.GetPixels(CubemapFace.PositiveX, 5).Length.ToString(),
                Outcome.Of(() => { new Cubemap(-4, TextureFormat.RGBA32, false); }),
                volume.GetPixels()[7].b + " " + volume.depth,
                Outcome.Of(() => volume.GetPixels(40).Length.ToString()),
                Outcome.Of(() => { new Texture3D(0, -1, 2, TextureFormat.RGBA32, false); }),
            };
        }
    }
}
