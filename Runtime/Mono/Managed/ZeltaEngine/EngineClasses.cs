// Engine classes that scripts and the engine name before their bindings exist.
using System;

namespace ZeltaEngine
{
    // Marks a script method that peers of a networked game may call.
    [AttributeUsage(AttributeTargets.Method, AllowMultiple = true)]
    public sealed class RPC : Attribute
    {
    }

    public sealed class Font : Object
    {
        public static event Action<Font> textureRebuilt;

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

    // The immediate-mode GUI's frame around each OnGUI call; the GUI state it sets up belongs to the
    // GUI system, which the player does not carry yet.
    public class GUIUtility
    {
        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
        }

        internal static void EndGUI(int layoutType)
        {
        }
    }

    public class GUI
    {
        public delegate void WindowFunction(int id);

        private static void CallWindowDelegate(WindowFunction function, int id)
        {
            if (function != null)
                function(id);
        }
    }

    internal class SendMouseEvents
    {
        private static void DoSendMouseEvents(int mouseUsed, int skipRTCameras)
        {
        }
    }
}
