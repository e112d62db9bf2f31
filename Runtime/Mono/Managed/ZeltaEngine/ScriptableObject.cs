using System.Runtime.InteropServices;

namespace ZeltaEngine
{
    // The base of script classes whose instances live as assets, without a game object.
    [StructLayout(LayoutKind.Sequential)]
    public class ScriptableObject : Object
    {
    }
}
