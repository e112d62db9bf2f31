using ZeltaEngine;

namespace TestGame
{
    public static class SystemInfoFixture
    {
        public static string DeviceUniqueIdentifier() { return SystemInfo.deviceUniqueIdentifier; }
    }
}
