// The animation clip: its range, curve editing and its messages, events, the modification callback,
// and its serialized form (type tree, both byte orders, compressed rotation curves, the old
// "m_UseCompression" name, the muscle clip constant).

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/MuscleClip.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/Serialize/Tests/TransferTestSupport.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

enum
{
    CLASS_MotionUserRecorder = 7 // an ID the player leaves free
};

// A user of motions: counts the modification messages it receives.
class MotionUserRecorder : public Zelta::Component
{
    REGISTER_DERIVED_CLASS(MotionUserRecorder, Zelta::Component)
public:
    MotionUserRecorder(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Link(this) {}
    static void InitializeClass();

    // Built with this component as its owner, so a message sent through the clip's user list finds
    // its way back here. It has to be added to a list before anything arrives.
    UsageLink m_Link;
    int m_Received = 0;
};

IMPLEMENT_CLASS_WITH_CALLBACKS(MotionUserRecorder, &MotionUserRecorder::InitializeClass, nullptr, nullptr)

void MotionUserRecorder::InitializeClass()
{
    // Handlers belong to the class and not to an instance, so the lambda captures nothing and gets
    // its object as a void pointer. The cast holds because the handler is registered under this
    // class's own ID. The message carries no data, hence kMessageDataNone.
    GameObject::RegisterMessageHandler(
        ClassID(MotionUserRecorder), kOnDidModifyMotion,
        [](void* receiver, int, MessageData&) { ++static_cast<MotionUserRecorder*>(receiver)->m_Received; },
        kMessageDataNone);
}

namespace
{
// Object::Produce makes a MotionUserRecorder from its class ID, so the class has to be registered
// before a test asks for one.
void RecordAnimationClipTestClasses()
{
    RegisterClass_MotionUserRecorder();
}
RECORD_TEST_CLASSES(RecordAnimationClipTestClasses);

// Shared by the callback and the tests at file level, because the callback is a plain function
// without a user pointer. SetUp zeroes the count but leaves the clip pointer alone, so read the
// pointer only after the count shows a call in the same test.
int s_CallbackCalls = 0;
AnimationClip* s_CallbackClip = nullptr;

void CountClipModification(AnimationClip* clip, AnimationClip::ClipStateList&)
{
    ++s_CallbackCalls;
    s_CallbackClip = clip;
}

// The modification callback is global to AnimationClip. SetUp installs the counting function and
// TearDown sets it back to null, so clips changed by other tests in the same program don't reach
// these counters.
class AnimationClipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        AnimationClip::SetDidModifyClipCallback(&CountClipModification);
        s_CallbackCalls = 0;
    }
    void TearDown() override { AnimationClip::SetDidModifyClipCallback(nullptr); }

    // The cast is unchecked: pass only objects made by NewClip or produced with the AnimationClip
    // class ID.
    static AnimationClip& Clip(ScopedObject& object) { return static_cast<AnimationClip&>(*object); }
    static Object* NewClip() { return Object::Produce(ClassID(AnimationClip)); }
};

// Keys are appended in the order given and are not sorted here, so callers list them by rising
// time. The last two keyframe members stay 0 for each key.
AnimationCurve MakeCurve(std::initializer_list<std::pair<float, float>> keys)
{
    AnimationCurve curve;
    for (const std::pair<float, float>& key : keys)
        curve.GetKeys().push_back(Keyframe{key.first, key.second, 0, 0});
    return curve;
}

AnimationEvent MakeEvent(float time, const char* function)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = function;
    return event;
}

// The range is the span of the key and event times. A clip with neither reports 0 to 1 instead of
// an empty span, so code that divides by the length has something to work with.
TEST_F(AnimationClipTest, TheRangeCoversKeysAndEventsAndIsOneSecondWhenEmpty)
{
    ScopedObject object(NewClip());
    AnimationClip& clip = Clip(object);
    EXPECT_EQ(clip.GetRange(), std::make_pair(0.0f, 1.0f));

    const AnimationCurve curve = MakeCurve({{0.5f, 1}, {2, 3}});
    clip.SetCurve("", ClassID(Transform), PPtr<MonoScript>(), "m_Enabled", &curve);
    // Keys at 0.5 s and 2 s give the range 0.5 to 2. It starts at the first key and not at 0, and
    // the key values 1 and 3 play no part.
    EXPECT_EQ(clip.GetRange(), std::make_pair(0.5f, 2.0f));
    ASSERT_EQ(clip.GetFloatCurves().size(), 1u);
    EXPECT_EQ(clip.GetFloatCurves()[0].classID, ClassID(Transform)); // no Transform prefix: a float curve
    EXPECT_EQ(s_CallbackCalls, 1);
    EXPECT_EQ(s_CallbackClip, &clip);

    // With the curves gone, the single event at 3 s sets both ends, so a range of zero length is a
    // valid result. The one-second default applies just to a clip with no keys and no events.
    clip.ClearCurves();
    clip.AddEvent(MakeEvent(3, "Late"));
    EXPECT_EQ(clip.GetRange(), std::make_pair(3.0f, 3.0f));
}

// Insertion finds the first event whose time is not smaller than the new one. A at 1 s, then B at
// 0.5 s gives B, A; C at 1 s then lands ahead of A, giving B, C, A. Each of the three additions
// notifies once.
TEST_F(AnimationClipTest, EventsStaySortedAndANewEventGoesBeforeThoseOfTheSameTime)
{
    ScopedObject object(NewClip());
    AnimationClip& clip = Clip(object);
    clip.AddEvent(MakeEvent(1, "A"));
    clip.AddEvent(MakeEvent(0.5f, "B"));
    clip.AddEvent(MakeEvent(1, "C"));
    ASSERT_EQ(clip.GetEvents().size(), 3u);
    EXPECT_EQ(clip.GetEvents()[0].functionName, "B");
    EXPECT_EQ(clip.GetEvents()[1].functionName, "C");
    EXPECT_EQ(clip.GetEvents()[2].functionName, "A");
    EXPECT_EQ(s_CallbackCalls, 3);
}

TEST_F(AnimationClipTest, SetCurveMergesTransformComponentsAndLogsItsRefusals)
{
    ScopedObject object(NewClip());
    AnimationClip& clip = Clip(object);
    const AnimationCurve curve = MakeCurve({{0, 0.5f}, {1, 1}});
    ScopedLogCatcher log;

    // A class ID of -1 is refused before anything in the clip changes, so the callback count stays
    // at 0.
    clip.SetCurve("", -1, PPtr<MonoScript>(), "m_LocalPosition.x", &curve);
    EXPECT_TRUE(log.Contains("Can't assign curve because the type does not inherit from Component."));
    EXPECT_EQ(s_CallbackCalls, 0);

    // The name is accepted without its "m_" prefix too. The letter after the dot picks the
    // quaternion component, so the first key's 0.5 ends up in w, and the empty path names the
    // object that is animated itself.
    clip.SetCurve("", ClassID(Transform), PPtr<MonoScript>(), "localRotation.w", &curve);
    ASSERT_EQ(clip.GetRotationCurves().size(), 1u);
    EXPECT_EQ(clip.GetRotationCurves()[0].path, "");
    ASSERT_EQ(clip.GetRotationCurves()[0].curve.GetKeyCount(), 2);
    EXPECT_EQ(clip.GetRotationCurves()[0].curve.GetKey(0).value.w, 0.5f);

    // Without a component letter a single float curve can't be placed in a quaternion. The refusal
    // comes after the curve for the new path was appended and the callback still runs, so the
    // count goes from 1 to 2.
    clip.SetCurve("Other", ClassID(Transform), PPtr<MonoScript>(), "localRotation", &curve);
    EXPECT_TRUE(log.Contains("Can't assign curve because localRotation is not a valid Transform property."));
    ASSERT_EQ(clip.GetRotationCurves().size(), 2u); // the element appended by the refused call stays
    EXPECT_EQ(clip.GetRotationCurves()[1].curve.GetKeyCount(), 0);
    EXPECT_EQ(s_CallbackCalls, 2);

    // The z curve creates the position curve for "Arm". The three components share one vector
    // curve with common keys, so a null curve for x alone is refused and the whole stays; the bare
    // name "m_LocalPosition" removes it.
    clip.SetCurve("Arm", ClassID(Transform), PPtr<MonoScript>(), "m_LocalPosition.z", &curve);
    clip.SetCurve("Arm", ClassID(Transform), PPtr<MonoScript>(), "m_LocalPosition.x", nullptr);
    EXPECT_TRUE(log.Contains("Can't remove individual position animation curve m_LocalPosition.x you must "
                             "remove the entire animation curve with m_LocalPosition."));
    EXPECT_EQ(clip.GetPositionCurves().size(), 1u);
    clip.SetCurve("Arm", ClassID(Transform), PPtr<MonoScript>(), "m_LocalPosition", nullptr);
    EXPECT_TRUE(clip.GetPositionCurves().empty());

    // The count is saved here, so the check below covers just the two removals that find nothing:
    // one on a transform list, one on the float curves.
    const int calls = s_CallbackCalls;
    clip.SetCurve("Arm", ClassID(Transform), PPtr<MonoScript>(), "m_LocalScale", nullptr);
    clip.SetCurve("Arm", 108, PPtr<MonoScript>(), "m_Intensity", nullptr);
    EXPECT_EQ(s_CallbackCalls, calls); // nothing to remove: nothing notified
}

TEST_F(AnimationClipTest, EnsureQuaternionContinuityOnlyCallsTheCallback)
{
    ScopedObject object(NewClip());
    AnimationClip& clip = Clip(object);
    for (const char* attribute : {"m_LocalRotation.x", "m_LocalRotation.w"})
    {
        AnimationCurve curve = MakeCurve({{0, 0}, {1, 0}});
        // In "m_LocalRotation.x" the component letter is at index 16, after the 15 letters of the
        // name and the dot. x stays 0 at both keys, while w runs from 1 to -1.
        if (attribute[16] == 'w')
            curve = MakeCurve({{0, 1}, {1, -1}}); // q then -q
        clip.SetCurve("", ClassID(Transform), PPtr<MonoScript>(), attribute, &curve);
    }
    const std::pair<float, float> range = clip.GetRange();
    // The SetCurve calls above notified as well, so the count starts again here and the 1 below
    // belongs to the continuity pass alone.
    s_CallbackCalls = 0;
    clip.EnsureQuaternionContinuity();
    EXPECT_EQ(s_CallbackCalls, 1);
    const AnimationCurveQuaternion& rotation = clip.GetRotationCurves()[0].curve;
    // q and -q are the same rotation, but interpolating from w = 1 to w = -1 would pass through
    // zero. The pass flips the sign of a key so that neighbours agree; key times, and with them
    // the range, are unchanged.
    EXPECT_EQ(rotation.GetKey(0).value.w, rotation.GetKey(1).value.w); // q, -q became one hemisphere
    EXPECT_EQ(clip.GetRange(), range);
}

// Clearing the curves sends one message, the continuity pass sends none although it calls the
// callback, and deleting the clip sends the second. The deletion also takes the link out of the
// list, so the user holds no link to a clip that is gone.
TEST_F(AnimationClipTest, UsersHearOfChangesButNotOfQuaternionContinuityAndOfTheClipGoing)
{
    ScopedObject user(Object::Produce(ClassID(MotionUserRecorder)));
    MotionUserRecorder& recorder = static_cast<MotionUserRecorder&>(*user);
    // Held by a plain pointer because the test deletes the clip itself; a ScopedObject would own
    // it as well. The recorder is declared first and outlives the clip, since it must still be
    // there for the last message.
    Object* clipObject = NewClip();
    AnimationClip& clip = static_cast<AnimationClip&>(*clipObject);
    clip.GetUsers().Add(recorder.m_Link);
    clip.ClearCurves();
    EXPECT_EQ(recorder.m_Received, 1);
    clip.EnsureQuaternionContinuity();
    EXPECT_EQ(recorder.m_Received, 1);
    DeleteObjectInternal(clipObject);
    EXPECT_EQ(recorder.m_Received, 2);
    EXPECT_FALSE(recorder.m_Link.IsRegistered());
}

// ---- serialized form ------------------------------------------------------------------------------------

template <bool kSwap> dynamic_array<UInt8> WriteClip(AnimationClip& clip)
{
    dynamic_array<UInt8> bytes;
    // The cacher writes into bytes and the writer goes through the cacher, so the three have to be
    // set up in this order. CompleteWriting must run before bytes is returned, as it finishes the
    // cached write.
    MemoryCacherVectorWrite cacher(bytes);
    StreamedBinaryWrite<kSwap> writer;
    writer.Init(0).InitWrite(cacher);
    clip.VirtualRedirectTransfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Uses the same transfer function as WriteClip; the reader type decides the direction. kSwap must
// match the value the bytes were written with, and the reader is given the full size of the array
// as its limit.
template <bool kSwap> void ReadClip(AnimationClip& clip, const dynamic_array<UInt8>& bytes)
{
    MemoryCacherVectorRead cacher(bytes);
    StreamedBinaryRead<kSwap> reader;
    reader.Init(0).InitRead(cacher, 0, UInt32(bytes.size()));
    clip.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}

// Puts one entry in each curve list and in the events, so a round trip passes through the element
// code of all of them. Times and values such as 0.5, 0.75 and 1.5 are exact in binary floating
// point, which lets the tests compare them with equality.
void FillClip(AnimationClip& clip)
{
    const AnimationCurve curve = MakeCurve({{0, 0.5f}, {1.5f, 1}});
    clip.SetName("Walk");
    clip.SetCurve("Hips", ClassID(Transform), PPtr<MonoScript>(), "m_LocalRotation.w", &curve);
    clip.SetCurve("Hips", ClassID(Transform), PPtr<MonoScript>(), "m_LocalPosition.y", &curve);
    clip.SetCurve("Hips", ClassID(Transform), PPtr<MonoScript>(), "m_LocalScale.z", &curve);
    clip.SetCurve("Lamp", 108, PPtr<MonoScript>(), "m_Intensity", &curve);
    AnimationEvent event = MakeEvent(0.75f, "Step");
    event.data = "left";
    event.intParameter = 7;
    clip.AddEvent(event);
    clip.SetWrapMode(2);
    clip.SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
}

// Writes a filled clip, reads it into a fresh one and writes that again. The checks by field tell
// what went wrong; the comparison of the bytes at the end covers the rest.
template <bool kSwap> void ExpectClipRoundTrip(bool compressed)
{
    SCOPED_TRACE(testing::Message() << (kSwap ? "swapped" : "native") << (compressed ? ", compressed" : ""));
    ScopedObject written(Object::Produce(ClassID(AnimationClip)));
    AnimationClip& source = static_cast<AnimationClip&>(*written);
    FillClip(source);
    source.SetCompressed(compressed);
    const dynamic_array<UInt8> bytes = WriteClip<kSwap>(source);

    ScopedObject readObject(Object::Produce(ClassID(AnimationClip)));
    AnimationClip& read = static_cast<AnimationClip&>(*readObject);
    ReadClip<kSwap>(read, bytes);
    EXPECT_STREQ(read.GetName(), "Walk");
    EXPECT_EQ(read.GetCompressed(), compressed);
    ASSERT_EQ(read.GetRotationCurves().size(), 1u);
    EXPECT_EQ(read.GetRotationCurves()[0].path, "Hips");
    ASSERT_EQ(read.GetRotationCurves()[0].curve.GetKeyCount(), 2);
    EXPECT_NEAR(read.GetRotationCurves()[0].curve.GetKey(1).time, 1.5f, 1e-6f);
    // Compression stores the rotation with fewer bits, so w may be off by up to 0.002.
    // Uncompressed, the tolerance is 0 and the value has to come back exactly.
    EXPECT_NEAR(read.GetRotationCurves()[0].curve.GetKey(1).value.w, 1.0f, compressed ? 0.002f : 0.0f);
    ASSERT_EQ(read.GetPositionCurves().size(), 1u);
    EXPECT_EQ(read.GetPositionCurves()[0].curve.GetKey(0).value.y, 0.5f);
    ASSERT_EQ(read.GetScaleCurves().size(), 1u);
    ASSERT_EQ(read.GetFloatCurves().size(), 1u);
    EXPECT_EQ(read.GetFloatCurves()[0].attribute, "m_Intensity");
    EXPECT_EQ(read.GetFloatCurves()[0].classID, 108);
    EXPECT_EQ(read.GetSampleRate(), 60.0f);
    EXPECT_EQ(read.GetWrapMode(), 2);
    EXPECT_EQ(read.GetBounds().GetExtent(), Vector3f(4, 5, 6));
    ASSERT_EQ(read.GetEvents().size(), 1u);
    EXPECT_EQ(read.GetEvents()[0].data, "left");
    EXPECT_EQ(read.GetEvents()[0].intParameter, 7);
    // A clip that never had a muscle clip wrote a default one, which has nothing to animate.
    EXPECT_EQ(read.GetMuscleClipSize(), 0u);
    EXPECT_EQ(read.GetAnimatedMuscleClip(), nullptr);
    // Also holds for compressed clips: packing the unpacked curves once more must give the same
    // bytes, so loading and saving again doesn't let the rotations drift.
    EXPECT_EQ(ToVector(WriteClip<kSwap>(read)), ToVector(bytes));
}

TEST_F(AnimationClipTest, AClipRoundTripsInBothByteOrdersCompressedOrNot)
{
    ExpectClipRoundTrip<false>(false);
    ExpectClipRoundTrip<true>(false);
    ExpectClipRoundTrip<false>(true);
    ExpectClipRoundTrip<true>(true);
}

TEST_F(AnimationClipTest, TheTypeTreeListsTheFieldsOfVersionThree)
{
    ScopedObject object(NewClip());
    TypeTree tree;
    GenerateTypeTree(*object, tree);
    EXPECT_EQ(tree.m_Version, 3);
    struct Field
    {
        const char* name;
        const char* type;
        int metaFlags;
    };
    // The order matters as much as the names, since it is the order in which the fields are
    // written. Adding, moving or retyping a field in the clip's transfer function has to be
    // matched here.
    const Field fields[] = {{"m_Name", "string", 0x1 | kMetaAlignBytes},
                            {"m_AnimationType", "int", 0},
                            {"m_Compressed", "bool", 0x10 | kMetaAlignBytes},
                            {"m_RotationCurves", "vector", 0x1},
                            {"m_CompressedRotationCurves", "vector", 0x1},
                            {"m_PositionCurves", "vector", 0x1},
                            {"m_ScaleCurves", "vector", 0x1},
                            {"m_FloatCurves", "vector", 0x1},
                            {"m_SampleRate", "float", 0},
                            {"m_WrapMode", "int", 0},
                            {"m_Bounds", "AABB", 0},
                            {"m_MuscleClipSize", "UInt32", 0},
                            {"m_MuscleClip", "ClipMuscleConstant", 0},
                            {"m_Events", "vector", 0x1}};
    // An ASSERT, because the loop below indexes fields by the position of the child; a tree with
    // more children would read past the end of the array.
    ASSERT_EQ(tree.m_Children.size(), std::size(fields));
    size_t i = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        SCOPED_TRACE(fields[i].name);
        EXPECT_EQ(child.m_Name, fields[i].name);
        EXPECT_EQ(child.m_Type, fields[i].type);
        // The child alignment flag is masked out, since it tells about the fields inside a child
        // and not about the child's own flags.
        EXPECT_EQ(child.m_MetaFlag & ~kMetaChildAlignBytes, fields[i].metaFlags);
        ++i;
    }
    EXPECT_EQ(FindByPath(tree, "m_CompressedRotationCurves.Array.data")->m_Type, "CompressedAnimationCurve");
}

// Two curves with the same negative key make one warning, not two. The keys at -0.25 s and 0.75 s
// come back at 0 s and 1 s: the curve is shifted by 0.25 s so that it starts at zero, and the
// distance of 1 s between the keys is kept.
TEST_F(AnimationClipTest, ACompressedClipStoresNoPlainRotationCurvesAndWarnsOnceAboutNegativeTimes)
{
    ScopedObject object(NewClip());
    AnimationClip& clip = Clip(object);
    const AnimationCurve curve = MakeCurve({{-0.25f, 1}, {0.75f, 1}});
    clip.SetCurve("A", ClassID(Transform), PPtr<MonoScript>(), "m_LocalRotation.w", &curve);
    clip.SetCurve("B", ClassID(Transform), PPtr<MonoScript>(), "m_LocalRotation.w", &curve);
    clip.SetCompressed(true);
    // Created after the clip is set up, so the count of 1 covers the write alone.
    ScopedLogCatcher log;
    const dynamic_array<UInt8> bytes = WriteClip<false>(clip);
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_TRUE(log.Contains("contains negative time keys"));
    // Empty name (4), type (4), the compressed flag padded (4): then the two curve lists' counts.
    EXPECT_EQ(ReadWord<UInt32>(bytes, 12), 0u);
    EXPECT_EQ(ReadWord<UInt32>(bytes, 16), 2u);

    ScopedObject readObject(NewClip());
    AnimationClip& read = Clip(readObject);
    ReadClip<false>(read, bytes);
    ASSERT_EQ(read.GetRotationCurves().size(), 2u);
    EXPECT_EQ(read.GetRotationCurves()[1].path, "B");
    EXPECT_EQ(read.GetRotationCurves()[1].curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(read.GetRotationCurves()[1].curve.GetKey(1).time, 1.0f);
}

TEST_F(AnimationClipTest, TheStoredMuscleClipSizeReservesOneBlockButNoMoreThanTheDataCanFill)
{
    ScopedObject object(NewClip());
    dynamic_array<UInt8> bytes = WriteClip<false>(Clip(object));
    // Empty name, type, flag, five empty lists, rate, wrap mode and bounds: then m_MuscleClipSize.
    const size_t sizeOffset = 64;
    // The offset adds up as 4 + 4 + 4 for name, type and padded flag, 5 * 4 for the list counts, 4
    // + 4 for rate and wrap mode and 24 for the six floats of the bounds: 64. A new field ahead of
    // the size moves it.
    ASSERT_EQ(ReadWord<UInt32>(bytes, sizeOffset), 0u);
    // 3000 is reserved exactly. 0xFFFFFFF0 is close to 4 GB, so the reservation is limited by the
    // amount of data at hand, here to less than four times the file's bytes.
    for (UInt32 stored : {3000u, 0xFFFFFFF0u})
    {
        SCOPED_TRACE(stored);
        std::memcpy(bytes.data() + sizeOffset, &stored, 4);
        ScopedObject readObject(NewClip());
        AnimationClip& read = Clip(readObject);
        ReadClip<false>(read, bytes);
        EXPECT_EQ(read.GetMuscleClipSize(), stored); // kept as stored
        EXPECT_EQ(read.GetMuscleClipArena().GetBlockCount(), 1u);
        if (stored == 3000u)
            EXPECT_EQ(read.GetMuscleClipArena().GetCurrentBlockCapacity(), 3000u);
        else
            EXPECT_LT(read.GetMuscleClipArena().GetCurrentBlockCapacity(), 4 * bytes.size());
        // The stored number is written back, not the capacity that was reserved, so a clip with an
        // odd size still saves to the bytes it was loaded from.
        EXPECT_EQ(ToVector(WriteClip<false>(read)), ToVector(bytes));
    }
}

TEST_F(AnimationClipTest, FilesWithTheOldCompressionFieldNameLoad)
{
    ScopedObject object(NewClip());
    AnimationClip& clip = Clip(object);
    FillClip(clip);
    clip.SetCompressed(true);
    TypeTree tree;
    GenerateTypeTree(clip, tree);
    // Just the description is renamed; the bytes keep the current layout. That imitates an old
    // file, because SafeReadObject matches fields by the names in the tree it is given.
    FindByPath(tree, "m_Compressed")->m_Name = "m_UseCompression";
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    WriteObjectToVector(clip, &bytes);

    ScopedObject readObject(NewClip());
    AnimationClip& read = Clip(readObject);
    SafeReadObject(read, tree, bytes, 0);
    EXPECT_TRUE(read.GetCompressed());
    // The rotation was written to the compressed list, so one curve with two keys shows that the
    // list was unpacked, and not merely that the flag was read.
    ASSERT_EQ(read.GetRotationCurves().size(), 1u);
    EXPECT_EQ(read.GetRotationCurves()[0].curve.GetKeyCount(), 2);
    EXPECT_EQ(read.GetEvents().size(), 1u);
}
} // namespace

TEST_F(AnimationClipTest, AMuscleClipThatFailsItsCheckIsReportedWhenItLoads)
{
    ScopedObject object(NewClip());
    dynamic_array<UInt8> bytes = WriteClip<false>(Clip(object));
    // The channel index array: its count of 134, then every entry -1.
    size_t indexArray = 0;
    // Steps by words and reads two at a time, hence the limit at + 8. The result is at least 4
    // when found, so 0 can mean "not found" and also ends the loop at the first match.
    for (size_t at = 0; at + 8 <= bytes.size() && indexArray == 0; at += 4)
        if (ReadWord<UInt32>(bytes, at) == ClipMuscleConstant::kIndexCount && ReadWord<SInt32>(bytes, at + 4) == -1)
            indexArray = at + 4;
    ASSERT_NE(indexArray, 0u);
    // -1 rewrites the value already there and is the control case: nothing is logged. The clip has
    // no curves, so even channel 0 is out of range and gives one report. Loading still completes,
    // and in both cases there is no muscle clip to animate.
    for (SInt32 channel : {-1, 0})
    {
        SCOPED_TRACE(channel);
        std::memcpy(bytes.data() + indexArray, &channel, 4);
        ScopedObject readObject(NewClip());
        ScopedLogCatcher log;
        ReadClip<false>(Clip(readObject), bytes);
        EXPECT_EQ(log.Count(), channel == -1 ? 0u : 1u);
        if (channel == 0)
        {
            EXPECT_TRUE(log.Contains("animation clip"));
            EXPECT_TRUE(log.Contains("channel index 0 is 0, outside the 0 curves"));
        }
        EXPECT_EQ(Clip(readObject).GetAnimatedMuscleClip(), nullptr);
    }
}
