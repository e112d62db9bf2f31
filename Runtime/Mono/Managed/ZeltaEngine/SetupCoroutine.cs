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

        // A one-parameter method gets the argument converted to its parameter's type where it can be.
        public static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] arguments = variable != null ? new object[] { ConvertFor(behaviour.GetType(), name, variable) } : null;
            return behaviour.GetType().InvokeMember(name, kInstanceMethod, null, behaviour, arguments, null, null, null);
        }

        private static object ConvertFor(Type klass, string name, object variable)
        {
            MethodInfo method = klass.GetMethod(name, BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance);
            if (method == null || method.GetParameters().Length != 1 || !(variable is IConvertible))
                return variable;
            Type parameter = method.GetParameters()[0].ParameterType;
            if (parameter.IsInstanceOfType(variable) || !typeof(IConvertible).IsAssignableFrom(parameter))
                return variable;
            try
            {
                return Convert.ChangeType(variable, parameter, System.Globalization.CultureInfo.InvariantCulture);
            }
            catch (Exception)
            {
                return variable;
            }
        }

        public static object InvokeStatic(Type klass, string name, object variable)
        {
            object[] arguments = variable != null ? new object[] { variable } : null;
            return klass.InvokeMember(name, kStaticMethod, null, null, arguments, null, null, null);
        }
    }
}
