// The Transform group against the engine's own transform.

#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Checks the script-side Transform calls against the engine's Transform on a small
// parent-and-child hierarchy. SetUp builds the pair before a test starts, and the tests pass
// wrapped transforms to methods of the managed TransformFixture class. What comes back, or what
// the call did to the hierarchy, is then compared with the engine object read directly in C++.
// Parent() and Child() look the component up anew at each call, and Child() also records the
// instance ID that TearDown needs.
class TransformBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        m_Parent = &NewGameObject("Parent");
        m_Child = &NewGameObject("Child");
        // The uniform scale of 2 gives the child, whose own scale is (1, 3, 0.5), a world scale of
        // (2, 6, 1). Local and world values therefore differ, and a binding that mixed them up
        // would fail the comparison.
        Parent().SetLocalTRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.3f, -0.7f, 1.1f)), Vector3f(2, 2, 2));
        Child().SetParent(&Parent(), 0);
        // Set after parenting, so these stay the child's local values whatever SetParent does to
        // the pose.
        Child().SetLocalTRS(Vector3f(-4, 0.5f, 2), EulerToQuaternion(Vector3f(-0.2f, 0.4f, 0.9f)),
                            Vector3f(1, 3, 0.5f));
    }
    void TearDown() override
    {
        DestroyObjectHighLevel(m_Parent);
        // The child may have gone with its parent or, if a test detached it, still be alive.
        // Looking it up by ID tells the two cases apart without touching m_Child, which may dangle
        // by now.
        if (Object* child = Object::IDToPointer(m_ChildID))
            DestroyObjectHighLevel(child);
    }
    Transform& Parent() { return *m_Parent->QueryComponent<Transform>(); }
    Transform& Child()
    {
        // Recorded while the object is alive. SetUp already calls this method, so TearDown has an
        // ID even for a test that uses only the parent.
        m_ChildID = m_Child->GetInstanceID();
        return *m_Child->QueryComponent<Transform>();
    }
    static MonoObject* Wrap(Transform& transform) { return ObjectToScriptingObject(&transform); }

    GameObject* m_Parent = nullptr;
    GameObject* m_Child = nullptr;
    int m_ChildID = 0;
};

void Append(std::vector<float>& values, const Vector3f& v)
{
    values.insert(values.end(), {v.x, v.y, v.z});
}

void Append(std::vector<float>& values, const Quaternionf& q)
{
    values.insert(values.end(), {q.x, q.y, q.z, q.w});
}

void Append(std::vector<float>& values, const Matrix4x4f& m)
{
    // Copies the 16 floats in storage order, so the managed side has to list matrix elements in
    // that same order.
    values.insert(values.end(), m.m_Data, m.m_Data + 16);
}

TEST_F(TransformBindings, EveryValueMatchesTheEngineTransform)
{
    // The append order is a contract with the fixture's Values method: 9 vectors, 2 quaternions
    // and 2 matrices make 27 + 8 + 32 = 67 floats. A failure prints the index, so 0 to 2 is the
    // position and 9 to 12 the world rotation.
    Transform& child = Child();
    Vector3f probe(0.25f, -3, 7);
    std::vector<float> expected;
    Append(expected, child.GetPosition());
    Append(expected, child.GetLocalPosition());
    Append(expected, child.GetLocalEulerAngles());
    Append(expected, child.GetRotation());
    Append(expected, child.GetLocalRotation());
    Append(expected, child.GetLocalScale());
    Append(expected, child.GetWorldScaleLossy());
    Append(expected, child.TransformPoint(probe));
    Append(expected, child.InverseTransformPoint(probe));
    Append(expected, child.TransformDirection(probe));
    Append(expected, child.InverseTransformDirection(probe));
    Append(expected, child.GetLocalToWorldMatrix());
    Append(expected, child.GetWorldToLocalMatrix());
    const std::vector<float> actual = CallArray<float>("TransformFixture", "Values", {Wrap(child), &probe});
    // Fatal on a mismatch, because the loop indexes both arrays by the same i.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f * std::max(1.0f, std::fabs(expected[i]))) << i;
}

TEST_F(TransformBindings, SettingThePoseFromScriptsReachesTheEngine)
{
    // Position and rotation are compared in world space, where they pass through the parent's
    // transform and pick up rounding, hence the tolerances. The scale is local and must come back
    // exactly.
    Transform& child = Child();
    Vector3f position(5, -6, 7);
    Quaternionf rotation = EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f));
    Vector3f scale(0.5f, 4, 1);
    Invoke("TransformFixture", "SetPose", {Wrap(child), &position, &rotation, &scale});
    EXPECT_TRUE(CompareApproximately(child.GetPosition(), position, 1e-4f));
    EXPECT_TRUE(CompareApproximately(child.GetRotation(), rotation, 1e-5f));
    EXPECT_EQ(child.GetLocalScale(), scale);
}

TEST_F(TransformBindings, DetachingKeepsTheWorldPosition)
{
    Transform& child = Child();
    const Vector3f world = child.GetPosition();
    Invoke("TransformFixture", "Detach", {Wrap(child)});
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_TRUE(CompareApproximately(child.GetPosition(), world, 1e-5f));
    EXPECT_EQ(Parent().GetChildrenCount(), 0);
}

TEST_F(TransformBindings, LookingAtItsOwnPositionChangesNothing)
{
    Transform& child = Child();
    const Quaternionf before = child.GetRotation();
    // A target at the object's own position gives no direction to look in, so the rotation must
    // stay bit for bit the same.
    Vector3f own = child.GetPosition();
    Invoke("TransformFixture", "LookAt", {Wrap(child), &own});
    EXPECT_EQ(child.GetRotation().x, before.x);
    EXPECT_EQ(child.GetRotation().w, before.w);
    // Ten units down the z axis from the object, so its forward axis (0, 0, 1) must end up as (0,
    // 0, -1) in world space.
    Vector3f target = own + Vector3f(0, 0, -10);
    Invoke("TransformFixture", "LookAt", {Wrap(child), &target});
    EXPECT_TRUE(CompareApproximately(child.TransformDirection(Vector3f(0, 0, 1)), Vector3f(0, 0, -1), 1e-5f));
}

TEST_F(TransformBindings, ChildIndicesOutsideTheChildrenRaise)
{
    Transform& parent = Parent();
    // The parent has one child, so -1 and 1 are the nearest indices on either side of the only
    // valid one, 0.
    for (int index : {-1, 1})
        EXPECT_EQ(Call("TransformFixture", "Child", {Wrap(parent), &index}),
                  "ZeltaException: Transform child out of bounds")
            << index;
    int first = 0;
    EXPECT_EQ(Call("TransformFixture", "Child", {Wrap(parent), &first}), "true");
}

TEST_F(TransformBindings, HierarchyQueriesAnswerWithWrappers)
{
    Transform& parent = Parent();
    Transform& child = Child();
    // These compare pointers: the same transform must give the same managed wrapper each time, not
    // merely an equal one.
    EXPECT_EQ(Invoke("TransformFixture", "Parent", {Wrap(child)}), Wrap(parent));
    EXPECT_EQ(Invoke("TransformFixture", "Parent", {Wrap(parent)}), nullptr);
    EXPECT_EQ(Invoke("TransformFixture", "Root", {Wrap(child)}), Wrap(parent));
    EXPECT_EQ(Invoke("TransformFixture", "Find", {Wrap(parent), Text("Child")}), Wrap(child));
    EXPECT_EQ(Invoke("TransformFixture", "Find", {Wrap(parent), Text("Nobody")}), nullptr);
    EXPECT_EQ(Call("TransformFixture", "IsChildOf", {Wrap(child), Wrap(parent)}), "true");
    EXPECT_EQ(Call("TransformFixture", "IsChildOf", {Wrap(parent), Wrap(child)}), "false");
    // rfind with position 0 matches only at the start, so this tests the exception's type and
    // leaves its message open.
    EXPECT_EQ(Call("TransformFixture", "IsChildOf", {Wrap(child), nullptr}).rfind("NullReferenceException", 0), 0u);
    // Kept last, since it breaks up the hierarchy that the queries above rely on.
    EXPECT_EQ(CallValue<int>("TransformFixture", "DetachChildren", {Wrap(parent)}), 0);
    EXPECT_EQ(child.GetParent(), nullptr);
}

// A wrapper whose object is gone raises and leaves everything as it was.
TEST_F(TransformBindings, ADestroyedTransformRaisesAndChangesNothing)
{
    GameObject& doomed = NewGameObject("Doomed");
    // The wrapper has to be made while the transform still exists; destroying the object then
    // leaves a wrapper with nothing behind it.
    MonoObject* wrapper = Wrap(*doomed.QueryComponent<Transform>());
    DestroyObjectHighLevel(&doomed);
    const Vector3f before = Child().GetPosition();
    Vector3f position(9, 9, 9);
    EXPECT_EQ(Call("TransformFixture", "SetPosition", {wrapper, &position}).rfind("NullReferenceException", 0), 0u);
    EXPECT_EQ(Child().GetPosition(), before);
}
} // namespace
