// The screen selector's logic without a display: when the dialog shows, what it stores, the lists it
// fills, rebinding and the stored bindings.
#include "Player/ScreenSelector.h"
#include "Player/ScreenSelectorDialogLoader.h"
#include "Player/ScreenSelectorKeys.h"

#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/Tests/PlayerPrefsTestFolder.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// A view that answers at once, after doing what the test asks with the model.
class ScriptedView : public ScreenSelectorView
{
public:
    // Matters in dialog mode 2, where the dialog shows only if this answers true.
    bool IsModifierHeld() override { return modifier; }
    // Reads the model's initial values before calling Play, since Play stores a new choice in the
    // preferences those values come from. The returned flag becomes ShowScreenSelector's result:
    // true starts the player, false quits.
    bool Run(ScreenSelectorModel& model) override
    {
        ++runs;
        resolutionTexts = model.GetResolutionTexts();
        initialResolution = model.GetInitialResolution();
        initialWindowed = model.GetInitialWindowed();
        if (play)
            model.Play(playResolution, playQuality, playWindowed);
        return play;
    }
    int runs = 0;
    bool modifier = false;
    bool play = true;
    int playResolution = 0, playQuality = 0;
    bool playWindowed = true;
    std::vector<std::string> resolutionTexts;
    // Starts at -2, which is neither an index nor the -1 that stands for no mode, so a value left
    // unread cannot pass for an answer.
    int initialResolution = -2;
    bool initialWindowed = false;
};

// Supplies the dialog's mode list without a display. The last mode is taller than wide, which is
// what earns it the "(rotated)" text.
class FixedModesScreen : public ScreenManager
{
public:
    Resolutions GetResolutions() const override { return {{800, 600, 60}, {1024, 768, 60}, {768, 1024, 60}}; }
};

// Runs ShowScreenSelector with m_View in place of the dialog and a fixed list of modes. Cases set
// the dialog mode through Settings() and script the answer through m_View's fields before the
// call.
class ScreenSelectorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        setenv("DISPLAY", ":selector-test", 1); // a display is named; the view stands in for the dialog
        // Has to exist before the first use of Settings(), which reads the player settings out of
        // it.
        m_Prefs.reset(new PlayerPrefsTestFolder("Selector"));
        // These defaults are what opening the dialog resets the preferences to; 800 x 600 is also
        // entry 0 of FixedModesScreen.
        Settings().defaultScreenWidth = 800;
        Settings().defaultScreenHeight = 600;
        Settings().defaultIsFullScreen = true;
        m_Input = Object::Produce(ClassID(InputManager));
        SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
        CreateScreenManager(new FixedModesScreen());
        SetScreenSelectorView(&m_View);
    }
    void TearDown() override
    {
        // The selector holds a plain pointer to a view it does not own, so it is cleared before
        // the fixture and its m_View are gone.
        SetScreenSelectorView(nullptr);
        DestroyScreenManager();
        unsetenv("DISPLAY");
        // The context lets go of the input manager before it is deleted.
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        DeleteObjectInternal(m_Input);
        m_Prefs.reset();
    }
    // The settings belong to m_Prefs, so the reference is valid only between SetUp's and
    // TearDown's resets.
    PlayerSettings& Settings() { return m_Prefs->Settings(); }
    InputManager& Input() { return static_cast<InputManager&>(*m_Input); }

    ScriptedView m_View;
    std::unique_ptr<PlayerPrefsTestFolder> m_Prefs;
    Object* m_Input = nullptr;
};
} // namespace

// Mode 0 never shows the dialog, even with the modifier held; mode 1 shows it without the
// modifier; mode 2 depends on the modifier. In each case the result is true, since a dialog that
// is not shown must not keep the player from starting.
TEST_F(ScreenSelectorTest, ModeDecidesWhetherTheDialogShows)
{
    const struct
    {
        int mode;
        bool modifier;
        int runs;
    } cases[] = {{0, true, 0}, {1, false, 1}, {2, false, 0}, {2, true, 1}};
    for (const auto& entry : cases)
    {
        // The view is shared by all rows, so its counter starts again for each.
        m_View.runs = 0;
        Settings().displayResolutionDialog = entry.mode;
        m_View.modifier = entry.modifier;
        EXPECT_TRUE(ShowScreenSelector());
        EXPECT_EQ(entry.runs, m_View.runs) << entry.mode << " " << entry.modifier;
    }
    // Without a display there is no dialog, whatever the mode.
    unsetenv("DISPLAY");
    m_View.runs = 0;
    // Mode 1 showed the dialog in the table above, so the zero runs here can only come from the
    // missing display.
    Settings().displayResolutionDialog = 1;
    EXPECT_TRUE(ShowScreenSelector());
    EXPECT_EQ(0, m_View.runs);
}

// Mode 2 with the modifier up shows no dialog. The stored 1234 differs from the default of 800, so
// it would be lost if the reset that belongs to opening the dialog ran anyway.
TEST_F(ScreenSelectorTest, NoDialogLeavesThePreferencesAlone)
{
    PlayerPrefs::SetInt("Screenmanager Resolution Width", 1234);
    Settings().displayResolutionDialog = 2;
    EXPECT_TRUE(ShowScreenSelector());
    EXPECT_EQ(1234, PlayerPrefs::GetInt("Screenmanager Resolution Width", 0));
}

namespace
{
// Kept at file level because the log callback is a plain function with no way to receive the
// fixture; the case empties it before registering the callback.
std::vector<std::string> s_LoggedErrors;
// Only errors are collected, so warnings and ordinary messages do not disturb the count of exactly
// one.
void CatchLoggedErrors(const char* message, const char*, LogType type)
{
    if (type == LogType_Error)
        s_LoggedErrors.push_back(message);
}
} // namespace

// A dialog module that cannot be loaded: one clear error, and the player starts as where no dialog can
// be shown (in either mode, the stored preferences untouched).
TEST_F(ScreenSelectorTest, MissingDialogModuleStartsAsWithoutADialog)
{
    // The loader is itself a view and replaces m_View for this case, so what runs is the real
    // attempt to load a module, from a path that does not exist.
    ScreenSelectorDialogLoader loader("/nonexistent/libZeltaScreenSelector.so");
    SetScreenSelectorView(&loader);
    s_LoggedErrors.clear();
    RegisterLogCallback(CatchLoggedErrors, false);
    PlayerPrefs::SetInt("Screenmanager Resolution Width", 1234);
    for (int mode : {1, 2})
    {
        Settings().displayResolutionDialog = mode;
        EXPECT_TRUE(ShowScreenSelector()) << mode;
    }
    // With no module to ask, the modifier counts as not held, and this third use of the loader
    // must not log again either.
    EXPECT_FALSE(loader.IsModifierHeld());
    // Unregistered before the ASSERT below, which would leave the function at once on failure with
    // the callback still in place.
    RegisterLogCallback(nullptr, false);
    EXPECT_EQ(1234, PlayerPrefs::GetInt("Screenmanager Resolution Width", 0));
    // Two starts and a modifier query share one message: the failed load is reported once, not at
    // each use.
    ASSERT_EQ(1u, s_LoggedErrors.size());
    EXPECT_NE(std::string::npos, s_LoggedErrors[0].find("The screen selector cannot be shown"));
    EXPECT_NE(std::string::npos, s_LoggedErrors[0].find("/nonexistent/libZeltaScreenSelector.so"));
}

// Two openings in a row: the first is quit and leaves the defaults behind, the second plays and
// stores the choice over them.
TEST_F(ScreenSelectorTest, PlayStoresTheChoiceAndQuitLeavesTheDefaults)
{
    Settings().displayResolutionDialog = 1;
    PlayerPrefs::SetInt("Screenmanager Resolution Width", 1000);
    PlayerPrefs::SetInt("Screenmanager Resolution Height", 700);
    m_View.play = false;
    EXPECT_FALSE(ShowScreenSelector());
    // Opening reset the stored values to the defaults, which the dialog then showed.
    EXPECT_EQ(800, PlayerPrefs::GetInt("Screenmanager Resolution Width", 0));
    EXPECT_EQ(600, PlayerPrefs::GetInt("Screenmanager Resolution Height", 0));
    EXPECT_EQ(1, PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1));
    // Entry 0 is the default 800 x 600. Had the stored 1000 x 700 still counted, the closest mode
    // would have been entry 1, 1024 x 768, which is only 24 and 68 away.
    EXPECT_EQ(0, m_View.initialResolution);
    EXPECT_FALSE(m_View.initialWindowed);
    EXPECT_EQ((std::vector<std::string>{"800 x 600", "1024 x 768", "768 x 1024 (rotated)"}),
              m_View.resolutionTexts);

    m_View.play = true;
    // An index into the listed modes, not a size: entry 1 is stored as 1024 and 768, and the
    // windowed choice as 0 under the full-screen key.
    m_View.playResolution = 1;
    m_View.playQuality = 99; // not a level: the current level is stored
    m_View.playWindowed = true;
    EXPECT_TRUE(ShowScreenSelector());
    EXPECT_EQ(1024, PlayerPrefs::GetInt("Screenmanager Resolution Width", 0));
    EXPECT_EQ(768, PlayerPrefs::GetInt("Screenmanager Resolution Height", 0));
    EXPECT_EQ(0, PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1));
    // The fallback of -1 tells a stored level 0 from a key that was never written.
    EXPECT_EQ(0, PlayerPrefs::GetInt("ZeltaGraphicsQuality", -1));
}

// The list is deliberately not in order of size: 1000 x 700 picks 1024 x 768 at index 0. With no
// modes there is nothing to select, and the index is -1.
TEST_F(ScreenSelectorTest, StoredSizeSelectsTheClosestMode)
{
    ScreenSelectorModel model({{1024, 768, 0}, {800, 600, 0}});
    PlayerPrefs::SetInt("Screenmanager Resolution Width", 1000);
    PlayerPrefs::SetInt("Screenmanager Resolution Height", 700);
    EXPECT_EQ(0, model.GetInitialResolution());
    EXPECT_EQ(-1, ScreenSelectorModel({}).GetInitialResolution());
}

TEST_F(ScreenSelectorTest, InputRowsAndTheirTexts)
{
    std::vector<InputAxis> axes(3);
    axes[0] = InputAxis("Horizontal");
    // The arguments are the positive key, the negative key, then the alternates of each. Code 323
    // appears below as "Left Mouse", and the 0 leaves the negative direction without an alternate.
    axes[0].MakeAnalogKey(StringToKey("right"), StringToKey("left"), 323, 0);
    axes[1] = InputAxis("Mouse X");
    axes[1].MakeMouse(0);
    axes[2] = InputAxis("Stick");
    axes[2].MakeJoystickAxis(3);
    axes[2].joyNum = 2;
    const std::vector<InputRow> rows = ScreenSelectorModel::BuildInputRows(axes);
    ASSERT_EQ(3u, rows.size());
    // The last argument of GetRowText is the column: 0 names the axis and its direction, 1 is the
    // primary binding and 2 the alternate. The flag before it picks the negative direction.
    EXPECT_EQ("Horizontal (+)", ScreenSelectorModel::GetRowText(axes[0], false, 0));
    EXPECT_EQ("Horizontal (-)", ScreenSelectorModel::GetRowText(axes[0], true, 0));
    EXPECT_EQ("right", ScreenSelectorModel::GetRowText(axes[0], false, 1));
    EXPECT_EQ("Left Mouse", ScreenSelectorModel::GetRowText(axes[0], false, 2));
    EXPECT_EQ("Joystick 2 axis 3", ScreenSelectorModel::GetRowText(axes[2], false, 1));
    EXPECT_EQ("", ScreenSelectorModel::GetRowText(axes[2], false, 2));
    // A joystick axis has no alternate, so column 2 is empty and cannot be rebound; column 0 is
    // only a label, for a key axis too.
    EXPECT_FALSE(ScreenSelectorModel::CanRebind(axes[2], 2));
    EXPECT_TRUE(ScreenSelectorModel::CanRebind(axes[2], 1));
    EXPECT_FALSE(ScreenSelectorModel::CanRebind(axes[0], 0));
    EXPECT_EQ("Move the joystick axis for:\r\nStick or press escape",
              ScreenSelectorModel::GetCapturePrompt(axes[2], false));
}

TEST_F(ScreenSelectorTest, RebindingIsStoredAndLoadedBack)
{
    InputAxis& fire = Input().GetAxes()[0];
    const std::string name = fire.GetName();
    // The flags mean positive direction and alternate key, so code 27 lands in altPositiveButton,
    // and is stored by its name, "escape", under a key that ends in the axis's name.
    ScreenSelectorModel::BindKey(fire, false, true, 27); // Escape is an ordinary key here
    EXPECT_EQ(27, fire.altPositiveButton);
    EXPECT_EQ("escape", std::string(PlayerPrefs::GetString(("__Input Key Alt Pos" + name).c_str()).c_str()));

    // Wiped in memory, so the 27 found after loading can only have come from the preferences, with
    // the name turned back into its code.
    fire.altPositiveButton = 0;
    LoadInputBindingsFromPrefs();
    EXPECT_EQ(27, fire.altPositiveButton);

    InputAxis stick("Stick");
    stick.MakeJoystickAxis(0);
    // This axis is not in the input manager; its name alone forms the keys. Joystick 3 and axis 7
    // are stored separately, each as decimal text.
    ScreenSelectorModel::BindJoystickAxis(stick, 3, 7);
    EXPECT_EQ("3", std::string(PlayerPrefs::GetString("__Input Joystick Number Stick").c_str()));
    EXPECT_EQ("7", std::string(PlayerPrefs::GetString("__Input Joystick Axis Stick").c_str()));
}

// Movement is the change from the snapshot, compared by magnitude: -1.6 on joystick 5 beats 0.8 on
// joystick 2. With nothing moved the function returns false.
TEST(ScreenSelectorCapture, LargestJoystickMovementWins)
{
    float snapshot[12][20] = {};
    float current[12][20] = {};
    MovedJoystickAxis moved = {0, 0};
    EXPECT_FALSE(FindMovedJoystickAxis(snapshot, current, moved));
    current[2][4] = 0.8f;
    current[5][1] = -1.6f;
    current[0][0] = 2.0f; // the combined joystick is not looked at
    ASSERT_TRUE(FindMovedJoystickAxis(snapshot, current, moved));
    EXPECT_EQ(5, moved.joystick);
    EXPECT_EQ(1, moved.axis);
    current[5][1] = 0.0f;
    // 0.29 is too small to count as a movement, and entry [0][0], still at 2.0, does not make up
    // for it.
    current[2][4] = 0.29f;
    EXPECT_FALSE(FindMovedJoystickAxis(snapshot, current, moved));
}

// Both cases of a letter give one code (a and A are 97), and keypad 7 gives 263 with or without
// Num Lock, where GDK calls it Home. A key without a code, such as eacute, gives 0.
TEST(ScreenSelectorCapture, GdkKeysAndButtonsBecomeKeyCodes)
{
    const struct
    {
        unsigned keyValue;
        int code;
    } keys[] = {
        {GDK_KEY_a, 97},      {GDK_KEY_A, 97},         {GDK_KEY_1, 49},          {GDK_KEY_Escape, 27},
        {GDK_KEY_Return, 13}, {GDK_KEY_KP_Enter, 271}, {GDK_KEY_KP_7, 263},      {GDK_KEY_KP_Home, 263},
        {GDK_KEY_Alt_R, 307}, {GDK_KEY_Alt_L, 308},    {GDK_KEY_Shift_L, 304},   {GDK_KEY_F1, 282},
        {GDK_KEY_F15, 296},   {GDK_KEY_Up, 273},       {GDK_KEY_Page_Down, 281}, {GDK_KEY_eacute, 0}};
    for (const auto& entry : keys)
        EXPECT_EQ(entry.code, GdkKeyValueToKeyCode(entry.keyValue)) << entry.keyValue;
    // GDK numbers the middle button 2 and the right one 3, while the key codes put right (324)
    // before middle (325), so the two cross over and adding an offset to the button number would
    // not do.
    EXPECT_EQ(323, GdkButtonToKeyCode(1));
    EXPECT_EQ(324, GdkButtonToKeyCode(3));
    EXPECT_EQ(325, GdkButtonToKeyCode(2));
    EXPECT_EQ(0, GdkButtonToKeyCode(4)); // the wheel
}
