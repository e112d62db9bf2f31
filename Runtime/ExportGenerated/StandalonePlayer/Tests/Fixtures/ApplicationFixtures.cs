using System;
using System.Reflection;
using ZeltaEngine;

namespace TestGame
{
    public static class ApplicationFixture
    {
        public static void Quit() { Application.Quit(); }
        public static void QuitThenCancel() { Application.Quit(); Application.CancelQuit(); }
        public static AsyncOperation LoadByIndex(int index) { return Application.LoadLevelAsync(index); }
        public static AsyncOperation LoadByName(string name) { return Application.LoadLevelAsync(name); }

        public static void CommitSuicide(int mode)
        {
            typeof(Application).GetMethod("CommitSuicide", BindingFlags.NonPublic | BindingFlags.Static)
                .Invoke(null, new object[] {mode});
        }

        // Progress of -1, of levelCount and of a name; whether 0 and every level can be loaded.
        public static float[] Streaming()
        {
            int count = Application.levelCount;
            return new float[] {Application.GetStreamProgressForLevel(-1), Application.GetStreamProgressForLevel(count),
                                Application.GetStreamProgressForLevel(count - 1),
                                Application.GetStreamProgressForLevel("Anything"),
                                Application.HasUserAuthorization(0) ? 1 : 0, Application.CanStreamedLevelBeLoaded(count) ? 1 : 0};
        }

        public static int SetPriority(AsyncOperation operation, int priority)
        {
            operation.priority = priority;
            return operation.priority;
        }

        public static string PriorityOfNothing()
        {
            return Outcome.Of(() => new AsyncOperation().priority == 0);
        }

        public static string Version() { return Application.zeltaVersion; }
    }
}
