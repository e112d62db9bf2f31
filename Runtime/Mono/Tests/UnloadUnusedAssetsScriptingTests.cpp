// The unload pass with the script host's roots: engine objects that scripts reach from statics, from a
// behaviour's fields and from a running coroutine's locals survive it; a scriptable object nothing
// reaches hears OnDisable and goes; a script thread collecting meanwhile changes nothing. Each case runs
// in a child process: the pass frees every object of the process that no root holds.

#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/UnloadUnusedAssets.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ObjectServices.h"
#include "Runtime/Mono/ScriptableObjectCreation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptTestSupport.h"

namespace
{
class UnloadUnusedAssetsScriptingTest : public ScriptRuntimeTest
{
protected:
    void SetUp() override
    {
        ScriptRuntimeTest::SetUp();
        if (GetManagerPtrFromContext(ManagerContext::kDelayedCallManager) == nullptr)
            SetManagerPtrInContext(ManagerContext::kDelayedCallManager,
                                   Object::Produce<DelayedCallManager>());
    }

    // A behaviour of the script on a new game object: a root of the pass.
    static MonoBehaviour& Holder()
    {
        GameObject& gameObject = CreateGameObjectWithHideFlags("Holder", true, 0, {"Transform"});
        return *static_cast<MonoBehaviour*>(
            AddComponent(gameObject, ClassID(MonoBehaviour), &Script("AssetHolder")));
    }
    // A new run-time asset and its wrapper.
    static MonoObject* NewMaterial(int& instanceID)
    {
        Object* material = Object::Produce(ClassID(Material));
        instanceID = material->GetInstanceID();
        return ObjectToScriptingObject(material);
    }
    // Calls the game's static method with these arguments; its int result, 0 for none.
    static int Call(const char* className, const char* method, std::initializer_list<MonoObject*> arguments)
    {
        std::vector<void*> values(arguments.begin(), arguments.end());
        MonoObject* result = nullptr;
        EXPECT_TRUE(InvokeManagedStaticMethod(kTestGameAssembly, "TestGame", className, method, values.data(),
                                              int(values.size()), &result))
            << method;
        return result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : 0;
    }
    static MonoObject* TypeOf(MonoClass* klass)
    {
        return reinterpret_cast<MonoObject*>(
            mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)));
    }
    static void Unload()
    {
        testing::internal::CaptureStdout();
        UnloadUnusedAssets(true);
        testing::internal::GetCapturedStdout();
    }
};

TEST_F(UnloadUnusedAssetsScriptingTest, WhatScriptsReachSurvivesAndANulledFieldsObjectIsFreed)
{
    if (RanInChild())
        return;
    MonoBehaviour& holder = Holder();
    Script("DisableCounter");
    struct Case
    {
        const char* root;
        int instanceID;
    } cases[] = {{"a behaviour's field", 0},
                 {"a static", 0},
                 {"a coroutine's local", 0},
                 {"a scriptable object in a static", 0}};
    Call("AssetHolder", "HoldInField", {holder.GetInstance(), NewMaterial(cases[0].instanceID)});
    Call("AssetHolder", "HoldInStatic", {NewMaterial(cases[1].instanceID)});
    ASSERT_NE(StartCoroutineByName(holder, "HoldInLocal", NewMaterial(cases[2].instanceID)), nullptr);
    MonoObject* scriptable = CreateScriptableObjectFromType(TypeOf(GameClass("DisableCounter")));
    ASSERT_NE(scriptable, nullptr);
    cases[3].instanceID = GetInstanceIDFromScriptingWrapper(scriptable);
    Call("AssetHolder", "HoldScriptableInStatic", {scriptable});
    int droppedID = 0;
    Call("AssetHolder", "Drop", {holder.GetInstance(), NewMaterial(droppedID)});

    Unload();
    for (const Case& held : cases)
        EXPECT_NE(Object::IDToPointer(held.instanceID), nullptr) << held.root;
    EXPECT_EQ(Object::IDToPointer(droppedID), nullptr);
    EXPECT_EQ(Call("DisableCounter", "Disables", {}), 0);
}

TEST_F(UnloadUnusedAssetsScriptingTest, AScriptableObjectNothingReachesHearsOnDisableAndGoes)
{
    if (RanInChild())
        return;
    Script("DisableCounter");
    const int instanceID = GetInstanceIDFromScriptingWrapper(
        CreateScriptableObjectFromType(TypeOf(GameClass("DisableCounter"))));
    ASSERT_NE(Object::IDToPointer(instanceID), nullptr);

    Unload();
    EXPECT_EQ(Object::IDToPointer(instanceID), nullptr);
    EXPECT_EQ(Call("DisableCounter", "Disables", {}), 1);
}

// The thread makes the only path to the material anew all the time and collects the young objects,
// which moves that path while the passes walk it.
TEST_F(UnloadUnusedAssetsScriptingTest, AScriptThreadCollectingMeanwhileChangesNothing)
{
    if (RanInChild())
        return;
    int materialID = 0;
    Call("CollectingThread", "Start", {NewMaterial(materialID)});
    for (int pass = 0; pass < 100; ++pass)
    {
        Unload();
        ASSERT_NE(Object::IDToPointer(materialID), nullptr) << "pass " << pass;
    }
    EXPECT_GT(Call("CollectingThread", "Stop", {}), 0); // it did collect meanwhile
}
} // namespace
