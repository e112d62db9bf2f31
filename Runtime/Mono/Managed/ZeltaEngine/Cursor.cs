// The mouse cursor made from a texture.
using System.Runtime.CompilerServices;

namespace ZeltaEngine
{
    public enum CursorMode
    {
        // A cursor of the system, built from the texture's pixels.
        Auto = 0,
        // The engine draws the texture over each frame.
        ForceSoftware = 1
    }

    public sealed class Cursor
    {
        // Null texture: the default cursor. The hot spot is in pixels from the texture's top-left corner.
        public static void SetCursor(Texture2D texture, Vector2 hotspot, CursorMode cursorMode)
        {
            INTERNAL_CALL_SetCursor(texture, ref hotspot, cursorMode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetCursor(Texture2D texture, ref Vector2 hotspot, CursorMode cursorMode);
    }
}
