using System;
using System.Reflection;

namespace ZeltaEngine
{
    // Late-bound calls the engine cannot make itself: the argument converts as the language would.
    internal static class SetupCoroutine
    {
        private const BindingFlags kInstanceMethod =
            BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.InvokeMethod;
        private const BindingFlags kStaticMethod =
            BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static | BindingFlags.InvokeMethod;

        public static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] arguments = variable != null ? new object[] { variable } : null;
            return behaviour.GetType().InvokeMember(name, kInstanceMethod, null, behaviour, arguments, null, null, null);
        }

        public static object InvokeStatic(Type klass, string name, object variable)
        {
            object[] arguments = variable != null ? new object[] { variable } : null;
            return klass.InvokeMember(name, kStaticMethod, null, null, arguments, null, null, null);
        }
    }
}
