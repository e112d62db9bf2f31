// The base of script classes whose instances live as assets, without a game object.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZeltaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public class ScriptableObject : Object
    {
        // An object made with new gets its engine object here (with a warning); one the engine makes is
        // already connected when its constructor runs and is left alone.
        public ScriptableObject()
        {
            Internal_CreateScriptableObject(this);
        }

        // The engine's own objects that live in managed code alone (the GUI's fallback skin): no engine
        // object, and none of the warnings meant for a script that calls new.
        internal ScriptableObject(bool managedOnly)
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateScriptableObject(ScriptableObject self);

        public void SetDirty()
        {
            INTERNAL_CALL_SetDirty(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetDirty(ScriptableObject self);

        // Null, with an error, when no script of that class name derives from ScriptableObject.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ScriptableObject CreateInstance(string className);

        public static ScriptableObject CreateInstance(Type type)
        {
            return CreateInstanceFromType(type);
        }

        public static T CreateInstance<T>() where T : ScriptableObject
        {
            return (T)CreateInstance(typeof(T));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern ScriptableObject CreateInstanceFromType(Type type);
    }
}
