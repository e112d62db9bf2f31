using System;
using System.Collections.Generic;

namespace ZeltaEngine
{
    // A script class lists the components it needs on its game object.
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)]
    public sealed class RequireComponent : Attribute
    {
        public Type m_Type0;
        public Type m_Type1;
        public Type m_Type2;

        public RequireComponent(Type requiredComponent) { m_Type0 = requiredComponent; }
        public RequireComponent(Type requiredComponent, Type requiredComponent2)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
        }
        public RequireComponent(Type requiredComponent, Type requiredComponent2, Type requiredComponent3)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
            m_Type2 = requiredComponent3;
        }
    }

    // Attribute queries the engine makes by type.
    internal static class AttributeHelperEngine
    {
        // The required component types of a class and its bases; null when there are none.
        public static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> required = null;
            for (Type current = klass; current != null && current != typeof(MonoBehaviour); current = current.BaseType)
            {
                foreach (RequireComponent attribute in current.GetCustomAttributes(typeof(RequireComponent), false))
                {
                    if (required == null)
                        required = new List<Type>();
                    foreach (Type type in new[] { attribute.m_Type0, attribute.m_Type1, attribute.m_Type2 })
                        if (type != null && !required.Contains(type))
                            required.Add(type);
                }
            }
            return required != null ? required.ToArray() : null;
        }

        // The player runs no editor scripts.
        public static bool CheckIsEditorScript(Type klass)
        {
            return false;
        }
    }
}
