using ZeltaEngine;

namespace TestGame
{
    // The static batching benchmark's script side: the rocks below a root combined as a game would.
    public static class StaticBatchingBenchmark
    {
        public static void Combine(GameObject root)
        {
            StaticBatchingUtility.Combine(root);
        }
    }
}
