// Engine classes that scripts and the engine name before their bindings exist.
using System;
using System.Runtime.CompilerServices;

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

        public extern Material material { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The system font names a dynamic font looks its glyphs up in, first found first.
        public extern string[] fontNames { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasCharacter(char c);
        // The font's character records, in order; set, they replace the records whole.
        public extern CharacterInfo[] characterInfo { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // False, info untouched, when the font has no glyph for the character in that size and style.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetCharacterInfo(char ch, out CharacterInfo info, int size = 0, FontStyle style = FontStyle.Normal);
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

    // Once a frame: the mouse messages to the game object of the GUI element under the mouse. The
    // object pressed gets OnMouseDrag while the button is held and OnMouseUp when it is let go; the one
    // under the mouse OnMouseEnter, OnMouseOver and OnMouseExit. Nothing is under the mouse while the GUI
    // used it.
    internal class SendMouseEvents
    {
        private static GameObject s_Hovered;
        private static GameObject s_Pressed;

        private static void DoSendMouseEvents(int mouseUsed, int skipRTCameras)
        {
            GameObject hit = mouseUsed != 0 ? null : ElementUnderMouse(Input.mousePosition);
            if (Input.GetMouseButtonDown(0))
            {
                s_Pressed = hit;
                Send(hit, "OnMouseDown");
            }
            else if (s_Pressed != null && !Input.GetMouseButton(0))
            {
                Send(s_Pressed, "OnMouseUp");
                s_Pressed = null;
            }
            else if (s_Pressed != null)
                Send(s_Pressed, "OnMouseDrag");

            if (hit == s_Hovered)
                Send(hit, "OnMouseOver");
            else
            {
                Send(s_Hovered, "OnMouseExit");
                Send(hit, "OnMouseEnter");
                s_Hovered = hit;
            }
        }

        private static GameObject ElementUnderMouse(Vector3 mouse)
        {
            foreach (Object found in Object.FindObjectsOfType(typeof(GUILayer)))
            {
                GUILayer layer = (GUILayer)found;
                if (!layer.enabled)
                    continue;
                GUIElement element = layer.HitTest(mouse);
                if (element != null)
                    return element.gameObject;
            }
            return null;
        }

        private static void Send(GameObject target, string message)
        {
            if (target != null)
                target.SendMessage(message, null, SendMessageOptions.DontRequireReceiver);
        }
    }
}
