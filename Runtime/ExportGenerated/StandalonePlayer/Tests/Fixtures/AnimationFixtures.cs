using System;
using System.Collections;
using System.Text;
using ZeltaEngine;

namespace TestGame
{
    // Builds a clip with an event at run time, attaches it to its game object's animation and plays it;
    // the event handler records what it was handed.
    public class AnimationDriver : MonoBehaviour
    {
        public static string log = "";
        static AnimationEvent s_Kept;
        static AnimationState s_KeptState;

        void Start()
        {
            log = "";
            AnimationClip clip = new AnimationClip();
            clip.name = "ramp";
            clip.SetCurve("", typeof(Transform), "m_LocalPosition.x",
                          new AnimationCurve(new Keyframe(0, 0, 1, 1), new Keyframe(2, 2, 1, 1)));
            AnimationEvent mark = new AnimationEvent();
            mark.time = 0.5f;
            mark.functionName = "OnMark";
            mark.stringParameter = "half";
            mark.intParameter = 7;
            mark.objectReferenceParameter = clip;
            clip.AddEvent(mark);
            mark.time = 1.9f; // the clip keeps its own copy
            animation.AddClip(clip, "ramp");
            log += "start " + animation.Play("ramp") + " " + animation.isPlaying + ";";
        }

        void OnMark(AnimationEvent evt)
        {
            s_Kept = evt;
            s_KeptState = evt.animationState;
            AnimationClip clip = evt.objectReferenceParameter as AnimationClip;
            log += "mark " + evt.time + " " + evt.stringParameter + " " + evt.intParameter + " " +
                   evt.animationState.name + " " + (s_KeptState == animation["ramp"]) + " " + clip.name + " " +
                   Outcome.Of(() => { evt.time = 3; }) + ";";
        }

        // After the handler returned, the event it kept no longer reaches the clip's event.
        public static string Kept() { return Outcome.Of(() => s_Kept.time.ToString()); }
        public static string Log() { return log; }
    }

    public class UnlistedBehaviour : MonoBehaviour
    {
    }

    public static class AnimationFixture
    {
        static AnimationClip Clip(string name, string attribute, float length)
        {
            AnimationClip clip = new AnimationClip();
            clip.name = name;
            clip.SetCurve("", typeof(Transform), attribute,
                          new AnimationCurve(new Keyframe(0, 0, 1, 1), new Keyframe(length, length, 1, 1)));
            return clip;
        }

        static string Names(Animation animation)
        {
            StringBuilder text = new StringBuilder();
            foreach (AnimationState state in animation)
                text.Append(text.Length == 0 ? "" : ",").Append(state.name);
            return text.ToString();
        }

        // States by enumeration and by name: one managed object per state, errors past either end.
        public static string States(Animation animation)
        {
            animation.AddClip(Clip("lift", "m_LocalPosition.y", 1), "lift");
            IEnumerator walk = animation.GetEnumerator();
            while (walk.MoveNext()) {}
            string past = Outcome.Of(() => { object state = walk.Current; });
            walk.Reset();
            string before = Outcome.Of(() => { object state = walk.Current; });
            return animation.GetClipCount() + " " + Names(animation) + " " + animation["lift"].name + " " +
                   object.ReferenceEquals(animation["ramp"], animation["ramp"]) + " " + (animation["none"] == null) +
                   " | " + past + " | " + before;
        }

        public static string PlayAndCrossFade(Animation animation)
        {
            animation.AddClip(Clip("lift", "m_LocalPosition.y", 1), "lift");
            StringBuilder text = new StringBuilder();
            text.Append(animation.Play("lift")).Append(" ").Append(animation.IsPlaying("lift")).Append(" ")
                .Append(animation["ramp"].enabled).Append(";");
            animation.CrossFade("ramp", 0.5f);
            text.Append(animation["ramp"].enabled).Append(" ").Append(animation["lift"].enabled).Append(";");
            animation.Blend("lift", 0.5f, 0);
            text.Append(animation["lift"].weight).Append(";");
            text.Append(animation.Play("missing")).Append(" ").Append(animation.CrossFadeQueued("missing") == null)
                .Append(";");
            AnimationState clone = animation.PlayQueued("lift", QueueMode.PlayNow);
            text.Append(clone.name).Append(" ").Append(animation.IsPlaying("lift")).Append(";");
            animation.Stop("lift");
            animation.Stop();
            text.Append(animation.isPlaying);
            return text.ToString();
        }

        // Poses the hierarchy as the ramp stands at the time, without advancing playback.
        public static string Sample(Animation animation, float time)
        {
            animation.Stop();
            AnimationState ramp = animation["ramp"];
            ramp.enabled = true;
            ramp.weight = 1;
            ramp.time = time;
            animation.Sample();
            return ramp.time + " " + ramp.normalizedTime + " " + ramp.length + " " + animation.transform.localPosition.x;
        }

        public static string StateProperties(Animation animation)
        {
            AnimationState ramp = animation["ramp"];
            StringBuilder text = new StringBuilder();
            ramp.speed = 2;
            text.Append(ramp.speed).Append(" ").Append(ramp.normalizedSpeed).Append(";");
            ramp.normalizedSpeed = 0.25f;
            text.Append(ramp.speed).Append(";");
            ramp.normalizedTime = 0.5f;
            text.Append(ramp.time).Append(";");
            ramp.layer = 3;
            ramp.blendMode = AnimationBlendMode.Additive;
            ramp.wrapMode = WrapMode.Loop;
            text.Append(ramp.layer).Append(" ").Append(ramp.blendMode).Append(" ").Append(ramp.wrapMode).Append(" ")
                .Append(ramp.clip.name).Append(";");
            ramp.name = "renamed";
            text.Append(animation["renamed"] == ramp).Append(" ").Append(animation["ramp"] == null);
            ramp.name = "ramp";
            return text.ToString();
        }

        // The bounds cross as they are: the managed Bounds has no members of its own yet.
        public static Bounds LocalBounds(Animation animation) { return animation.localBounds; }
        public static void SetLocalBounds(Animation animation, Bounds bounds) { animation.localBounds = bounds; }
        public static Bounds ClipBounds(AnimationClip clip) { return clip.localBounds; }
        public static void SetClipBounds(AnimationClip clip, Bounds bounds) { clip.localBounds = bounds; }

#pragma warning disable 618
        public static string Culling(Animation animation)
        {
            StringBuilder text = new StringBuilder();
            animation.cullingType = AnimationCullingType.BasedOnUserBounds;
            animation.animateOnlyIfVisible = false;
            text.Append(animation.cullingType).Append(" ");
            animation.animateOnlyIfVisible = true;
            text.Append(animation.cullingType).Append(" ").Append(animation.animateOnlyIfVisible);
            animation.cullingType = AnimationCullingType.AlwaysAnimate;
            return text.ToString();
        }
#pragma warning restore 618

        public static string Settings(Animation animation)
        {
            StringBuilder text = new StringBuilder();
            animation.playAutomatically = false;
            animation.wrapMode = WrapMode.PingPong;
            animation.animatePhysics = true;
            text.Append(animation.playAutomatically).Append(" ").Append(animation.wrapMode).Append(" ")
                .Append(animation["ramp"].wrapMode).Append(" ").Append(animation.animatePhysics).Append(";");
            animation.animatePhysics = false;
            animation.Stop();
            animation.clip = null;
            text.Append(animation.Play()).Append(" ");
            animation.clip = Clip("loose", "m_LocalPosition.z", 1);
            text.Append(animation.Play()).Append(" ");
            animation.clip = animation["ramp"].clip;
            text.Append(animation.clip.name).Append(" ").Append(animation.Play()).Append(" ").Append(animation.isPlaying);
            return text.ToString();
        }

        public static string ClipValues()
        {
            AnimationClip clip = Clip("values", "m_LocalPosition.x", 2);
            AnimationEvent late = new AnimationEvent();
            late.time = 3;
            clip.AddEvent(late);
            StringBuilder text = new StringBuilder();
            text.Append(clip.length).Append(" ").Append(clip.frameRate).Append(";");
            clip.wrapMode = WrapMode.Loop;
            clip.EnsureQuaternionContinuity();
            text.Append(clip.wrapMode).Append(";");
            clip.ClearCurves();
            text.Append(clip.length).Append(";");
            ZeltaEngine.Object.DestroyImmediate(clip);
            text.Append(Outcome.Of(() => clip.length.ToString()));
            return text.ToString();
        }

        public static string EventValues()
        {
            AnimationEvent evt = new AnimationEvent();
            StringBuilder text = new StringBuilder();
            text.Append(evt.time).Append(" [").Append(evt.functionName).Append("] [").Append(evt.stringParameter)
                .Append("] ").Append(evt.objectReferenceParameter == null).Append(" ").Append(evt.animationState == null)
                .Append(" ").Append(evt.messageOptions).Append(";");
#pragma warning disable 618
            evt.data = "shared";
            text.Append(evt.stringParameter).Append(";");
#pragma warning restore 618
            evt.floatParameter = 1.5f;
            evt.intParameter = -4;
            evt.messageOptions = SendMessageOptions.DontRequireReceiver;
            AnimationClip gone = new AnimationClip();
            ZeltaEngine.Object.DestroyImmediate(gone);
            evt.objectReferenceParameter = gone;
            text.Append(evt.floatParameter).Append(" ").Append(evt.intParameter).Append(" ").Append(evt.messageOptions)
                .Append(" ").Append(evt.objectReferenceParameter == null);
            return text.ToString();
        }

        // Bad arguments raise or log; a state whose clip went away leaves a twin that raises.
        public static string[] Errors(Animation animation, Transform child)
        {
            animation.AddClip(Clip("lift", "m_LocalPosition.y", 1), "lift");
            AnimationState lift = animation["lift"];
            AnimationClip clip = new AnimationClip();
            string[] outcomes = {
                Outcome.Of(() => animation.AddClip(null, "x")),
                Outcome.Of(() => animation.RemoveClip((AnimationClip)null)),
                Outcome.Of(() => lift.AddMixingTransform(null)),
                Outcome.Of(() => lift.RemoveMixingTransform(child)),
                Outcome.Of(() => clip.AddEvent(null)),
                Outcome.Of(() => clip.SetCurve("", null, "m_LocalPosition.x", new AnimationCurve())),
                Outcome.Of(() => clip.SetCurve("", typeof(UnlistedBehaviour), "speed", new AnimationCurve())),
                Outcome.Of(() => clip.SetCurve("", typeof(string), "Length", new AnimationCurve())),
                Outcome.Of(() => { lift.time = float.NaN; lift.speed = float.NaN; animation.Sample(); }),
                Outcome.Of(() => animation.CrossFade("lift", float.NaN)),
                Outcome.Of(() => animation.Rewind("")),
                Outcome.Of(() => animation.RemoveClip("lift")),
                Outcome.Of(() => lift.name),
            };
            ZeltaEngine.Object.DestroyImmediate(clip);
            return outcomes;
        }
    }
}
