using System;
using ZeltaEngine;

namespace TestGame
{
    public static class InputFixture
    {
        public static string Key(int key) { return Outcome.Of(() => Input.GetKey((KeyCode)key)); }
        // Every code the KeyCode enum names, in ascending order.
        public static int[] KeyCodes() { return (int[])System.Enum.GetValues(typeof(KeyCode)); }
        public static string KeyCodeName(int key) { return ((KeyCode)key).ToString(); }
        public static string KeyDown(int key) { return Outcome.Of(() => Input.GetKeyDown((KeyCode)key)); }
        public static string KeyUp(int key) { return Outcome.Of(() => Input.GetKeyUp((KeyCode)key)); }
        public static string KeyNamed(string name) { return Outcome.Of(() => Input.GetKey(name)); }
        public static string MouseButton(int button) { return Outcome.Of(() => Input.GetMouseButton(button)); }
        public static float Axis(string name) { return Input.GetAxis(name); }
        public static string Touch(int index) { return Outcome.Of(() => { Input.GetTouch(index); }); }
        public static string AccelerationEvent(int index)
        {
            return Outcome.Of(() => { Input.GetAccelerationEvent(index); });
        }

        // Touch's private lookup of an engine object by address, with an address a script made up.
        public static string TouchObjectAt(long address)
        {
            System.Reflection.MethodInfo lookup = typeof(ZeltaEngine.Touch).GetMethod(
                "Internal_GetPtr", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
            object found = lookup.Invoke(null, new object[] {new IntPtr(address)});
            return found == null ? "null" : "object";
        }

        // Mouse position, touch count, acceleration and gyro attitude in one array.
        public static float[] Devices()
        {
            Vector3 mouse = Input.mousePosition;
            Vector3 acceleration = Input.acceleration;
            Quaternion attitude = Input.gyro.attitude;
            return new float[] {mouse.x, mouse.y, mouse.z, Input.touchCount, acceleration.x, acceleration.y,
                                acceleration.z, attitude.x, attitude.y, attitude.z, attitude.w,
                                Input.location.isEnabledByUser ? 1 : 0, (float)Input.location.lastData.timestamp};
        }
    }
}
