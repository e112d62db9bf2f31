// Engine classes that scripts and the engine name before their bindings exist.
using System;
using System.Runtime.CompilerServices;

namespace ZeltaEngine
{
    public class Camera : Behaviour
    {
    }

    public class Renderer : Component
    {
    }

    // Marks a script method that peers of a networked game may call.
    [AttributeUsage(AttributeTargets.Method, AllowMultiple = true)]
    public sealed class RPC : Attribute
    {
    }

    public sealed class Font : Object
    {
        public static event Action<Font> textureRebuilt;

        public extern Material material { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The system font names a dynamic font looks its glyphs up in, first found first.
        public extern string[] fontNames { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasCharacter(char c);
        // A dynamic font renders the characters it lacks at that size and style into its texture.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RequestCharactersInTexture(string characters, int size = 0, FontStyle style = FontStyle.Normal);

        private static void InvokeFontTextureRebuildCallback_Internal(Font font)
        {
            if (textureRebuilt != null)
                textureRebuilt(font);
        }
    }

    // Fields the inspector and serialization treat specially.
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class SerializeField : Attribute
    {
    }

    [AttributeUsage(AttributeTargets.Field)]
    public sealed class HideInInspector : Attribute
    {
    }

    public sealed class SerializePrivateVariables : Attribute
    {
    }

    public enum LogType
    {
        Error = 0,
        Assert = 1,
        Warning = 2,
        Log = 3,
        Exception = 4
    }

    public sealed partial class Application
    {
        public delegate void LogCallback(string condition, string stackTrace, LogType type);
        private static LogCallback s_LogCallback;

        public static void RegisterLogCallback(LogCallback handler)
        {
            s_LogCallback = handler;
            SetLogCallbackDefined(handler != null, false);
        }

        private static void CallLogCallback(string logString, string stackTrace, LogType type)
        {
            if (s_LogCallback != null)
                s_LogCallback(logString, stackTrace, type);
        }
    }

    internal class SendMouseEvents
    {
        private static void DoSendMouseEvents(int mouseUsed, int skipRTCameras)
        {
        }
    }
}
