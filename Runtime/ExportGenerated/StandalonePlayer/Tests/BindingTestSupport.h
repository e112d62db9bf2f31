#pragma once
// The bindings tested as scripts use them: C# fixtures of the test game (Fixtures/*.cs) call the
// engine assembly in the real runtime and answer with a text (a value, or "<exception>: <message>"
// when the call raised), and the engine state behind it is checked natively.

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptTestSupport.h"
#include "Runtime/Shaders/Materials/ZeltaPropertySheet.h"
#include "Runtime/Utilities/LogPreprocessor.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

class BindingTest : public ScriptRuntimeTest
{
protected:
    void SetUp() override
    {
        ScriptRuntimeTest::SetUp();
        // The settings managers the player loads with its data, made once for the whole executable.
        EnsureManager(ManagerContext::kPlayerSettings, ClassID(PlayerSettings));
        EnsureManager(ManagerContext::kTimeManager, ClassID(TimeManager));
        EnsureManager(ManagerContext::kInputManager, ClassID(InputManager));
        EnsureManager(ManagerContext::kBuildSettings, ClassID(BuildSettings));
        EnsureManager(ManagerContext::kDelayedCallManager, ClassID(DelayedCallManager));
        // The engine's graphics start-up installs it: without it a texture a script gives a material
        // (SetTexture, Blit, DrawTexture) never reaches the material's sheet.
        SetTextureRefResolver(ResolveTextureInstanceID);
    }
    // The player empties the text layout cache at its clean-up, which a test program never reaches: each
    // test does, so that the leak check at exit finds no layouts that only the clean-up would free.
    void TearDown() override { ClearTextMeshCache(); }
    static void EnsureManager(int slot, int classID)
    {
        if (GetManagerPtrFromContext(slot) == nullptr)
            SetManagerPtrInContext(slot, Object::Produce(classID));
    }

    // TestGame.<className>.<method>(arguments): what it returns (boxed for value types).
    static MonoObject* Invoke(const char* className, const char* method, std::initializer_list<void*> arguments)
    {
        std::vector<void*> values(arguments);
        MonoObject* result = nullptr;
        EXPECT_TRUE(InvokeManagedStaticMethod(kTestGameAssembly, "TestGame", className, method, values.data(),
                                              int(values.size()), &result))
            << className << "." << method;
        return result;
    }
    // A string result; null reads "null".
    static std::string Call(const char* className, const char* method, std::initializer_list<void*> arguments = {})
    {
        MonoObject* result = Invoke(className, method, arguments);
        return result != nullptr ? ScriptingStringToCpp(reinterpret_cast<MonoString*>(result)) : "null";
    }
    // A string[] result, element by element; null reads as no element.
    static std::vector<std::string> CallStrings(const char* className, const char* method,
                                                std::initializer_list<void*> arguments = {})
    {
        MonoArray* result = reinterpret_cast<MonoArray*>(Invoke(className, method, arguments));
        std::vector<std::string> strings;
        for (int i = 0; result != nullptr && i < GetScriptingArraySize(result); ++i)
            strings.push_back(ScriptingStringToCpp(static_cast<MonoString**>(GetScriptingArrayStart(result))[i]));
        return strings;
    }
    // A result of a primitive value type, unboxed.
    template <class T>
    static T CallValue(const char* className, const char* method, std::initializer_list<void*> arguments = {})
    {
        MonoObject* result = Invoke(className, method, arguments);
        return result != nullptr ? *static_cast<T*>(mono_object_unbox(result)) : T();
    }
    // The elements of an array result (float[], int[], uint[]).
    template <class T>
    static std::vector<T> CallArray(const char* className, const char* method,
                                    std::initializer_list<void*> arguments = {})
    {
        MonoArray* result = reinterpret_cast<MonoArray*>(Invoke(className, method, arguments));
        if (result == nullptr)
            return {};
        const T* start = static_cast<const T*>(GetScriptingArrayStart(result));
        return std::vector<T>(start, start + GetScriptingArraySize(result));
    }
    static MonoString* Text(const char* text) { return ScriptingStringNew(text); }

    // A script asset of a class of the test game, registered with the script manager.
    static MonoScript& Script(const char* className)
    {
        MonoScript* script = Object::Produce<MonoScript>();
        script->SetNames(className, "TestGame", kTestGameAssembly);
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        MonoScriptManager::RegisterRuntimeScript(*script);
        return *script;
    }
    static GameObject& NewGameObject(const char* name = "Scripted")
    {
        return CreateGameObjectWithHideFlags(name, true, 0, {"Transform"});
    }
    static MonoBehaviour& AddScript(GameObject& gameObject, const char* className)
    {
        return *static_cast<MonoBehaviour*>(AddComponent(gameObject, ClassID(MonoBehaviour), &Script(className)));
    }
    // The script updates of one frame.
    static void UpdateBehaviours()
    {
        GetDelayedCallManager().Update(DelayedCallManager::kRunStartupFrame);
        GetBehaviourManager().Update();
    }
    // A wrapper of the managed class whose cached pointer is empty and whose instance ID is the given one:
    // the form of a wrapper whose object is not loaded yet.
    static MonoObject* WrapperWithInstanceIDOnly(const char* engineClass, int instanceID)
    {
        MonoObject* wrapper = ScriptingObjectNew(EngineClass(engineClass));
        SetInstanceIDOnScriptingWrapper(wrapper, instanceID);
        return wrapper;
    }
};

// What a command (an independent reference script) prints, and whether it exited with 0.
inline bool RunReferenceCommand(const std::string& command, std::string& output)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char buffer[65536];
    size_t read;
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, read);
    return pclose(pipe) == 0;
}

// Records the mode and context of every log entry while it lives.
class LogModeRecorder
{
public:
    struct Entry
    {
        std::string message;
        int mode;
        int instanceID;
    };
    LogModeRecorder()
    {
        Entries().clear();
        SetLogPreprocessor(Record);
    }
    ~LogModeRecorder() { SetLogPreprocessor(nullptr); }
    static std::vector<Entry>& Entries()
    {
        static std::vector<Entry> s_Entries;
        return s_Entries;
    }
    // How many entries carried exactly this message.
    static int Count(const std::string& message)
    {
        int count = 0;
        for (const Entry& entry : Entries())
            count += entry.message == message;
        return count;
    }

private:
    static void Record(const char* message, EngineString&, EngineString&, int, EngineString&, int&, int mode,
                       int instanceID)
    {
        Entries().push_back({message, mode, instanceID});
    }
};
