using System;
using System.Collections;
using ZeltaEngine;

namespace TestGame
{
    public class CountingBehaviour : MonoBehaviour
    {
        public static int updates;

        void Update()
        {
            ++updates;
        }

        IEnumerator Waiting()
        {
            yield return null;
        }
    }

    // Counts its invoked calls and its coroutine's resumptions.
    public class DelayedCounter : MonoBehaviour
    {
        public static int invoked;
        public static int resumed;

        public static int listed;

        void Ping()
        {
            ++invoked;
        }

        void Update()
        {
            listed = GetComponents(typeof(Component)).Length;
        }

        public static int waitedForNaN;

        IEnumerator WaitingForNaN()
        {
            yield return new WaitForSeconds(float.NaN);
            ++waitedForNaN;
        }

        IEnumerator Resuming()
        {
            while (true)
            {
                yield return null;
                listed = GetComponents(typeof(Component)).Length;
                ++resumed;
            }
        }
    }

    public static class BehaviourFixture
    {
        public static int Updates() { return CountingBehaviour.updates; }
        public static string Enabled(Behaviour behaviour) { return Outcome.Of(() => behaviour.enabled); }
        public static string SetEnabled(Behaviour behaviour, bool value)
        {
            return Outcome.Of(() => { behaviour.enabled = value; });
        }
        public static string UseGUILayout(MonoBehaviour behaviour) { return Outcome.Of(() => behaviour.useGUILayout); }
        public static string StartNullRoutine(MonoBehaviour behaviour)
        {
            return Outcome.Of(() => { behaviour.StartCoroutine_Auto(null); });
        }
        public static string StartNullName(MonoBehaviour behaviour)
        {
            return Outcome.Of(() => { behaviour.StartCoroutine((string)null, null); });
        }
        // The managed Coroutine lets go of the engine's record at once, as its finalizer would, so that
        // nothing waits for the collector when the test ends.
        public static string StartByName(MonoBehaviour behaviour, string name)
        {
            return Outcome.Of(() => {
                Coroutine coroutine = behaviour.StartCoroutine(name, null);
                if (coroutine == null)
                    return false;
                typeof(Coroutine)
                    .GetMethod("ReleaseCoroutine", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance)
                    .Invoke(coroutine, null);
                GC.SuppressFinalize(coroutine);
                return true;
            });
        }
        public static string StopByName(MonoBehaviour behaviour, string name)
        {
            return Outcome.Of(() => { behaviour.StopCoroutine(name); });
        }
        public static string InvokeLater(MonoBehaviour behaviour, string name)
        {
            return Outcome.Of(() => { behaviour.Invoke(name, 5); return behaviour.IsInvoking(name) && behaviour.IsInvoking(); });
        }
        public static string InvokeNull(MonoBehaviour behaviour, float time)
        {
            return Outcome.Of(() => { behaviour.Invoke(null, time); });
        }
        public static string InvokeRepeatingNull(MonoBehaviour behaviour)
        {
            return Outcome.Of(() => { behaviour.InvokeRepeating(null, 1, 1); });
        }
        public static string IsInvokingNull(MonoBehaviour behaviour)
        {
            return Outcome.Of(() => behaviour.IsInvoking(null));
        }
        // A lone surrogate in the name: queued, asked for and cancelled like any other name.
        public static string InvokeLoneSurrogate(MonoBehaviour behaviour)
        {
            return Outcome.Of(() => {
                behaviour.Invoke("Ping\uD800", 5);
                bool queued = behaviour.IsInvoking("Ping\uD800");
                behaviour.CancelInvoke("x");
                bool kept = behaviour.IsInvoking("Ping\uD800");
                behaviour.CancelInvoke("Ping\uD800");
                return queued && kept && !behaviour.IsInvoking() && behaviour.StartCoroutine("Ping\uD800", null) == null;
            });
        }
        public static string CancelByName(MonoBehaviour behaviour, string name)
        {
            return Outcome.Of(() => { behaviour.CancelInvoke(name); return behaviour.IsInvoking(); });
        }
        public static string StartResuming(MonoBehaviour behaviour)
        {
            return StartByName(behaviour, "Resuming");
        }
        public static int[] DelayedCounts()
        {
            return new int[] {DelayedCounter.invoked, DelayedCounter.resumed, DelayedCounter.waitedForNaN};
        }
        public static string StartWaitingForNaN(MonoBehaviour behaviour)
        {
            return StartByName(behaviour, "WaitingForNaN");
        }
        public static int ComponentCount(Component component) { return component.GetComponents(typeof(Component)).Length; }
        public static string CancelAll(MonoBehaviour behaviour)
        {
            return Outcome.Of(() => { behaviour.CancelInvoke(); return behaviour.IsInvoking(); });
        }
    }
}
