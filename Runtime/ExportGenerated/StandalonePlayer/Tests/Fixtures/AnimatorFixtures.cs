using System;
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
