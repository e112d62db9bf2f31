using ZeltaEngine;

namespace TestGame
{
    // Camera values and lists as a script sees them.
    public static class CameraFixture
    {
        public static string Settings(Camera camera)
        {
            return Outcome.Of(() =>
            {
                camera.fieldOfView = 30;
                camera.depth = 4;
                camera.clearFlags = CameraClearFlags.SolidColor;
                camera.backgroundColor = new Color(0.25f, 0.5f, 1, 1);
                camera.rect = new Rect(0, 0, 0.5f, 1);
                camera.renderingPath = RenderingPath.DeferredLighting;
                camera.useOcclusionCulling = false;
                return camera.fieldOfView + " " + camera.depth + " " + camera.clearFlags + " " +
                       camera.backgroundColor.g + " " + camera.rect.width + " " + camera.renderingPath + " " +
                       camera.useOcclusionCulling;
            });
        }

        // The projection a script sets stays until it is reset.
        public static string Projection(Camera camera)
        {
            return Outcome.Of(() =>
            {
                Matrix4x4 set = camera.projectionMatrix;
                set.m00 = 7;
                camera.projectionMatrix = set;
                string before = camera.projectionMatrix.m00.ToString();
                camera.ResetProjectionMatrix();
                return before + " " + (camera.projectionMatrix.m00 != 7);
            });
        }

        public static string CullDistances(Camera camera, int length)
        {
            return Outcome.Of(() =>
            {
                float[] distances = length < 0 ? null : new float[length];
                for (int i = 0; i < length; ++i)
                    distances[i] = i;
                camera.layerCullDistances = distances;
                float[] read = camera.layerCullDistances;
                return read.Length + " " + read[31];
            });
        }

        public static string Lists()
        {
            System.Reflection.MethodInfo isFiltered = typeof(Camera).GetMethod(
                "IsFiltered", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
            return (Camera.main == null) + " " + Camera.allCameras.Length + " " +
                   isFiltered.Invoke(null, new object[] { null });
        }

        public static string CopyFromNull(Camera camera)
        {
            return Outcome.Of(() => camera.CopyFrom(null));
        }

        public static string CubemapNull(Camera camera)
        {
            return Outcome.Of(() => camera.RenderToCubemap((RenderTexture)null).ToString() + " " +
                                    camera.RenderToCubemap((Cubemap)null).ToString());
        }

        public static string SetupCurrentNull()
        {
            return Outcome.Of(() => Camera.SetupCurrent(null));
        }

        public static string Destroyed(Camera camera)
        {
            return Outcome.Of(() => camera.fieldOfView.ToString());
        }
    }
}

namespace TestGame
{
    // Camera target buffers from two render textures; forged: the colour buffer's surface pointer is
    // overwritten as a script could, which the engine must not use.
    public static class CameraTargetFixture
    {
        public static string SetBuffers(Camera camera, RenderTexture color, RenderTexture depth, bool forged)
        {
            RenderBuffer colorBuffer = color.colorBuffer;
            if (forged)
            {
                object boxed = colorBuffer;
                typeof(RenderBuffer).GetField("m_BufferPtr", System.Reflection.BindingFlags.NonPublic |
                                                             System.Reflection.BindingFlags.Instance)
                    .SetValue(boxed, new System.IntPtr(0x1234));
                colorBuffer = (RenderBuffer)boxed;
            }
            return Outcome.Of(() => camera.SetTargetBuffers(colorBuffer, depth.depthBuffer));
        }
    }
}
