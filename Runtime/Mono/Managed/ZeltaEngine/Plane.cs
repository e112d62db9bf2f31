using System.Runtime.InteropServices;

namespace ZeltaEngine
{
    // A plane: a unit normal and the signed distance of the origin; a point with a negative distance is
    // behind.
    [StructLayout(LayoutKind.Sequential)]
    public struct Plane
    {
        private Vector3 m_Normal;
        private float m_Distance;

        public Plane(Vector3 inNormal, float d)
        {
            m_Normal = inNormal.normalized;
            m_Distance = d;
        }

        public Plane(Vector3 inNormal, Vector3 inPoint)
        {
            m_Normal = inNormal.normalized;
            m_Distance = -Vector3.Dot(m_Normal, inPoint);
        }

        // The plane through three points, facing where they run clockwise.
        public Plane(Vector3 a, Vector3 b, Vector3 c)
        {
            m_Normal = Vector3.Cross(b - a, c - a).normalized;
            m_Distance = -Vector3.Dot(m_Normal, a);
        }

        public Vector3 normal { get { return m_Normal; } set { m_Normal = value; } }
        public float distance { get { return m_Distance; } set { m_Distance = value; } }

        public void SetNormalAndPosition(Vector3 inNormal, Vector3 inPoint) { this = new Plane(inNormal, inPoint); }
        public void Set3Points(Vector3 a, Vector3 b, Vector3 c) { this = new Plane(a, b, c); }

        public float GetDistanceToPoint(Vector3 inPt) { return Vector3.Dot(m_Normal, inPt) + m_Distance; }
        public bool GetSide(Vector3 inPt) { return GetDistanceToPoint(inPt) > 0f; }
        public bool SameSide(Vector3 inPt0, Vector3 inPt1) { return GetSide(inPt0) == GetSide(inPt1); }

        // Whether the ray meets the plane in front of its origin, and at what distance. A ray parallel to
        // the plane misses with enter 0; one that meets it behind gives the negative distance and false.
        public bool Raycast(Ray ray, out float enter)
        {
            float along = Vector3.Dot(ray.direction, m_Normal);
            float towards = -Vector3.Dot(ray.origin, m_Normal) - m_Distance;
            if (Mathf.Approximately(along, 0f))
            {
                enter = 0f;
                return false;
            }
            enter = towards / along;
            return enter > 0f;
        }

        public override string ToString() { return ToString("F1"); }

        public string ToString(string format)
        {
            return "(normal:" + m_Normal.ToString(format) + ", distance:" + Invariant.Format(m_Distance, format) + ")";
        }
    }
}
