using System;
using System.Globalization;
using System.Threading;

namespace ZeltaEngine
{
    // Run once after the assemblies are loaded, before any script.
    internal static class ClassLibraryInitializer
    {
        // Scripts format and parse numbers the same way on every machine.
        private static void Init()
        {
            Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
            // Console output goes where the engine's own lines go: into the log.
            Console.SetOut(new ZeltaLogWriter());
        }
    }
}
