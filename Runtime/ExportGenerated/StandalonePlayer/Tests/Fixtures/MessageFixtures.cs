using System;
using System.Collections;
using System.Text;
using ZeltaEngine;

namespace TestGame
{
    // What the message receivers below heard, in order.
    public static class Heard
    {
        public static StringBuilder text = new StringBuilder();
        public static void Add(string what) { text.Append(what).Append(';'); }
        public static string Take() { string result = text.ToString(); text.Length = 0; return result; }
    }

    public class StayOnly : MonoBehaviour { void OnCollisionStay(Collision collision) {} }
    public class EnterOnly : MonoBehaviour { void OnCollisionEnter(Collision collision) {} }
    public class WillRender : MonoBehaviour { void OnWillRenderObject() {} }
    public class AnimatorMove : MonoBehaviour { void OnAnimatorMove() {} }
    public class AnimatorIK : MonoBehaviour { void OnAnimatorIK(int layer) {} }

    public class MessageReceivers : MonoBehaviour
    {
        void OnAnimatorIK(int layer) { Heard.Add(layer == 7 ? "ik 7" : "ik other"); }
        void OnApplicationPause(bool paused) { Heard.Add(paused ? "pause true" : "pause false"); }
        void OnJointBreak(float force) { Heard.Add(force == 2.5f ? "break 2.5" : "break other"); }
        void OnWillRenderObject() { Heard.Add("will render"); }
        void OnControllerColliderHit(Collider hit) { Heard.Add(hit == null ? "hit null" : "hit collider"); }
        void OnRenderObject() { Heard.Add("render object"); }
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Heard.Add(source != null && destination == null ? "image source" : "image other");
        }

        IEnumerator OnAnimatorMove()
        {
            Heard.Add("move begins");
            yield return null;
            Heard.Add("move resumed");
        }
    }
}
