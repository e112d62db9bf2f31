#pragma once
// Components that record what happens to them, for the game-object, message and component-rule
// tests, and the object model started once per process with them registered.
//
// Every recorded event is one line in RecordedEvents(): "<event>:<label>[:<detail>]".

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <string>
#include <vector>

// Class IDs the player leaves free.
enum
{
    CLASS_RecorderComponent = 10,
    CLASS_InheritingRecorder = 14,
    CLASS_OverridingRecorder = 16,
    CLASS_WrongArgumentComponent = 19,
    CLASS_ScriptLikeComponent = 22,
    CLASS_PlainComponent = 24,
    CLASS_TestBehaviour = 31,
    CLASS_TestNamedObject = 32
};

std::vector<std::string>& RecordedEvents();
// The label the next recording component or test behaviour takes at construction ("?" after it).
std::string& NextLabel();
std::string TakeNextLabel();

// Handles "OnLayersChanged", "OnTriggerEnter" (collider argument) and "OnDidAddComponent"; records its
// wake-ups, deactivations, destroy notifications and supported-message changes.
class RecorderComponent : public Component
{
    REGISTER_DERIVED_CLASS(RecorderComponent, Component)
public:
    RecorderComponent(MemLabelId label, ObjectCreationMode mode)
        : Super(label, mode), m_Label(TakeNextLabel())
    {
    }
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void WillDestroyComponent() override;
    UInt32 CalculateSupportedMessages() override { return m_SupportedMask; }
    void SupportedMessagesDidChange(int mask) override;

    std::string m_Label;        // names the component in RecordedEvents
    UInt32 m_SupportedMask = 0; // what CalculateSupportedMessages answers
    // Run once from the next "OnLayersChanged" this component receives.
    void (*m_OnLayersChangedAction)(RecorderComponent& self) = nullptr;
    // Run from Deactivate.
    void (*m_DeactivateAction)(RecorderComponent& self) = nullptr;
    // Run from AwakeFromLoad, after recording it.
    void (*m_AwakeAction)(RecorderComponent& self) = nullptr;
    // Run from WillDestroyComponent, after recording it.
    void (*m_WillDestroyAction)(RecorderComponent& self) = nullptr;

protected:
    static void OnLayersChanged(void* receiver, int messageID, MessageData& data);
    static void OnTriggerEnter(void* receiver, int messageID, MessageData& data);
    static void OnDidAddComponent(void* receiver, int messageID, MessageData& data);
};

// Registers no handler of its own: receives through RecorderComponent's.
class InheritingRecorder : public RecorderComponent
{
    REGISTER_DERIVED_CLASS(InheritingRecorder, RecorderComponent)
public:
    InheritingRecorder(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
};

// Its own "OnLayersChanged" handler wins over the base's.
class OverridingRecorder : public RecorderComponent
{
    REGISTER_DERIVED_CLASS(OverridingRecorder, RecorderComponent)
public:
    OverridingRecorder(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass();
};

// Registers "OnTriggerEnter" with the collision-record argument type: refused at start-up.
class WrongArgumentComponent : public Component
{
    REGISTER_DERIVED_CLASS(WrongArgumentComponent, Component)
public:
    WrongArgumentComponent(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass();
};

// Like a script behaviour: one handler for every message that may go to scripts, and a can-handle
// check answering m_CanHandle.
class ScriptLikeComponent : public Component
{
    REGISTER_DERIVED_CLASS(ScriptLikeComponent, Component)
public:
    ScriptLikeComponent(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass();
    bool m_CanHandle = true;
};

class PlainComponent : public Component
{
    REGISTER_DERIVED_CLASS(PlainComponent, Component)
public:
    PlainComponent(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
};

// Records joining and leaving its manager.
class TestBehaviour : public Behaviour
{
    REGISTER_DERIVED_CLASS(TestBehaviour, Behaviour)
public:
    TestBehaviour(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Label(TakeNextLabel()) {}
    void AddToManager() override;
    void RemoveFromManager() override;
    std::string m_Label;
};

class TestNamedObject : public NamedObject
{
    REGISTER_DERIVED_CLASS(TestNamedObject, NamedObject)
public:
    TestNamedObject(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
};

// The object model as at engine start with the classes above (the physics, audio and camera classes
// the component rules name are the class list's placeholders: real components and behaviours).
void InitializeGameObjectTests();

// A new active game object with a Transform and nothing else.
GameObject& MakeGameObject(const char* name);
// Adds a component of the class without the component rules (so several of one class may be added),
// labelled when it records.
Component* AddLabelled(GameObject& gameObject, int classID, const char* label);
