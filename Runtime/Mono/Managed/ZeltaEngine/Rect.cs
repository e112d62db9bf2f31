using System.Runtime.InteropServices;

namespace ZeltaEngine
{
    // A 2D rectangle: its corner of smallest x and y and its size (GUI and screen space).
    [StructLayout(LayoutKind.Sequential)]
    public struct Rect
    {
        private float m_XMin;
        private float m_YMin;
        private float m_Width;
        private float m_Height;

        public Rect(float left, float top, float width, float height)
        {
            m_XMin = left;
            m_YMin = top;
            m_Width = width;
            m_Height = height;
        }

        public Rect(Rect source) : this(source.x, source.y, source.width, source.height) {}

        public static Rect MinMaxRect(float left, float top, float right, float bottom)
        {
            return new Rect(left, top, right - left, bottom - top);
        }

        public void Set(float left, float top, float width, float height) { this = new Rect(left, top, width, height); }

        public float x { get { return m_XMin; } set { m_XMin = value; } }
        public float y { get { return m_YMin; } set { m_YMin = value; } }
        public float width { get { return m_Width; } set { m_Width = value; } }
        public float height { get { return m_Height; } set { m_Height = value; } }

        public Vector2 position
        {
            get { return new Vector2(m_XMin, m_YMin); }
            set { m_XMin = value.x; m_YMin = value.y; }
        }

        public Vector2 size
        {
            get { return new Vector2(m_Width, m_Height); }
            set { m_Width = value.x; m_Height = value.y; }
        }

        public Vector2 center
        {
            get { return new Vector2(m_XMin + m_Width / 2f, m_YMin + m_Height / 2f); }
            set { m_XMin = value.x - m_Width / 2f; m_YMin = value.y - m_Height / 2f; }
        }

        // Moving one edge keeps the opposite edge in place.
        public float xMin
        {
            get { return m_XMin; }
            set { float oldXMax = xMax; m_XMin = value; m_Width = oldXMax - m_XMin; }
        }

        public float yMin
        {
            get { return m_YMin; }
            set { float oldYMax = yMax; m_YMin = value; m_Height = oldYMax - m_YMin; }
        }

        public float xMax { get { return m_XMin + m_Width; } set { m_Width = value - m_XMin; } }
        public float yMax { get { return m_YMin + m_Height; } set { m_Height = value - m_YMin; } }

        public Vector2 min
        {
            get { return new Vector2(xMin, yMin); }
            set { xMin = value.x; yMin = value.y; }
        }

        public Vector2 max
        {
            get { return new Vector2(xMax, yMax); }
            set { xMax = value.x; yMax = value.y; }
        }

        // Left and top edges inside, right and bottom edges outside.
        public bool Contains(Vector2 point)
        {
            return point.x >= m_XMin && point.x < xMax && point.y >= m_YMin && point.y < yMax;
        }

        public bool Contains(Vector3 point) { return Contains(new Vector2(point.x, point.y)); }

        public bool Overlaps(Rect other)
        {
            return other.xMax > xMin && other.xMin < xMax && other.yMax > yMin && other.yMin < yMax;
        }

        public static bool operator ==(Rect lhs, Rect rhs)
        {
            return lhs.x == rhs.x && lhs.y == rhs.y && lhs.width == rhs.width && lhs.height == rhs.height;
        }

        public static bool operator !=(Rect lhs, Rect rhs) { return !(lhs == rhs); }

        public override bool Equals(object other)
        {
            if (!(other is Rect))
                return false;
            Rect r = (Rect)other;
            return x.Equals(r.x) && y.Equals(r.y) && width.Equals(r.width) && height.Equals(r.height);
        }

        public override int GetHashCode()
        {
            return x.GetHashCode() ^ (width.GetHashCode() << 2) ^ (y.GetHashCode() >> 2) ^ (height.GetHashCode() >> 1);
        }

        public override string ToString() { return ToString("F2"); }

        public string ToString(string format)
        {
            return "(x:" + Invariant.Format(x, format) + ", y:" + Invariant.Format(y, format) + ", width:" +
                   Invariant.Format(width, format) + ", height:" + Invariant.Format(height, format) + ")";
        }
    }
}
