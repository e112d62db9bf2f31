// Script assets and their caches: the verdict on a class, the message method table with its checks,
// the method registry's look-ups, and the script's stored form in both byte orders.

#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/Tests/ScriptTestSupport.h"

namespace
{
class MonoScriptTest : public ScriptRuntimeTest
{
protected:
    // A resolved script of the test game's class.
    static MonoScript& Script(const char* className)
    {
        MonoScript* script = Object::Produce<MonoScript>();
        // The names have to be set before AwakeFromLoad, which looks the class up by them. The
        // script is not destroyed here; each test does that itself.
        script->SetNames(className, "TestGame", kTestGameAssembly);
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *script;
    }
    static ScriptingMethod* Entry(MonoScript& script, int index)
    {
        // The table is empty for a class that cannot be used, so this may be called only for a
        // script whose class got a table.
        return script.GetScriptCache()->methods[size_t(index)];
    }
    static int MessageEntry(const char* name)
    {
        // The table holds the fixed methods first and the engine's messages after them, so the
        // message with ID n is at kFixedMethodCount + n.
        return MonoScriptCache::kFixedMethodCount +
               Zelta::GameObject::GetMessageHandler().MessageNameToID(name);
    }
};

TEST_F(MonoScriptTest, TheCacheJudgesWhetherAClassCanDriveABehaviour)
{
    struct Case
    {
        const char* className;
        int scriptType;
    };
    // The `1 is part of the name the runtime gives a generic class with one type parameter;
    // without it the look-up would end in "not found" and not in "generic".
    const Case cases[] = {
        {"PlainBehaviour", MonoScript::kScriptTypeMonoBehaviourDerived},
        {"Settings", MonoScript::kScriptTypeScriptableObjectDerived},
        {"Holder", MonoScript::kScriptTypeNothingDerived},
        {"NoSuchClass", MonoScript::kScriptTypeClassNotFound},
        {"AbstractBehaviour", MonoScript::kScriptTypeClassIsAbstract},
        {"GenericBehaviour`1", MonoScript::kScriptTypeClassIsGeneric},
    };
    for (const Case& c : cases)
    {
        MonoScript& script = Script(c.className);
        // The table check below relies on the sign of these constants: a verdict under zero means
        // that the class gets no methods.
        EXPECT_EQ(script.GetScriptType(), c.scriptType) << c.className;
        // Unusable classes get no method table.
        EXPECT_EQ(script.GetScriptCache()->methods.empty(), c.scriptType < 0) << c.className;
        DestroyObjectHighLevel(&script, true);
    }
    // A script that was neither named nor awakened has a verdict of its own, apart from the one
    // for a class that was looked for and not found.
    MonoScript* unresolved = Object::Produce<MonoScript>();
    EXPECT_EQ(unresolved->GetScriptType(), MonoScript::kScriptTypeNotInitialized);
    EXPECT_EQ(unresolved->GetClass(), nullptr);
    DestroyObjectHighLevel(unresolved, true);
}

TEST_F(MonoScriptTest, AnEnumeratorStartIsOnlyTheCoroutineEntry)
{
    MonoScript& coroutine = Script("CoroutineStart");
    // For a Start that returns an enumerator the plain entry stays null, so whoever calls through
    // that entry cannot run it as an ordinary method and lose the enumerator.
    EXPECT_EQ(Entry(coroutine, MonoScriptCache::kPlainStart), nullptr);
    EXPECT_NE(Entry(coroutine, MonoScriptCache::kCoroutineStart), nullptr);
    // The mark comes before the script is made, because the methods are checked, and complaints
    // logged, while its cache is built.
    const size_t mark = ScriptTestLog::Mark();
    MonoScript& plain = Script("PlainStart");
    EXPECT_NE(Entry(plain, MonoScriptCache::kPlainStart), nullptr);
    // An ordinary Start fills both entries with the same method record, so a caller going through
    // the coroutine entry finds it as well.
    EXPECT_EQ(Entry(plain, MonoScriptCache::kPlainStart), Entry(plain, MonoScriptCache::kCoroutineStart));
    // Any other message refuses to be a coroutine.
    EXPECT_EQ(Entry(plain, MonoScriptCache::kAwake), nullptr);
    // The message shows that the class does have an Awake: the entry is null because the method
    // was refused, not because it is missing.
    EXPECT_EQ(ScriptTestLog::Count("Script error: Awake() can not be a coroutine.", mark), 1);
    DestroyObjectHighLevel(&coroutine, true);
    DestroyObjectHighLevel(&plain, true);
}

TEST_F(MonoScriptTest, MessageMethodsWithWrongParametersAreRefusedWithTheirReason)
{
    size_t mark = ScriptTestLog::Mark();
    MonoScript& update = Script("UpdateWithInt");
    EXPECT_EQ(Entry(update, MonoScriptCache::kUpdate), nullptr);
    EXPECT_EQ(ScriptTestLog::Count("Script error: Update() can not take parameters.", mark), 1);

    MonoScript& collision = Script("CollisionWithCollision");
    MonoScript& without = Script("CollisionWithout");
    // A collision message may take the collision or nothing at all; both forms get an entry.
    EXPECT_NE(Entry(collision, MessageEntry("OnCollisionEnter")), nullptr);
    EXPECT_NE(Entry(without, MessageEntry("OnCollisionEnter")), nullptr);
    // Marked anew, so that the count below covers just the script whose parameter is an int.
    mark = ScriptTestLog::Mark();
    MonoScript& withInt = Script("CollisionWithInt");
    EXPECT_EQ(Entry(withInt, MessageEntry("OnCollisionEnter")), nullptr);
    EXPECT_EQ(
        ScriptTestLog::Count("Script error: OnCollisionEnter\nThis message parameter has to be of type: "
                             "Collision\nThe message will be ignored.",
                             mark),
        1);
    for (MonoScript* script : {&update, &collision, &without, &withInt})
        DestroyObjectHighLevel(script, true);
}

TEST_F(MonoScriptTest, TheMostDerivedMethodOfANameWins)
{
    MonoScript& derived = Script("DerivedBehaviour");
    ScriptingMethod* update = Entry(derived, MonoScriptCache::kUpdate);
    ASSERT_NE(update, nullptr);
    // The runtime answers the class that declares a method. It is the derived one here, so the
    // base's Update did not take the entry.
    EXPECT_EQ(mono_method_get_class(update->monoMethod), GameClass("DerivedBehaviour"));
    // A method found only in the base class is still reached through the derived class's cache.
    EXPECT_NE(derived.GetScriptCache()->FindMethod("OnlyInBase"), nullptr);
    EXPECT_EQ(derived.GetScriptCache()->FindMethod("StaticMethod"), nullptr); // instance methods only
    DestroyObjectHighLevel(&derived, true);
}

TEST_F(MonoScriptTest, MethodLookUpsFilterAndAreCachedMissesIncluded)
{
    ScriptingMethodRegistry& registry = GetMonoManager().GetMethodRegistry();
    MonoClass* derived = GameClass("DerivedBehaviour");
    struct Case
    {
        const char* name;
        int flags;
        bool found;
    };
    // The same name comes up with different flags and different answers: OnlyInBase is found with
    // 0 and missed when base types are left out. The flags therefore have to be part of what a
    // cached answer is stored under, or the first answer would be given for the second question.
    const Case cases[] = {
        {"OnlyInBase", 0, true},
        {"OnlyInBase", kScriptingMethodDontSearchBaseTypes, false},
        {"WithParameter", 0, true},
        {"WithParameter", kScriptingMethodWithoutArguments, false},
        {"StaticMethod", 0, true},
        {"StaticMethod", kScriptingMethodInstanceOnly, false},
        {"StaticMethod", kScriptingMethodStaticOnly, true},
        {"Update", kScriptingMethodInstanceOnly | kScriptingMethodDontSearchBaseTypes, true},
    };
    for (const Case& c : cases)
    {
        ScriptingMethod* first = registry.GetMethod(derived, c.name, c.flags);
        EXPECT_EQ(first != nullptr, c.found) << c.name << " " << c.flags;
        // The count is taken after the first look-up. The repeat must answer the same record
        // without raising it, and for a miss this shows that the null itself was remembered.
        const int searches = registry.GetSearchCount();
        EXPECT_EQ(registry.GetMethod(derived, c.name, c.flags), first);
        EXPECT_EQ(registry.GetSearchCount(), searches) << c.name << " " << c.flags;
    }
    ScriptingMethod* update = registry.GetMethod(derived, "Update");
    // The way back from the runtime's method gives the very same record, so records can be
    // compared by address.
    EXPECT_EQ(registry.GetMethodRecord(update->monoMethod), update);
    EXPECT_TRUE(ScriptingMethodIsInstance(update));
    EXPECT_STREQ(ScriptingMethodGetName(update), "Update");
}

// Writes the source into memory and reads the bytes into the destination, both in the byte order
// that kSwap chooses. A swap missing on one side alone would show up in the values.
template <bool kSwap> void RoundTrip(MonoScript& source, MonoScript& destination)
{
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    {
        MemoryCacherVectorWrite cacher(bytes);
        StreamedBinaryWrite<kSwap> writer;
        CachedWriter& cache = writer.Init(0);
        cache.InitWrite(cacher);
        source.VirtualRedirectTransfer(writer);
        // The reader below takes its length from bytes, so the writing has to be completed first.
        cache.CompleteWriting();
    }
    MemoryCacherVectorRead cacher(bytes);
    StreamedBinaryRead<kSwap> reader;
    CachedReader& cache = reader.Init(0);
    cache.InitRead(cacher, 0, UInt32(bytes.size()));
    destination.VirtualRedirectTransfer(reader);
    cache.End();
}

TEST_F(MonoScriptTest, TheScriptRoundTripsInBothByteOrders)
{
    MonoScript* source = Object::Produce<MonoScript>();
    source->SetName("Player Script");
    source->SetNames("PlainBehaviour", "TestGame", kTestGameAssembly);
    // A negative value has a different byte at each end, so a missing swap cannot go unnoticed.
    source->SetExecutionOrder(-42);
    for (bool swap : {false, true})
    {
        // Each pass reads into a new script, so the swapped pass cannot succeed on values left by
        // the first one.
        MonoScript* copy = Object::Produce<MonoScript>();
        if (swap)
            RoundTrip<true>(*source, *copy);
        else
            RoundTrip<false>(*source, *copy);
        EXPECT_STREQ(copy->GetName(), "Player Script");
        EXPECT_EQ(copy->GetScriptClassName(), "PlainBehaviour");
        EXPECT_EQ(copy->GetNameSpace(), "TestGame");
        EXPECT_EQ(copy->GetAssemblyName(), kTestGameAssembly);
        EXPECT_EQ(copy->GetExecutionOrder(), -42);
        // The full name is put together from the namespace and the class name, both of which were
        // read back.
        EXPECT_EQ(copy->GetScriptFullClassName(), "TestGame.PlainBehaviour");
        // Reading restores just the names; the class is found when the script is awakened.
        copy->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(copy->GetClass(), GameClass("PlainBehaviour"));
        DestroyObjectHighLevel(copy, true);
    }
    DestroyObjectHighLevel(source, true);
}

// Kept outside the test because the callback is a lambda without captures and has to reach the
// list all the same.
std::vector<std::string> s_RemoteMethods;

TEST_F(MonoScriptTest, AScriptMadeForAClassIsResolvedRegisteredAndReportsItsRemoteMethods)
{
    s_RemoteMethods.clear();
    // The remote methods are reported while the script is being made, so the callback is set just
    // before. It is taken away right after, so that scripts made later do not add to the list.
    SetRPCRegistrationCallback([](const char* name, ScriptingMethod*) { s_RemoteMethods.push_back(name); });
    MonoClass* klass = GameClass("RemoteCalls");
    MonoScript* script = CreateMonoScriptForClass(klass);
    SetRPCRegistrationCallback(nullptr);
    ASSERT_NE(script, nullptr);
    EXPECT_NE(script->GetInstanceID(), 0);
    EXPECT_EQ(script->GetClass(), klass);
    EXPECT_EQ(script->GetScriptType(), MonoScript::kScriptTypeMonoBehaviourDerived);
    EXPECT_EQ(script->GetScriptFullClassName(), "TestGame.RemoteCalls");
    // Sorted because the test does not depend on the order in which the methods are reported.
    std::sort(s_RemoteMethods.begin(), s_RemoteMethods.end());
    EXPECT_EQ(s_RemoteMethods, (std::vector<std::string>{"Fire", "Reload"}));

    EXPECT_EQ(MonoScriptManager::FindRuntimeScript(klass), script);
    EXPECT_EQ(MonoScriptManager::FindRuntimeScriptByName("RemoteCalls"), script);
    EXPECT_EQ(
        MonoScriptManager::FindRuntimeScriptByFullName("RemoteCalls", "TestGame", script->GetAssemblyName()),
        script);
    // An empty namespace is not a wildcard: class name, namespace and assembly all have to match.
    EXPECT_EQ(MonoScriptManager::FindRuntimeScriptByFullName("RemoteCalls", "", script->GetAssemblyName()),
              nullptr);
    EXPECT_EQ(MonoScriptManager::FindRuntimeScriptByFullName("RemoteCalls", "TestGame", "Other.dll"),
              nullptr);

    // A destroyed script leaves the set at the next look.
    DestroyObjectHighLevel(script, true);
    EXPECT_EQ(MonoScriptManager::FindRuntimeScript(klass), nullptr);
}
} // namespace
