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
        // "ZeltaEngine.<class>::<method>" of every internal call of the named classes that the assembly
        // has, then "missing <class>" for each it does not have yet. A name with a point names its
        // namespace itself.
        public static string[] InternalCallNames(string[] classNames)
        {
            List<string> names = new List<string>();
            List<string> missing = new List<string>();
            const BindingFlags all = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static |
                                     BindingFlags.Instance | BindingFlags.DeclaredOnly;
            foreach (string className in classNames)
            {
                string fullName = className.Contains(".") ? className : "ZeltaEngine." + className;
                Type type = typeof(Object).Assembly.GetType(fullName);
                if (type == null)
                {
                    missing.Add("missing " + className);
                    continue;
                }
                List<MethodBase> methods = new List<MethodBase>(type.GetMethods(all));
                methods.AddRange(type.GetConstructors(all));
                foreach (MethodBase method in methods)
                    if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                        names.Add(fullName + "::" + method.Name);
            }
            names.AddRange(missing);
            return names.ToArray();
        }
    }
}
