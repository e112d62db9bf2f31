// The animator controller assets: the serialized form through every reader, the type tree's names,
// the value array's stream, the clip links and the messages to users, and the check of the blob.

#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/Tests/ControllerTestSupport.h"
#include "Runtime/Animation/Tests/StreamByteSwapper.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Serialize/Tests/TransferTestSupport.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

using namespace controllertest;

enum
{
    CLASS_ControllerUserRecorder = 14 // an ID the player leaves free
};

// A user of controllers: counts the change messages it receives.
class ControllerUserRecorder : public Zelta::Component
{
    REGISTER_DERIVED_CLASS(ControllerUserRecorder, Zelta::Component)
public:
    // The link points back at this component, which is how a controller holding it in its user
    // list finds whom to tell.
    ControllerUserRecorder(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Link(this) {}
    static void InitializeClass();

    UsageLink m_Link;
    int m_Received = 0;
};

IMPLEMENT_CLASS_WITH_CALLBACKS(ControllerUserRecorder, &ControllerUserRecorder::InitializeClass, nullptr, nullptr)

void ControllerUserRecorder::InitializeClass()
{
    GameObject::RegisterMessageHandler(
        ClassID(ControllerUserRecorder), kOnDidModifyAnimatorController,
        [](void* receiver, int, MessageData&) { ++static_cast<ControllerUserRecorder*>(receiver)->m_Received; },
        kMessageDataNone);
}

namespace
{
void RecordControllerTestClasses()
{
    RegisterClass_ControllerUserRecorder();
}
RECORD_TEST_CLASSES(RecordControllerTestClasses);

// Get casts without a check, so it is only for objects that NewController made; clips and
// recorders are cast where they are used.
class AnimatorControllerTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeObjectModelForTests(); }
    static AnimatorController& Get(ScopedObject& object) { return static_cast<AnimatorController&>(*object); }
    static Object* NewController() { return Object::Produce(ClassID(AnimatorController)); }
};

dynamic_array<UInt8> Write(Object& object)
{
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    WriteObjectToVector(object, &bytes);
    return bytes;
}

// One controller is written once and read back along three roads: the native stream, the type
// tree, and a byte-swapped copy. Writing each result again and comparing the streams covers each
// serialized field without naming it. The null second clip must keep its place, hence the expected
// two clips.
TEST_F(AnimatorControllerTest, EveryReaderReadsWhatTheWriterWrote)
{
    ScopedObject clip(Object::Produce(ClassID(AnimationClip)));
    ScopedObject written(NewController());
    BuildTestController(Get(written), {PPtr<AnimationClip>(static_cast<AnimationClip*>(clip.get())), PPtr<AnimationClip>()});
    const dynamic_array<UInt8> bytes = Write(*written);
    TypeTree tree;
    GenerateTypeTree(*written, tree);

    ScopedObject native(NewController());
    ReadObjectFromVector(native.get(), bytes);
    ScopedObject safe(NewController());
    SafeReadObject(*safe, tree, bytes, 0);
    ScopedObject swapped(NewController());
    ReadSwappedObject(*swapped, swaptest::SwappedByTree(tree, bytes));
    for (ScopedObject* read : {&native, &safe, &swapped})
    {
        AnimatorController& controller = Get(*read);
        ASSERT_NE(controller.GetAsset(), nullptr);
        EXPECT_EQ(StreamBytes(Write(controller)), StreamBytes(bytes));
        const ControllerConstant& constant = *controller.GetAsset();
        EXPECT_EQ(controller.StringFromID(constant.m_HumanLayerArray[1]->m_Binding), "Upper Body");
        EXPECT_EQ(controller.StringFromID(42), "");
        ASSERT_EQ(controller.GetAnimationClips().size(), 2u);
        EXPECT_EQ(controller.GetAnimationClips()[0].Get(), clip.get());
        // Whichever reader was used, the whole blob has to end up in a single arena block.
        EXPECT_EQ(controller.GetBlobArena().GetBlockCount(), 1u);
    }

    EXPECT_EQ(FindByPath(tree, "m_Controller")->m_Type, "ControllerConstant");
    // In these paths "Array.data" is the array's element, here a reference, and the further "data"
    // is the record it refers to. The names are compared as spelled, including the cast in
    // "(int&)m_LayerBlendingMode", because tree-driven reading finds fields by them.
    const TypeTree* layer = FindByPath(tree, "m_Controller.m_HumanLayerArray.Array.data.data");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->m_Type, "HumanLayerConstant");
    EXPECT_EQ(FindByPath(*layer, "(int&)m_LayerBlendingMode")->m_Type, "int");
    const TypeTree* node = FindByPath(tree, "m_Controller.m_StateMachineArray.Array.data.data.m_StateConstantArray.Array."
                                            "data.data.m_BlendTreeConstantArray.Array.data.data.m_NodeArray.Array.data.data");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_Version, 2);
    EXPECT_EQ(FindByPath(*node, "m_Blend1dData.data")->m_Type, "Blend2dDataConstant");
    EXPECT_EQ(FindByPath(*node, "m_Blend2dData.data")->m_Type, "Blend2dDataConstant");
    EXPECT_EQ(FindByPath(tree, "m_AnimationClips")->m_Type, "vector");
}

// The expected words are: count 3, the bytes 1 0 1 and one pad byte, count 1, the integer 9, then
// two zero counts for the arrays left empty. Without the pad the integer count would start at
// offset 7 instead of 8.
TEST(ValueArrayStreamTest, ThreeBoolsStreamTheirCountTheirBytesAndAPad)
{
    ArenaAllocator arena(kMemAnimation);
    ValueArray values;
    SetArray(arena, values.m_BoolCount, values.m_BoolValues, {true, false, true});
    SetArray(arena, values.m_IntCount, values.m_IntValues, {SInt32(9)});
    const dynamic_array<UInt8> bytes = WriteValue<false>(values);
    EXPECT_EQ(ToVector(bytes), ToVector(Bytes({3, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
}

TEST_F(AnimatorControllerTest, UsersHearOncePerClipChangeAndOnLoad)
{
    ScopedObject clipObject(Object::Produce(ClassID(AnimationClip)));
    AnimationClip& clip = static_cast<AnimationClip&>(*clipObject);
    ScopedObject written(NewController());
    BuildTestController(Get(written), {PPtr<AnimationClip>(&clip)});
    const dynamic_array<UInt8> bytes = Write(*written);

    ScopedObject user(Object::Produce(ClassID(ControllerUserRecorder)));
    ControllerUserRecorder& recorder = static_cast<ControllerUserRecorder&>(*user);
    ScopedObject loaded(NewController());
    // The recorder joins before the load, so reading and waking together must account for exactly
    // one message. The clip's change then arrives through the link the controller made to its
    // clip.
    Get(loaded).GetUsers().Add(recorder.m_Link);
    ReadObjectFromVector(loaded.get(), bytes);
    Get(loaded).AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(recorder.m_Received, 1);
    clip.ClipWasModified();
    EXPECT_EQ(recorder.m_Received, 2);
    // Loading again rebuilds the links rather than adding more.
    Get(loaded).AwakeFromLoad(kDefaultAwakeFromLoad);
    // The second awake brought the count to 3 and this change makes it 4. Had the awake added a
    // second link to the clip, the change would be heard twice and the count would be 5.
    clip.ClipWasModified();
    EXPECT_EQ(recorder.m_Received, 4);

    // A controller never read still tells its users, and links nothing.
    ScopedObject unread(NewController());
    Get(unread).GetUsers().Add(recorder.m_Link);
    Get(unread).AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(recorder.m_Received, 5);
    EXPECT_EQ(Get(unread).GetAsset(), nullptr);
}

// An OffsetPtr is its offset, then the address it last resolved to.
struct CachedAddressProbe
{
    // Resolves the reference once to learn its target and remembers where its cached address lies.
    // The probe holds raw addresses into the blob, so it is valid only while the blob stays where
    // it is.
    template <class T> explicit CachedAddressProbe(OffsetPtr<T>& pointer)
        : cache(reinterpret_cast<char*>(&pointer) + sizeof(ptrdiff_t)), target(pointer.Get())
    {
        static_assert(sizeof(OffsetPtr<T>) == sizeof(ptrdiff_t) + sizeof(void*), "offset, then the cache");
    }
    // Clears the address only; the offset stays, so the reference can still be resolved.
    void Forget() const { std::memset(cache, 0, sizeof(void*)); }
    // Copies the stored bytes rather than calling Get, which would resolve the reference and so
    // hide whether the address had been refreshed.
    const void* Cached() const
    {
        const void* address;
        std::memcpy(&address, cache, sizeof(address));
        return address;
    }
    char* cache;
    const void* target;
};

TEST_F(AnimatorControllerTest, LoadingRefreshesTheAddressesKeptBesideTheReferences)
{
    ScopedObject controller(NewController());
    ControllerConstant& root = *BuildTestController(Get(controller));
    StateMachineConstant& machine = *root.m_StateMachineArray[0];
    StateConstant& idle = *machine.m_StateConstantArray[0];
    TransitionConstant& toRun = *idle.m_TransitionConstantArray[0];
    // Five arrays of references, each probed twice: the reference to the array and one element
    // inside it. Both levels keep an address, so a refresh that stops at the arrays would leave
    // the elements cleared.
    const CachedAddressProbe probes[] = {
        CachedAddressProbe(root.m_HumanLayerArray),           CachedAddressProbe(root.m_HumanLayerArray[1]),
        CachedAddressProbe(root.m_StateMachineArray),         CachedAddressProbe(root.m_StateMachineArray[0]),
        CachedAddressProbe(machine.m_StateConstantArray),     CachedAddressProbe(machine.m_StateConstantArray[1]),
        CachedAddressProbe(idle.m_TransitionConstantArray),   CachedAddressProbe(idle.m_TransitionConstantArray[0]),
        CachedAddressProbe(toRun.m_ConditionConstantArray),   CachedAddressProbe(toRun.m_ConditionConstantArray[0]),
    };
    // As in a blob image copied into place: no address kept.
    for (const CachedAddressProbe& probe : probes)
        probe.Forget();
    Get(controller).AwakeFromLoad(kDefaultAwakeFromLoad);
    for (size_t i = 0; i < std::size(probes); ++i)
        EXPECT_EQ(probes[i].Cached(), probes[i].target) << i;
}

TEST_F(AnimatorControllerTest, ABrokenBlobIsRefusedWithItsReason)
{
    // Each case makes one change to a valid controller, and `reason` is the part of the message
    // expected for it. "N of M" names an index N where M entries exist, so an index equal to the
    // count is the first one out of range: with one state machine, only index 0 is good. Two cases
    // concern the tree's shape instead: node 0 as its own child, and node 2 listed twice as a
    // child, which gives it two parents.
    struct Case
    {
        const char* reason;
        void (*breakIt)(ControllerConstant&);
    } const cases[] = {
        {"layer 1 runs state machine 1 of 1", [](ControllerConstant& c) { c.m_HumanLayerArray[1]->m_StateMachineIndex = 1; }},
        {"layer 0 takes motion set 2 of 2", [](ControllerConstant& c) { c.m_HumanLayerArray[0]->m_StateMachineMotionSetIndex = 2; }},
        {"starts in state 2 of 2", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_DefaultState = 2; }},
        {"a transition leads to state 5 of 2",
         [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState = 5; }},
        {"state 0 plays blend tree 1 of 1",
         [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantIndexArray[1] = 1; }},
        {"node 0 has child 0",
         [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ChildIndices[0] = 0; }},
        {"node 0 has child 3",
         [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ChildIndices[1] = 3; }},
        {"blend tree node 2 has more than one parent",
         [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ChildIndices[0] = 2; }},
        {"1 thresholds for 2 children",
         [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_Blend1dData->m_ChildCount = 1; }},
        {"3 pair vectors, not 4",
         [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[1]->m_BlendTreeConstantArray[1]->m_NodeArray[0]->m_Blend2dData->m_ChildPairVectorCount = 3; }},
        {"child 1 has neighbour 2 of 2",
         [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[1]->m_BlendTreeConstantArray[1]->m_NodeArray[0]->m_Blend2dData->m_ChildNeighborListArray[1].m_NeighborArray[0] = 2; }},
        {"state 1 has 1 motion sets, its machine 2",
         [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[1]->m_MotionSetCount = 1; }},
        {"value 4 of type 1 has slot 2 of 2", [](ControllerConstant& c) { c.m_Values->m_ValueArray[4].m_Index = 2; }},
        {"parameter 3 has default slot 0 of 0", [](ControllerConstant& c) { c.m_DefaultValues->m_VectorCount = 0; }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.reason);
        ScopedObject written(NewController());
        Get(written).SetName("Figure");
        ControllerConstant* root = BuildTestController(Get(written));
        ASSERT_NE(Get(written).GetAsset(), nullptr);
        // The blob is broken in place after it was accepted, so the bad value is met only when the
        // written stream is read. The name in the message also comes from that stream, as the
        // reading controller is never given one.
        test.breakIt(*root);
        const dynamic_array<UInt8> bytes = Write(*written);

        ScopedLogCatcher log;
        ScopedObject read(NewController());
        ReadObjectFromVector(read.get(), bytes);
        EXPECT_TRUE(log.Contains("The animator controller 'Figure' has invalid data"));
        EXPECT_TRUE(log.Contains(test.reason));
        // Refused data gives no asset, yet writing the controller again returns the same bytes: a
        // refused load does not lose what the stream held.
        EXPECT_EQ(Get(read).GetAsset(), nullptr);
        EXPECT_EQ(StreamBytes(Write(*read)), StreamBytes(bytes));
    }
}
} // namespace
