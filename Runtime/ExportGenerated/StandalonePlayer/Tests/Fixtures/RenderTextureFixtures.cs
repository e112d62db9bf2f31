using ZeltaEngine;

namespace TestGame
{
    // Render textures as a script sets them up.
    public static class RenderTextureFixture
    {
        public static int Depth(int bits)
        {
            RenderTexture texture = new RenderTexture(16, 16, bits);
            return texture.depth;
        }

        public static bool PowerOfTwo(int width, int height)
        {
            return new RenderTexture(width, height, 0).isPowerOfTwo;
        }

        // A volume texture told it is no cube map becomes 2D.
        public static string Dimensions()
        {
            RenderTexture texture = new RenderTexture(16, 16, 0);
            texture.isVolume = true;
            string volume = texture.isVolume.ToString();
            texture.isCubemap = false;
            return volume + " " + texture.isVolume + " " + texture.isCubemap;
        }

        public static RenderTexture MakeActive()
        {
            RenderTexture texture = new RenderTexture(32, 32, 16);
            texture.Create();
            RenderTexture.active = texture;
            return texture;
        }

        // Whether the texture was active and created before, and the active one and its state after the
        // switch is turned off (and on again).
        public static string Disable(RenderTexture texture)
        {
            string before = (RenderTexture.active == texture) + " " + texture.IsCreated();
            RenderTexture.enabled = false;
            string after = (RenderTexture.active == null) + " " + texture.IsCreated() + " " + RenderTexture.enabled;
            RenderTexture.enabled = true;
            return before + " " + after + " " + texture.IsCreated();
        }
    }
}
