/*
 * Gives the test components their recording behaviour and keeps the one event log that the tests
 * compare against. A label goes from AddLabelled through NextLabel into the constructor of the
 * component being made, and the callbacks later join it to the event name and append the line to
 * RecordedEvents. The message handlers are registered per class in InitializeClass and receive
 * their component as an untyped pointer. InitializeGameObjectTests has to run before a test makes
 * objects, because it starts the object model, the managers and the tags and then empties the log.
 */
#include "Runtime/BaseClasses/Tests/GameObjectTestClasses.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TagManager.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(RecorderComponent, &RecorderComponent::InitializeClass, nullptr, nullptr)
IMPLEMENT_CLASS(InheritingRecorder)
IMPLEMENT_CLASS_WITH_CALLBACKS(OverridingRecorder, &OverridingRecorder::InitializeClass, nullptr, nullptr)
IMPLEMENT_CLASS_WITH_CALLBACKS(WrongArgumentComponent, &WrongArgumentComponent::InitializeClass, nullptr,
                               nullptr)
IMPLEMENT_CLASS_WITH_CALLBACKS(ScriptLikeComponent, &ScriptLikeComponent::InitializeClass, nullptr, nullptr)
IMPLEMENT_CLASS(PlainComponent)
IMPLEMENT_CLASS(TestBehaviour)
IMPLEMENT_CLASS(TestNamedObject)

std::vector<std::string>& RecordedEvents()
{
    // One vector lives for the whole process, so lines from an earlier test stay in it until
    // someone clears it.
    static std::vector<std::string> s_Events;
    return s_Events;
}

std::string& NextLabel()
{
    static std::string s_Label = "?";
    return s_Label;
}

std::string TakeNextLabel()
{
    // Copied before the reset, because NextLabel returns a reference to the very string that the
    // next line overwrites.
    std::string label = NextLabel();
    NextLabel() = "?";
    return label;
}

namespace
{
void Record(const std::string& event)
{
    RecordedEvents().push_back(event);
}

std::string LabelOf(void* receiver)
{
    // The pointer goes back to Component first and only then down to the recorder, so LabelOf fits
    // only receivers that derive from RecorderComponent. TestBehaviour has an m_Label too but is a
    // different class.
    return static_cast<RecorderComponent*>(static_cast<Component*>(receiver))->m_Label;
}
} // namespace

// ---- RecorderComponent ----------------------------------------------------------------------------------

void RecorderComponent::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID(RecorderComponent), kOnLayersChanged, &OnLayersChanged, 0);
    GameObject::RegisterMessageHandler(ClassID(RecorderComponent), kOnTriggerEnter, &OnTriggerEnter,
                                       kMessageDataClassCollider);
    GameObject::RegisterMessageHandler(ClassID(RecorderComponent), kOnDidAddComponent, &OnDidAddComponent,
                                       kMessageDataClassComponent);
}

void RecorderComponent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Record("awake:" + m_Label + ":" + std::to_string(int(mode)));
    if (m_AwakeAction != nullptr)
        m_AwakeAction(*this);
}

void RecorderComponent::Deactivate(DeactivateOperation operation)
{
    // The operation is written as its number: 0 from GameObject::Deactivate, 2 when the component
    // alone is destroyed, 3 when its whole game object is.
    Record("deactivate:" + m_Label + ":" + std::to_string(int(operation)));
    if (m_DeactivateAction != nullptr)
        m_DeactivateAction(*this);
}

void RecorderComponent::WillDestroyComponent()
{
    Record("willDestroy:" + m_Label);
    if (m_WillDestroyAction != nullptr)
        m_WillDestroyAction(*this);
}

void RecorderComponent::SupportedMessagesDidChange(int mask)
{
    Record("supported:" + m_Label + ":" + std::to_string(mask));
}

void RecorderComponent::OnLayersChanged(void* receiver, int, MessageData&)
{
    RecorderComponent& self = *static_cast<RecorderComponent*>(static_cast<Component*>(receiver));
    Record("OnLayersChanged:" + self.m_Label);
    if (auto action = self.m_OnLayersChangedAction)
    {
        // Cleared before the call, so an action that causes another "OnLayersChanged" on this
        // component does not run a second time.
        self.m_OnLayersChangedAction = nullptr;
        action(self);
    }
}

void RecorderComponent::OnTriggerEnter(void* receiver, int, MessageData&)
{
    Record("OnTriggerEnter:" + LabelOf(receiver));
}

void RecorderComponent::OnDidAddComponent(void* receiver, int, MessageData& data)
{
    // The message carries the new component, so adding a PlainComponent beside a recorder labelled
    // "first" gives "OnDidAddComponent:first:PlainComponent".
    Component* added = data.GetPointer<Component>();
    Record("OnDidAddComponent:" + LabelOf(receiver) + ":" +
           (added != nullptr ? added->GetClassName() : "null"));
}

// ---- the other test classes -----------------------------------------------------------------------------

void OverridingRecorder::InitializeClass()
{
    GameObject::RegisterMessageHandler(
        ClassID(OverridingRecorder), kOnLayersChanged,
        [](void* receiver, int, MessageData&) { Record("OnLayersChanged(override):" + LabelOf(receiver)); },
        0);
}

void WrongArgumentComponent::InitializeClass()
{
    GameObject::RegisterMessageHandler(
        ClassID(WrongArgumentComponent), kOnTriggerEnter,
        [](void*, int, MessageData&) { Record("OnTriggerEnter:wrong-argument"); }, kMessageDataCollision);
}

void ScriptLikeComponent::InitializeClass()
{
    // The first callback handles a message, the second answers whether this receiver takes it. The
    // recorded line holds the message name and no label.
    GameObject::RegisterAllMessagesHandler(
        ClassID(ScriptLikeComponent),
        [](void*, int messageID, MessageData&)
        { Record(std::string("script:") + GameObject::GetMessageHandler().MessageIDToName(messageID)); },
        [](void* receiver, int, MessageData&)
        { return static_cast<ScriptLikeComponent*>(static_cast<Component*>(receiver))->m_CanHandle; });
}

void TestBehaviour::AddToManager()
{
    Record("add:" + m_Label);
}

void TestBehaviour::RemoveFromManager()
{
    Record("remove:" + m_Label);
}

namespace
{
void RecordTestClasses()
{
    RegisterClass_RecorderComponent();
    RegisterClass_InheritingRecorder();
    RegisterClass_OverridingRecorder();
    RegisterClass_WrongArgumentComponent();
    RegisterClass_ScriptLikeComponent();
    RegisterClass_PlainComponent();
    RegisterClass_TestBehaviour();
    RegisterClass_TestNamedObject();
}
RECORD_TEST_CLASSES(RecordTestClasses);
} // namespace

void InitializeGameObjectTests()
{
    InitializeObjectModelForTests();
    InitializeManagerContext();
    RegisterDefaultTagsAndLayerMasks();
    // Cleared last, so that nothing recorded by an earlier test or during the start-up above
    // counts as an event of the coming test.
    RecordedEvents().clear();
}

GameObject& MakeGameObject(const char* name)
{
    return CreateGameObject(name, {"Transform"});
}

Component* AddLabelled(GameObject& gameObject, int classID, const char* label)
{
    // Set before the component is produced, because recorders take the label inside their
    // constructor.
    NextLabel() = label;
    Component* component = ProduceAndAddComponent(gameObject, classID);
    // A class such as PlainComponent never takes the label. Without this reset it would stick to
    // the next recorder made.
    NextLabel() = "?";
    return component;
}
