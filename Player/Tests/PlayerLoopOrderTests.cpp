// The order of one frame, read from a trace: the device's frame calls (a recording device), a behaviour
// in the FixedUpdate, Update and LateUpdate lists, a delayed call of each kind, the pause and focus
// messages that reach a game object, and errors logged, all as lines of one log, on the sample game.
#include "Player/PlayerLoop.h"
#include "Player/PlayerState.h"
#include "Player/PlayerWindow.h"
#include "Player/ScreenManagerLinux.h"
#include "Player/Tests/SampleGameEngine.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

enum
{
    CLASS_LoopRecorder = 10 // an ID the player leaves free
};

namespace
{
// The recording device with the present mode a test asks for (the real devices answer 0, the threaded
// client 1).
class TraceDevice : public RecordingGfxDevice
{
public:
    int GetPresentMode() override { return presentMode; }
    int presentMode = 0;
};

TraceDevice* s_Trace = nullptr;

bool IsFrameCall(const std::string& line)
{
    return line == "BeginFrame()" || line == "EndFrame()" || line == "PresentFrame()" || line == "BeginFrameStats()";
}

void Trace(const std::string& line)
{
    if (s_Trace != nullptr)
        s_Trace->Log(line);
}
} // namespace

// A behaviour in the three lists that also hears the pause and focus messages.
class LoopRecorder : public Behaviour
{
    REGISTER_DERIVED_CLASS(LoopRecorder, Behaviour)
public:
    LoopRecorder(MemLabelId label, ObjectCreationMode mode)
        : Super(label, mode), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this)
    {
    }

    static void InitializeClass()
    {
        GameObject::RegisterMessageHandler(ClassID(LoopRecorder), kOnApplicationPause, &OnMessage,
                                           kOnApplicationPause.argumentType);
        GameObject::RegisterMessageHandler(ClassID(LoopRecorder), kOnApplicationFocus, &OnMessage,
                                           kOnApplicationFocus.argumentType);
    }

    void Update() override
    {
        Trace("Update");
        if (onUpdate)
            onUpdate();
    }
    void FixedUpdate() override { Trace("FixedUpdate"); }
    void LateUpdate() override { Trace("LateUpdate"); }
    void AddToManager() override
    {
        GetBehaviourManager().AddBehaviour(m_UpdateNode, 0);
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, 0);
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, 0);
    }
    void RemoveFromManager() override
    {
        BehaviourManager::RemoveBehaviour(m_UpdateNode);
        BehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
        BehaviourManager::RemoveBehaviour(m_LateUpdateNode);
    }

    std::function<void()> onUpdate; // runs inside Update

private:
    static void OnMessage(void*, int messageID, MessageData& data)
    {
        Trace(std::string(messageID == kOnApplicationPause.messageID ? "OnApplicationPause" : "OnApplicationFocus") +
              (data.GetBool() ? "(true)" : "(false)"));
    }

    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
};

IMPLEMENT_CLASS_WITH_CALLBACKS(LoopRecorder, &LoopRecorder::InitializeClass, nullptr, nullptr)

namespace
{
void RecordTestClasses()
{
    RegisterClass_LoopRecorder();
}
RECORD_TEST_CLASSES(RecordTestClasses);

typedef std::vector<std::string> Lines;

// Runs once in every pass of its kind: it queues itself again for the next one (a repeating call would
// catch up on its cadence and run several times in one pass).
void TraceDelayedCall(Object* object, void* kind)
{
    Trace("delayed " + std::to_string(reinterpret_cast<intptr_t>(kind)));
    GetDelayedCallManager().CallDelayed(TraceDelayedCall, object->GetInstanceID(), 0.0f, kind, 0.0f, nullptr,
                                        int(reinterpret_cast<intptr_t>(kind)));
}

void TraceErrors(LogType type, const char* format, va_list arguments)
{
    if (type != LogType_Error)
        return;
    char text[256];
    vsnprintf(text, sizeof(text), format, arguments);
    std::string line = std::string("error: ") + text;
    line.erase(line.find_last_not_of('\n') + 1);
    Trace(line);
}

// The sample game with the trace set up: the recording device in place of the null device, a visible
// main window as the screen's window, the recorder on a game object of its own, a delayed call of each
// kind, and errors traced.
struct TracedSampleGame
{
    TracedSampleGame()
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        m_NullDevice = &GetGfxDevice();
        SetGfxDevice(&device);
        // The switch remade the error shader's objects on this device: the trace starts after them.
        device.ClearLog();
        s_Trace = &device;
        AddLogListener(TraceErrors);

        RegisterWindowClass(kPlayerWindowClassName, PlayerMainWndProc, 0);
        window = CreatePlatformWindow(kPlayerWindowClassName, "", kWindowStyleNone, 320, 240, nullptr);
        ShowPlatformWindow(window, true);
        CreateScreenManager(new ScreenManagerLinux());
        GetPlayerScreenManager()->SetWindow(window);

        GameObject& gameObject = CreateGameObject("Loop Recorder", {"Transform"});
        gameObject.Deactivate();
        recorder = static_cast<LoopRecorder*>(AddComponent(gameObject, ClassID(LoopRecorder)));
        gameObject.Activate();
        for (intptr_t kind : {1, 2, 4, 0x20})
            GetDelayedCallManager().CallDelayed(TraceDelayedCall, recorder->GetInstanceID(), 0.0f,
                                                reinterpret_cast<void*>(kind), 0.0f, nullptr, int(kind));
        gPlayerRunning = true;
    }
    ~TracedSampleGame()
    {
        s_Trace = nullptr;
        SetGfxDevice(m_NullDevice);
        DestroyScreenManager();
        DestroyPlatformWindow(window);
        UnregisterWindowClass(kPlayerWindowClassName);
        // The window's destruction marked the player as quitting; the quit after the test cleans up.
        gPlayerQuitting = false;
    }

    // One PlayerLoop's trace without its fixed steps, whose number depends on the time that passed;
    // each fixed step's lines are checked to lie between the delayed calls of kind 4 and the Update
    // list, a fixed step's delayed calls right after its FixedUpdate.
    Lines Frame(bool batchmode)
    {
        device.ClearLog();
        EXPECT_TRUE(PlayerLoop(batchmode));
        Lines frame;
        bool afterKind4 = false, afterUpdate = false;
        for (const std::string& line : device.GetLog())
        {
            // The cameras' drawing between BeginFrame and EndFrame is not the loop's order: of the
            // device's calls (a call that returns something is logged with its result after it) only
            // the frame's own are kept.
            const bool deviceCall = !line.empty() && (line.back() == ')' || line.find(") = ") != std::string::npos);
            if (deviceCall && !IsFrameCall(line))
                continue;
            afterKind4 = afterKind4 || line == "delayed 4";
            afterUpdate = afterUpdate || line == "Update";
            if (line == "FixedUpdate" || line == "delayed 1")
            {
                EXPECT_TRUE(afterKind4 && !afterUpdate) << line << " out of place";
                EXPECT_TRUE(line == "FixedUpdate" || m_LastFixed == "FixedUpdate")
                    << "delayed calls of a fixed step before its FixedUpdate";
                fixedUpdates += line == "FixedUpdate";
                m_LastFixed = line;
                continue;
            }
            frame.push_back(line);
        }
        return frame;
    }

    TraceDevice device;
    WindowHandle window = nullptr;
    LoopRecorder* recorder = nullptr;
    int fixedUpdates = 0;

private:
    GfxDevice* m_NullDevice = nullptr;
    std::string m_LastFixed;
};

// What runs between the start of the frame's work and rendering, in every frame.
const Lines kFrameWork = {"delayed 4", "Update", "delayed 2", "LateUpdate", "delayed 2"};

Lines Join(std::initializer_list<Lines> parts)
{
    Lines joined;
    for (const Lines& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// Present mode 0: the very first frame is presented at its own end; every later frame at the start of
// the next one (before the limiter sleeps), when the window is visible; a hidden window presents
// nothing and the frame stays pending. Frame statistics restart at the start of each frame.
SAMPLE_GAME_TEST(PlayerLoopOrder, PresentModeZeroPresentsAtTheNextFrameStart)
{
    TracedSampleGame game;
    const Lines render = {"BeginFrame()", "delayed 32", "EndFrame()"};
    const Lines presentPending = {"PresentFrame()", "BeginFrameStats()"};
    EXPECT_EQ(Join({{"BeginFrameStats()"}, kFrameWork, render, presentPending}), game.Frame(false));
    EXPECT_EQ(Join({{"BeginFrameStats()"}, kFrameWork, render}), game.Frame(false));
    EXPECT_EQ(Join({presentPending, {"BeginFrameStats()"}, kFrameWork, render}), game.Frame(false));

    ShowPlatformWindow(game.window, false);
    EXPECT_EQ(Join({{"BeginFrameStats()"}, kFrameWork, render}), game.Frame(false));
    ShowPlatformWindow(game.window, true);
    EXPECT_EQ(Join({presentPending, {"BeginFrameStats()"}, kFrameWork, render}), game.Frame(false));
    EXPECT_GT(game.fixedUpdates, 0);
}

// Present mode 1 (a threaded device): every frame is presented at its own end, and the statistics
// restart after it. Batch mode renders and presents nothing.
SAMPLE_GAME_TEST(PlayerLoopOrder, PresentModeOnePresentsAtTheFrameEndAndBatchModeNever)
{
    TracedSampleGame game;
    game.device.presentMode = 1;
    const Lines presentNow = {"BeginFrame()", "delayed 32", "EndFrame()", "PresentFrame()", "BeginFrameStats()",
                              "BeginFrameStats()"};
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(Join({kFrameWork, presentNow}), game.Frame(false)) << frame;

    game.device.presentMode = 0;
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(Join({{"BeginFrameStats()"}, kFrameWork, {"delayed 32"}}), game.Frame(true)) << frame;
}

// A PlayerLoop started from inside a frame (a nested message pump) logs the error and does nothing.
SAMPLE_GAME_TEST(PlayerLoopOrder, ReentryLogsAnErrorAndRunsNothing)
{
    TracedSampleGame game;
    game.recorder->onUpdate = [] { Trace(PlayerLoop(true) ? "nested: true" : "nested: false"); };
    const Lines frame = game.Frame(true);
    game.recorder->onUpdate = nullptr;
    EXPECT_EQ((Lines{"BeginFrameStats()", "delayed 4", "Update", "error: PlayerLoop called recursively!",
                     "nested: true", "delayed 2", "LateUpdate", "delayed 2", "delayed 32"}),
              frame);
    // The guard is cleared at the end of the frame: the next frame runs.
    EXPECT_EQ(Join({{"BeginFrameStats()"}, kFrameWork, {"delayed 32"}}), game.Frame(true));
}

// The pause messages tell running and paused apart, never the request; the focus messages follow the
// keyboard focus; both reach every active game object.
SAMPLE_GAME_TEST(PlayerLoopOrder, PauseAndFocusMessages)
{
    TracedSampleGame game;
    SetKeyboardFocusWindow(game.window);
    SendInitialPauseAndFocus();
    SendWindowMessage(game.window, kWindowMessageKillFocus, 0, 0);
    SendWindowMessage(game.window, kWindowMessageSetFocus, 0, 0);
    EXPECT_EQ((Lines{"OnApplicationPause(false)", "OnApplicationFocus(true)", "OnApplicationFocus(false)",
                     "OnApplicationFocus(true)"}),
              game.device.GetLog());

    // Losing activation only requests the pause (the loop's next idle turn completes it); regaining it
    // resumes.
    game.device.ClearLog();
    gWindowActive = true;
    SendWindowMessage(game.window, kWindowMessageActivate, 0, 0);
    EXPECT_EQ(kPlayerPausing, GetPlayerPause());
    EXPECT_TRUE(game.device.GetLog().empty());
    SetPlayerPause(kPlayerPaused);
    SetPlayerPause(kPlayerPausing); // no step back from paused
    SendWindowMessage(game.window, kWindowMessageActivate, 1, 0);
    SetPlayerPause(kPlayerPaused);
    SetRunInBackground(true); // resumes at once
    SetRunInBackground(false);
    EXPECT_EQ((Lines{"OnApplicationPause(true)", "OnApplicationPause(false)", "OnApplicationPause(true)",
                     "OnApplicationPause(false)"}),
              game.device.GetLog());
}
} // namespace
