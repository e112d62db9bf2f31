using ZeltaEngine;

namespace TestGame
{
    // Immediate drawing as a script's OnPostRender does it.
    public static class GLFixture
    {
        public static string Begin(int mode)
        {
            return Outcome.Of(() => { GL.Begin(mode); GL.End(); });
        }

        // Clears to black, then draws a red quad over the whole view in the orthographic 0..1 space,
        // with the material's pass; the matrices are pushed first and popped after.
        public static void DrawQuad(Material material)
        {
            GL.Clear(true, true, new Color(0, 0, 0, 1));
            GL.PushMatrix();
            material.SetPass(0);
            GL.LoadOrtho();
            GL.Begin(GL.QUADS);
            GL.Color(new Color(1, 0, 0, 1));
            GL.Vertex3(0, 0, 0);
            GL.Vertex3(1, 0, 0);
            GL.Vertex3(1, 1, 0);
            GL.Vertex3(0, 1, 0);
            GL.End();
            GL.PopMatrix();
        }

        public static void PushOrthoPop()
        {
            GL.PushMatrix();
            GL.LoadOrtho();
            GL.PopMatrix();
        }

        public static void PixelMatrix(float left, float right, float bottom, float top)
        {
            GL.LoadPixelMatrix(left, right, bottom, top);
        }

        // Outside a camera's render there are no camera pixels: nothing changes.
        public static void CameraPixelMatrix()
        {
            GL.LoadPixelMatrix();
        }

        public static void Viewport(float x, float y, float width, float height)
        {
            GL.Viewport(new Rect(x, y, width, height));
        }

        public static Matrix4x4 GPUProjection(Matrix4x4 projection, bool renderIntoTexture)
        {
            return GL.GetGPUProjectionMatrix(projection, renderIntoTexture);
        }

        public static string SkyboxWithoutCamera()
        {
            return Outcome.Of(() => GL.ClearWithSkybox(true, null));
        }

        public static void ClearColorOnly()
        {
            GL.Clear(false, true, new Color(0, 0, 1, 1));
        }
    }
}
