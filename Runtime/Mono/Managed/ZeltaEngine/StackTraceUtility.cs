using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace ZeltaEngine
{
    // Script stack traces in the engine's form: one frame a line, "Namespace.Class:Method(Types)", then
    // " (at file:line)" when the frame's source is known, file names relative to the project folder.
    public static class StackTraceUtility
    {
        private static string s_ProjectFolder = "";

        internal static void SetProjectFolder(string folder)
        {
            s_ProjectFolder = folder != null ? folder.Replace('\\', '/') : "";
        }

        // The caller's stack.
        public static string ExtractStackTrace()
        {
            return ExtractFormattedStackTrace(new StackTrace(1, true));
        }

        // "<Type>: <message>" of the exception and the stacks of it and its inner exceptions.
        internal static void ExtractStringFromExceptionInternal(object exceptionObject, out string message,
                                                                out string stackTrace)
        {
            Exception exception = exceptionObject as Exception;
            if (exception == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with null exception");
            message = Describe(exception);
            StringBuilder trace = new StringBuilder();
            for (Exception current = exception; current != null; current = current.InnerException)
            {
                if (current != exception)
                    trace.Append("Rethrow as ").Append(Describe(current)).Append('\n');
                trace.Append(ExtractFormattedStackTrace(new StackTrace(current, true)));
            }
            stackTrace = trace.ToString();
        }

        // Drops the engine's own plumbing frames when asked and makes file names project-relative.
        internal static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            if (oldString == null)
                return string.Empty;
            StringBuilder result = new StringBuilder(oldString.Length);
            foreach (string line in oldString.Split('\n'))
            {
                if (line.Length == 0)
                    continue;
                if (stripEngineInternalInformation && IsPlumbing(line))
                    continue;
                result.Append(StripProjectFolder(line)).Append('\n');
            }
            return result.ToString();
        }

        private static bool IsPlumbing(string line)
        {
            return line.StartsWith("ZeltaEngine.StackTraceUtility:") || line.StartsWith("ZeltaEngine.SetupCoroutine:") ||
                   line.StartsWith("System.Reflection.");
        }

        private static string StripProjectFolder(string line)
        {
            int at = line.IndexOf("(at ");
            if (at < 0 || s_ProjectFolder.Length == 0)
                return line;
            int file = at + 4;
            if (string.CompareOrdinal(line, file, s_ProjectFolder, 0, s_ProjectFolder.Length) != 0)
                return line;
            return line.Substring(0, file) + line.Substring(file + s_ProjectFolder.Length);
        }

        private static string Describe(Exception exception)
        {
            string message = exception.Message;
            return message != null && message.Length > 0 ? exception.GetType().Name + ": " + message
                                                          : exception.GetType().Name;
        }

        private static string ExtractFormattedStackTrace(StackTrace stackTrace)
        {
            StringBuilder result = new StringBuilder(255);
            for (int i = 0; i < stackTrace.FrameCount; i++)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null || method.DeclaringType == null)
                    continue;
                Type type = method.DeclaringType;
                if (type.Namespace != null && type.Namespace.Length > 0)
                    result.Append(type.Namespace).Append('.');
                result.Append(type.Name).Append(':').Append(method.Name).Append('(');
                ParameterInfo[] parameters = method.GetParameters();
                for (int j = 0; j < parameters.Length; j++)
                {
                    if (j > 0)
                        result.Append(", ");
                    result.Append(parameters[j].ParameterType.Name);
                }
                result.Append(')');
                string file = frame.GetFileName();
                if (file != null && file.Length > 0)
                {
                    result.Append(" (at ").Append(file.Replace('\\', '/')).Append(':')
                          .Append(frame.GetFileLineNumber()).Append(')');
                }
                result.Append('\n');
            }
            return result.ToString();
        }
    }
}
