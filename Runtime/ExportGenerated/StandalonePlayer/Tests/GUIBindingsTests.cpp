// The immediate-mode GUI from C#: a script's OnGUI draws a label, a button and a text field, and the
// window's queued clicks and keys reach it through the GUI manager; the style, offset and event records.

#include "Platform/Window/Window.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUIText.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/GUITestFont.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/Mono/ScriptFieldTransfer.h"
#include "Runtime/Mono/Tests/ScriptFieldsUnderTest.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

namespace
{
class GUIBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        SetGfxDevice(&m_Device);
        InitializeGUI();
    }
    void TearDown() override
    {
        CleanupGUI();
        SetGfxDevice(nullptr);
        ClearTextMeshCache(); // the texts the tests drew were laid out into the global cache
    }

    static InputEvent Mouse(int type, float x, float y)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        return event;
    }
    static InputEvent Key(UInt16 character, UInt16 keyCode)
    {
        InputEvent event;
        event.type = kKeyDown;
        event.character = character;
        event.keyCode = keyCode;
        return event;
    }
    static InputEvent Wheel(float x, float y, float steps)
    {
        InputEvent event = Mouse(kScrollWheel, x, y);
        event.delta = Vector2f(0, steps);
        return event;
    }
    static void Click(float x, float y)
    {
        GetGUIManager().QueueEvent(Mouse(kMouseDown, x, y));
        GetGUIManager().QueueEvent(Mouse(kMouseUp, x, y));
    }
    std::vector<std::string> HudLog() { return CallStrings("GUIFixture", "HudLog"); }
    // A font of 8-pixel characters on 20-pixel lines, so that the mouse finds characters.
    static Font& FixedWidthFont() { return MakeFixedWidthFontForTests(8, 20); }

    // The engine assembly's GUISkin as a script asset, as the built-in resources carry it, so that skins
    // are made as the player makes them.
    static MonoScript& SkinScript()
    {
        static MonoScript* s_Script = nullptr;
        if (s_Script == nullptr)
        {
            s_Script = Object::Produce<MonoScript>();
            s_Script->SetNames("GUISkin", "ZeltaEngine", "ZeltaEngine.dll");
            s_Script->AwakeFromLoad(kDefaultAwakeFromLoad);
            MonoScriptManager::RegisterRuntimeScript(*s_Script);
        }
        return *s_Script;
    }

    RecordingGfxDevice m_Device;
};

TEST_F(GUIBindings, OnGUIGetsClicksAndTypedTextFromTheQueueAndDraws)
{
    GameObject& gameObject = NewGameObject("Hud");
    AddScript(gameObject, "GUIHud");
    Call("GUIFixture", "ResetHud");

    Click(20, 50);   // on the button
    Click(300, 300); // on nothing
    Click(20, 90);   // into the text field
    for (char character : std::string("zelta"))
        GetGUIManager().QueueEvent(Key(UInt16(character), UInt16(character)));
    GetGUIManager().QueueEvent(Key(0, 8)); // backspace
    GetGUIManager().SendQueuedEvents();
    EXPECT_EQ(HudLog(), (std::vector<std::string>{"Paint clicked", "typed z (was )", "typed ze (was z)",
                                                  "typed zel (was ze)", "typed zelt (was zel)",
                                                  "typed zelta (was zelt)", "typed zelt (was zelta)"}));

    // The repaint runs the same calls without an exception (the pixels are the player's tests').
    const size_t entries = ScriptTestLog::EntryMark();
    GetGUIManager().Repaint();
    EXPECT_EQ(Call("GUIFixture", "Repaints"), "1");
    EXPECT_EQ(ScriptTestLog::CountEntries("Exception", entries), 0) << ScriptTestLog::EntriesText(entries);
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(GUIBindings, TheTextFieldSelectsWithKeysAndTheMouseAndTypingReplacesTheSelection)
{
    Font& font = FixedWidthFont();
    SetGUIDefaultFont(&font);

    GameObject& gameObject = NewGameObject("Hud");
    AddScript(gameObject, "GUIHud");
    Call("GUIFixture", "ResetHud");
    const int shift = 1, control = 2;
    const UInt16 left = 276, right = 275, home = 278, del = 127;
    auto key = [](UInt16 character, UInt16 keyCode, int modifiers)
    {
        InputEvent event = Key(character, keyCode);
        event.modifiers = modifiers;
        GetGUIManager().QueueEvent(event);
    };
    auto type = [&](const char* text)
    {
        for (const char* c = text; *c != 0; ++c)
            key(UInt16(*c), UInt16(*c), 0);
    };
    Click(12, 90); // the field, its text still empty
    type("zelta");
    key(0, left, shift);
    key(0, left, shift);
    type("X"); // over "ta"
    key(0, home, 0);
    key(0, right, shift);
    key(0, del, 0); // the "z"
    key(0, right, 0);
    key(0, 8, 0); // backspace: the "e" before the cursor
    GetGUIManager().SendQueuedEvents();
    std::vector<std::string> log = HudLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"typed zelX (was zelta)", "typed elX (was zelX)", "typed lX (was elX)"}));

    // The whole text dragged over from its start past its end, then replaced; control-A and backspace.
    GetGUIManager().QueueEvent(Mouse(kMouseDown, 12, 90));
    GetGUIManager().QueueEvent(Mouse(kMouseDrag, 125, 90));
    GetGUIManager().QueueEvent(Mouse(kMouseUp, 125, 90));
    type("Q");
    type("rs");
    key(0, left, 0);
    key(0, left, shift);
    type("W"); // over the "r": the cursor stays between typed characters
    // The text starts at x 13 in 8-pixel characters: from just after the "Q" to just after the "W".
    GetGUIManager().QueueEvent(Mouse(kMouseDown, 22, 90));
    GetGUIManager().QueueEvent(Mouse(kMouseDrag, 30, 90));
    GetGUIManager().QueueEvent(Mouse(kMouseUp, 30, 90));
    type("Z");
    key(UInt16('a'), UInt16('a'), control);
    key(0, 8, 0);
    GetGUIManager().SendQueuedEvents();
    log = HudLog();
    EXPECT_EQ(std::vector<std::string>(log.end() - 6, log.end()),
              (std::vector<std::string>{"typed Q (was lX)", "typed Qr (was Q)", "typed Qrs (was Qr)",
                                        "typed QWs (was Qrs)", "typed QZs (was QWs)", "typed  (was QZs)"}));

    // A focused field with a selection repaints without an exception.
    type("ab");
    key(0, left, shift);
    GetGUIManager().SendQueuedEvents();
    const size_t entries = ScriptTestLog::EntryMark();
    GetGUIManager().Repaint();
    EXPECT_EQ(ScriptTestLog::CountEntries("Exception", entries), 0) << ScriptTestLog::EntriesText(entries);
    DestroyObjectHighLevel(&gameObject);
    SetGUIDefaultFont(nullptr);
    DestroyObjectHighLevel(&font);
}

TEST_F(GUIBindings, AWindowRunsItsFunctionTakesClicksAndIsDraggedByItsTitle)
{
    GameObject& gameObject = NewGameObject("Windowed");
    AddScript(gameObject, "GUIWindowed");
    GetGUIManager().Repaint(); // declares the window
    Click(220, 50);            // its button, at (10, 30) inside the window
    GetGUIManager().QueueEvent(Mouse(kMouseDown, 210, 15));
    InputEvent drag = Mouse(kMouseDrag, 260, 65);
    drag.delta = Vector2f(50, 50);
    GetGUIManager().QueueEvent(drag);
    GetGUIManager().QueueEvent(Mouse(kMouseUp, 260, 65));
    GetGUIManager().SendQueuedEvents();
    GetGUIManager().Repaint();
    EXPECT_EQ(CallStrings("GUIFixture", "WindowLog"), std::vector<std::string>{"window 7 button; skin True"});
    EXPECT_EQ(Call("GUIFixture", "WindowPosition"), "250,60,120,80");

    Call("GUIFixture", "ProbeWindowLayout");
    GetGUIManager().Repaint();
    EXPECT_EQ(Call("GUIFixture", "WindowLayoutSeen"), "250,60,120,80 250,60,120,80 0,0,0,0");
    GetGUIManager().Repaint();
    EXPECT_EQ(Call("GUIFixture", "WindowPosition"), "30,40,120,80");
    DestroyObjectHighLevel(&gameObject);
}

// Each board's controls after its queued events and a repaint: what they logged and the error the log
// channel got.
TEST_F(GUIBindings, ControlBoardsAfterTheirEvents)
{
    struct Case
    {
        const char* board;
        float value;
        std::vector<InputEvent> events;
        std::vector<std::string> log;
        const char* error;
    };
    const Case cases[] = {
        {"nested groups",
         0,
         {Mouse(kMouseDown, 155, 155), Mouse(kMouseUp, 155, 155), Mouse(kMouseDown, 5, 5),
          Mouse(kMouseUp, 5, 5)},
         {"nested button", "button drawn at 150,150"},
         nullptr},
        {"lone end group", 0, {}, {}, "Invalid GUIClip stack popping"},
        // The slider starts at x 20: its thumb, at x 120 for 0.5, is taken at x 121 and dragged 50 pixels.
        {"slider",
         0.5f,
         {Mouse(kMouseDown, 121, 50), Mouse(kMouseDrag, 171, 50), Mouse(kMouseUp, 171, 50)},
         {"value 0.75"},
         nullptr},
        {"slider", 0.5f, {Mouse(kMouseDown, 175, 50), Mouse(kMouseUp, 175, 50)}, {"value 0.75"}, nullptr},
        {"slider",
         NAN,
         {Mouse(kMouseDown, 21, 50), Mouse(kMouseDrag, 71, 50), Mouse(kMouseUp, 71, 50)},
         {"value 0", "value 0.25"},
         nullptr}, // NaN shows the thumb at the start
        {"vertical slider",
         0,
         {Mouse(kMouseDown, 30, 195), Mouse(kMouseUp, 30, 195)},
         {"value 7.5"},
         nullptr},
        // The view is at (10, 20): content y 300 shows at y 50 of the view; a wheel step scrolls 20 pixels,
        // up to the 300 that still fill the view; its vertical scrollbar's track jumps the thumb.
        {"scroll view", 250, {Mouse(kMouseDown, 20, 70), Mouse(kMouseUp, 20, 70)}, {"deep button"}, nullptr},
        {"scroll view", 250, {Wheel(10, 70, 1)}, {"scrolled to 270"}, nullptr},
        {"scroll view", 250, {Wheel(10, 70, 5)}, {"scrolled to 300"}, nullptr},
        {"scroll view", 250, {Wheel(10, 70, -20)}, {"scrolled to 0"}, nullptr},
        {"scroll view", 250, {Wheel(300, 70, 1)}, {}, nullptr},
        {"scroll view",
         0,
         {Mouse(kMouseDown, 200, 110), Mouse(kMouseUp, 200, 110)},
         {"scrolled to 300"},
         nullptr},
        {"lone end scroll view", 0, {}, {}, "Invalid GUIClip stack popping"},
        // A bar 200 wide showing 25 of 100: its thumb is 50 wide, its value 0…75; a press centres the thumb
        // on the mouse.
        {"scrollbar", 0, {Mouse(kMouseDown, 135, 15), Mouse(kMouseUp, 135, 15)}, {"value 50"}, nullptr},
        {"scrollbar", 0, {Mouse(kMouseDown, 205, 15), Mouse(kMouseUp, 205, 15)}, {"value 75"}, nullptr},
        // Toolbar cells 100 wide from x 10; grid cells 100 by 20, two a row.
        {"toolbar", 0, {Mouse(kMouseDown, 160, 15), Mouse(kMouseUp, 160, 15)}, {"selected 1"}, nullptr},
        {"toolbar", 0, {Mouse(kMouseDown, 160, 15), Mouse(kMouseUp, 260, 15)}, {"selected 2"}, nullptr},
        {"toolbar", 0, {Mouse(kMouseDown, 160, 35), Mouse(kMouseUp, 160, 35)}, {}, nullptr},
        {"selection grid",
         0,
         {Mouse(kMouseDown, 150, 40), Mouse(kMouseUp, 150, 40)},
         {"selected 3"},
         nullptr},
        {"null toolbar", 0, {}, {"ArgumentNullException", "ArgumentNullException"}, nullptr},
        // A repeat button is true in every event while held over it: not once the mouse has left it, nor
        // after the release; a press beside it holds nothing.
        {"repeat button",
         0,
         {Mouse(kMouseDown, 20, 15), Mouse(kMouseDrag, 30, 15), Mouse(kMouseDrag, 300, 15), Mouse(kMouseDrag, 40, 15),
          Mouse(kMouseUp, 40, 15)},
         {"held MouseDown", "held MouseDrag", "held MouseDrag"},
         nullptr},
        {"repeat button", 0, {Mouse(kMouseDown, 20, 45), Mouse(kMouseUp, 20, 45)}, {}, nullptr},
        // Return, a key then its character, breaks the line of a text area only; a password field edits
        // the real text.
        {"text area",
         0,
         {Mouse(kMouseDown, 20, 90), Mouse(kMouseUp, 20, 90), Key('a', 'a'), Key(0, 13), Key('\n', 0),
          Key('b', 'b')},
         {"typed a", "typed a|", "typed a|b"},
         nullptr},
        {"text field",
         0,
         {Mouse(kMouseDown, 20, 90), Mouse(kMouseUp, 20, 90), Key('a', 'a'), Key(0, 13), Key('\n', 0),
          Key('b', 'b')},
         {"typed a", "typed ab"},
         nullptr},
        {"password field",
         0,
         {Mouse(kMouseDown, 20, 90), Mouse(kMouseUp, 20, 90), Key('p', 'p'), Key('w', 'w'), Key(0, 8)},
         {"typed p", "typed pw", "typed p"},
         nullptr},
    };
    GameObject& gameObject = NewGameObject("Board");
    AddScript(gameObject, "GUIControlsBoard");
    for (const Case& c : cases)
    {
        float value = c.value;
        Call("GUIFixture", "ShowBoard", {Text(c.board), &value});
        const size_t mark = ScriptTestLog::Mark();
        for (const InputEvent& event : c.events)
            GetGUIManager().QueueEvent(event);
        GetGUIManager().SendQueuedEvents();
        GetGUIManager().Repaint();
        EXPECT_EQ(CallStrings("GUIFixture", "BoardLog"), c.log) << c.board;
        // The layout and the repaint pass each report an error once.
        const char* error = c.error != nullptr ? c.error : "GUIClip";
        EXPECT_EQ(ScriptTestLog::Count(error, mark) > 0, c.error != nullptr)
            << c.board << ScriptTestLog::Text(mark);
    }
    DestroyObjectHighLevel(&gameObject);
}

// Controls given no style take the skin's: the skin's thumb lengths, scrollbar tracks and thickness and
// text-area padding decide where a press lands.
TEST_F(GUIBindings, ControlsGivenNoStyleTakeTheSkinsTextAreaSliderScrollbarAndScrollViewStyles)
{
    SkinScript();
    Font& font = FixedWidthFont();
    SetGUIDefaultFont(&font);
    struct Case
    {
        const char* control;
        std::vector<InputEvent> events;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        // 250 long with a 50-pixel thumb: the thumb taken at its start and moved 100 of 200 pixels.
        {"horizontal slider",
         {Mouse(kMouseDown, 21, 50), Mouse(kMouseDrag, 121, 50), Mouse(kMouseUp, 121, 50)},
         {"value 0.5"}},
        {"vertical slider",
         {Mouse(kMouseDown, 30, 41), Mouse(kMouseDrag, 30, 141), Mouse(kMouseUp, 30, 141)},
         {"value 0.5"}},
        // The track starts 50 in: a 62.5-pixel thumb centred at 160 is half way along 137.5 pixels.
        {"horizontal scrollbar", {Mouse(kMouseDown, 160, 15), Mouse(kMouseUp, 160, 15)}, {"value 37.5"}},
        {"vertical scrollbar", {Mouse(kMouseDown, 15, 160), Mouse(kMouseUp, 15, 160)}, {"value 37.5"}},
        // 40-pixel scrollbars leave 60 of the view's 100 rows: it scrolls to 340 of 400.
        {"scroll view", {Wheel(20, 50, 20)}, {"value 340"}},
        // Padded 40 from x 10, 8-pixel characters: x 67 is after "ab".
        {"text area", {Mouse(kMouseDown, 67, 90), Mouse(kMouseUp, 67, 90), Key('X', 'X')}, {"typed abXcdef"}},
    };
    GameObject& gameObject = NewGameObject("Skinned");
    AddScript(gameObject, "GUISkinnedControls");
    for (const Case& c : cases)
    {
        Call("GUIFixture", "ShowSkinnedControl", {Text(c.control)});
        for (const InputEvent& event : c.events)
            GetGUIManager().QueueEvent(event);
        GetGUIManager().SendQueuedEvents();
        EXPECT_EQ(CallStrings("GUIFixture", "SkinnedControlLog"), c.log) << c.control;
    }
    DestroyObjectHighLevel(&gameObject);
    SetGUIDefaultFont(nullptr);
}

// A skin stored before skins had the newer styles reads the styles it has and keeps the others as a
// new skin makes them; GetStyle finds a style by its name in any case.
TEST_F(GUIBindings, ASkinStoredWithoutItsNewerStylesLoadsThemWithDefaults)
{
    MonoClass* olderClass = GameClass("SkinOfSixStyles");
    ScriptFieldsUnderTest older{NewConstructedScriptObject(olderClass), olderClass};
    const StoredData stored = WriteStoredData(older);
    MonoBehaviour* skinObject = Object::Produce<MonoBehaviour>();
    skinObject->SetScript(&SkinScript());
    ASSERT_NE(skinObject->GetInstance(), nullptr);
    ScriptFieldsUnderTest skin{skinObject->GetInstance(), EngineClass("GUISkin")};
    SafeReadStoredData(stored.tree, stored.bytes, skin);
    const size_t mark = ScriptTestLog::Mark();
    EXPECT_EQ(
        CallStrings("GUIFixture", "DescribeSkin", {skin.instance}),
        (std::vector<std::string>{"stored button 7", "textarea 0 0 True", "horizontalslider 0 12 False",
                                  "horizontalsliderthumb 10 12 False", "verticalslider 12 0 False",
                                  "verticalsliderthumb 12 10 False", "horizontalscrollbar 0 15 False",
                                  "horizontalscrollbarthumb 0 15 False", "verticalscrollbar 15 0 False",
                                  "verticalscrollbarthumb 15 0 False", "scrollview 0 0 False", "True True"}));
    EXPECT_EQ(ScriptTestLog::Count("Unable to find style 'no such style' in skin", mark), 1)
        << ScriptTestLog::Text(mark);
    DestroyObjectHighLevel(skinObject);
}

// ExitGUI leaves OnGUI without a report and the GUI goes on (the press it left is lost, the next click
// counts); any other exception is reported once.
TEST_F(GUIBindings, ExitGUIEndsThePassQuietlyAndOtherExceptionsAreReported)
{
    GameObject& gameObject = NewGameObject("Exiting");
    AddScript(gameObject, "GUIExiting");
    struct Case
    {
        const char* how;
        int reports;
    };
    const Case cases[] = {{"exit", 0}, {"throw", 1}};
    int clicks = 0;
    for (const Case& c : cases)
    {
        Call("GUIFixture", "LeaveNextPress", {Text(c.how)});
        const size_t mark = ScriptTestLog::Mark();
        Click(20, 50); // the press leaves OnGUI, so this click does not count
        Click(20, 50);
        GetGUIManager().SendQueuedEvents();
        GetGUIManager().Repaint();
        EXPECT_EQ(ScriptTestLog::Count("ExitGUIException", mark), 0) << c.how;
        EXPECT_EQ(ScriptTestLog::Count("OnGUI gave up", mark), c.reports) << c.how << ScriptTestLog::Text(mark);
        EXPECT_EQ(Call("GUIFixture", "ExitingClicks"), std::to_string(++clicks)) << c.how;
    }
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(GUIBindings, GUIStateAndStyleValuesOutsideOnGUI)
{
    EXPECT_EQ(Call("GUIFixture", "StateOutsideOnGUI"), "1 tip tip True 1.887 3,-4");
}

// A script's event becomes the one the GUI state reads; a freed one hands the state back its own record
// rather than leaving it reading freed memory (which the sanitizer build reports).
TEST_F(GUIBindings, AScriptEventMadeCurrentAndLetGo)
{
    bool some = true;
    Call("GUIFixture", "MakeEventCurrent", {&some});
    EXPECT_EQ(GetGUIState().GetEvent().type, kKeyDown);
    some = false;
    Call("GUIFixture", "MakeEventCurrent", {&some});
    EXPECT_NE(GetGUIState().GetEvent().type, kKeyDown);

    Call("GUIFixture", "MakeFreedEventCurrent");
    EXPECT_NE(GetGUIState().GetEvent().type, kKeyUp);
    GetGUIManager().Repaint();
}

TEST_F(GUIBindings, AScriptSetsTheDefaultFontAndMeasuresWhatFits)
{
    Font& font = FixedWidthFont();
    EXPECT_EQ(Call("GUIFixture", "DefaultFontFits", {ObjectToScriptingObject(&font)}), "2");
    EXPECT_EQ(GetGUIDefaultFont(), &font);
    SetGUIDefaultFont(nullptr);
    DestroyObjectHighLevel(&font);
}

// Every GUI binding called as a hostile script would (null, never-made and freed records, NaN, huge and
// negative values) outside any pass: each may raise or log, none may bring the process down or, under
// the sanitizers, touch memory it does not own. ZELTA_HOSTILE_TRACE=1 names each call before it is made.
TEST_F(GUIBindings, EveryGUIBindingLivesThroughHostileArguments)
{
    const char* trace = getenv("ZELTA_HOSTILE_TRACE");
    bool traced = trace != nullptr && trace[0] == '1';
    const std::string answer = Call("HostileCallFixture", "CallEveryGUIBinding", {Text(""), Text(""), &traced});
    EXPECT_EQ(answer.find('\n'), std::string::npos) << answer;
    EXPECT_EQ(answer.rfind("0 bindings", 0), std::string::npos) << answer;
    SetGUIDefaultFont(nullptr);
    GetGUIManager().Repaint(); // the GUI still runs a pass afterwards
    std::printf("%s\n", answer.c_str());
}

TEST_F(GUIBindings, TheSystemClipboardFromScripts)
{
    // The window layer's own clipboard when no display is set.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ASSERT_TRUE(InitializeWindowLayer());
    EXPECT_EQ(Call("GUIFixture", "Clipboard"), "same");
    ShutdownWindowLayer();
}

TEST_F(GUIBindings, FontCharacterRecordsFromScripts)
{
    Font& font = *Object::Produce<Font>();
    font.Reset();
    EXPECT_EQ(Call("GUIFixture", "Characters", {ObjectToScriptingObject(&font)}),
              "2 65 0,0,0.25,0.5 1,-2,8,-10 9 True 28450 False | True 28450 13 0,-1,12,-12 | False -1 | 0 False");
    DestroyObjectHighLevel(&font);
}

TEST_F(GUIBindings, StyleOffsetAndEventRecords)
{
    EXPECT_EQ(Call("GUIFixture", "Offsets"), "5 12 8,15,35,52 10,20,30,40");
    EXPECT_EQ(Call("GUIFixture", "Styles"), "True 0,1 0.5 6 hud MiddleCenter True 1 True");
    EXPECT_EQ(Call("GUIFixture", "Events"), "Ignore 0 Used KeyDown z Escape True '' 3,4");
}

TEST_F(GUIBindings, GUIElementSettingsAndPickingFromScripts)
{
    RenderManager* manager = static_cast<RenderManager*>(Object::Produce(ClassID(RenderManager)));
    SetManagerPtrInContext(ManagerContext::kRenderManager, manager);
    manager->SetWindowRect(Rectf(0, 0, 200, 200));
    GameObject& cameraObject = NewGameObject("Camera");
    AddComponent(cameraObject, ClassID(Camera));
    auto* layer = static_cast<GUILayer*>(AddComponent(cameraObject, ClassID(GUILayer)));
    GameObject& elements = NewGameObject("Elements");
    elements.GetComponent<Transform>().SetLocalPosition(Vector3f(0.5f, 0.5f, 0));
    elements.GetComponent<Transform>().SetLocalScale(Vector3f(0, 0, 1));
    auto* text = static_cast<GUIText*>(AddComponent(elements, ClassID(GUIText)));
    auto* texture = static_cast<GUITexture*>(AddComponent(elements, ClassID(GUITexture)));
    layer->RenderGUILayer(); // the elements join the layer's registry

    EXPECT_EQ(Call("GUIFixture", "Elements",
                   {ObjectToScriptingObject(text), ObjectToScriptingObject(texture), ObjectToScriptingObject(layer)}),
              "Score MiddleCenter Center 4 4 -32,-32,64,64 True True 68,68,64,64");
    EXPECT_EQ(text->m_Anchor, 4);
    EXPECT_EQ(texture->m_Color, ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(texture->m_TopBorder, 3);
    EXPECT_EQ(Call("GUIFixture", "Borders", {ObjectToScriptingObject(texture)}),
              "1 True NullReferenceException: ");
    EXPECT_EQ(texture->m_LeftBorder, 1);
    DestroyObjectHighLevel(&elements);
    DestroyObjectHighLevel(&cameraObject);
    SetManagerPtrInContext(ManagerContext::kRenderManager, nullptr);
    DeleteObjectInternal(manager);
}

TEST_F(GUIBindings, TextMeshSettingsFromScripts)
{
    GameObject& gameObject = CreateGameObjectWithHideFlags("Text", true, 0, {"Transform", "TextMesh"});
    TextMesh& mesh = *gameObject.QueryComponent<TextMesh>();
    // No font resource in this data folder: the built-in default font reads as none.
    EXPECT_EQ(Call("GUIFixture", "Texts", {ObjectToScriptingObject(&mesh)}), "Zelta 0.5 LowerRight Right 12 Bold False True");
    EXPECT_EQ(mesh.GetText(), "Zelta");
    EXPECT_EQ(mesh.GetAnchor(), 8);
    EXPECT_EQ(mesh.GetFontStyle(), 1);
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(GUIBindings, GUIOutsideOnGUIAndNullRecordsRaise)
{
    EXPECT_EQ(Call("GUIFixture", "IndicesOutOfRange"), "ArgumentException ArgumentException ArgumentException");
    EXPECT_EQ(Call("GUIFixture", "NullRecords"),
              "ArgumentException: You can only call GUI functions from inside OnGUI. | NullReferenceException: ");
}
} // namespace
