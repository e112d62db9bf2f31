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

        // Render targets set from buffers: five colour buffers, the two mixes of screen and texture, then
        // a texture's own buffers (whether it is active after), and last a buffer with a forged surface.
        public static string Buffers(RenderTexture texture)
        {
            RenderBuffer screen = new RenderBuffer();
            RenderBuffer color = texture.colorBuffer;
            Graphics.SetRenderTarget(new RenderBuffer[] { color, color, color, color, color }, texture.depthBuffer);
            Graphics.SetRenderTarget(color, screen);
            Graphics.SetRenderTarget(screen, texture.depthBuffer);
            Graphics.SetRenderTarget(color, texture.depthBuffer);
            string active = (RenderTexture.active == texture).ToString();
            Graphics.SetRenderTarget(screen, screen);
            string back = (RenderTexture.active == null).ToString();
            RenderBuffer forged = texture.colorBuffer;
            typeof(RenderBuffer).GetField("m_BufferPtr", System.Reflection.BindingFlags.NonPublic |
                                                      System.Reflection.BindingFlags.Instance)
                .SetValueDirect(__makeref(forged), new System.IntPtr(0x1234));
            Graphics.SetRenderTarget(new RenderBuffer[] { forged }, texture.depthBuffer);
            return active + " " + back + " " + (RenderTexture.active == texture);
        }
    }
}
