using System.Collections;
using System.Threading;
using ZeltaEngine;

namespace TestGame
{
    // Holds engine objects the way games do, for the unload pass's script roots.
    public class AssetHolder : MonoBehaviour
    {
        private static ZeltaEngine.Object s_Held;
        private static ScriptableObject s_HeldScriptable;
        private ZeltaEngine.Object m_Held;
        private ZeltaEngine.Object m_Dropped;
        private ZeltaEngine.Object[] m_HeldAll;

        public static void HoldInField(AssetHolder holder, ZeltaEngine.Object target) { holder.m_Held = target; }
        public static void HoldAllInField(AssetHolder holder, ZeltaEngine.Object[] targets) { holder.m_HeldAll = targets; }
        public static void HoldInStatic(ZeltaEngine.Object target) { s_Held = target; }
        public static void HoldScriptableInStatic(ScriptableObject target) { s_HeldScriptable = target; }
        // Held, then the field is nulled.
        public static void Drop(AssetHolder holder, ZeltaEngine.Object target)
        {
            holder.m_Dropped = target;
            holder.m_Dropped = null;
        }

        // The object lives only in the coroutine's local, a field of its enumerator.
        IEnumerator HoldInLocal(ZeltaEngine.Object target)
        {
            ZeltaEngine.Object local = target;
            while (true)
                yield return local;
        }
    }

    // A scriptable object counts its OnDisable calls.
    public class DisableCounter : ScriptableObject
    {
        private static int s_Disables;
        void OnDisable() { s_Disables++; }
        public static int Disables() { return s_Disables; }
    }

    // A thread that keeps making the only path to an object anew and collecting, so that the path moves.
    public static class CollectingThread
    {
        private static object[] s_Churn;
        private static volatile bool s_Stop;
        private static Thread s_Thread;

        public static void Start(ZeltaEngine.Object target)
        {
            s_Churn = new object[] { target };
            s_Stop = false;
            s_Thread = new Thread(Churn);
            s_Thread.Start();
        }

        public static int Stop()
        {
            s_Stop = true;
            s_Thread.Join();
            s_Churn = null;
            return System.GC.CollectionCount(0);
        }

        static void Churn()
        {
            byte[][] garbage = new byte[64][];
            int next = 0;
            while (!s_Stop)
            {
                for (int i = 0; i < 64; i++)
                    garbage[(next++) % garbage.Length] = new byte[1024];
                s_Churn = new object[] { s_Churn[0] };
                System.GC.Collect(0);
                // Collections back to back starve the passes: each call of theirs into the runtime waits
                // for the collection in progress, so a sanitizer build's hundred passes took minutes.
                Thread.Sleep(1);
            }
        }
    }
}
