// Engine messages and rendering callbacks reaching script behaviours, and what a behaviour tells its
// game object about the messages it handles.

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Shaders/Asset/Shader.h"

namespace
{
// Sends engine messages to game objects carrying fixture scripts and reads back what the scripts
// noted down. Taking the notes also empties them, so each check sees just what arrived since the
// previous one; tests take them once after adding a script to drop anything noted until then. Most
// tests send through the game object, while the rendering ones call the behaviour directly or let
// the render manager reach it through its cameras.
class ScriptMessages : public BindingTest
{
protected:
    static std::string Heard() { return Call("Heard", "Take"); }
};

TEST_F(ScriptMessages, SupportedMessageBitsFollowTheScriptsMethods)
{
    // Pairs a script class with the exact mask its methods must give. CountingBehaviour stands for
    // a script with none of the methods that set a bit, so its mask is 0.
    const struct
    {
        const char* script;
        UInt32 bits;
    } kCases[] = {{"StayOnly", 0x1}, {"EnterOnly", 0x2}, {"WillRender", 0x10}, {"AnimatorMove", 0x40},
                  {"AnimatorIK", 0x80}, {"CountingBehaviour", 0}};
    for (const auto& entry : kCases)
    {
        // A new object per case keeps the scripts of earlier cases out of the way, and the name
        // streamed on failure tells which case broke.
        GameObject& gameObject = NewGameObject();
        EXPECT_EQ(AddScript(gameObject, entry.script).CalculateSupportedMessages(), entry.bits) << entry.script;
        DestroyObjectHighLevel(&gameObject);
    }
}

TEST_F(ScriptMessages, ArgumentsArriveByKindAndDisabledBehavioursSkipOnlyMarkedMessages)
{
    GameObject& gameObject = NewGameObject();
    MonoBehaviour& behaviour = AddScript(gameObject, "MessageReceivers");
    Heard();
    // One MessageData is reused: each setter replaces the value and its kind before the next send,
    // so the script must see an int, a bool and a float in turn.
    MessageData data;
    data.SetInt(7);
    gameObject.SendMessageAny(kOnAnimatorIK, data);
    data.SetBool(true);
    gameObject.SendMessageAny(kOnApplicationPause, data);
    data.SetFloat(2.5f);
    gameObject.SendMessageAny(kOnJointBreak, data);
    MessageData none;
    gameObject.SendMessageAny(kOnWillRenderObject, none);
    EXPECT_EQ(Heard(), "ik 7;pause true;break 2.5;will render;");
    // Option 4 (not to disabled scripts) holds back only the messages that carry it.
    behaviour.SetEnabled(false);
    // This message is held back from the disabled script, while the animator message after it
    // still gets through, which is why just "ik 7;" is heard.
    gameObject.SendMessageAny(kOnWillRenderObject, none);
    data.SetInt(7);
    gameObject.SendMessageAny(kOnAnimatorIK, data);
    EXPECT_EQ(Heard(), "ik 7;");
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(ScriptMessages, AManagedObjectOfAnotherClassIsRefusedWithTheReason)
{
    GameObject& gameObject = NewGameObject();
    AddScript(gameObject, "MessageReceivers");
    Heard();
    MessageData data;
    // The data is labelled with the kind this message expects, but the pointer is a Transform's
    // wrapper. The mismatch therefore shows up only when the managed class is compared with the
    // script's parameter.
    data.SetPointer(ObjectToScriptingObject(gameObject.QueryComponent<Transform>()), kMessageDataControllerColliderHit);
    // Limits the log search to lines written after this point, so an earlier line can't satisfy
    // it.
    const size_t mark = ScriptTestLog::Mark();
    gameObject.SendMessageAny(kOnControllerColliderHit, data);
    EXPECT_EQ(Heard(), "");
    EXPECT_TRUE(ScriptTestLog::Contains(
        "OnControllerColliderHit couldn't be called because the expected parameter Collider doesn't match Transform.",
        mark));
    // A null pointer has no class to compare and is a valid argument: the script is called and
    // hears null.
    data.SetPointer(nullptr, kMessageDataControllerColliderHit);
    gameObject.SendMessageAny(kOnControllerColliderHit, data);
    EXPECT_EQ(Heard(), "hit null;");
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(ScriptMessages, AMessageReturningAnEnumeratorRunsAsACoroutine)
{
    GameObject& gameObject = NewGameObject();
    MonoBehaviour& behaviour = AddScript(gameObject, "MessageReceivers");
    Heard();
    MessageData none;
    gameObject.SendMessageAny(kOnAnimatorMove, none);
    EXPECT_EQ(Heard(), "move begins;");
    // The coroutine has begun but not finished: its opening note was heard, and the behaviour
    // still holds it as active.
    EXPECT_EQ(behaviour.GetActiveCoroutines().size(), 1u);
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(ScriptMessages, RenderingCallbacksReachTheScript)
{
    GameObject& gameObject = NewGameObject();
    MonoBehaviour& behaviour = AddScript(gameObject, "MessageReceivers");
    Heard();
    // Called directly, so this test needs neither a camera nor a graphics device of its own.
    behaviour.CallOnRenderObject();
    RenderTexture& source = *Object::Produce<RenderTexture>();
    MonoBehaviour::RenderImageFilter(&behaviour, &source, nullptr);
    EXPECT_EQ(Heard(), "render object;image source;");
    DeleteObjectInternal(&source);
    DestroyObjectHighLevel(&gameObject);
}
TEST_F(ScriptMessages, OnRenderObjectIsCalledOncePerCameraRenderWhileTheBehaviourIsEnabled)
{
    // The device lives on this test's stack, so the global device pointer has to be cleared before
    // the function returns.
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    EnsureManager(ManagerContext::kRenderManager, ClassID(RenderManager));
    RenderManager& renderManager = GetRenderManager();
    GameObject& scripted = NewGameObject();
    MonoBehaviour& behaviour = AddScript(scripted, "MessageReceivers");
    GameObject& firstViewer = NewGameObject("First viewer");
    GameObject& secondViewer = NewGameObject("Second viewer");
    AddComponent(firstViewer, ClassID(Camera));
    AddComponent(secondViewer, ClassID(Camera));
    Heard();

    renderManager.RenderCameras();
    // One call per camera: two viewers give two notes from a single RenderCameras.
    EXPECT_EQ(Heard(), "render object;render object;");
    behaviour.SetEnabled(false); // leaves the list
    renderManager.RenderCameras();
    EXPECT_EQ(Heard(), "");
    behaviour.SetEnabled(true);
    renderManager.RenderCameras();
    // Enabling the behaviour again puts it back in the list exactly once; a double entry would
    // give four notes here.
    EXPECT_EQ(Heard(), "render object;render object;");

    // A camera drawn with a replacement shader of its own draws no post layers.
    Camera& replaced = secondViewer.GetComponent<Camera>();
    Shader* shader = Object::Produce<Shader>();
    replaced.SetReplacementShader(shader->GetInstanceID(), EngineString("RenderType"));
    renderManager.RenderCameras();
    // The second viewer now skips the callback, so the one note comes from the first viewer.
    EXPECT_EQ(Heard(), "render object;");

    DestroyObjectHighLevel(&firstViewer);
    DestroyObjectHighLevel(&secondViewer);
    DestroyObjectHighLevel(shader);
    DestroyObjectHighLevel(&scripted);
    // The error shader the new shader made holds state of this device: it goes with the device.
    CleanupShaders();
    SetGfxDevice(nullptr);
}
} // namespace
