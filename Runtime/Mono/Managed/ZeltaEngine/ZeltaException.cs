using System;

namespace ZeltaEngine
{
    // Raised by the engine for misuse of its functions.
    [Serializable]
    public class ZeltaException : SystemException
    {
        public ZeltaException() : base("A Zelta Runtime error occurred!") {}
        public ZeltaException(string message) : base(message) {}
        public ZeltaException(string message, Exception innerException) : base(message, innerException) {}
    }
}
