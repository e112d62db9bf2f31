// The managed wrapper of an engine object. The native side reads and writes the first two instance
// fields directly: the instance ID, then the address of the engine object (zero while unconnected).
using System;
using System.Runtime.InteropServices;

namespace ZeltaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public partial class Object
    {
        private int m_InstanceID;
        private IntPtr m_CachedPtr;

        public int GetInstanceID()
        {
            return m_InstanceID;
        }

        public override int GetHashCode()
        {
            return m_InstanceID;
        }

        public override bool Equals(object other)
        {
            return CompareBaseObjects(this, other as Object);
        }

        // A wrapper whose engine object is gone compares equal to null.
        public static implicit operator bool(Object exists)
        {
            return !CompareBaseObjects(exists, null);
        }

        public static bool operator ==(Object x, Object y)
        {
            return CompareBaseObjects(x, y);
        }

        public static bool operator !=(Object x, Object y)
        {
            return !CompareBaseObjects(x, y);
        }

        // A clone of the original (for a component or a game object, of its whole game object
        // hierarchy), typed as the original.
        public static T Instantiate<T>(T original) where T : Object
        {
            return Internal_CloneSingle(original) as T;
        }

        // The active objects of the loaded scenes that are of the type: the first, or null when none.
        public static Object FindObjectOfType(Type type)
        {
            Object[] found = FindObjectsOfType(type);
            return found != null && found.Length > 0 ? found[0] : null;
        }

        public static T FindObjectOfType<T>() where T : Object
        {
            return FindObjectOfType(typeof(T)) as T;
        }

        // Never null: an empty array when none.
        public static T[] FindObjectsOfType<T>() where T : Object
        {
            Object[] found = FindObjectsOfType(typeof(T));
            return found != null ? (T[])found : new T[0];
        }

        // A wrapper whose object is gone counts as null; one whose object is stored but not loaded yet
        // does not (the engine tells which).
        private static bool CompareBaseObjects(Object lhs, Object rhs)
        {
            return CompareBaseObjectsInternal(lhs, rhs);
        }
    }
}
