// Managed classes that own a native record: the first field is its address.
using System;
using System.Runtime.InteropServices;

namespace ZeltaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class RectOffset
    {
        internal IntPtr m_Ptr;
        private object m_SourceStyle;
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class GUIStyle
    {
        internal IntPtr m_Ptr;
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class AnimationCurve
    {
        internal IntPtr m_Ptr;
    }

    // m_Source is 1 for an event a script made; an event handed to a script by playback has 0 and is
    // read-only.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class AnimationEvent
    {
        internal IntPtr m_Ptr;
        internal int m_Source;
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class Gradient
    {
        internal IntPtr m_Ptr;
    }

    // An input or GUI event; the engine makes its master event the current one before GUI code runs.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Event
    {
        internal IntPtr m_Ptr;
        private static Event s_Current;
        private static Event s_MasterEvent;

        public static Event current { get { return s_Current; } }

        private static void Internal_MakeMasterEventCurrent()
        {
            if (s_MasterEvent == null)
                s_MasterEvent = new Event();
            s_Current = s_MasterEvent;
        }
    }
}
