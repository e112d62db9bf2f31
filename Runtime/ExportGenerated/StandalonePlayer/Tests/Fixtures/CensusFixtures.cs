using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using Object = ZeltaEngine.Object;

namespace TestGame
{
    // The internal calls the engine assembly declares, by the name the runtime looks them up under.
    public static class CensusFixture
    {
        // "<namespace>.<class>::<method>" of every internal call of every class of the assembly (a nested
        // class by its own name), constructors included.
        public static string[] InternalCallNames()
        {
            List<string> names = new List<string>();
            const BindingFlags all = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static |
                                     BindingFlags.Instance | BindingFlags.DeclaredOnly;
            foreach (Type type in typeof(Object).Assembly.GetTypes())
            {
                List<MethodBase> methods = new List<MethodBase>(type.GetMethods(all));
                methods.AddRange(type.GetConstructors(all));
                foreach (MethodBase method in methods)
                    if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                        names.Add(type.Namespace + "." + type.Name + "::" + method.Name);
            }
            return names.ToArray();
        }
    }
}
