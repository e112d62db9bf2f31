using System;
using System.Collections.Generic;
using System.Reflection;
using System.Reflection.Emit;
using System.Runtime.CompilerServices;
using System.Runtime.Serialization;
using System.Text;
using ZeltaEngine;
using Object = ZeltaEngine.Object;

namespace TestGame
{
    // Every internal call of the given classes, called as a careless or hostile script would: on live,
    // destroyed, never-made and wrong-class objects, and with one argument at a time made null, destroyed,
    // NaN, infinite, huge, negative or short. A call may raise any managed exception or log; the process
    // must live through all of them. The answer counts what was called.
    public static class HostileCallFixture
    {
        public static readonly string[] GraphicsClasses = {
            "RenderSettings", "QualitySettings", "Shader", "Texture", "Texture2D", "Cubemap", "Texture3D",
            "MeshFilter", "CombineInstance", "Mesh", "Material", "MaterialPropertyBlock", "Graphics", "Screen",
            "RenderTexture", "GL", "LODGroup", "Gradient", "Gizmos", "LightProbeGroup", "TextAsset",
            "ComputeBuffer", "ComputeShader", "Display",
        };

        // The services that are not components (a point names the namespace itself).
        public static readonly string[] CoreServiceClasses = {
            "LayerMask", "SystemInfo", "ScriptableObject", "Resources", "AssetBundleCreateRequest", "AssetBundle",
            "Profiler", "ZeltaEngineInternal.Reproduction", "Cursor",
        };

        public static readonly string[] GUIClasses = {
            "GUI", "GUIUtility", "GUIClip", "GUILayoutUtility", "GUISettings", "GUIStyleState", "RectOffset",
            "GUIStyle", "Event",
        };

        // Calls left out of every run, because they reach past the test process or end it.
        private static readonly List<string> LeftOut = new List<string> {
            "Application.CommitSuicide",                   // ends the process on purpose
            "Application.Quit",                            // asks the player to end
            "Application.OpenURL", "Debug.OpenConsoleFile", // start the desktop's browser or editor
            "Application.CaptureScreenshot",               // writes an image into the working folder
            // write or empty the user's preference store and download cache
            "PlayerPrefs.TrySetInt", "PlayerPrefs.TrySetFloat", "PlayerPrefs.TrySetSetString",
            "PlayerPrefs.DeleteKey", "PlayerPrefs.DeleteAll",
            "Caching.CleanCache", "Caching.CleanNamedCache", "Caching.DeleteFromCache",
            // open sockets or talk to hosts on the network
            "Network.InitializeServer", "Network.Internal_InitializeServerDeprecated",
            "Network.Internal_ConnectToSingleIP", "Network.Internal_ConnectToIPs", "Network.Internal_ConnectToGuid",
            "Network.TestConnection", "Network.TestConnectionNAT", "MasterServer.RequestHostList",
            "MasterServer.RegisterHost",
        };

        // A name no shader declares, so global values set here reach no other test's drawing.
        private const string ProbeName = "_HostileCallProbe";

        private const string PlainShader =
            "Shader \"Test/HostilePlain\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } " +
            "SubShader { Pass { Color (1,0,0,1) } } }";

        private static readonly Dictionary<Type, object> Live = new Dictionary<Type, object>();
        private static readonly Dictionary<Type, Object> Destroyed = new Dictionary<Type, Object>();
        private static readonly List<Object> Made = new List<Object>();
        // Live objects of the scene, made when a parameter first takes one (SceneObjectsFitting).
        private static Dictionary<Type, Object> Scene;
        private static GameObject Holder;
        private static Mesh WrongClassSource;
        private static Texture2D WrongClassTextureSource;

        private static int Calls;
        private static int Bindings;
        private static readonly StringBuilder FixtureFaults = new StringBuilder();
        private static bool Trace;

        // "<bindings> bindings, <calls> calls" followed by any call the fixture itself got wrong (a
        // reflection error: a fault of this fixture, not of the engine). classFilter and methodFilter narrow
        // the run ("" for all); trace prints each call before it is made.
        public static string CallEverything(string classFilter, string methodFilter, bool trace)
        {
            return CallEveryBindingOf(GraphicsClasses, classFilter, methodFilter, trace);
        }

        // The same over the core service classes.
        public static string CallEveryCoreServiceBinding(string classFilter, string methodFilter, bool trace)
        {
            return CallEveryBindingOf(CoreServiceClasses, classFilter, methodFilter, trace);
        }

        // The same over the immediate-mode GUI's classes.
        public static string CallEveryGUIBinding(string classFilter, string methodFilter, bool trace)
        {
            return CallEveryBindingOf(GUIClasses, classFilter, methodFilter, trace);
        }

        // The classes the three runs above call.
        public static string[] CoveredClasses()
        {
            List<string> covered = new List<string>(GraphicsClasses);
            covered.AddRange(CoreServiceClasses);
            covered.AddRange(GUIClasses);
            return covered.ToArray();
        }

        // The same over any classes (a binding group's); the game objects the calls made are destroyed
        // after, so the scene is left as it was found.
        public static string CallEveryBindingOfClasses(string[] classNames, bool trace)
        {
            Dictionary<int, bool> before = new Dictionary<int, bool>();
            foreach (Object existing in Resources.FindObjectsOfTypeAll(typeof(GameObject)))
                before[existing.GetInstanceID()] = true;
            try
            {
                return CallEveryBindingOf(classNames, "", "", trace);
            }
            finally
            {
                foreach (Object made in Resources.FindObjectsOfTypeAll(typeof(GameObject)))
                    if (made != null && !before.ContainsKey(made.GetInstanceID()))
                        Object.DestroyImmediate(made);
                // What never-made wrappers that cannot be disposed hold is freed by their finalizers, which
                // must run before the process ends.
                GC.Collect();
                GC.WaitForPendingFinalizers();
            }
        }

        private static string CallEveryBindingOf(string[] classNames, string classFilter, string methodFilter, bool trace)
        {
            Trace = trace;
            Calls = 0;
            Bindings = 0;
            FixtureFaults.Length = 0;
            // The graphics classes change global state that the run puts back.
            bool graphics = classNames == GraphicsClasses;
            int qualityLevel = graphics ? QualitySettings.GetQualityLevel() : 0;
            Holder = new GameObject("HostileHolder");
            WrongClassSource = NewMesh();
            WrongClassTextureSource = new Texture2D(2, 2);
            try
            {
                foreach (string className in classNames)
                {
                    if (classFilter.Length > 0 && classFilter != className)
                        continue;
                    string fullName = className.Contains(".") ? className : "ZeltaEngine." + className;
                    Type type = typeof(Object).Assembly.GetType(fullName);
                    if (type == null)
                    {
                        FixtureFaults.Append("no managed class " + className + "\n");
                        continue;
                    }
                    CallClass(type, methodFilter);
                }
            }
            finally
            {
                if (graphics)
                {
                    RenderTexture.active = null;
                    QualitySettings.SetQualityLevel(qualityLevel, true);
                }
                foreach (object value in Live.Values)
                    if (value is ComputeBuffer)
                        ((ComputeBuffer)value).Release();
                    Live.Clear();
                foreach (Object made in Made)
                    if (made != null)
                        Object.DestroyImmediate(made);
                Made.Clear();
                Scene = null;
                Destroyed.Clear();
                Object.DestroyImmediate(Holder);
                Object.DestroyImmediate(WrongClassSource);
                Object.DestroyImmediate(WrongClassTextureSource);
            }
            return Bindings + " bindings, " + Calls + " calls" + (FixtureFaults.Length > 0 ? "\n" + FixtureFaults : "");
        }

        private static void CallClass(Type type, string methodFilter)
        {
            const BindingFlags all = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static |
                                     BindingFlags.Instance | BindingFlags.DeclaredOnly;
            foreach (MethodInfo method in type.GetMethods(all))
            {
                if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) == 0)
                    continue;
                if (methodFilter.Length > 0 && methodFilter != method.Name)
                    continue;
                if (LeftOut.Contains(type.Name + "." + method.Name))
                    continue;
                ++Bindings;
                object saved = SaveStaticProperty(type, method);
                foreach (object target in Targets(method))
                {
                    CallWithEachHostileArgument(method, target);
                    // What the calls made for a never-made object is let go as a script lets go of its own.
                    IDisposable disposable = target as IDisposable;
                    if (disposable != null && !Live.ContainsValue(target))
                        try { disposable.Dispose(); } catch (Exception) { }
                }
                RestoreStaticProperty(type, method, saved);
            }
        }

        // The objects an instance binding is called on: live, destroyed, never made, and a wrapper that
        // names an object of another class. Static bindings have the one null target.
        private static IEnumerable<object> Targets(MethodInfo method)
        {
            if (method.IsStatic)
            {
                yield return null;
                yield break;
            }
            Type type = method.DeclaringType;
            object live = LiveOf(type);
            if (live != null)
                yield return live;
            if (typeof(Object).IsAssignableFrom(type))
            {
                Object destroyed = DestroyedOf(type);
                if (destroyed != null)
                    yield return destroyed;
                object wrongClass = WrongClassOf(type);
                if (wrongClass != null)
                    yield return wrongClass;
            }
            if (!type.IsValueType && !type.IsAbstract)
                yield return FormatterServices.GetUninitializedObject(type);
        }

        private static void CallWithEachHostileArgument(MethodInfo method, object target)
        {
            ParameterInfo[] parameters = method.GetParameters();
            Invoke(method, target, Benign(parameters));
            for (int i = 0; i < parameters.Length; ++i)
            {
                foreach (object hostile in HostileValues(ElementOf(parameters[i].ParameterType)))
                {
                    // A huge draw count is a real request for that much work, not a bad argument: a
                    // software device would spend minutes on it.
                    if (IsDrawCount(parameters[i]) && hostile is int && (int)hostile > 0)
                        continue;
                    object[] arguments = Benign(parameters);
                    arguments[i] = hostile;
                    Invoke(method, target, arguments);
                }
            }
        }

        private static bool IsDrawCount(ParameterInfo parameter)
        {
            return parameter.Name == "vertexCount" || parameter.Name == "instanceCount";
        }

        private static void Invoke(MethodInfo method, object target, object[] arguments)
        {
            ++Calls;
            if (Trace)
            {
                Console.WriteLine("hostile call " + method.DeclaringType.Name + "." + method.Name + " on " +
                                  Describe(target) + " with (" + DescribeAll(arguments) + ")");
                Console.Out.Flush();
            }
            try
            {
                CallerOf(method)(target, arguments);
                // Immediate mode a call began is ended, so the next binding starts outside it.
                if (method.DeclaringType == typeof(GL) && method.Name == "Begin")
                    GL.End();
            }
            catch (Exception)
            {
                // The binding raised: the managed exception a script would see.
            }
        }

        private delegate object Caller(object target, object[] arguments);
        private static readonly Dictionary<MethodInfo, Caller> Callers = new Dictionary<MethodInfo, Caller>();

        // A direct call of the binding as compiled script code makes it (reflection's own invoke path is
        // the runtime's, and takes struct results back differently).
        private static Caller CallerOf(MethodInfo method)
        {
            Caller caller;
            if (Callers.TryGetValue(method, out caller))
                return caller;
            DynamicMethod stub = new DynamicMethod("Call_" + method.Name, typeof(object),
                                                   new Type[] { typeof(object), typeof(object[]) },
                                                   typeof(HostileCallFixture).Module, true);
            ILGenerator il = stub.GetILGenerator();
            ParameterInfo[] parameters = method.GetParameters();
            LocalBuilder[] locals = new LocalBuilder[parameters.Length];
            for (int i = 0; i < parameters.Length; ++i)
            {
                Type type = ElementOf(parameters[i].ParameterType);
                locals[i] = il.DeclareLocal(type);
                il.Emit(OpCodes.Ldarg_1);
                il.Emit(OpCodes.Ldc_I4, i);
                il.Emit(OpCodes.Ldelem_Ref);
                il.Emit(OpCodes.Unbox_Any, type);
                il.Emit(OpCodes.Stloc, locals[i]);
            }
            if (!method.IsStatic)
            {
                il.Emit(OpCodes.Ldarg_0);
                if (method.DeclaringType.IsValueType)
                    il.Emit(OpCodes.Unbox, method.DeclaringType);
                else
                    il.Emit(OpCodes.Castclass, method.DeclaringType);
            }
            for (int i = 0; i < parameters.Length; ++i)
                il.Emit(parameters[i].ParameterType.IsByRef ? OpCodes.Ldloca : OpCodes.Ldloc, locals[i]);
            il.Emit(method.IsStatic || method.DeclaringType.IsValueType ? OpCodes.Call : OpCodes.Callvirt, method);
            if (method.ReturnType == typeof(void))
                il.Emit(OpCodes.Ldnull);
            else if (method.ReturnType.IsValueType)
                il.Emit(OpCodes.Box, method.ReturnType);
            il.Emit(OpCodes.Ret);
            caller = (Caller)stub.CreateDelegate(typeof(Caller));
            Callers[method] = caller;
            return caller;
        }

        // Each parameter at a value a well-behaved script would pass.
        private static object[] Benign(ParameterInfo[] parameters)
        {
            object[] arguments = new object[parameters.Length];
            for (int i = 0; i < parameters.Length; ++i)
                arguments[i] = BenignOf(ElementOf(parameters[i].ParameterType));
            return arguments;
        }

        private static Type ElementOf(Type type)
        {
            return type.IsByRef ? type.GetElementType() : type;
        }

        private static object BenignOf(Type type)
        {
            if (type == typeof(int)) return 1;
            if (type == typeof(uint)) return 1u;
            if (type == typeof(float)) return 0.5f;
            if (type == typeof(double)) return 0.5;
            if (type == typeof(bool)) return false;
            if (type == typeof(byte)) return (byte)1;
            if (type == typeof(long)) return 1L;
            if (type == typeof(string)) return ProbeName;
            if (type == typeof(IntPtr)) return IntPtr.Zero;
            if (type == typeof(Type)) return typeof(Texture2D);
            if (type.IsEnum)
            {
                Array values = Enum.GetValues(type);
                return values.Length > 0 ? values.GetValue(0) : Activator.CreateInstance(type);
            }
            if (type.IsArray)
            {
                Array array = Array.CreateInstance(type.GetElementType(), 4);
                for (int i = 0; i < array.Length; ++i)
                    array.SetValue(BenignOf(type.GetElementType()), i);
                return array;
            }
            if (type.IsValueType)
                return Activator.CreateInstance(type);
            return LiveOf(type);
        }

        private static IEnumerable<object> HostileValues(Type type)
        {
            if (type == typeof(int))
                return new object[] { -1, int.MinValue, int.MaxValue, 65536 };
            if (type == typeof(uint))
                return new object[] { uint.MaxValue, 0x80000000u };
            if (type == typeof(long))
                return new object[] { -1L, long.MaxValue };
            if (type == typeof(float))
                return new object[] { float.NaN, float.PositiveInfinity, float.NegativeInfinity, -1e30f, 3e38f };
            if (type == typeof(double))
                return new object[] { double.NaN, double.MaxValue };
            if (type == typeof(byte))
                return new object[] { (byte)255 };
            if (type == typeof(bool) || type == typeof(IntPtr))
                return new object[] { };
            if (type == typeof(string))
                return new object[] { null, "", "a\0b" };
            if (type == typeof(Type))
                return new object[] { null, typeof(string) };
            if (type.IsEnum)
                return new object[] { Enum.ToObject(type, -1), Enum.ToObject(type, int.MaxValue) };
            if (type.IsArray)
                return HostileArrays(type);
            if (type.IsValueType)
                return new object[] { Filled(type, float.NaN, -1), Filled(type, 3e38f, int.MaxValue) };
            return HostileObjects(type);
        }

        // Null, empty, one element, and a short array of objects that are null or gone.
        private static IEnumerable<object> HostileArrays(Type type)
        {
            Type element = type.GetElementType();
            List<object> arrays = new List<object> { null, Array.CreateInstance(element, 0) };
            Array one = Array.CreateInstance(element, 1);
            one.SetValue(BenignOf(element), 0);
            arrays.Add(one);
            if (!element.IsValueType)
            {
                Array gone = Array.CreateInstance(element, 2);
                if (typeof(Object).IsAssignableFrom(element))
                    gone.SetValue(DestroyedOf(element), 0);
                arrays.Add(gone);
            }
            else if (!element.IsPrimitive && !element.IsEnum)
            {
                Array bad = Array.CreateInstance(element, 2);
                bad.SetValue(Filled(element, float.NaN, int.MinValue), 0);
                bad.SetValue(Filled(element, -1e30f, int.MaxValue), 1);
                arrays.Add(bad);
            }
            return arrays;
        }

        private static IEnumerable<object> HostileObjects(Type type)
        {
            List<object> objects = new List<object> { null };
            if (typeof(Object).IsAssignableFrom(type))
            {
                Object destroyed = DestroyedOf(type);
                if (destroyed != null)
                    objects.Add(destroyed);
                object wrongClass = WrongClassOf(type);
                if (wrongClass != null)
                    objects.Add(wrongClass);
                foreach (Object sceneObject in SceneObjectsFitting(type))
                    objects.Add(sceneObject);
            }
            if (!type.IsAbstract && type != typeof(object))
                objects.Add(FormatterServices.GetUninitializedObject(type));
            return objects;
        }

        // A value record with every float field at f and every integer field at n, nested records too.
        private static object Filled(Type type, float f, int n)
        {
            object value = Activator.CreateInstance(type);
            foreach (FieldInfo field in type.GetFields(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance))
            {
                Type fieldType = field.FieldType;
                if (fieldType == typeof(float))
                    field.SetValue(value, f);
                else if (fieldType == typeof(int))
                    field.SetValue(value, n);
                else if (fieldType == typeof(byte))
                    field.SetValue(value, (byte)n);
                else if (fieldType.IsValueType && !fieldType.IsPrimitive && !fieldType.IsEnum && fieldType != type)
                    field.SetValue(value, Filled(fieldType, f, n));
            }
            return value;
        }

        // Objects of the scene where the parameter takes one: a transform, a rigid body, a collider, a script
        // behaviour, a game object and a camera, each on a game object of its own, made when first asked for
        // (only what fits the parameter: a graphics run makes no rigid body). An asset service (unloading)
        // must tell them from assets: the scene points to them. A call that destroys one leaves its wrapper
        // as a destroyed object for the calls after it.
        private static readonly Type[] SceneKinds = {
            typeof(Transform), typeof(Rigidbody), typeof(BoxCollider), typeof(HostileSceneBehaviour),
            typeof(GameObject), typeof(Camera),
        };

        private static IEnumerable<Object> SceneObjectsFitting(Type type)
        {
            if (Scene == null)
                Scene = new Dictionary<Type, Object>();
            foreach (Type kind in SceneKinds)
            {
                if (!type.IsAssignableFrom(kind))
                    continue;
                Object made;
                if (!Scene.TryGetValue(kind, out made))
                {
                    GameObject holder = new GameObject("HostileScene " + kind.Name);
                    Made.Add(holder);
                    if (kind == typeof(GameObject))
                        made = holder;
                    else if (kind == typeof(Transform))
                        made = holder.transform;
                    else
                        made = holder.AddComponent(kind); // null for a script the test did not register
                    Scene[kind] = made;
                }
                if ((object)made != null)
                    yield return made;
            }
        }

        private static Mesh NewMesh()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0) };
            mesh.triangles = new int[] { 0, 1, 2 };
            return mesh;
        }

        // A fresh object of the class (or, for an abstract one, of a class that derives from it).
        private static object Make(Type type)
        {
            if (type == typeof(Texture) || type == typeof(Texture2D) || type == typeof(Object))
                return new Texture2D(4, 4);
            if (type == typeof(Cubemap))
                return new Cubemap(4, TextureFormat.ARGB32, false);
            if (type == typeof(Texture3D))
                return new Texture3D(2, 2, 2, TextureFormat.ARGB32, false);
            if (type == typeof(RenderTexture))
                return new RenderTexture(8, 8, 16);
            if (type == typeof(Mesh))
                return NewMesh();
            if (type == typeof(Material))
                return new Material(PlainShader);
            if (type == typeof(Shader))
                return new Material(PlainShader).shader;
            if (type == typeof(GameObject))
                return new GameObject("HostileTarget");
            if (typeof(Component).IsAssignableFrom(type))
            {
                if (type == typeof(Component) || type == typeof(Transform))
                    return Holder.transform;
                if (type.IsAbstract)
                    return null;
                return new GameObject("HostileTarget").AddComponent(type);
            }
            if (typeof(Object).IsAssignableFrom(type) || type.IsAbstract || type.IsInterface)
                return null;
            if (type == typeof(ComputeBuffer))
                return new ComputeBuffer(4, 16);
            if (type.GetConstructor(Type.EmptyTypes) != null)
                return Activator.CreateInstance(type);
            return null;
        }

        private static object LiveOf(Type type)
        {
            object live;
            if (Live.TryGetValue(type, out live))
                return live;
            live = Make(type);
            Live[type] = live;
            Keep(live);
            return live;
        }

        private static Object DestroyedOf(Type type)
        {
            Object destroyed;
            if (Destroyed.TryGetValue(type, out destroyed))
                return destroyed;
            destroyed = Make(type) as Object;
            if (destroyed != null)
            {
                Component component = destroyed as Component;
                GameObject owner = component != null && component.gameObject != Holder ? component.gameObject : null;
                Object.DestroyImmediate(destroyed);
                if (owner != null)
                    Made.Add(owner);
            }
            Destroyed[type] = destroyed;
            return destroyed;
        }

        // A wrapper of the class that names a live object of another class (a mesh, or a texture where a
        // mesh is asked for): the class check must refuse it.
        private static object WrongClassOf(Type type)
        {
            if (type.IsAbstract)
                return null;
            Object wrapper = (Object)FormatterServices.GetUninitializedObject(type);
            Object other = type == typeof(Mesh) ? (Object)WrongClassTextureSource : WrongClassSource;
            typeof(Object).GetField("m_InstanceID", BindingFlags.NonPublic | BindingFlags.Instance)
                .SetValue(wrapper, other.GetInstanceID());
            return wrapper;
        }

        private static void Keep(object value)
        {
            Object engineObject = value as Object;
            if (engineObject == null)
                return;
            Component component = engineObject as Component;
            if (component != null)
            {
                if (component.gameObject != Holder)
                    Made.Add(component.gameObject);
                return;
            }
            Material material = engineObject as Material;
            if (material != null && material.shader != null)
                Made.Add(material.shader);
            Made.Add(engineObject);
        }

        // A static property's value, read before its setter is called with hostile values and written back
        // after, so the run leaves the global settings as it found them.
        private static object SaveStaticProperty(Type type, MethodInfo method)
        {
            PropertyInfo property = SettableStaticProperty(type, method);
            if (property == null)
                return null;
            try
            {
                return property.GetValue(null, null);
            }
            catch (TargetInvocationException)
            {
                return null;
            }
        }

        private static void RestoreStaticProperty(Type type, MethodInfo method, object saved)
        {
            PropertyInfo property = SettableStaticProperty(type, method);
            if (property != null && saved != null)
                property.SetValue(null, saved, null);
        }

        private static PropertyInfo SettableStaticProperty(Type type, MethodInfo method)
        {
            if (!method.IsStatic || !method.Name.StartsWith("set_"))
                return null;
            PropertyInfo property = type.GetProperty(method.Name.Substring(4),
                                                     BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static);
            return property != null && property.CanRead ? property : null;
        }

        private static string Describe(object value)
        {
            if (value == null)
                return "null";
            Array array = value as Array;
            if (array != null)
                return value.GetType().Name + "[" + array.Length + "]";
            Object engineObject = value as Object;
            if (engineObject != null)
                return value.GetType().Name + "#" + engineObject.GetInstanceID() + (engineObject ? "" : " (gone)");
            return value.ToString();
        }

        private static string DescribeAll(object[] arguments)
        {
            string[] parts = new string[arguments.Length];
            for (int i = 0; i < arguments.Length; ++i)
                parts[i] = Describe(arguments[i]);
            return string.Join(", ", parts);
        }
    }

    // The script behaviour among the scene objects the calls are given.
    public class HostileSceneBehaviour : MonoBehaviour
    {
    }
}
