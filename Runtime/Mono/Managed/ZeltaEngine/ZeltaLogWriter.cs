using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace ZeltaEngine
{
    // The scripts' console output (Console.Write and its kin), sent into the player's log.
    internal sealed class ZeltaLogWriter : TextWriter
    {
        public override Encoding Encoding { get { return Encoding.UTF8; } }

        public override void Write(char value) { WriteStringToZeltaLog(value.ToString()); }
        public override void Write(string value) { WriteStringToZeltaLog(value); }
        public override void Write(char[] buffer, int index, int count)
        {
            WriteStringToZeltaLog(new string(buffer, index, count));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void WriteStringToZeltaLog(string message);
    }
}
