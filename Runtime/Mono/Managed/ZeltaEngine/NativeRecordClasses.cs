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

    // One state of a style; a state read from a style shares the style's record and keeps it alive.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class GUIStyleState
    {
        internal IntPtr m_Ptr;
        private GUIStyle m_SourceStyle;
    }

    // An input or GUI event. The master event, which Event.current is during GUI passes, owns the record
    // the GUI copies each pass's event into; an event made over a native record does not own it.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class Event
    {
        internal IntPtr m_Ptr;
        private bool m_Owned;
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
}
