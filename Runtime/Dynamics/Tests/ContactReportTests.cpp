// Collision, trigger and joint-break messages: which contacts a bouncing ball reports as its handlers
// ask, the order of messages of one record, the trigger routing to colliders and bodies, broken joints,
// and components destroyed earlier in the same dispatch.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// ==== A component that records the physics messages its game object receives =============================

enum
{
    CLASS_PhysicsMessageRecorder = 7 // an ID the player leaves free
};

namespace
{
// One list shared by all recorders, so that the order of messages between different objects can be
// compared; being static, it outlives a test and has to be cleared.
std::vector<std::string>& Received()
{
    static std::vector<std::string> s_Received;
    return s_Received;
}
} // namespace

// Turns the physics messages a game object receives into lines of text. InitializeClass registers
// OnMessage for seven messages, m_Mask tells the game object which collision messages are wanted,
// and OnMessage appends lines such as "Sensor.OnTriggerEnter(Wall)" to Received().
class PhysicsMessageRecorder : public Component
{
    REGISTER_DERIVED_CLASS(PhysicsMessageRecorder, Component)
public:
    PhysicsMessageRecorder(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    static void InitializeClass()
    {
        // One handler serves all seven messages; the message ID passed to it tells them apart.
        for (const MessageIdentifier* message : {&kOnCollisionEnter, &kOnCollisionExit, &kOnCollisionStay,
                                                 &kOnTriggerEnter, &kOnTriggerExit, &kOnTriggerStay, &kOnJointBreak})
            GameObject::RegisterMessageHandler(ClassID(PhysicsMessageRecorder), *message, &OnMessage,
                                               message->argumentType);
    }
    // The game object asks for this mask, so a change to m_Mask needs SetSupportedMessagesDirty
    // afterwards, as Listen does.
    UInt32 CalculateSupportedMessages() override { return m_Mask; }

    UInt32 m_Mask = 0; // 1: collision stay wanted, 2: collision enter and exit
    // Optional; runs after the line has been recorded, so the message that triggers a side effect
    // is itself in the list.
    std::function<void(MessageData&)> m_OnMessage;

private:
    static void OnMessage(void* receiver, int messageID, MessageData& data)
    {
        // The unchecked cast holds because the handler is registered under this class's own ID.
        auto* self = static_cast<PhysicsMessageRecorder*>(receiver);
        std::string line = std::string(self->GetName()) + "." +
                           GameObject::GetMessageHandler().MessageIDToName(messageID);
        // A collider argument adds the name of the other object, or "null" when the pointer is
        // empty.
        if (data.type == kMessageDataClassCollider)
            line += std::string("(") + (data.GetPointer<Collider>() != nullptr ? data.GetPointer<Collider>()->GetName()
                                                                                : "null") + ")";
        // The fraction is cut off, so a break force of 250.0 is recorded as "(250)".
        if (data.type == kMessageDataFloat)
            line += "(" + std::to_string(int(data.GetFloat())) + ")";
        Received().push_back(line);
        if (self->m_OnMessage)
            self->m_OnMessage(data);
    }
};

IMPLEMENT_CLASS_WITH_CALLBACKS(PhysicsMessageRecorder, &PhysicsMessageRecorder::InitializeClass, nullptr, nullptr)

namespace
{
void RecordPhysicsTestClasses()
{
    RegisterClass_PhysicsMessageRecorder();
}
RECORD_TEST_CLASSES(RecordPhysicsTestClasses);

class ContactReportTest : public PhysicsTest
{
protected:
    // Fixes the step at 0.02 s, so step counts translate to time: 150 steps are 3 seconds. The
    // list is cleared because it still holds the previous test's lines.
    void SetUp() override
    {
        PhysicsTest::SetUp();
        static_cast<TimeManager&>(*m_Time).SetFixedDeltaTime(0.02f);
        Received().clear();
    }

    Transform& Make(const char* name, Vector3f position, Transform* father = nullptr)
    {
        Transform& transform = m_Objects->Make(name, father);
        transform.SetPosition(position);
        return transform;
    }
    // Adds a recorder with the given mask. The mask is set after the component has been added, so
    // the game object is told to work out its supported messages again.
    static PhysicsMessageRecorder& Listen(Transform& transform, UInt32 mask = 0)
    {
        auto& recorder = *static_cast<PhysicsMessageRecorder*>(
            AddComponent(transform.GetGameObject(), ClassID(PhysicsMessageRecorder)));
        recorder.m_Mask = mask;
        transform.GetGameObject().SetSupportedMessagesDirty();
        return recorder;
    }
    template <class T> static T& Add(Transform& transform)
    {
        return *static_cast<T*>(AddComponent(transform.GetGameObject(), T::GetClassIDStatic()));
    }
    void TearDown() override
    {
        // Before the kit goes back to Bullet: the colliders release their shapes in the kit that made them.
        m_Objects.reset();
        // The materials go after the colliders that use them.
        for (Object* material : m_Materials)
            DeleteObjectInternal(material);
        PhysicsTest::TearDown();
    }
    // A produced material belongs to no game object, so m_Materials keeps it for TearDown to
    // delete.
    void MakeBouncy(Collider& collider)
    {
        PhysicMaterial* material = Object::Produce<PhysicMaterial>();
        material->Reset();
        material->SetBounciness(0.9f);
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Materials.push_back(material);
        collider.SetMaterial(material);
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Manager().FixedUpdate();
    }
    // Counts whole lines, so a trigger message has to be given with its argument, as in
    // "Zone.OnTriggerEnter(Ball)".
    static int Count(const std::string& line)
    {
        return int(std::count(Received().begin(), Received().end(), line));
    }

    // Held by pointer so that TearDown can destroy the objects before the base fixture shuts down.
    std::unique_ptr<ScopedGameObjects> m_Objects = std::make_unique<ScopedGameObjects>();
    std::vector<Object*> m_Materials;
};
} // namespace

TEST_F(ContactReportTest, BouncingBallReportsOnlyWhatItsHandlersAsk)
{
    struct Case
    {
        const char* label;
        UInt32 mask;
        bool enterAndExit, stay;
    } const cases[] = {
        {"no collision handler", 0, false, false},
        {"enter and exit", 2, true, false},
        {"stay (reports all three)", 1, true, true},
    };
    // Each case builds its own ground and ball and destroys them at the end; a leftover ball of
    // the same name would add to the next case's counts.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Received().clear();
        // The box is 1 high and centred at -0.5, so its top lies at y = 0.
        Transform& ground = Make("Ground", Vector3f(0, -0.5f, 0));
        Add<BoxCollider>(ground).SetSize(Vector3f(20, 1, 20));
        Listen(ground);
        Transform& ball = Make("Ball", Vector3f(0, 2, 0));
        Add<Rigidbody>(ball);
        MakeBouncy(Add<SphereCollider>(ball));
        Listen(ball, c.mask);
        // Three seconds, enough for the ball to fall from y = 2 and bounce.
        Steps(150);
        EXPECT_EQ(Count("Ball.OnCollisionEnter") > 0, c.enterAndExit);
        EXPECT_EQ(Count("Ball.OnCollisionExit") > 0, c.enterAndExit);
        EXPECT_EQ(Count("Ball.OnCollisionStay") > 0, c.stay);
        // The static ground hears every contact the ball reports.
        EXPECT_EQ(Count("Ground.OnCollisionEnter"), Count("Ball.OnCollisionEnter"));
        if (c.enterAndExit)
        {
            // Each exit follows its enter.
            int open = 0;
            // Running balance of contacts: an enter adds 1, an exit takes 1 away and other lines
            // count 0. It may only be 0 or 1: two enters in a row would give 2, an exit without an
            // enter -1.
            for (const std::string& line : Received())
            {
                open += line == "Ball.OnCollisionEnter" ? 1 : (line == "Ball.OnCollisionExit" ? -1 : 0);
                EXPECT_GE(open, 0);
                EXPECT_LE(open, 1);
            }
        }
        DestroyObjectHighLevel(&ball.GetGameObject(), true);
        DestroyObjectHighLevel(&ground.GetGameObject(), true);
    }
}

TEST_F(ContactReportTest, OneRecordSendsEnterBeforeExitToBothSides)
{
    // Comes before the objects are made, so that their actors and shapes belong to the recording
    // kit, where contacts are queued by hand.
    RestartOnRecordingKit();
    Transform& a = Make("A", Vector3f(0, 0, 0));
    Rigidbody& bodyA = Add<Rigidbody>(a);
    Add<BoxCollider>(a);
    Listen(a);
    Transform& b = Make("B", Vector3f(0, 0, 0));
    BoxCollider& boxB = Add<BoxCollider>(b);
    Listen(b);
    // Start and end of touch are both set in a single record. Both sides must hear the enter
    // before either hears the exit.
    RecordingKit::QueueContact(*GetPhysicsScene(), *bodyA.GetActor(), boxB.GetShapeIfExists()->GetActor(),
                               kKitNotifyOnStartTouch | kKitNotifyOnEndTouch);
    Steps(1);
    EXPECT_EQ(Received(), (std::vector<std::string>{"A.OnCollisionEnter", "B.OnCollisionEnter", "A.OnCollisionExit",
                                                    "B.OnCollisionExit"}));
}

TEST_F(ContactReportTest, TriggersReachTheColliderAndTheBodyAbove)
{
    RestartOnRecordingKit();
    // Body "Car" with a trigger on its child "Sensor"; body "Truck" with a trigger on its child "Bumper";
    // a plain static box "Wall".
    Transform& car = Make("Car", Vector3f(0, 0, 0));
    Add<Rigidbody>(car);
    Listen(car);
    // Sensor has no body of its own; as a child of Car, its trigger events also go to Car's body.
    Transform& sensor = Make("Sensor", Vector3f(0, 0, 0), &car);
    BoxCollider& sensorBox = Add<BoxCollider>(sensor);
    sensorBox.SetIsTrigger(true);
    Listen(sensor);
    Transform& truck = Make("Truck", Vector3f(5, 0, 0));
    Add<Rigidbody>(truck);
    Listen(truck);
    Transform& bumper = Make("Bumper", Vector3f(5, 0, 0), &truck);
    BoxCollider& bumperBox = Add<BoxCollider>(bumper);
    bumperBox.SetIsTrigger(true);
    Listen(bumper);
    Transform& wall = Make("Wall", Vector3f(9, 0, 0));
    BoxCollider& wallBox = Add<BoxCollider>(wall);
    Listen(wall);

    RecordingKit::QueueTrigger(*GetPhysicsScene(), *sensorBox.GetShapeIfExists(), *wallBox.GetShapeIfExists(),
                               kKitTriggerOnEnter);
    Steps(1);
    // Three messages, not four: Wall has no body above it, so only Sensor, Wall and Car are told.
    // Each is given the collider on the other side.
    EXPECT_EQ(Received(), (std::vector<std::string>{"Sensor.OnTriggerEnter(Wall)", "Wall.OnTriggerEnter(Sensor)",
                                                    "Car.OnTriggerEnter(Wall)"}));

    Received().clear();
    RecordingKit::QueueTrigger(*GetPhysicsScene(), *sensorBox.GetShapeIfExists(), *bumperBox.GetShapeIfExists(),
                               kKitTriggerOnStay);
    Steps(1);
    // Both sides have a body now. Each collider's message is followed by one to the other side's
    // body: Sensor, then Truck, then Bumper, then Car.
    EXPECT_EQ(Received(),
              (std::vector<std::string>{"Sensor.OnTriggerStay(Bumper)", "Truck.OnTriggerStay(Sensor)",
                                        "Bumper.OnTriggerStay(Sensor)", "Car.OnTriggerStay(Bumper)"}));
}

TEST_F(ContactReportTest, RealTriggerOverlapEntersStaysAndLeaves)
{
    Transform& zone = Make("Zone", Vector3f(0, 0, 0));
    BoxCollider& zoneBox = Add<BoxCollider>(zone);
    zoneBox.SetSize(Vector3f(2, 2, 2));
    zoneBox.SetIsTrigger(true);
    Listen(zone);
    Transform& ball = Make("Ball", Vector3f(0, 3, 0));
    Add<Rigidbody>(ball);
    Add<SphereCollider>(ball);
    Listen(ball, 1); // asks for every contact: a trigger still makes none
    // Two seconds of fall from y = 3. The zone reaches from y = -1 to 1, so the ball is well below
    // it at the end and the exit has been reported.
    Steps(100);      // falls through the trigger
    for (const char* line : {"Ball.OnCollisionEnter", "Ball.OnCollisionStay", "Zone.OnCollisionEnter"})
        EXPECT_EQ(Count(line), 0) << line;
    EXPECT_EQ(Count("Zone.OnTriggerEnter(Ball)"), 1);
    EXPECT_GT(Count("Zone.OnTriggerStay(Ball)"), 0);
    EXPECT_EQ(Count("Zone.OnTriggerExit(Ball)"), 1);
    EXPECT_EQ(Count("Ball.OnTriggerEnter(Zone)"), 1);
    EXPECT_LT(ball.GetPosition().y, -2.0f);
}

TEST_F(ContactReportTest, BrokenJointIsAnnouncedAndDestroyedSilentlyWhenInactive)
{
    RestartOnRecordingKit();
    // The second round deactivates the door first: the message is then dropped, but the joint is
    // destroyed all the same.
    for (bool active : {true, false})
    {
        SCOPED_TRACE(active);
        Received().clear();
        Transform& door = Make("Door", Vector3f(0, 0, 0));
        Listen(door);
        Component* joint = AddComponent(door.GetGameObject(), ClassID(HingeJoint));
        ASSERT_NE(joint, nullptr);
        // The ID is kept because the pointer must not be used once the step has destroyed the
        // joint; looking the ID up then gives null.
        const int jointID = joint->GetInstanceID();
        if (!active)
            door.GetGameObject().Deactivate();
        RecordingKit::QueueJointBreak(*GetPhysicsScene(), 250.0f, joint);
        Steps(1);
        EXPECT_EQ(Received(), active ? std::vector<std::string>{"Door.OnJointBreak(250)"} : std::vector<std::string>{});
        EXPECT_EQ(Object::IDToPointer(jointID), nullptr);
    }
}

TEST_F(ContactReportTest, ComponentsDestroyedEarlierInTheDispatchAreSkipped)
{
    RestartOnRecordingKit();
    Transform& a = Make("A", Vector3f(0, 0, 0));
    Rigidbody& bodyA = Add<Rigidbody>(a);
    Add<BoxCollider>(a);
    PhysicsMessageRecorder& listener = Listen(a);
    Transform& b = Make("B", Vector3f(0, 0, 0));
    // A pointer rather than a reference, so that the handler can set it to null once the collider
    // is gone.
    BoxCollider* boxB = &Add<BoxCollider>(b);
    Listen(b);
    // A's handler tears B's collider down at once, before B's turn.
    listener.m_OnMessage = [&](MessageData&) {
        // The handler runs for every message A receives, four in all if the trigger comes first as
        // expected, no, so only the first may destroy the collider.
        if (boxB == nullptr)
            return;
        // Immediate destruction is switched on just for this call and off again afterwards, so
        // that the collider is really gone while the dispatch is still running.
        SetDisableImmediateDestruction(false);
        DestroyObjectHighLevel(boxB);
        SetDisableImmediateDestruction(true);
        boxB = nullptr;
    };
    KitActor& actorB = boxB->GetShapeIfExists()->GetActor();
    // Queued ahead of the trigger, so the trigger coming first in the expected list is not a
    // result of the queue order.
    RecordingKit::QueueContact(*GetPhysicsScene(), *bodyA.GetActor(), actorB,
                               kKitNotifyOnStartTouch | kKitNotifyOnTouch);
    // Shape 0 is the box on A, the only collider its body has.
    RecordingKit::QueueTrigger(*GetPhysicsScene(), *boxB->GetShapeIfExists(), bodyA.GetActor()->GetShape(0),
                               kKitTriggerOnEnter);
    Steps(1);
    // The trigger goes first: B's collider hears it, then A, which destroys B's collider; the contacts
    // then reach A only.
    EXPECT_EQ(Received(), (std::vector<std::string>{"B.OnTriggerEnter(A)", "A.OnTriggerEnter(B)",
                                                    "A.OnCollisionEnter", "A.OnCollisionStay"}));
}
