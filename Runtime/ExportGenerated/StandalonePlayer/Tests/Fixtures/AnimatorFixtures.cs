using System;
using System.Reflection;
using ZeltaEngine;

namespace TestGame
{
    // The Animator as scripts drive it, on an animator the test builds natively (a generic avatar and a
    // controller with the parameters Speed (float), Jump (bool), Count (int) and Aim (vector)); each
    // answers with a text.
    public static class AnimatorFixture
    {
        public static int[] Hashes()
        {
            return new int[] { Animator.StringToHash(""), Animator.StringToHash(null), Animator.StringToHash("Speed"),
                               Animator.StringToHash("L\u00e4ufer"), Animator.StringToHash("LeftFoot.WeightT") };
        }

        // Each kind set by name or hash and read back the other way.
        public static string Parameters(Animator animator)
        {
            animator.SetFloat("Speed", 0.75f);
            animator.SetInteger(Animator.StringToHash("Count"), 7);
            animator.SetBool("Jump", false);
            animator.SetVector("Aim", new Vector3(1, 2, 3));
            Vector3 aim = animator.GetVector(Animator.StringToHash("Aim"));
            return animator.GetFloat(Animator.StringToHash("Speed")) + " " + animator.GetInteger("Count") + " " +
                   animator.GetBool(Animator.StringToHash("Jump")) + " " + aim.x + "," + aim.y + "," + aim.z + " " +
                   animator.IsParameterControlledByCurve("Speed");
        }

        // A missing name, a type mismatch by hash and a curve query on a missing name: zero answers, reported.
        public static string Refusals(Animator animator)
        {
            animator.SetFloat("Missing", 1);
            float jump = animator.GetFloat(Animator.StringToHash("Jump"));
            bool speed = animator.GetBool("Speed");
            Vector3 none = animator.GetVector("Nothing");
            return jump + " " + speed + " " + none.x + " " + animator.IsParameterControlledByCurve("Missing");
        }

        // Damped towards 1 from 0: one step moves part of the way.
        public static float Damp(Animator animator)
        {
            animator.SetFloat("Speed", 0);
            animator.SetFloat("Speed", 1, 0.1f, 0.06f);
            return animator.GetFloat("Speed");
        }

        public static string Settings(Animator animator)
        {
            animator.speed = 2.5f;
            animator.applyRootMotion = false;
            animator.cullingMode = AnimatorCullingMode.AlwaysAnimate;
            animator.logWarnings = false;
            string text = animator.speed + " " + animator.applyRootMotion + " " + animator.cullingMode + " " +
                          animator.logWarnings + " " + animator.layerCount + " " + animator.isHuman + " " +
                          animator.avatar.isValid + " " + animator.avatar.isHuman + " " +
                          (animator.runtimeAnimatorController != null) + " " + animator.isInManagerList + " " +
                          animator.isMatchingTarget + " " + animator.deltaPosition.x + " " + animator.deltaRotation.w;
            animator.logWarnings = true;
            return text;
        }

        // Without its avatar the Animator is not initialised: parameters answer zero.
        public static string WithoutAvatar(Animator animator)
        {
            Avatar avatar = animator.avatar;
            animator.avatar = null;
            string text = animator.GetFloat("Speed") + " " + animator.layerCount + " " + (animator.avatar == null);
            animator.avatar = avatar;
            return text + " " + animator.layerCount;
        }

        // Layer names and weights, an index past the layers (zeros, logged), and the first layer's state.
        public static string Layers(Animator animator)
        {
            animator.SetLayerWeight(1, 0.5f);
            AnimatorStateInfo state = animator.GetCurrentAnimatorStateInfo(0);
            AnimatorStateInfo missing = animator.GetCurrentAnimatorStateInfo(99);
            AnimatorTransitionInfo none = animator.GetAnimatorTransitionInfo(0);
            return animator.GetLayerName(0) + "|" + animator.GetLayerName(1) + "|" + animator.GetLayerName(99) + "|" +
                   animator.GetLayerWeight(1) + " " + animator.GetLayerWeight(99) + " " + state.IsName("Idle") + " " +
                   (state.nameHash == Animator.StringToHash("Idle")) + " " + missing.nameHash + " " +
                   missing.normalizedTime + " " + animator.IsInTransition(0) + " " + none.nameHash + " " +
                   animator.GetNextAnimationClipState(0).Length;
        }

        // While a transition runs: the two states' clip weights (current, then next) and the transition's progress.
        public static float[] Transition(Animator animator)
        {
            float current = 0, next = 0;
            foreach (AnimationInfo info in animator.GetCurrentAnimationClipState(0))
                current += info.weight;
            foreach (AnimationInfo info in animator.GetNextAnimationClipState(0))
                next += info.weight;
            return new float[] { current, next, animator.GetAnimatorTransitionInfo(0).normalizedTime,
                                 animator.IsInTransition(0) ? 1 : 0,
                                 animator.GetNextAnimatorStateInfo(0).nameHash == Animator.StringToHash("Run") ? 1 : 0 };
        }

        // The left hand's goal and the look-at as OnAnimatorIK sets them, read back.
        public static string Goals(Animator animator)
        {
            animator.SetIKPosition(AvatarIKGoal.LeftHand, new Vector3(1, 2, 3));
            Quaternion turn = Quaternion.AngleAxis(30, new Vector3(0, 1, 0));
            animator.SetIKRotation(AvatarIKGoal.LeftHand, turn);
            animator.SetIKPositionWeight(AvatarIKGoal.LeftHand, 0.75f);
            animator.SetIKRotationWeight(AvatarIKGoal.LeftHand, 0.25f);
            animator.SetLookAtPosition(new Vector3(0, 1, 5));
            animator.SetLookAtWeight(1, 0.5f, 1, 0, 0.5f);
            Vector3 position = animator.GetIKPosition(AvatarIKGoal.LeftHand);
            Quaternion rotation = animator.GetIKRotation(AvatarIKGoal.LeftHand);
            return position.x + "," + position.y + "," + position.z + " " + (Math.Abs(rotation.x * turn.x + rotation.y * turn.y + rotation.z * turn.z + rotation.w * turn.w) > 0.99999f) + " " +
                   animator.GetIKPositionWeight(AvatarIKGoal.LeftHand) + " " +
                   animator.GetIKRotationWeight(AvatarIKGoal.LeftHand) + " " +
                   animator.GetIKPositionWeight((AvatarIKGoal)4);
        }

        public static string Bones(Animator animator, Transform stranger)
        {
            Transform spine = animator.GetBoneTransform(HumanBodyBones.Spine);
            return (spine != null ? spine.name : "null") + " " + (animator.GetBoneTransform(HumanBodyBones.Jaw) == null) + " " +
                   animator.IsControlled(spine) + " " + animator.IsControlled(stranger);
        }

        // The humanoid's arm stretch (parameter 4) set through its avatar's internal call.
        public static void Stretch(Avatar avatar)
        {
            typeof(Avatar).GetMethod("SetParameter", BindingFlags.NonPublic | BindingFlags.Instance)
                .Invoke(avatar, new object[] { 4, 0.25f });
        }

        // The body placed (a humanoid's IK root; ignored for a generic avatar) and read back.
        public static string BodyPlacement(Animator animator, Vector3 position)
        {
            animator.bodyPosition = position;
            Vector3 body = animator.bodyPosition;
            return body.x + "," + body.y + "," + body.z + " " + animator.bodyRotation.w;
        }

        public static void TargetLeftFoot(Animator animator)
        {
            animator.SetTarget(AvatarTarget.LeftFoot, 0.5f);
        }

        // The predicted target's position and rotation, then the feet's pivot.
        public static float[] Prediction(Animator animator)
        {
            Vector3 target = animator.targetPosition, pivot = animator.pivotPosition;
            Quaternion rotation = animator.targetRotation;
            return new float[] { target.x, target.y, target.z, rotation.x, rotation.y, rotation.z, rotation.w,
                                 pivot.x, pivot.y, pivot.z };
        }

        public static string GenericBones(Animator animator)
        {
            return (animator.GetBoneTransform(HumanBodyBones.Hips) == null) + " " +
                   animator.GetIKPosition(AvatarIKGoal.LeftFoot).x;
        }

        // The animated root and the plain values, set and read back.
        public static string Body(Animator animator)
        {
            animator.rootPosition = new Vector3(1, 2, 3);
            animator.rootRotation = new Quaternion(0, 0, 0, 2);
            animator.stabilizeFeet = true;
            animator.feetPivotActive = 0.25f;
            animator.layersAffectMassCenter = true;
            Vector3 root = animator.rootPosition;
            return root.x + "," + root.y + "," + root.z + " " + animator.rootRotation.w + " " + animator.stabilizeFeet + " " +
                   animator.feetPivotActive + " " + animator.layersAffectMassCenter + " " + animator.humanScale + " " +
                   animator.pivotWeight + " " + animator.gravityWeight;
        }

        // Outside playback the playback time reads -1 and is not set (both warned); StartPlayback is refused
        // while recording. Answers the playback time and the start of a recording that has no frame yet.
        public static float[] StartRecording(Animator animator)
        {
            animator.playbackTime = 1;
            float outside = animator.playbackTime;
            animator.StartRecording(3);
            animator.StartPlayback();
            return new float[] { outside, animator.recorderStartTime };
        }

        // After the recording: its span (which scripts cannot move), a seek in playback read back,
        // StartRecording refused while playing back, and the playback time once playback stopped.
        public static float[] PlayBack(Animator animator)
        {
            animator.recorderStartTime = 9;
            animator.recorderStopTime = 9;
            float start = animator.recorderStartTime, stop = animator.recorderStopTime;
            animator.StopRecording();
            animator.StartPlayback();
            animator.playbackTime = 0.25f;
            float seek = animator.playbackTime;
            animator.StartRecording(3);
            animator.StopPlayback();
            return new float[] { start, stop, seek, animator.playbackTime };
        }

        public static string Destroyed(Animator animator)
        {
            try
            {
                animator.SetFloat("Speed", 1);
                return "no exception";
            }
            catch (NullReferenceException)
            {
                return "NullReferenceException";
            }
        }
    }
}
