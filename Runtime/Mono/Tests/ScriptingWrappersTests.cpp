// Wrappers of engine objects, strings and arrays as the runtime lays them out, raising managed
// exceptions into scripts and attaching foreign threads.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/ObjectServices.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"
#include "Runtime/Mono/ScriptingTypeCodes.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptTestSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <latch>
#include <thread>

namespace
{
// Checks how engine objects, strings, arrays and exceptions cross between C++ and scripts, and how
// threads join the script runtime. An engine object and its wrapper refer to each other until the
// object is destroyed; the wrapper then lives on as a managed object that equals null. Many
// results are compared with what the runtime itself reports or with what a script sees. Threads
// started here attach before they touch managed objects, and latches put their steps in the order
// a case needs.
class ScriptingWrappers : public ScriptRuntimeTest
{
protected:
    static Object& NewCamera() { return *Object::Produce(ClassID(Camera)); }

    static bool InvokeBool(const char* method, MonoObject* a, MonoObject* b = nullptr)
    {
        void* arguments[] = {a, b};
        MonoObject* result = nullptr;
        // The array always has two slots, and the count tells how many are passed. AreEqual gets
        // two even when b is null, so that a comparison with null can be asked for; a method like
        // IsNull gets one.
        EXPECT_TRUE(
            InvokeManagedStaticMethod(kTestGameAssembly, "TestGame", "WrapperTests", method, arguments,
                                      b != nullptr || std::strcmp(method, "AreEqual") == 0 ? 2 : 1, &result));
        // A missing result also reads as false, which is why the success of the call is checked
        // separately above.
        return result != nullptr && *static_cast<bool*>(mono_object_unbox(result));
    }
};

TEST_F(ScriptingWrappers, AnObjectHasOneWrapperCarryingItsIDAndAddress)
{
    Object& camera = NewCamera();
    MonoObject* wrapper = ObjectToScriptingObject(&camera);
    ASSERT_NE(wrapper, nullptr);
    // By pointer or by instance ID, the answer is the wrapper made first and not a new one.
    EXPECT_EQ(ObjectToScriptingObject(&camera), wrapper);
    EXPECT_EQ(PPtrToScriptingObject(camera.GetInstanceID()), wrapper);
    EXPECT_EQ(InstanceIDToScriptingObject(camera.GetInstanceID(), true), wrapper);
    EXPECT_EQ(mono_object_get_class(wrapper), EngineClass("Camera"));
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(wrapper), camera.GetInstanceID());
    EXPECT_EQ(GetCachedPtrFromScriptingWrapper(wrapper), &camera);
    // ID 0 means no object, as a null pointer does.
    EXPECT_EQ(PPtrToScriptingObject(0), nullptr);
    EXPECT_EQ(ObjectToScriptingObject(nullptr), nullptr);
    // A script behaviour's wrapper is its script instance, never made here.
    EXPECT_EQ(ObjectToScriptingObject(Object::Produce(ClassID(MonoBehaviour))), nullptr);
    DestroyObjectHighLevel(&camera, true);
}

TEST_F(ScriptingWrappers, ADestroyedObjectsWrapperEqualsNullHereAndInScripts)
{
    Object& first = NewCamera();
    Object& second = NewCamera();
    MonoObject* a = ObjectToScriptingObject(&first);
    MonoObject* b = ObjectToScriptingObject(&second);
    EXPECT_FALSE(ScriptingWrappersEqual(a, b));
    EXPECT_TRUE(ScriptingWrappersEqual(a, a));
    // The scripts' own comparison is asked alongside the native one, since the two have to agree.
    EXPECT_FALSE(InvokeBool("IsNull", a));
    DestroyObjectHighLevel(&first, true);
    EXPECT_FALSE(IsScriptingWrapperAlive(a));
    // The managed object a still exists. Equality follows the life of the engine object and not
    // the managed reference.
    EXPECT_TRUE(ScriptingWrappersEqual(a, nullptr));
    EXPECT_TRUE(InvokeBool("IsNull", a));
    // One destroyed and one living object differ. Once the second is destroyed too, both count as
    // null and so equal each other, although they are two wrappers.
    EXPECT_FALSE(ScriptingWrappersEqual(a, b));
    DestroyObjectHighLevel(&second, true);
    EXPECT_TRUE(ScriptingWrappersEqual(a, b));
    EXPECT_TRUE(InvokeBool("AreEqual", a, b));
}

TEST_F(ScriptingWrappers, ShortLongAndNonAsciiStringsConvertAlike)
{
    // The fast path is limited by characters and not bytes: 255 letters and one two-byte character
    // are 257 bytes but 256 characters. The last literal is split because the "e" after \x9F is a
    // hex digit and would be read as part of the escape.
    const std::string cases[] = {
        "",
        std::string(256, 'a'),              // the longest on the fast path
        std::string(257, 'b'),              // through the runtime
        std::string(255, 'c') + "\xC3\xA9", // 256 characters, one above 127
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE6\x97\xA5\xE6\x9C\xAC", // two- and three-byte sequences
    };
    for (const std::string& text : cases)
    {
        MonoString* string = ScriptingStringNew(text.c_str());
        ASSERT_NE(string, nullptr);
        // The length counts UTF-16 units, so it can be smaller than the byte size of the text. It
        // is compared with the runtime's own answer.
        EXPECT_EQ(GetScriptingStringLength(string), mono_string_length(string));
        EXPECT_EQ(ScriptingStringToCpp(string), text);
        // This variant takes the length in bytes, hence the size of the UTF-8 text and not its
        // number of characters.
        EXPECT_EQ(ScriptingStringToCpp(ScriptingStringNewWithLength(text.data(), int(text.size()))), text);
    }
    EXPECT_EQ(ScriptingStringToCpp(nullptr), "");
    // The zero ends the string, as no length is passed. 0xE9 becomes two bytes of UTF-8 and 0x65E5
    // three.
    const UInt16 utf16[] = {'Z', 0xE9, 0x65E5, 0};
    EXPECT_EQ(ScriptingStringToCpp(ScriptingStringNewUTF16(utf16)), "Z\xC3\xA9\xE6\x97\xA5");

    for (uintptr_t length : {0u, 1u, 7u, 1000u})
    {
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), length);
        EXPECT_EQ(uintptr_t(GetScriptingArraySize(array)), mono_array_length(array));
        EXPECT_EQ(GetScriptingArraySizeOrZero(array), int(length));
    }
    // The OrZero form accepts null and treats it as an empty array.
    EXPECT_EQ(GetScriptingArraySizeOrZero(nullptr), 0);
}

// The internal call behind RaiseTests.Raise: nothing with a destructor lives past the raise.
void RaiseByKind(int kind, MonoString* message)
{
    // Kind 5: the message is looked up as a tag name; kind 6: a built-in resource without a path.
    if (kind == 5)
    {
        // Raises by itself when no tag has this name; the return is reached only for a defined
        // tag.
        ScriptingStringToTag(message);
        return;
    }
    if (kind == 6)
    {
        // A raise leaves this frame without running destructors. A local string would still be
        // alive during the call, while a static one does not belong to the frame.
        static const std::string s_NoPath;
        GetBuiltinResourceForScripting(nullptr, s_NoPath);
        return;
    }
    char text[64];
    // The temporary string is destroyed at the end of this statement, before any raise, and the
    // text goes on in a plain array. Longer messages are cut to 63 characters and the terminator.
    std::snprintf(text, sizeof(text), "%s", ScriptingStringToCpp(message).c_str());
    // The cases have no break because a raise does not return; if one did, control would run on
    // into the next kind.
    switch (kind)
    {
    case 0:
        // The message goes in as an argument and not as the format, so a percent sign in it stays
        // plain text.
        RaiseNullException("%s", text);
    case 1:
        RaiseArgumentException("%s", text);
    case 2:
        RaiseIndexOutOfRangeException("%s", text);
    case 3:
        RaiseSecurityException("%s", text);
    default:
        RaiseZeltaException("%s", text);
    }
}

TEST_F(ScriptingWrappers, EachRaiseReachesTheScriptWithItsMessage)
{
    static bool s_Registered = false;
    // The flag keeps the registration to once per process, even when the test is repeated.
    if (!s_Registered)
        mono_add_internal_call("TestGame.RaiseTests::Raise", reinterpret_cast<const void*>(&RaiseByKind));
    s_Registered = true;
    // The index is the kind passed to RaiseByKind, so the order must match its branches. Each
    // entry is the full name of the exception type, a colon and the message.
    const char* const expected[] = {
        "System.NullReferenceException: message 0",
        "System.ArgumentException: message 1",
        "System.IndexOutOfRangeException: message 2",
        "System.Security.SecurityException: message 3",
        "ZeltaEngine.ZeltaException: message 4",
        "ZeltaEngine.ZeltaException: Tag: message 5 is not defined!",
        "System.ArgumentException: Invalid path",
    };
    for (int kind = 0; kind < 7; ++kind)
    {
        // Value types are passed to a managed method by address.
        void* arguments[] = {&kind};
        MonoObject* result = nullptr;
        ASSERT_TRUE(InvokeManagedStaticMethod(kTestGameAssembly, "TestGame", "RaiseTests", "Catch", arguments,
                                              1, &result));
        EXPECT_EQ(ScriptingStringToCpp(reinterpret_cast<MonoString*>(result)), expected[kind]);
    }
}

TEST_F(ScriptingWrappers, ADefinedTagNameGivesItsTag)
{
    // -1 means the name is unknown. A registered tag outlives the test, so a repeated run must not
    // register it again.
    if (StringToTag("Scripted tag") == -1)
        RegisterTag("Scripted tag", 20000);
    EXPECT_EQ(ScriptingStringToTag(ScriptingStringNew("Scripted tag")), 20000);
}

TEST_F(ScriptingWrappers, PropertyNamesConvertAlikeOnAndOffTheFastPath)
{
    // The limit here is 255 characters, one less than for the strings above. The last name has 255
    // characters in 256 bytes.
    const std::string cases[] = {
        "_MainTex", std::string(255, 'p'),  // the longest on the fast path
        std::string(256, 'q'),              // through the runtime
        std::string(254, 'r') + "\xC3\xA9", // one character above 127
    };
    for (const std::string& name : cases)
    {
        // The same name set directly from the C string. Names are compared by index, so equal
        // indices mean that both ways lead to one entry.
        FastPropertyName expected;
        expected.SetName(name.c_str());
        const FastPropertyName converted =
            ScriptingStringToFastPropertyName(ScriptingStringNew(name.c_str()));
        EXPECT_EQ(converted.index, expected.index) << name.size();
        EXPECT_STREQ(converted.GetName(), name.c_str());
    }
    // A null string gives the index -1 and raises nothing.
    EXPECT_EQ(ScriptingStringToFastPropertyName(nullptr).index, -1);
}

TEST_F(ScriptingWrappers, ArraysOfRanksStringsAndObjects)
{
    MonoArray* plane = ScriptingArrayNew2D(mono_get_int32_class(), 3, 4);
    MonoArray* block = ScriptingArrayNew3D(mono_get_single_class(), 2, 3, 4);
    EXPECT_EQ(mono_class_get_rank(mono_object_get_class(reinterpret_cast<MonoObject*>(plane))), 2);
    EXPECT_EQ(mono_class_get_rank(mono_object_get_class(reinterpret_cast<MonoObject*>(block))), 3);
    // The length of an array of several ranks is the product of its dimensions: 3 * 4 = 12 here
    // and 2 * 3 * 4 = 24 for the block.
    EXPECT_EQ(mono_array_length(plane), 12u);
    EXPECT_EQ(GetScriptingArraySize(block), 24);

    // The empty string has to stay an element of its own, or the indices after it would shift.
    const std::vector<std::string> strings = {"one", "", "dr\xC3\xA9i"};
    MonoArray* texts = StringVectorToScriptingArray(strings);
    ASSERT_EQ(GetScriptingArraySize(texts), 3);
    for (size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(ScriptingStringToCpp(static_cast<MonoString**>(GetScriptingArrayStart(texts))[i]),
                  strings[i]);

    Object& camera = NewCamera();
    // A null in the list keeps its place as a null element. The array is typed with the class
    // passed in, which is checked at the end.
    MonoArray* objects = ObjectListToScriptingArray({&camera, nullptr}, EngineClass("Camera"));
    ASSERT_EQ(GetScriptingArraySize(objects), 2);
    MonoObject** elements = static_cast<MonoObject**>(GetScriptingArrayStart(objects));
    EXPECT_EQ(elements[0], ObjectToScriptingObject(&camera));
    EXPECT_EQ(elements[1], nullptr);
    EXPECT_EQ(mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(objects))),
              EngineClass("Camera"));
    DestroyObjectHighLevel(&camera, true);
}

TEST_F(ScriptingWrappers, TypesFromReflectionAndTheListItemsField)
{
    MonoClass* camera = EngineClass("Camera");
    // Goes from the class to its reflection object and back, which must end at the same class.
    EXPECT_EQ(ScriptingTypeRegistry::GetTypeFromReflectionType(reinterpret_cast<MonoObject*>(
                  mono_type_get_object(mono_domain_get(), mono_class_get_type(camera)))),
              camera);
    EXPECT_EQ(ScriptingTypeRegistry::GetTypeFromReflectionType(nullptr), nullptr);

    MonoType* list = mono_field_get_type(mono_class_get_field_from_name(GameClass("Holder"), "list"));
    ASSERT_EQ(mono_type_get_type(list), kScriptingTypeGenericInstance);
    // The items field is the array in which the managed List keeps its elements.
    MonoClassField* items = GetGenericListItemsField(kScriptingTypeGenericInstance, list);
    ASSERT_NE(items, nullptr);
    EXPECT_STREQ(mono_field_get_name(items), "_items");
    MonoType* singleton = mono_class_get_type(mono_class_get_parent(GameClass("TaggedSingleton")));
    // The parent of TaggedSingleton is no list, so there is no items field to give.
    EXPECT_EQ(GetGenericListItemsField(mono_type_get_type(singleton), singleton), nullptr);
    // The same list type is turned down when the type code is not that of a generic instance, so
    // the caller has to pass the matching code.
    EXPECT_EQ(GetGenericListItemsField(kScriptingTypeClass, list), nullptr);
}

// A weak handle of an object made on a thread that is gone by the return, so no stack word keeps it.
uintptr_t WeakHandleOfAGarbageObject()
{
    uintptr_t handle = 0;
    std::thread maker(
        [&]
        {
            // A thread has to be attached before it may allocate managed objects.
            AttachCurrentThreadToScripting(mono_get_root_domain());
            handle =
                mono_gchandle_new_weakref(reinterpret_cast<MonoObject*>(ScriptingStringNew("garbage")), 0);
            DetachCurrentThreadFromScripting();
        });
    maker.join();
    return handle;
}

TEST_F(ScriptingWrappers, ANativeSlotKeepsOneTwinAndReplacesACollectedOne)
{
    // The twins point at a slot on this stack: their class must have no finalizer that would touch
    // the native record after the test returned (a coroutine's releases its record).
    MonoClass* klass = EngineClass("AnimationEvent");
    EXPECT_EQ(GetOrCreateCachedScriptingWrapper(nullptr, klass), nullptr);
    // Zero means no twin yet. The first call stores a collector handle here, and later calls find
    // the twin through it.
    uintptr_t slot = 0;
    MonoObject* twin = GetOrCreateCachedScriptingWrapper(&slot, klass);
    ASSERT_NE(twin, nullptr);
    EXPECT_NE(slot, 0u);
    EXPECT_EQ(GetOrCreateCachedScriptingWrapper(&slot, klass), twin);
    // The slot itself serves as the native record, so its address is what the twin points back to.
    EXPECT_EQ(GetNativePointerFromScriptingObject(twin), &slot);
    // The handle belongs to whoever owns the slot and is freed before the slot takes another one.
    mono_gchandle_free(uint32_t(slot));

    // Now the slot is not zero, but the object its handle refers to can be collected. A nonzero
    // slot alone therefore does not prove a living twin.
    slot = WeakHandleOfAGarbageObject();
    mono_gc_collect(mono_gc_max_generation());
    // The collector treats stack words that look like addresses as references, so it may keep the
    // object by chance. The case under test then does not arise.
    if (mono_gchandle_get_target(uint32_t(slot)) != nullptr)
        GTEST_SKIP() << "the collector kept the object through a stale stack word";
    MonoObject* replacement = GetOrCreateCachedScriptingWrapper(&slot, klass);
    ASSERT_NE(replacement, nullptr);
    // The slot must lead to the replacement, or the next call would make yet another twin.
    EXPECT_EQ(mono_gchandle_get_target(uint32_t(slot)), replacement);
    EXPECT_EQ(GetNativePointerFromScriptingObject(replacement), &slot);
    mono_gchandle_free(uint32_t(slot));
}

TEST_F(ScriptingWrappers, ManagedClassesTellTheNativeClassTheyStandFor)
{
    EXPECT_EQ(IsObjectOrScriptableObjectType(EngineClass("Camera")), ClassID(Camera));
    // Script classes answer with the engine class they build on: PlainBehaviour and Settings both
    // give MonoBehaviour, Tagged gives Component. Holder stands for no engine class and gives -1.
    EXPECT_EQ(IsObjectOrScriptableObjectType(GameClass("PlainBehaviour")), ClassID(MonoBehaviour));
    EXPECT_EQ(IsObjectOrScriptableObjectType(GameClass("Settings")), ClassID(MonoBehaviour));
    EXPECT_EQ(IsObjectOrScriptableObjectType(GameClass("Tagged")), ClassID(Component));
    EXPECT_EQ(IsObjectOrScriptableObjectType(GameClass("Holder")), -1);
}

TEST_F(ScriptingWrappers, TwoThreadsConnectingOneObjectAgreeOnOneWinner)
{
    // A race shows up by chance, so it is run several times, each time with a new object.
    for (int round = 0; round < 20; ++round)
    {
        Object& camera = NewCamera();
        MonoObject* results[2] = {};
        std::latch start(2);
        auto connect = [&](int index)
        {
            ASSERT_NE(AttachCurrentThreadToScripting(mono_get_root_domain()), 0u);
            // Each thread makes its own wrapper before the latch, so that the two meet at the
            // connecting step and not while allocating.
            MonoObject* mine = CreateScriptingWrapperForClassID(ClassID(Camera));
            start.arrive_and_wait();
            // The thread that comes second gets the wrapper already connected and not its own.
            // Each writes its own element, and the results are read after both joins, so they need
            // no lock.
            results[index] = ConnectScriptingWrapperToObject(mine, &camera);
            EXPECT_TRUE(DetachCurrentThreadFromScripting());
        };
        std::thread a(connect, 0), b(connect, 1);
        a.join();
        b.join();
        EXPECT_NE(results[0], nullptr);
        EXPECT_EQ(results[0], results[1]);
        // The object must keep the same wrapper both threads were given, and that wrapper must
        // point back at the object.
        EXPECT_EQ(camera.GetCachedScriptingObject(), results[0]);
        EXPECT_EQ(GetCachedPtrFromScriptingWrapper(results[0]), &camera);
        DestroyObjectHighLevel(&camera, true);
    }
}

TEST_F(ScriptingWrappers, TheAttachTableHoldsFourThreadsAndCountsAttaches)
{
    // The first latch tells that all four are attached, the second keeps them so until the fifth
    // has tried.
    std::latch attached(4), release(1);
    std::vector<std::thread> holders;
    for (int i = 0; i < 4; ++i)
    {
        holders.emplace_back(
            [&]
            {
                EXPECT_NE(AttachCurrentThreadToScripting(mono_get_root_domain()), 0u);
                attached.count_down();
                release.wait();
                EXPECT_TRUE(DetachCurrentThreadFromScripting());
            });
    }
    attached.wait();
    std::thread fifth(
        []
        {
            // 0 is the answer when the table is full. The refused thread owns no entry, so its
            // detach fails too.
            EXPECT_EQ(AttachCurrentThreadToScripting(mono_get_root_domain()), 0u);
            EXPECT_FALSE(DetachCurrentThreadFromScripting());
        });
    fifth.join();
    // Comes after the fifth thread has ended, since an entry freed earlier would have let it in.
    release.count_down();
    for (std::thread& holder : holders)
        holder.join();

    std::thread twice(
        []
        {
            const unsigned id = AttachCurrentThreadToScripting(mono_get_root_domain());
            EXPECT_NE(id, 0u);
            // Attaching again gives the same ID and raises a count, so two attaches need two
            // detaches and the third detach fails.
            EXPECT_EQ(AttachCurrentThreadToScripting(mono_get_root_domain()), id);
            EXPECT_TRUE(DetachCurrentThreadFromScripting());
            EXPECT_NE(mono_thread_current(), nullptr); // still attached after one detach
            EXPECT_TRUE(DetachCurrentThreadFromScripting());
            EXPECT_FALSE(DetachCurrentThreadFromScripting());
        });
    twice.join();
}
} // namespace

// The runtime stops every thread it knows before a collection; threads of the engine waiting in native
// code must not hold it up, neither one attached nor one attached before and detached since (the
// runtime knows a thread until it ends). A collection they held up would never end: a watchdog then
// ends the test process.
TEST_F(ScriptingWrappers, ThreadsWaitingOutsideTheRuntimeLetACollectionThrough)
{
    // The collection starts when both threads have reported in, and they go on after it has ended,
    // so both are outside the runtime for its whole length.
    std::latch waiting(2), collected(1);
    std::thread attached(
        [&]
        {
            ASSERT_NE(AttachCurrentThreadToScripting(mono_get_root_domain()), 0u);
            // Allocating shows that the thread really worked with the runtime before it waits.
            EXPECT_NE(ScriptingStringNew("made while attached"), nullptr);
            waiting.count_down();
            collected.wait();
            EXPECT_TRUE(DetachCurrentThreadFromScripting());
        });
    std::thread detached(
        [&]
        {
            ASSERT_NE(AttachCurrentThreadToScripting(mono_get_root_domain()), 0u);
            // Detached, yet still known to the runtime, which is the second state a waiting thread
            // can be in.
            EXPECT_TRUE(DetachCurrentThreadFromScripting());
            waiting.count_down();
            collected.wait();
            // Attaching again after the wait works as the first time.
            ASSERT_NE(AttachCurrentThreadToScripting(mono_get_root_domain()), 0u);
            EXPECT_NE(ScriptingStringNew("made after attaching again"), nullptr);
            EXPECT_TRUE(DetachCurrentThreadFromScripting());
        });
    waiting.wait();
    std::promise<void> done;
    std::thread watchdog(
        [finished = done.get_future()]
        {
            // Returns as soon as the promise is fulfilled; the 60 seconds pass only when the
            // collection hangs.
            if (finished.wait_for(std::chrono::seconds(60)) == std::future_status::ready)
                return;
            std::fprintf(stderr, "a collection waited for a thread outside the runtime for good\n");
            // Ends the process at once, without destructors or exit handlers, because the hanging
            // threads could not be joined.
            std::_Exit(1);
        });
    mono_gc_collect(mono_gc_max_generation());
    // Has to come before the join, or the watchdog would run out its time and end the process.
    done.set_value();
    watchdog.join();
    // Lets both threads go on, now that the collection has finished without them.
    collected.count_down();
    attached.join();
    detached.join();
}
