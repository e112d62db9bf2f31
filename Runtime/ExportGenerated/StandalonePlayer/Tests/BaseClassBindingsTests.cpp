// The Object, Component and GameObject groups.

#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Drives the engine's object, component and game object bindings from the script side and checks
// the outcome from both sides. A test makes an engine object, hands its managed wrapper to a
// method of the script class BaseClassFixture, then compares the returned text, number or wrapper
// with the engine object's own state. Wrappers that come back are turned into engine pointers by
// GameObjectOf, whose result has to be checked for null before use. Objects made along the way
// live in the shared engine state, so the tests destroy them at their end.
class BaseClassBindings : public BindingTest
{
protected:
    static GameObject* GameObjectOf(MonoObject* wrapper)
    {
        // The cast is unchecked, so the wrapper has to be one of a GameObject. A null wrapper
        // gives null, which lets the caller's ASSERT_NE report a script call that returned
        // nothing.
        return wrapper != nullptr ? static_cast<GameObject*>(GetCachedPtrFromScriptingWrapper(wrapper)) : nullptr;
    }
};

TEST_F(BaseClassBindings, InstantiateAppendsCloneToTheName)
{
    GameObject& original = NewGameObject("Original");
    MonoObject* clone = Invoke("BaseClassFixture", "Clone", {ObjectToScriptingObject(&original)});
    GameObject* copy = GameObjectOf(clone);
    ASSERT_NE(copy, nullptr);
    // A binding that handed back the source object would fail here, before the names are compared.
    EXPECT_NE(copy, &original);
    EXPECT_STREQ(copy->GetName(), "Original(Clone)");
    // The name is read a second time through the script getter, so the engine's string and its
    // conversion to managed text are both covered.
    EXPECT_EQ(Call("BaseClassFixture", "NameOf", {clone}), "Original(Clone)");
    DestroyObjectHighLevel(copy);
    DestroyObjectHighLevel(&original);
}

TEST_F(BaseClassBindings, NewGameObjectsAreNamedAndGetATransform)
{
    // Three cases are kept apart: no name given yields the default "New Game Object", an explicit
    // empty string stays empty, and "Hero" is taken as it is.
    GameObject* unnamed = GameObjectOf(Invoke("BaseClassFixture", "CreateUnnamed", {}));
    ASSERT_NE(unnamed, nullptr);
    EXPECT_STREQ(unnamed->GetName(), "New Game Object");
    EXPECT_NE(unnamed->QueryComponent<Transform>(), nullptr);
    GameObject* empty = GameObjectOf(Invoke("BaseClassFixture", "Create", {Text("")}));
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty->GetName(), "");
    GameObject* named = GameObjectOf(Invoke("BaseClassFixture", "Create", {Text("Hero")}));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(Call("BaseClassFixture", "Describe", {ObjectToScriptingObject(named)}), "Hero (ZeltaEngine.GameObject)");
    // The loop can pass the pointers on unchecked because the three ASSERT_NE above end the test
    // on a null.
    for (GameObject* gameObject : {unnamed, empty, named})
        DestroyObjectHighLevel(gameObject);
}

// A lone surrogate becomes U+FFFD, as text conversions treat invalid input; the rest of the name, a
// well-formed pair included, is kept.
TEST_F(BaseClassBindings, LoneSurrogatesInANameBecomeReplacementCharacters)
{
    GameObject* gameObject = GameObjectOf(Invoke("BaseClassFixture", "CreateWithLoneSurrogates", {}));
    ASSERT_NE(gameObject, nullptr);
    // The literal is split because a hex escape takes in as many hex digits as follow: "\xBDb"
    // would be read as one escape, as b and c are hex digits. EF BF BD is U+FFFD in UTF-8, and F0
    // 9F 98 80 is the well-formed pair, U+1F600.
    const std::string expected = "a\xEF\xBF\xBD"
                                 "b\xEF\xBF\xBD"
                                 "c\xF0\x9F\x98\x80";
    // With a std::string on one side, the comparison is of the characters and not of two
    // addresses.
    EXPECT_EQ(gameObject->GetName(), expected);
    EXPECT_EQ(Call("BaseClassFixture", "NameOf", {ObjectToScriptingObject(gameObject)}), expected);
    DestroyObjectHighLevel(gameObject);
}

// A null tag is not read as the empty name ("Untagged"): nothing is found, and the log says why.
TEST_F(BaseClassBindings, FindingByANullTagFindsNothingAndSaysSo)
{
    // This object gives a wrong reading something to find: if null were taken as "Untagged", the
    // lookups would return it and the result would no longer be "none 0".
    GameObject& untagged = NewGameObject("Untagged one");
    // The mark is taken before the call, so that the counts below leave out messages logged
    // earlier.
    const size_t mark = ScriptTestLog::Mark();
    EXPECT_EQ(Call("BaseClassFixture", "FindWithNullTag"), "none 0");
    // The singular and the plural lookup log under their own names, so each message is expected
    // exactly once.
    EXPECT_EQ(
        ScriptTestLog::Count("GameObject.FindGameObjectWithTag: the tag is null; nothing is found.", mark),
        1);
    EXPECT_EQ(
        ScriptTestLog::Count("GameObject.FindGameObjectsWithTag: the tag is null; nothing is found.", mark),
        1);
    DestroyObjectHighLevel(&untagged);
}

TEST_F(BaseClassBindings, AComponentWithoutGameObjectIsInactiveAndHasNoTag)
{
    // Producing the camera directly, and not adding it to a game object, is what leaves it without
    // an owner.
    Object& loose = *Object::Produce(ClassID(Camera));
    // The two halves differ on purpose: the active state reads as false without an exception,
    // while the tag raises one.
    EXPECT_EQ(Call("BaseClassFixture", "ActiveAndTag", {ObjectToScriptingObject(&loose)}),
              "false | ZeltaException: The component is not attached to any game object!");
    EXPECT_EQ(Invoke("BaseClassFixture", "GameObjectOf", {ObjectToScriptingObject(&loose)}), nullptr);
    DestroyObjectHighLevel(&loose, true);
}

TEST_F(BaseClassBindings, DestroyedWrappersCompareAsNullAndDestroyOfNullIsQuiet)
{
    GameObject& doomed = NewGameObject("Doomed");
    // The wrapper is fetched while the object is alive and used again after its destruction, which
    // is the state under test.
    MonoObject* wrapper = ObjectToScriptingObject(&doomed);
    EXPECT_EQ(Call("BaseClassFixture", "IsNull", {wrapper}), "alive");
    DestroyObjectHighLevel(&doomed);
    EXPECT_EQ(Call("BaseClassFixture", "IsNull", {wrapper}), "null");
    EXPECT_EQ(Call("BaseClassFixture", "Describe", {wrapper}), "null");
    // rfind with position 0 can match only at the start, so this is a prefix test: the exception
    // type is fixed and the rest of its message is left open.
    EXPECT_EQ(Call("BaseClassFixture", "NameOf", {wrapper}).rfind("NullReferenceException", 0), 0u);
    EXPECT_EQ(Call("BaseClassFixture", "DestroyNull"), "ok");
}

TEST_F(BaseClassBindings, ComponentsMessagesAndPaths)
{
    GameObject& gameObject = NewGameObject("Receiver");
    MonoObject* wrapper = ObjectToScriptingObject(&gameObject);
    EXPECT_EQ(Call("BaseClassFixture", "StaticAfterSet", {wrapper}), "not static");
    MonoObject* added = Invoke("BaseClassFixture", "AddByType", {wrapper});
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(CallValue<int>("BaseClassFixture", "CountOfType"), 1);
    Transform& transform = *gameObject.QueryComponent<Transform>();
    // Wrappers are compared by address, so this also requires that an engine object keeps handing
    // out the same managed object.
    EXPECT_EQ(Invoke("BaseClassFixture", "TransformOf", {added}), ObjectToScriptingObject(&transform));
    EXPECT_EQ(Invoke("BaseClassFixture", "GameObjectOf", {added}), wrapper);
    int value = 5;
    // A message name that no component answers leaves the total alone, so this call yields the
    // baseline. The integer goes in by address, as value arguments of a script call do.
    const int before = CallValue<int>("BaseClassFixture", "Ping", {wrapper, Text("Nobody"), &value});
    // The fixture's total is compared with the baseline and not with 5, so pings counted earlier
    // do not matter: from 0 it goes to 5, from 7 to 12.
    EXPECT_EQ(CallValue<int>("BaseClassFixture", "Ping", {wrapper, Text("OnPing"), &value}), before + 5);
    // The leading slash asks for an object at the root of the hierarchy, which this one is, having
    // no parent.
    EXPECT_EQ(Invoke("BaseClassFixture", "FindPath", {Text("/Receiver")}), wrapper);
    EXPECT_EQ(Invoke("BaseClassFixture", "FindPath", {Text("Nobody")}), nullptr);
    DestroyObjectHighLevel(&gameObject);
}
} // namespace
