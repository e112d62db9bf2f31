// Game scripts the managed-domain tests call from native code.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Threading;
using ZeltaEngine;

namespace TestGame
{
    public class Tagged : Component
    {
        public new int tag;
        public Tagged(int tag) { this.tag = tag; }
    }

    public struct Pair
    {
        public int number;
        public Tagged first;
        public Tagged second;
    }

    // An object graph reaching Tagged objects through every kind of slot the liveness walk follows.
    public class Holder
    {
        public Tagged direct;
        public Pair embedded;
        public Tagged[] array;
        public Pair[] pairs;
        public object boxed;
        public List<Tagged> list;
        public Holder next;
    }

    public class Singleton<T> where T : class
    {
        public static T instance;
    }

    public class TaggedSingleton : Singleton<Tagged>
    {
    }

    public interface IThing
    {
    }

    public abstract class AbstractThing
    {
    }

    public class Generic<T>
    {
        public T value;
    }

    public static class ManagedTests
    {
        public static Tagged s_StaticTagged;
        public static Pair s_StaticPair;

        public static int Add(int a, int b)
        {
            return a + b;
        }

        public static int LogHello()
        {
            Debug.Log("Hello from managed code");
            MonoBehaviour.print(42);
            return 1;
        }

        // Number formatting asks the runtime's native helper library for the culture data.
        public static int LogFloat()
        {
            Debug.Log("float " + (2.5f).ToString() + " " + (1.0 / 8).ToString());
            return 1;
        }

        public static string CommandLine()
        {
            return string.Join("\n", Environment.GetCommandLineArgs());
        }

        public static int Throw()
        {
            throw new InvalidOperationException("thrown on purpose");
        }

        public static Type InflatedGeneric()
        {
            return typeof(Generic<int>);
        }

        // Tags 1-9 are reachable from the returned holder; tag 100 is only reachable from nothing.
        public static Holder MakeGraph()
        {
            Holder holder = new Holder();
            holder.direct = new Tagged(1);
            holder.embedded.first = new Tagged(2);
            holder.embedded.second = holder.direct;
            holder.array = new Tagged[] { new Tagged(3), null, new Tagged(4) };
            holder.pairs = new Pair[2];
            holder.pairs[1].second = new Tagged(5);
            holder.boxed = new Tagged(6);
            holder.list = new List<Tagged> { new Tagged(7), new Tagged(8) };
            holder.next = new Holder();
            holder.next.direct = new Tagged(9);
            holder.next.next = holder;
            new Tagged(100);
            return holder;
        }

        // Tags 20 to 22 are reachable from the statics only (22 from a constructed generic base's).
        public static void FillStatics()
        {
            s_StaticTagged = new Tagged(20);
            s_StaticPair.first = new Tagged(21);
            Singleton<Tagged>.instance = new Tagged(22);
        }

        public static void ClearStatics()
        {
            s_StaticTagged = null;
            s_StaticPair.first = null;
            Singleton<Tagged>.instance = null;
        }
    }

    // A script thread that makes the runtime build classes (generic instances of every corlib type)
    // until stopped: the runtime's class loader lock stays busy, as it is while scripts run beside
    // engine code.
    public static class LoaderTraffic
    {
        static volatile bool s_Stop;
        static Thread s_Thread;
        static int s_Made;
        static ManualResetEvent s_FirstMade = new ManualResetEvent(false);

        // Returns once the thread has made its first class.
        public static void Start()
        {
            s_Stop = false;
            s_Made = 0;
            s_FirstMade.Reset();
            s_Thread = new Thread(Run);
            s_Thread.IsBackground = true;
            s_Thread.Start();
            s_FirstMade.WaitOne();
        }

        public static int Stop()
        {
            s_Stop = true;
            s_Thread.Join();
            return s_Made;
        }

        static void Run()
        {
            Type[] types = typeof(object).Assembly.GetTypes();
            Type[] definitions = { typeof(List<>), typeof(Queue<>), typeof(Comparer<>), typeof(Stack<>),
                                   typeof(EqualityComparer<>), typeof(Nullable<>) };
            foreach (Type definition in definitions)
            {
                foreach (Type type in types)
                {
                    if (s_Stop)
                        return;
                    try
                    {
                        definition.MakeGenericType(type).GetMethods();
                        if (++s_Made == 1)
                            s_FirstMade.Set();
                    }
                    catch (Exception)
                    {
                        // Not a valid argument (a pointer, a generic definition, a constraint).
                    }
                }
            }
        }
    }

    public static class PluginTests
    {
        [DllImport("TestNativePlugin")]
        private static extern int TestNativePluginAnswer();

        public static int CallPlugin()
        {
            return TestNativePluginAnswer();
        }
    }

    // The engine's raise operations, called through an internal call the tests register.
    public static class RaiseTests
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Raise(int kind, string message);

        public static string Catch(int kind)
        {
            try
            {
                Raise(kind, "message " + kind);
                return "nothing raised";
            }
            catch (Exception e)
            {
                return e.GetType().FullName + ": " + e.Message;
            }
        }
    }

    public static class WrapperTests
    {
        public static bool IsNull(ZeltaEngine.Object o) { return o == null; }
        public static bool AreEqual(ZeltaEngine.Object a, ZeltaEngine.Object b) { return a == b; }
    }

    public class PlainBehaviour : MonoBehaviour
    {
        public void Update() {}
    }

    public class Settings : ScriptableObject
    {
    }

    // ---- script classes for the script cache ----
    public class CoroutineStart : MonoBehaviour
    {
        IEnumerator Start() { yield return null; }
    }

    public class PlainStart : MonoBehaviour
    {
        void Start() {}
        IEnumerator Awake() { yield return null; }
    }

    public class UpdateWithInt : MonoBehaviour
    {
        void Update(int frames) {}
    }

    public class CollisionWithCollision : MonoBehaviour
    {
        void OnCollisionEnter(Collision collision) {}
    }

    public class CollisionWithout : MonoBehaviour
    {
        void OnCollisionEnter() {}
    }

    public class CollisionWithInt : MonoBehaviour
    {
        void OnCollisionEnter(int count) {}
    }

    public abstract class AbstractBehaviour : MonoBehaviour
    {
    }

    public class GenericBehaviour<T> : MonoBehaviour
    {
    }

    public class BaseBehaviour : MonoBehaviour
    {
        public virtual void Update() {}
        public void OnlyInBase() {}
        public void WithParameter(int value) {}
        public static void StaticMethod() {}
    }

    public class DerivedBehaviour : BaseBehaviour
    {
        public override void Update() {}
    }

    public class RemoteCalls : MonoBehaviour
    {
        [RPC] void Fire(int power) {}
        [RPC] void Reload() {}
        void NotRemote() {}
    }

    // ---- invocation ----
    public class InvokeTarget : MonoBehaviour
    {
        public static string last = "";

        public void TakesInt(int value) { last = "int " + value; }
        // Floating-point text needs a native library the test runtime lacks: tenths as integers.
        public void TakesFloat(float value) { last = "float tenths " + (int)(value * 10); }
        public void TakesDouble(double value) { last = "double tenths " + (int)(value * 10); }
        public void TakesString(string value) { last = "string " + value; }
        public void TakesObject(object value) { last = "object " + value; }
        public void TakesVector(Vector3 value) { last = "vector " + (int)value.y; }
        public void TakesBehaviour(MonoBehaviour value) { last = "behaviour " + value.GetType().Name; }
        public void TakesTwo(int a, int b) { last = "two"; }
        public void NoArguments() { last = "none"; }
        public bool ReturnsTrue() { return true; }
        public bool ThrowsForBool() { Thrower(); return true; }
        public int Sum(int a, int b) { return a + b; }
        public static int Twice(int value) { return 2 * value; }
        [MethodImpl(MethodImplOptions.NoInlining)]
        public void Throws() { Thrower(); }
        [MethodImpl(MethodImplOptions.NoInlining)]
        private static void Thrower() { throw new InvalidOperationException("thrown by a script"); }
        public static string Last() { return last; }
    }

    // ---- behaviours: every call is recorded in order ----
    public static class Calls
    {
        private static List<string> s_Log = new List<string>();
        public static void Add(string call) { s_Log.Add(call); }
        public static string Take()
        {
            string calls = string.Join(",", s_Log.ToArray());
            s_Log.Clear();
            return calls;
        }
    }

    // Engine operations the scripts need before the bindings exist (registered by the tests).
    public static class TestEngine
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyImmediate(ZeltaEngine.Object target);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InvokeRepeating(MonoBehaviour behaviour, string name, float time, float rate);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Coroutine StartCoroutine(MonoBehaviour behaviour, IEnumerator routine);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyGameObject(MonoBehaviour behaviour);

        public static string TryInvokeRepeating(MonoBehaviour behaviour, string name, float rate)
        {
            try
            {
                InvokeRepeating(behaviour, name, 0, rate);
                return "queued";
            }
            catch (Exception e)
            {
                return e.GetType().Name + ": " + e.Message;
            }
        }
    }

    public class Lifecycle : MonoBehaviour
    {
        protected virtual string Label { get { return "L"; } }
        void Awake() { Calls.Add(Label + ".Awake"); }
        void OnEnable() { Calls.Add(Label + ".OnEnable"); }
        void Start() { Calls.Add(Label + ".Start"); }
        void Update() { Calls.Add(Label + ".Update"); }
        void OnDisable() { Calls.Add(Label + ".OnDisable"); }
        void OnDestroy() { Calls.Add(Label + ".OnDestroy"); }
        void Ping() { Calls.Add(Label + ".Ping"); }
    }

    [RequireComponent(typeof(Camera), typeof(Lifecycle))]
    [RequireComponent(typeof(Tagged))]
    public class NeedsCameraAndLifecycle : MonoBehaviour
    {
    }

    public class Early : Lifecycle
    {
        protected override string Label { get { return "Early"; } }
    }

    public class Late : Lifecycle
    {
        protected override string Label { get { return "Late"; } }
    }

    public class DestroysItselfInAwake : MonoBehaviour
    {
        void Awake() { Calls.Add("Awake"); TestEngine.DestroyImmediate(this); }
        void OnEnable() { Calls.Add("OnEnable"); }
        void Start() { Calls.Add("Start"); }
        void OnDestroy() { Calls.Add("OnDestroy"); }
    }

    public class DestroysItselfAgain : MonoBehaviour
    {
        void OnDestroy() { Calls.Add("OnDestroy"); TestEngine.DestroyImmediate(this); Calls.Add("after"); }
    }

    public class DrawsGUI : MonoBehaviour
    {
        void OnGUI() { Calls.Add("OnGUI"); }
    }

    public class ThrowsInGUI : MonoBehaviour
    {
        void OnGUI()
        {
            Calls.Add("Throw");
            throw new InvalidOperationException("gui failed");
        }
    }

    public class ThrowsInUpdate : MonoBehaviour
    {
        int frame;
        void Update()
        {
            frame++;
            if (frame == 2)
                Fail();
            Calls.Add("Update" + frame);
        }
        [MethodImpl(MethodImplOptions.NoInlining)]
        void Fail() { throw new InvalidOperationException("update " + frame + " failed"); }
    }

    // ---- coroutines ----
    public class Coroutines : MonoBehaviour
    {
        private Coroutine m_Stored;

        IEnumerator YieldNull() { Calls.Add("a"); yield return null; Calls.Add("b"); }

        IEnumerator Inner()
        {
            Calls.Add("inner");
            yield return null;
            yield return null;
            Calls.Add("inner end");
        }

        IEnumerator Waiter(Coroutine target, string name)
        {
            Calls.Add(name + " waits");
            yield return target;
            Calls.Add(name + " resumed");
        }

        IEnumerator TwoWaiters()
        {
            Coroutine inner = TestEngine.StartCoroutine(this, Inner());
            TestEngine.StartCoroutine(this, Waiter(inner, "first"));
            TestEngine.StartCoroutine(this, Waiter(inner, "second"));
            yield break;
        }

        IEnumerator StoreInner() { m_Stored = TestEngine.StartCoroutine(this, Inner()); yield break; }

        IEnumerator WaitOnStored() { Calls.Add("wait"); yield return m_Stored; Calls.Add("went on"); }

        IEnumerator NeverYields() { Calls.Add("ran"); yield break; }

        IEnumerator YieldOperation(AsyncOperation operation)
        {
            Calls.Add("yield");
            yield return operation;
            Calls.Add("resumed");
        }

        IEnumerator Seconds() { yield return new WaitForSeconds(1.0f); Calls.Add("a second later"); }
    }

    // ---- benchmark scripts ----
    public class BenchUpdate : MonoBehaviour
    {
        public static int updates;
        void Update() { updates++; }
    }

    public class BenchCoroutines : MonoBehaviour
    {
        public static int steps;
        IEnumerator Loop()
        {
            while (true)
            {
                steps++;
                yield return null;
            }
        }
    }

    // ---- object services ----
    public class Receiver : MonoBehaviour
    {
        void Hello(int value) { Calls.Add("hello " + value); }
    }

    public class DestroyingReceiver : MonoBehaviour
    {
        void Hello() { Calls.Add("destroying"); TestEngine.DestroyGameObject(this); }
    }
    // ---- collision and trigger messages ----
    // Writes what a collision or trigger argument shows to its receiver, with instance IDs (0 for null).
    public static class CollisionProbe
    {
        static int Id(ZeltaEngine.Object target) { return target == null ? 0 : target.GetInstanceID(); }
        static string Sign(float value) { return value > 0.5f ? "+" : (value < -0.5f ? "-" : "0"); }

        // "rigidbody=<id> collider=<id> v=<signs> contacts=<this>/<other>/<normal signs>;..."
        public static string Describe(Collision collision)
        {
            Vector3 v = collision.relativeVelocity;
            string text = "rigidbody=" + Id(collision.rigidbody) + " collider=" + Id(collision.collider) +
                          " v=" + Sign(v.x) + Sign(v.y) + Sign(v.z) + " contacts=";
            foreach (ContactPoint contact in collision.contacts)
            {
                Vector3 n = contact.normal;
                text += Id(contact.thisCollider) + "/" + Id(contact.otherCollider) + "/" + Sign(n.x) + Sign(n.y) +
                        Sign(n.z) + ";";
            }
            return text;
        }

        // The point of the first contact, in whole units.
        public static string FirstPoint(Collision collision)
        {
            Vector3 p = collision.contacts[0].point;
            return (int)p.x + "," + (int)p.y + "," + (int)p.z;
        }
    }

    public class CollisionReporter : MonoBehaviour
    {
        void OnCollisionEnter(Collision collision)
        {
            Calls.Add("enter " + GetInstanceID() + " " + CollisionProbe.Describe(collision));
        }

        void OnTriggerEnter(Collider other)
        {
            Calls.Add("trigger " + GetInstanceID() + " " + other.GetInstanceID());
        }
    }
}
