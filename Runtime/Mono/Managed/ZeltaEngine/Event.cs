// GUI events as scripts see them: the record's fields, the type as the GUI filters it, and the master
// event that is Event.current while the GUI runs.
using System.Runtime.CompilerServices;

namespace ZeltaEngine
{
    public enum EventType
    {
        MouseDown = 0,
        MouseUp = 1,
        MouseMove = 2,
        MouseDrag = 3,
        KeyDown = 4,
        KeyUp = 5,
        ScrollWheel = 6,
        Repaint = 7,
        Layout = 8,
        DragUpdated = 9,
        DragPerform = 10,
        Ignore = 11,
        Used = 12,
    }

    public sealed partial class Event
    {
        private static Event s_Current;
        private static Event s_MasterEvent;

        public Event() { m_Owned = true; Init(); }
        public Event(Event other) { m_Owned = true; InitCopy(other); }
        private Event(bool owned) { m_Owned = owned; }
        ~Event() { if (m_Owned) Cleanup(); }

        public static Event current { get { return s_Current; } set { s_Current = value != null ? value : s_MasterEvent; } }

        // Points the master event at the GUI's current record and makes it current; each GUI pass starts so.
        internal static void Internal_MakeMasterEventCurrent()
        {
            if (s_MasterEvent == null)
                s_MasterEvent = new Event(false);
            s_MasterEvent.m_Ptr = Internal_GetGUIEventPtr();
            s_Current = s_MasterEvent;
        }

        public EventType rawType { get { return (EventType)Internal_GetRawType(); } }
        public EventType type { get { return (EventType)Internal_GetType(); } set { Internal_SetType((int)value); } }
        public EventType GetTypeForControl(int controlID) { return (EventType)Internal_GetTypeForControl(controlID); }

        public Vector2 mousePosition
        {
            get { Vector2 value; Internal_GetMousePosition(out value); return value; }
            set { INTERNAL_CALL_Internal_SetMousePosition(this, ref value); }
        }
        public Vector2 delta
        {
            get { Vector2 value; Internal_GetMouseDelta(out value); return value; }
            set { INTERNAL_CALL_Internal_SetMouseDelta(this, ref value); }
        }
        public bool isMouse
        {
            get { EventType t = type; return t == EventType.MouseMove || t == EventType.MouseDown || t == EventType.MouseUp || t == EventType.MouseDrag; }
        }
        public bool isKey { get { EventType t = type; return t == EventType.KeyDown || t == EventType.KeyUp; } }

        public extern int button { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int modifiers { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float pressure { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int clickCount { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern char character { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int keyCode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern string commandName { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // Marks the event used: every later control sees EventType.Used.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Use();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitCopy(Event other);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern System.IntPtr Internal_GetGUIEventPtr();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern int Internal_GetRawType();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern int Internal_GetType();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetType(int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern int Internal_GetTypeForControl(int controlID);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_GetMousePosition(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_SetMousePosition(Event self, ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_GetMouseDelta(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_SetMouseDelta(Event self, ref Vector2 value);
    }
}
