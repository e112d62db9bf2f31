using System.Reflection;
using ZeltaEngine;

namespace TestGame
{
    // Frustum planes and the box test as a script uses them.
    public static class GeometryUtilityFixture
    {
        static Matrix4x4 Identity()
        {
            Matrix4x4 m = new Matrix4x4();
            m.m00 = m.m11 = m.m22 = m.m33 = 1;
            return m;
        }

        // The identity's clip volume is the cube -1..1: a box at the origin is inside, one at x = 5 is not.
        public static string IdentityFrustum()
        {
            Plane[] planes = GeometryUtility.CalculateFrustumPlanes(Identity());
            Vector3 unit = new Vector3(0.5f, 0.5f, 0.5f);
            return planes.Length + " " + planes[0].normal.x + " " + planes[0].distance + " " +
                   GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(0, 0, 0), unit)) + " " +
                   GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(5, 0, 0), unit));
        }

        // Planes that all face +x but the last, which faces -x and lies at x = 3: only it excludes a box at
        // x = 10, so the test must reach it.
        public static bool LastOfMany(int count)
        {
            Plane[] planes = new Plane[count];
            for (int i = 0; i < count - 1; ++i)
                planes[i] = new Plane(new Vector3(1, 0, 0), 100);
            planes[count - 1] = new Plane(new Vector3(-1, 0, 0), 3);
            return GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(10, 0, 0), new Vector3(1, 1, 1)));
        }

        public static string ExtractInto(int length)
        {
            MethodInfo extract = typeof(GeometryUtility).GetMethod("Internal_ExtractPlanes",
                                                                   BindingFlags.NonPublic | BindingFlags.Static);
            try
            {
                extract.Invoke(null, new object[] { length < 0 ? null : new Plane[length], Identity() });
                return "ok";
            }
            catch (TargetInvocationException exception)
            {
                return exception.InnerException.GetType().Name;
            }
        }
    }
}
