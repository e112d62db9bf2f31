using ZeltaEngine;

namespace TestGame
{
    // An occlusion area's box and a portal's open flag as a script sets and reads them.
    public static class OcclusionComponentFixture
    {
        public static string SetBox(OcclusionArea area, float x, float y, float z)
        {
            return Outcome.Of(() =>
            {
                area.center = new Vector3(x, y, z);
                area.size = new Vector3(z, y, x);
                return area.center.x + " " + area.size.x;
            });
        }

        public static string SetOpen(OcclusionPortal portal, bool open)
        {
            return Outcome.Of(() =>
            {
                portal.open = open;
                return portal.open.ToString();
            });
        }
    }
}
