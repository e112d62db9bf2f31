using System;
using System.Collections.Generic;
using ZeltaEngine;

namespace TestGame
{
    public static class TransformFixture
    {
        static void Add(List<float> values, Vector3 v) { values.Add(v.x); values.Add(v.y); values.Add(v.z); }
        static void Add(List<float> values, Quaternion q) { values.Add(q.x); values.Add(q.y); values.Add(q.z); values.Add(q.w); }

        // Every value property and conversion of the transform, in one array.
        public static float[] Values(Transform transform, Vector3 probe)
        {
            List<float> values = new List<float>();
            Add(values, transform.position);
            Add(values, transform.localPosition);
            Add(values, transform.localEulerAngles);
            Add(values, transform.rotation);
            Add(values, transform.localRotation);
            Add(values, transform.localScale);
            Add(values, transform.lossyScale);
            Add(values, transform.TransformPoint(probe));
            Add(values, transform.InverseTransformPoint(probe));
            Add(values, transform.TransformDirection(probe));
            Add(values, transform.InverseTransformDirection(probe));
            Matrix4x4 m = transform.localToWorldMatrix;
            values.AddRange(new float[] {m.m00, m.m10, m.m20, m.m30, m.m01, m.m11, m.m21, m.m31,
                                         m.m02, m.m12, m.m22, m.m32, m.m03, m.m13, m.m23, m.m33});
            m = transform.worldToLocalMatrix;
            values.AddRange(new float[] {m.m00, m.m10, m.m20, m.m30, m.m01, m.m11, m.m21, m.m31,
                                         m.m02, m.m12, m.m22, m.m32, m.m03, m.m13, m.m23, m.m33});
            return values.ToArray();
        }

        public static void SetPose(Transform transform, Vector3 position, Quaternion rotation, Vector3 scale)
        {
            transform.position = position;
            transform.rotation = rotation;
            transform.localScale = scale;
        }

        public static void Detach(Transform transform) { transform.parent = null; }
        public static void LookAt(Transform transform, Vector3 target) { transform.LookAt(target); }
        public static string Child(Transform transform, int index)
        {
            return Outcome.Of(() => { return transform.GetChild(index).parent == transform; });
        }
        public static string SetPosition(Transform transform, Vector3 position)
        {
            return Outcome.Of(() => { transform.position = position; });
        }
        public static Transform Parent(Transform transform) { return transform.parent; }
        public static Transform Root(Transform transform) { return transform.root; }
        public static Transform Find(Transform transform, string path) { return transform.Find(path); }
        public static string IsChildOf(Transform transform, Transform parent)
        {
            return Outcome.Of(() => transform.IsChildOf(parent));
        }
        public static int DetachChildren(Transform transform)
        {
            transform.DetachChildren();
            return transform.childCount + transform.GetChildCount();
        }
    }
}
