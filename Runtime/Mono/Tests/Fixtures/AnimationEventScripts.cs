// Receivers of animation events: each method records what it received in Calls.
using System.Collections;
using ZeltaEngine;

namespace TestGame
{
    public enum EventSide { Left, Right, Back }

    public class AnimationEventReceiver : MonoBehaviour
    {
        void Plain() { Calls.Add("Plain"); }
        void WithFloat(float value) { Calls.Add("WithFloat:" + (value == 0.25f)); }
        void WithInt(int value) { Calls.Add("WithInt:" + value); }
        void WithString(string value) { Calls.Add("WithString:" + value); }
        void WithEnum(EventSide side) { Calls.Add("WithEnum:" + side); }
        void WithObject(Transform target) { Calls.Add("WithObject:" + (target != null)); }
        void WithEvent(AnimationEvent e) { Calls.Add("WithEvent:" + (e != null)); }
        void TwoInts(int a, int b) { Calls.Add("TwoInts"); }
        IEnumerator Routine()
        {
            Calls.Add("Routine.Begin");
            yield return null;
            Calls.Add("Routine.End");
        }
    }

    public class SecondAnimationEventReceiver : MonoBehaviour
    {
        void Plain() { Calls.Add("Second.Plain"); }
    }
}
