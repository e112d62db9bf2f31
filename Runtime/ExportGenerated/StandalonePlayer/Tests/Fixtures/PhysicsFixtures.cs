using System;
using ZeltaEngine;

namespace TestGame
{
    // Queries as scripts make them, over colliders the test builds natively; each answers with a text.
    public static class PhysicsFixture
    {
        static string Describe(bool found, RaycastHit hit)
        {
            return found + " " + (hit.collider == null ? "null" : hit.collider.GetInstanceID().ToString()) + " " +
                   hit.distance.ToString("0.0000");
        }

        // A ray straight down from (0, 10, 0) whose direction has the given length.
        public static string RaycastDown(float length)
        {
            RaycastHit hit;
            bool found = Physics.Raycast(new Vector3(0, 10, 0), new Vector3(0, -length, 0), out hit);
            bool test = Physics.Raycast(new Vector3(0, 10, 0), new Vector3(0, -length, 0));
            return Describe(found, hit) + " " + test + " " + Physics.RaycastAll(new Vector3(0, 10, 0), new Vector3(0, -length, 0)).Length;
        }

        // Whether the hits of two all-hit queries are distinct arrays whose colliders are the given wrapper.
        public static string RaycastAllTwice(Collider expected)
        {
            RaycastHit[] first = Physics.RaycastAll(new Ray(new Vector3(0, 10, 0), new Vector3(0, -1, 0)));
            RaycastHit[] second = Physics.RaycastAll(new Ray(new Vector3(0, 10, 0), new Vector3(0, -1, 0)));
            RaycastHit[] none = Physics.RaycastAll(new Vector3(50, 10, 0), new Vector3(0, -1, 0));
            return first.Length + " " + second.Length + " " + object.ReferenceEquals(first, second) + " " +
                   object.ReferenceEquals(first[0].collider, expected) + " " + (none == null ? "null" : none.Length.ToString());
        }

        public static string ColliderRaycast(Collider collider)
        {
            RaycastHit hit;
            bool found = collider.Raycast(new Ray(new Vector3(0, 10, 0), new Vector3(0, -1, 0)), out hit, 100.0f);
            bool missed = collider.Raycast(new Ray(new Vector3(0, 10, 0), new Vector3(0, 1, 0)), out hit, 100.0f);
            RaycastHit scene;
            Physics.Raycast(new Vector3(0, 10, 0), new Vector3(0, -1, 0), out scene);
            return found + " " + object.ReferenceEquals(scene.collider, collider) + " " + missed + " " + (hit.collider == null);
        }

        public static string Sweeps(Collider expected)
        {
            RaycastHit hit;
            bool found = Physics.SphereCast(new Vector3(0, 10, 0), 0.5f, new Vector3(0, -2, 0), out hit);
            RaycastHit[] all = Physics.CapsuleCastAll(new Vector3(0, 10, 0), new Vector3(0, 11, 0), 0.5f, new Vector3(0, -1, 0));
            Collider[] overlapping = Physics.OverlapSphere(new Vector3(0, 0, 0), 0.1f);
            return Describe(found, hit) + " " + all.Length + " " + Physics.CheckSphere(new Vector3(0, 0, 0), 0.1f) + " " +
                   Physics.CheckCapsule(new Vector3(0, 5, 0), new Vector3(0, 6, 0), 0.5f) + " " + overlapping.Length + " " +
                   object.ReferenceEquals(overlapping[0], expected) + " " + hit.textureCoord.x + "," + hit.textureCoord.y;
        }

        public static string Settings()
        {
            Physics.penetrationPenaltyForce = 5;
            Physics.gravity = new Vector3(0, -3, 0);
            Physics.IgnoreLayerCollision(8, 9);
            return Physics.penetrationPenaltyForce + " " + Physics.gravity.y + " " + Physics.GetIgnoreLayerCollision(9, 8);
        }

        // The typed shortcut, and a vector stored through it.
        public static string SetTorque(GameObject gameObject)
        {
            ConstantForce force = gameObject.constantForce;
            force.relativeTorque = new Vector3(0, 2, 0);
            return force.GetType().Name + " " + force.relativeTorque.y + " " + force.force.y;
        }

        // A body's sweep down, a zero direction, and cone friction through the script.
        public static string Sweep(Rigidbody body)
        {
            RaycastHit hit;
            bool found = body.SweepTest(new Vector3(0, -2, 0), out hit);
            bool zero = body.SweepTest(new Vector3(0, 0, 0), out hit);
            body.useConeFriction = true;
            return found + " " + zero + " " + (hit.collider == null) + " " + body.SweepTestAll(new Vector3(0, 0, 0)).Length + " " +
                   body.useConeFriction;
        }

        public static string ZeroSweep(Rigidbody body)
        {
            RaycastHit hit;
            try
            {
                return body.SweepTest(new Vector3(0, 0, 0), out hit) + " " + body.SweepTestAll(new Vector3(0, 0, 0)).Length;
            }
            catch (Exception e)
            {
                return e.GetType().Name;
            }
        }

        // The typed shortcut, a motor's free spin both ways, and the connected body as scripts see it.
        public static string Hinge(GameObject door, Rigidbody other)
        {
            HingeJoint hinge = door.hingeJoint;
            JointMotor motor = hinge.motor;
            motor.targetVelocity = 90;
            motor.freeSpin = true;
            hinge.motor = motor;
            JointLimits limits = hinge.limits;
            limits.min = 30;
            limits.max = -30;
            hinge.limits = limits;
            hinge.connectedBody = other;
            return hinge.GetType().Name + " " + hinge.motor.freeSpin + " " + hinge.motor.targetVelocity + " " +
                   hinge.limits.max + " " + (hinge.connectedBody == other) + " " + hinge.breakForce;
        }

        public static string ConnectedBody(Joint joint)
        {
            return joint.connectedBody == null ? "null" : joint.connectedBody.GetInstanceID().ToString();
        }

        // The collider's own copy of its material: made once, named after the shared one.
        public static string Material(Collider collider)
        {
            PhysicMaterial first = collider.material;
            PhysicMaterial second = collider.material;
            first.bounciness = 0.5f;
            return object.ReferenceEquals(first, second) + " " + first.name + " " +
                   object.ReferenceEquals(collider.sharedMaterial, first) + " " + second.bounciness;
        }

        // A material made by the script, shared by both colliders; its settings as they read back.
        public static string ShareNewMaterial(Collider first, Collider second, float friction)
        {
            PhysicMaterial material = new PhysicMaterial("Slope");
            material.staticFriction = friction;
            material.dynamicFriction = friction;
            material.bounciness = 0.0f;
            material.frictionDirection2 = new Vector3(0, 0, 1);
            material.staticFriction2 = 0.7f;
            material.dynamicFriction2 = 0.6f;
            material.frictionCombine = PhysicMaterialCombine.Minimum;
            material.bounceCombine = PhysicMaterialCombine.Maximum;
            string settings = material.name + " " + (material.GetInstanceID() != 0) + " " + material.frictionDirection2.z +
                              " " + material.staticFriction2 + " " + material.dynamicFriction2 + " " +
                              material.frictionCombine + " " + material.bounceCombine;
            material.frictionDirection2 = new Vector3(0, 0, 0);
            material.frictionCombine = PhysicMaterialCombine.Average;
            material.bounceCombine = PhysicMaterialCombine.Average;
            first.sharedMaterial = material;
            second.sharedMaterial = material;
            return settings + " " + (first.sharedMaterial == second.sharedMaterial);
        }

        // A mesh given to a mesh collider by a script: it reads back, the collider's shape is built from
        // it, and null takes it away again.
        public static string MeshColliderMesh(MeshCollider collider, Mesh mesh)
        {
            bool noneAtFirst = collider.sharedMesh == null;
            collider.sharedMesh = mesh;
            RaycastHit hit;
            bool hitsIt = collider.Raycast(new Ray(new Vector3(0, 5, 0), new Vector3(0, -1, 0)), out hit, 10);
            string given = (collider.sharedMesh == mesh) + " " + hitsIt + " " + hit.point.y;
            collider.sharedMesh = null;
            return noneAtFirst + " " + given + " " + (collider.sharedMesh == null);
        }

        public static string IgnoreNull(Collider collider)
        {
            try
            {
                Physics.IgnoreCollision(collider, null);
                return "no exception";
            }
            catch (Exception e)
            {
                return e.GetType().Name;
            }
        }
    }

    public static class CharacterJointFixture
    {
        // Limits as a script sets them (fields in the script's order), read back with the drive.
        public static string Limits(CharacterJoint joint)
        {
            SoftJointLimit low = new SoftJointLimit();
            low.limit = 50.0f;
            low.spring = 2.0f;
            low.damper = 3.0f;
            low.bounciness = 0.5f;
            joint.lowTwistLimit = low;
            JointDrive drive = joint.rotationDrive;
            drive.maximumForce = 7.0f;
            joint.rotationDrive = drive;
            joint.swingAxis = new Vector3(0, 0, 1);
            SoftJointLimit back = joint.lowTwistLimit;
            return back.limit + " " + back.spring + " " + back.damper + " " + back.bounciness + " " +
                   joint.rotationDrive.positionSpring + " " + joint.rotationDrive.maximumForce + " " + joint.swingAxis.z;
        }
    }

    public static class ConfigurableJointFixture
    {
        // Motions, a limit (fields in the script's order), a drive and targets as a script sets them,
        // read back.
        public static string Settings(ConfigurableJoint joint)
        {
            joint.xMotion = ConfigurableJointMotion.Limited;
            joint.angularZMotion = ConfigurableJointMotion.Locked;
            SoftJointLimit limit = new SoftJointLimit();
            limit.limit = 0.5f;
            limit.spring = 2.0f;
            limit.damper = 3.0f;
            limit.bounciness = 0.25f;
            joint.linearLimit = limit;
            JointDrive drive = joint.xDrive;
            drive.mode = 3;
            drive.positionSpring = 100.0f;
            joint.xDrive = drive;
            joint.targetRotation = new Quaternion(0, 0, 0, 2);
            joint.projectionMode = JointProjectionMode.PointDistance;
            joint.projectionAngle = 10.0f;
            joint.swapBodies = true;
            joint.secondaryAxis = new Vector3(0, 0, 1);
            SoftJointLimit back = joint.linearLimit;
            return joint.xMotion + " " + joint.angularZMotion + " " + joint.rotationDriveMode + " " + back.limit + " " +
                   back.spring + " " + back.damper + " " + back.bounciness + " " + joint.xDrive.mode + " " +
                   joint.xDrive.maximumForce + " " + joint.targetRotation.w + " " + joint.projectionMode + " " +
                   joint.projectionAngle + " " + joint.swapBodies + " " + joint.configuredInWorldSpace + " " +
                   joint.secondaryAxis.z;
        }
    }

    // A wheel driven as a script drives it; each answers with a text.
    public static class WheelFixture
    {
        // Sets the drive values and settings, then reads them back with the ground hit.
        public static string Drive(WheelCollider wheel)
        {
            wheel.steerAngle = 30.0f;
            wheel.motorTorque = 120.0f;
            wheel.brakeTorque = 40.0f;
            wheel.mass = 0.0f;
            JointSpring spring = new JointSpring();
            spring.spring = 35000.0f;
            spring.damper = 4500.0f;
            spring.targetPosition = 0.5f;
            wheel.suspensionSpring = spring;
            WheelFrictionCurve curve = new WheelFrictionCurve();
            curve.extremumSlip = 0.4f;
            curve.extremumValue = 1.0f;
            curve.asymptoteSlip = 0.8f;
            curve.asymptoteValue = 0.5f;
            curve.stiffness = 2.0f;
            wheel.sidewaysFriction = curve;
            wheel.center = new Vector3(0, -0.25f, 0);
            WheelHit hit = new WheelHit();
            hit.force = 7.0f;
            bool grounded = wheel.GetGroundHit(out hit);
            return wheel.steerAngle.ToString("0.00") + " " + wheel.motorTorque + " " + wheel.brakeTorque + " " +
                   wheel.mass + " " + wheel.suspensionSpring.damper + " " + wheel.sidewaysFriction.asymptoteSlip + " " +
                   wheel.sidewaysFriction.stiffness + " " + wheel.forwardFriction.stiffness + " " + wheel.center.y + " " +
                   grounded + " " + wheel.isGrounded + " " + wheel.rpm + " " + hit.force;
        }
    }

    // Four wheels of a car read and driven as a script does.
    public static class WheelCarFixture
    {
        // Per wheel: grounded, isGrounded, force, point y, normal y, whether the hit names the ground's
        // own collider wrapper.
        public static string Contacts(WheelCollider a, WheelCollider b, WheelCollider c, WheelCollider d,
                                      Collider ground)
        {
            string text = "";
            foreach (WheelCollider wheel in new WheelCollider[] { a, b, c, d })
            {
                WheelHit hit;
                bool grounded = wheel.GetGroundHit(out hit);
                text += grounded + " " + wheel.isGrounded + " " + hit.force.ToString("0.0") + " " +
                        hit.point.y.ToString("0.000") + " " + hit.normal.y.ToString("0.000") + " " +
                        object.ReferenceEquals(hit.collider, ground) + ";";
            }
            return text;
        }

        // Torque on the two wheels given, none on the others.
        public static void Drive(WheelCollider left, WheelCollider right, float torque)
        {
            left.motorTorque = torque;
            right.motorTorque = torque;
        }

        // The wheel's rpm and the forward slip of its ground hit.
        public static string Spin(WheelCollider wheel)
        {
            WheelHit hit;
            wheel.GetGroundHit(out hit);
            return wheel.rpm.ToString("0.0") + " " + hit.forwardSlip.ToString("0.000");
        }
    }

    // Records the hits its character controller reports, and can disable the controller from the handler.
    public class ControllerHitRecorder : MonoBehaviour
    {
        public static string s_Hits = "";
        public static bool s_DisableOnHit;

        void OnControllerColliderHit(ControllerColliderHit hit)
        {
            s_Hits += hit.collider.GetInstanceID() + " " + object.ReferenceEquals(hit.controller.gameObject, gameObject) + " " +
                      hit.normal.x.ToString("0.00") + " " + hit.moveDirection.x.ToString("0.00") + ";";
            if (s_DisableOnHit)
                hit.controller.enabled = false;
        }

        public static string Take(bool disableNext)
        {
            string hits = s_Hits;
            s_Hits = "";
            s_DisableOnHit = disableNext;
            return hits;
        }
    }
}
