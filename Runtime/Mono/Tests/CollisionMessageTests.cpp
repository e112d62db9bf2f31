// Collision and trigger messages reaching C# methods with their argument: the managed Collision as each
// side sees it, made from a record by hand and from real contacts of a body landing on the ground.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsReports.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/CollisionScripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <string>

namespace
{
// Checks the managed view of a collision twice: from a record filled in by hand and from a
// simulated fall. SetUp makes sure that time and physics managers exist and empties the call
// record. Probe passes managed objects to a static method of the test game and returns its string;
// Describe first converts a native record and then goes through Probe. The second test builds
// ground, gate and ball, steps the physics and reads what their reporter scripts recorded. Objects
// are named by instance ID in the strings, so the expected text is put together at run time.
class CollisionMessageTest : public ScriptRuntimeTest
{
protected:
    void SetUp() override
    {
        ScriptRuntimeTest::SetUp();
        // A manager is made only when the context has none, so later tests go on with the same
        // one.
        if (GetManagerPtrFromContext(ManagerContext::kTimeManager) == nullptr)
            SetManagerPtrInContext(ManagerContext::kTimeManager, Object::Produce(ClassID(TimeManager)));
        // The landing test counts on this step: its 100 updates make 2 seconds.
        static_cast<TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager))
            ->SetFixedDeltaTime(0.02f);
        if (GetManagerPtrFromContext(ManagerContext::kPhysicsManager) == nullptr)
            SetManagerPtrInContext(ManagerContext::kPhysicsManager, Object::Produce(ClassID(PhysicsManager)));
        Probe("Take", {});
    }

    // A static method of the test game's probes (or of Calls), with object arguments, as a string.
    static std::string Probe(const char* methodName, std::vector<MonoObject*> arguments,
                             const char* className = "Calls")
    {
        MonoObject* result = nullptr;
        // Objects go into the argument array as they are, while a value type would be passed by
        // its address. An empty list gives a count of 0.
        std::vector<void*> pointers(arguments.begin(), arguments.end());
        EXPECT_TRUE(InvokeManagedStaticMethod(kTestGameAssembly, "TestGame", className, methodName,
                                              pointers.data(), int(pointers.size()), &result));
        return ScriptingStringToCpp(reinterpret_cast<MonoString*>(result));
    }
    static std::string Describe(const Collision& collision)
    {
        return Probe("Describe", {ConvertCollisionToScripting(collision)}, "CollisionProbe");
    }
    static std::string Id(const Object* object) { return std::to_string(object->GetInstanceID()); }

    static Transform& Make(const char* name, Vector3f position)
    {
        GameObject& gameObject = CreateGameObject(name, {"Transform"});
        Transform& transform = gameObject.GetComponent<Transform>();
        transform.SetPosition(position);
        return transform;
    }
    template <class T> static T& Add(Transform& transform)
    {
        // The cast holds because the component is created from T's own class ID.
        return *static_cast<T*>(AddComponent(transform.GetGameObject(), T::GetClassIDStatic()));
    }
    static MonoBehaviour& AddReporter(Transform& transform)
    {
        MonoScript* script = Object::Produce<MonoScript>();
        script->SetNames("CollisionReporter", "TestGame", kTestGameAssembly);
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        MonoScriptManager::RegisterRuntimeScript(*script);
        return *static_cast<MonoBehaviour*>(
            AddComponent(transform.GetGameObject(), ClassID(MonoBehaviour), script));
    }
};

TEST_F(CollisionMessageTest, EachSideSeesTheOtherSideAndItsOwnColliderInEveryContact)
{
    Rigidbody* bodyA = Object::Produce<Rigidbody>();
    BoxCollider* colliderA = Object::Produce<BoxCollider>();
    BoxCollider* colliderB = Object::Produce<BoxCollider>();
    // The braces zero the record, so what is not set below, such as the second body, is null.
    Collision collision{};
    collision.rigidbodyA = bodyA; // B has no body
    collision.colliderA = colliderA;
    collision.colliderB = colliderB;
    // The strings show one sign per axis. Unflipped, this -3 reads as 0+0, turned round; flipped,
    // it reads as 0-0, as stored. The contact normals do the reverse: +1 stays + unflipped and
    // becomes - when flipped.
    collision.relativeVelocity = Vector3f(0, -3, 0); // A falls onto B
    // The two points differ only in z, 3 against 4, so FirstPoint can tell which contact comes
    // first.
    collision.contacts = {{colliderA, colliderB, 0, 0, Vector3f(1, 2, 3), Vector3f(0, 1, 0)},
                          {colliderA, colliderB, 0, 0, Vector3f(1, 2, 4), Vector3f(0, 1, 0)}};
    const std::string a = Id(colliderA), b = Id(colliderB);
    struct Case
    {
        UInt8 flipped;
        // Unflipped, the other side is B, which has no body, hence rigidbody=0. Flipped, it is A
        // with its body, and each contact pair swaps its colliders.
        std::string expected;
    } const cases[] = {
        {0, "rigidbody=0 collider=" + b + " v=0+0 contacts=" + a + "/" + b + "/0+0;" + a + "/" + b + "/0+0;"},
        {1, "rigidbody=" + Id(bodyA) + " collider=" + a + " v=0-0 contacts=" + b + "/" + a + "/0-0;" + b +
                "/" + a + "/0-0;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.flipped));
        // One record serves both views; nothing but this flag changes between them.
        collision.flipped = c.flipped;
        EXPECT_EQ(Describe(collision), c.expected);
        // Flipping turns normals round but leaves the points and their order alone.
        EXPECT_EQ(Probe("FirstPoint", {ConvertCollisionToScripting(collision)}, "CollisionProbe"), "1,2,3");
    }
    // The flag is still 1 from the loop's last pass, so the text is A's view with an empty list
    // after contacts=.
    collision.contacts.clear();
    EXPECT_EQ(Describe(collision), "rigidbody=" + Id(bodyA) + " collider=" + a + " v=0-0 contacts=");
    // These objects were never put on a game object, so no other destroy takes them along.
    for (Object* object : std::initializer_list<Object*>{bodyA, colliderA, colliderB})
        DeleteObjectInternal(object);
}

TEST_F(CollisionMessageTest, LandingBodyAndGroundAndTriggerCallTheirScripts)
{
    Transform& ground = Make("Ground", Vector3f(0, -0.5f, 0));
    BoxCollider& groundBox = Add<BoxCollider>(ground);
    // One unit high and centred at -0.5, the ground has its top at y = 0.
    groundBox.SetSize(Vector3f(20, 1, 20));
    MonoBehaviour& groundScript = AddReporter(ground);
    Transform& gate = Make("Gate", Vector3f(0, 1.5f, 0));
    BoxCollider& gateBox = Add<BoxCollider>(gate);
    // The gate spans y from 1.25 to 1.75, so the ball, starting at 3, must pass it on the way to
    // the ground.
    gateBox.SetSize(Vector3f(4, 0.5f, 4));
    gateBox.SetIsTrigger(true);
    MonoBehaviour& gateScript = AddReporter(gate);
    Transform& ball = Make("Ball", Vector3f(0, 3, 0));
    Rigidbody& body = Add<Rigidbody>(ball);
    SphereCollider& sphere = Add<SphereCollider>(ball);
    MonoBehaviour& ballScript = AddReporter(ball);

    // 100 steps of 0.02 are 2 seconds. At a gravity of 9.81 a fall of 3 units takes about 0.8,
    // which leaves time to settle.
    for (int i = 0; i < 100; ++i)
        GetPhysicsManager().FixedUpdate();

    // The trigger and the body hear each other; the contact reaches the ground (the pair's first actor),
    // then the ball. The body has come to rest by the time the step reports the contact.
    const std::string ballID = Id(&ballScript), groundID = Id(&groundScript), gateID = Id(&gateScript);
    // Each entry starts with the ID of the script that was called. The ground sees the ball's body
    // and a normal of 0-0, while the ball sees rigidbody=0, as the ground has no body, and 0+0.
    // Each pair enters once, and v=000 is the body at rest.
    EXPECT_EQ(Probe("Take", {}), "trigger " + gateID + " " + Id(&sphere) + ",trigger " + ballID + " " +
                                     Id(&gateBox) + ",enter " + groundID + " rigidbody=" + Id(&body) +
                                     " collider=" + Id(&sphere) + " v=000 contacts=" + Id(&groundBox) + "/" +
                                     Id(&sphere) + "/0-0;" + ",enter " + ballID +
                                     " rigidbody=0 collider=" + Id(&groundBox) +
                                     " v=000 contacts=" + Id(&sphere) + "/" + Id(&groundBox) + "/0+0;");
    // Whatever the scripts record while being destroyed is dropped by the Take call of the next
    // SetUp.
    for (Transform* transform : {&ball, &gate, &ground})
        DestroyObjectHighLevel(&transform->GetGameObject(), true);
}
} // namespace
