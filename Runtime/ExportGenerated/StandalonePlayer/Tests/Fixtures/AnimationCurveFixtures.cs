using System;
using System.Reflection;
using System.Text;
using ZeltaEngine;

namespace TestGame
{
    public static class CurveFixture
    {
        static string Times(AnimationCurve curve)
        {
            StringBuilder text = new StringBuilder();
            foreach (Keyframe key in curve.keys)
                text.Append(text.Length == 0 ? "" : " ").Append(key.time);
            return text.ToString();
        }

        // Keys set out of order come back sorted, as copies: changing the array changes nothing.
        public static string SetKeysSorts()
        {
            AnimationCurve curve = new AnimationCurve();
            Keyframe[] keys = {new Keyframe(1, 10), new Keyframe(0, 0), new Keyframe(2, 40)};
            curve.keys = keys;
            keys[0].time = 7;
            Keyframe[] copy = curve.keys;
            copy[1].value = 99;
            return curve.length + " [" + Times(curve) + "] " + curve[1].value + " " + curve.Evaluate(1) + " " +
                   new AnimationCurve(new Keyframe(3, 1), new Keyframe(-1, 2)).keys[0].time + " " +
                   new AnimationCurve().keys.Length;
        }

        // NaN times from a script sort after every number, and nothing is lost.
        public static string NaNKeysSortLast()
        {
            AnimationCurve curve = new AnimationCurve();
            curve.keys = new Keyframe[] {new Keyframe(float.NaN, 1), new Keyframe(2, 0), new Keyframe(float.NaN, 3),
                                         new Keyframe(-1, 5), new Keyframe(0, 4)};
            return Times(curve) + " " + curve.Evaluate(float.NaN).GetType().Name;
        }

        public static string Editing()
        {
            AnimationCurve curve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(2, 2));
            int added = curve.AddKey(1, 5);
            int twice = curve.AddKey(1, 6);
            int exact = curve.AddKey(new Keyframe(3, 1, 0.5f, 0.25f));
            int moved = curve.MoveKey(0, new Keyframe(2.5f, 7));
            curve.RemoveKey(0);
            curve.SmoothTangents(0, 0);
            return added + " " + twice + " " + exact + " " + moved + " [" + Times(curve) + "] " + curve[2].outTangent;
        }

        // What each bad index and a curve without its native record raise.
        public static string[] Errors()
        {
            AnimationCurve curve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1), new Keyframe(2, 0));
            AnimationCurve empty = new AnimationCurve();
            FieldInfo pointer = typeof(AnimationCurve).GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance);
            object record = pointer.GetValue(empty);
            pointer.SetValue(empty, IntPtr.Zero);
            string[] outcomes = {
                Outcome.Of(() => curve[3].time.ToString()),
                Outcome.Of(() => curve[-1].time.ToString()),
                Outcome.Of(() => curve.MoveKey(-1, new Keyframe(5, 5)).ToString()),
                Outcome.Of(() => curve.RemoveKey(3)),
                Outcome.Of(() => curve.SmoothTangents(7, 0)),
                Outcome.Of(() => empty[-1].time.ToString()),
                Outcome.Of(() => empty[0].time.ToString()),
                Outcome.Of(() => empty.Evaluate(0).ToString()),
                Outcome.Of(() => empty.keys = null),
                curve.length.ToString(),
            };
            pointer.SetValue(empty, record);
            return outcomes;
        }

        // Each wrap mode written to both ends, as read back, and the value one loop past the end.
        public static string WrapModes(int mode)
        {
            AnimationCurve curve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1));
            curve.preWrapMode = (WrapMode)mode;
            curve.postWrapMode = (WrapMode)mode;
            return (int)curve.preWrapMode + " " + (int)curve.postWrapMode + " " + curve.Evaluate(1.5f);
        }
    }
}
