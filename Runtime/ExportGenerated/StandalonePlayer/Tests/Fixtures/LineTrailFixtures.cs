using System;
using ZeltaEngine;

namespace TestGame
{
    // Lines and trails as scripts shape them, on renderers the test builds natively; each answers with a text.
    public static class LineTrailFixture
    {
        // Three points, widths and colours; then a negative count and an index past the points, both refused.
        public static string ShapeLine(LineRenderer line)
        {
            line.SetVertexCount(3);
            line.SetPosition(2, new Vector3(1, 2, 3));
            line.SetWidth(0.5f, 2);
            line.SetColors(new Color(1, 0, 0, 1), new Color(0, 0, 1, 0.5f));
            line.useWorldSpace = false;
            line.SetPosition(3, new Vector3(9, 9, 9));
            return line.useWorldSpace.ToString();
        }

        public static string RefuseNegativeCount(LineRenderer line)
        {
            line.SetVertexCount(-1);
            return "done";
        }

        public static string Trail(TrailRenderer trail)
        {
            trail.time = 2.5f;
            trail.startWidth = 0.25f;
            trail.endWidth = 0.75f;
            trail.autodestruct = true;
            return trail.time + " " + trail.startWidth + " " + trail.endWidth + " " + trail.autodestruct;
        }

        public static string Destroyed(LineRenderer line)
        {
            try
            {
                line.SetVertexCount(2);
                return "no exception";
            }
            catch (NullReferenceException)
            {
                return "NullReferenceException";
            }
        }
    }
}
