using System;
using System.Reflection;
using ZeltaEngine;
using Object = ZeltaEngine.Object;

namespace TestGame
{
    // Compute buffers, indirect draws, random-write targets, vertex lights and plug-in events as a
    // script uses them; the device's side is read natively.
    public static class ComputeFixture
    {
        // A counter buffer and a plain one: filled with fewer bytes than it holds, read back with more,
        // the counter copied both ways, then released twice.
        public static string Buffers()
        {
            ComputeBuffer counter = new ComputeBuffer(4, 16, ComputeBufferType.Counter);
            ComputeBuffer plain = new ComputeBuffer(2, 8);
            string sizes = counter.count + "x" + counter.stride;
            counter.SetData(new float[10]);
            counter.GetData(new float[32]);
            ComputeBuffer.CopyCount(counter, plain, 8);
            ComputeBuffer.CopyCount(plain, counter, 0);
            ComputeBuffer.CopyCount(null, counter, 0);
            counter.Release();
            counter.Release();
            plain.Dispose();
            return sizes + " " + Outcome.Of(() => counter.count.ToString()) + " " +
                   Outcome.Of(() => counter.SetData(new float[4]));
        }

        // The arguments buffer of an indirect draw; and a null one.
        public static string DrawIndirect()
        {
            ComputeBuffer arguments = new ComputeBuffer(4, 4, ComputeBufferType.DrawIndirect);
            Graphics.DrawProceduralIndirect(MeshTopology.Triangles, arguments, 16);
            Graphics.DrawProceduralIndirect(MeshTopology.Triangles, null);
            string badTopology = Outcome.Of(() => Graphics.DrawProceduralIndirect((MeshTopology)99, arguments));
            arguments.Release();
            return badTopology;
        }

        public static string RandomWriteTargets()
        {
            ComputeBuffer buffer = new ComputeBuffer(1, 4);
            Graphics.ClearRandomWriteTargets();
            Graphics.SetRandomWriteTarget(1, buffer);
            Graphics.SetRandomWriteTarget(2, (RenderTexture)null);
            string outcomes = Outcome.Of(() => Graphics.SetRandomWriteTarget(8, buffer)) + " | " +
                              Outcome.Of(() => Graphics.SetRandomWriteTarget(-1, (RenderTexture)null)) + " | " +
                              Outcome.Of(() => Graphics.SetRandomWriteTarget(0, (ComputeBuffer)null));
            buffer.Release();
            return outcomes + " | " + Outcome.Of(() => Graphics.SetRandomWriteTarget(0, buffer));
        }

        private static object Field(RenderBuffer buffer, string name)
        {
            return typeof(RenderBuffer).GetField(name, BindingFlags.NonPublic | BindingFlags.Instance).GetValue(buffer);
        }

        // The active buffers name the active render texture and its surfaces, and nothing for the screen.
        public static string ActiveBuffers()
        {
            RenderTexture.active = null;
            string screen = Field(Graphics.activeColorBuffer, "m_RenderTextureInstanceID") + " " +
                            Field(Graphics.activeDepthBuffer, "m_BufferPtr");
            RenderTexture target = new RenderTexture(8, 8, 16);
            RenderTexture.active = target;
            string texture = ((int)Field(Graphics.activeColorBuffer, "m_RenderTextureInstanceID") == target.GetInstanceID()) +
                             " " + ((int)Field(Graphics.activeDepthBuffer, "m_RenderTextureInstanceID") == target.GetInstanceID()) +
                             " " + ((IntPtr)Field(Graphics.activeColorBuffer, "m_BufferPtr") != IntPtr.Zero);
            RenderTexture.active = null;
            Object.DestroyImmediate(target);
            return screen + " " + texture;
        }

        // Two lights around a null and a destroyed one.
        public static void VertexLights()
        {
            Light first = (Light)new GameObject("First").AddComponent(typeof(Light));
            Light second = (Light)new GameObject("Second").AddComponent(typeof(Light));
            Light gone = (Light)new GameObject("Gone").AddComponent(typeof(Light));
            Object.DestroyImmediate(gone.gameObject);
            Graphics.SetupVertexLights(new Light[] { first, null, gone, second });
            Graphics.SetupVertexLights(null);
            Object.DestroyImmediate(first.gameObject);
            Object.DestroyImmediate(second.gameObject);
        }

        public static void PluginEvent(int eventID)
        {
            GL.IssuePluginEvent(eventID);
        }
    }
}

namespace TestGame
{
    // A compute shader's kernels and parameters as a script sets them, and the display's size.
    public static class ComputeShaderFixture
    {
        public static string Kernels(ComputeShader shader)
        {
            string found = shader.FindKernel("Blur") + " " + shader.FindKernel("Missing") + " " + shader.FindKernel(null);
            shader.SetFloat("_Strength", 0.5f);
            shader.SetInt("_Count", 3);
            Vector4 tint;
            tint.x = 1; tint.y = 2; tint.z = 3; tint.w = 4;
            shader.SetVector("_Tint", tint);
            shader.SetFloats("_Weights", 0.25f, 0.5f);
            shader.SetInts("_Offsets", null);
            ComputeBuffer released = new ComputeBuffer(1, 4);
            released.Release();
            return found + " | " + Outcome.Of(() => shader.SetBuffer(0, "_Data", released)) + " | " +
                   Outcome.Of(() => shader.SetTexture(0, "_Image", null)) + " | " +
                   Outcome.Of(() => shader.Dispatch(0, 8, 8, 1));
        }

        public static string Display()
        {
            Display main = ZeltaEngine.Display.main;
            string sizes = main.systemWidth + "x" + main.systemHeight + " " + main.renderingWidth + "x" +
                           main.renderingHeight + " " + ZeltaEngine.Display.displays.Length;
            main.SetRenderingResolution(800, 600);
            return sizes;
        }
    }
}
