// The screen selector. Contents:
//   - preferences
//   - the model: graphics page
//   - the model: input page
//   - capture and stored bindings
//   - the dialog
#include "Player/ScreenSelector.h"

#include "Platform/Window/MessageBox.h"
#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// =====================================================================================================
// preferences
// =====================================================================================================
namespace
{
// Each key is both written and read, so changing its text loses what players have stored. The four
// key prefixes and two joystick prefixes get the axis name appended, so axes with equal names
// share one stored binding.
const char kWidthKey[] = "Screenmanager Resolution Width";
const char kHeightKey[] = "Screenmanager Resolution Height";
const char kFullScreenKey[] = "Screenmanager Is Fullscreen mode";
const char kQualityKey[] = "ZeltaGraphicsQuality";
const char kKeyPos[] = "__Input Key Pos";
const char kKeyNeg[] = "__Input Key Neg";
const char kKeyAltPos[] = "__Input Key Alt Pos";
const char kKeyAltNeg[] = "__Input Key Alt Neg";
const char kJoystickNumber[] = "__Input Joystick Number ";
const char kJoystickAxis[] = "__Input Joystick Axis ";

// Measured as distance from the snapshot and inclusive: going from 0.1 to 0.5 counts, going from
// 0.1 to 0.3 does not.
const float kMinimumJoystickMovement = 0.3f;

struct SelectorDefaults
{
    int width = 1024;
    int height = 768;
    bool fullScreen = false;
    int quality = 0;
};

// The two settings objects are checked separately: without player settings the size stays 1024 x
// 768 and windowed, while the quality can still come from the quality settings.
SelectorDefaults GetDefaults()
{
    SelectorDefaults defaults;
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        defaults.width = settings->defaultScreenWidth;
        defaults.height = settings->defaultScreenHeight;
        defaults.fullScreen = settings->defaultIsFullScreen;
    }
    if (const QualitySettings* quality = GetQualitySettingsPtr())
        defaults.quality = quality->GetCurrentIndex();
    return defaults;
}

// For display only. BindKey stores KeyToString text, which LoadInputBindingsFromPrefs turns back
// with StringToKey, so these mouse labels must not reach the preferences.
std::string KeyName(int key)
{
    switch (key)
    {
    case 323:
        return "Left Mouse";
    case 324:
        return "Right Mouse";
    case 325:
        return "Middle Mouse";
    default:
        return KeyToString(key);
    }
}

std::string JoystickText(int joystick, int axis)
{
    return "Joystick " + std::to_string(joystick) + " axis " + std::to_string(axis);
}

// Accepts digits with an optional leading minus: "12" and "-1" pass, while "", "-", "+3" and " 3"
// fail.
bool IsDecimalNumber(const std::string& text)
{
    if (text.empty())
        return false;
    size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size())
        return false;
    for (size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}
} // namespace

// Overwrites the size, full-screen flag and quality an earlier Play stored, so the GetInitial
// functions return these defaults afterwards. Input bindings are left alone.
void ScreenSelectorModel::ResetPreferencesToDefaults()
{
    const SelectorDefaults defaults = GetDefaults();
    PlayerPrefs::SetInt(kWidthKey, defaults.width);
    PlayerPrefs::SetInt(kHeightKey, defaults.height);
    PlayerPrefs::SetInt(kFullScreenKey, defaults.fullScreen ? 1 : 0);
    PlayerPrefs::SetInt(kQualityKey, defaults.quality);
}

// =====================================================================================================
// the model: graphics page
// =====================================================================================================
ScreenSelectorModel::ScreenSelectorModel(const ScreenManager::Resolutions& modes) : m_Modes(modes) {}

// A text's position is its index in m_Modes, and Play takes that same index, so entries must not
// be skipped or reordered here.
std::vector<std::string> ScreenSelectorModel::GetResolutionTexts() const
{
    std::vector<std::string> texts;
    char text[100];
    for (const Resolution& mode : m_Modes)
    {
        // 1080 by 1920 becomes "1080 x 1920 (rotated)"; a square mode gets no suffix. Two ints of
        // at most 11 characters plus the fixed text fit well within the buffer.
        std::snprintf(text, sizeof(text), "%i x %i%s", mode.width, mode.height,
                      mode.width < mode.height ? " (rotated)" : "");
        texts.push_back(text);
    }
    return texts;
}

int ScreenSelectorModel::GetInitialResolution() const
{
    const SelectorDefaults defaults = GetDefaults();
    return ScreenManager::FindClosestResolution(m_Modes, PlayerPrefs::GetInt(kWidthKey, defaults.width),
                                                PlayerPrefs::GetInt(kHeightKey, defaults.height));
}

std::vector<std::string> ScreenSelectorModel::GetQualityNames() const
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetQualityLevelNames() : std::vector<std::string>();
}

// The stored value is not checked against the quality names. The dialog's list selects nothing for
// an index outside it, and Play then replaces the resulting -1.
int ScreenSelectorModel::GetInitialQuality() const
{
    return PlayerPrefs::GetInt(kQualityKey, GetDefaults().quality);
}

// The preference holds full screen, so the answer is inverted: a stored 1 gives false.
bool ScreenSelectorModel::GetInitialWindowed() const
{
    return PlayerPrefs::GetInt(kFullScreenKey, GetDefaults().fullScreen ? 1 : 0) == 0;
}

void ScreenSelectorModel::Play(int resolution, int quality, bool windowed) const
{
    // A list with nothing selected reports -1; the stored size then stays as it was.
    if (resolution >= 0 && resolution < int(m_Modes.size()))
    {
        PlayerPrefs::SetInt(kWidthKey, m_Modes[size_t(resolution)].width);
        PlayerPrefs::SetInt(kHeightKey, m_Modes[size_t(resolution)].height);
    }
    const QualitySettings* settings = GetQualitySettingsPtr();
    const int levels = settings != nullptr ? settings->GetQualitySettingsCount() : 0;
    // With 3 levels, 0 to 2 are kept, while -1 and 3 become the default. Without quality settings
    // there are no levels, so whatever was passed becomes the default.
    if (quality < 0 || quality >= levels)
        quality = GetDefaults().quality;
    PlayerPrefs::SetInt(kQualityKey, quality);
    PlayerPrefs::SetInt(kFullScreenKey, windowed ? 0 : 1);
}

// =====================================================================================================
// the model: input page
// =====================================================================================================
std::vector<InputRow> ScreenSelectorModel::BuildInputRows(const std::vector<InputAxis>& axes)
{
    std::vector<InputRow> rows;
    for (size_t i = 0; i < axes.size(); ++i)
    {
        const InputAxis& axis = axes[i];
        if (axis.type != InputAxis::kKeyOrMouseButton && axis.type != InputAxis::kJoystickAxis)
            continue;
        // The row keeps the index into the unfiltered axes. If axis 0 has a negative key, axis 1
        // is of another type and axis 2 has no negative key, the rows are 0 positive, 0 negative,
        // 2 positive.
        rows.push_back(InputRow{int(i), false});
        if (axis.negativeButton != 0)
            rows.push_back(InputRow{int(i), true});
    }
    return rows;
}

std::string ScreenSelectorModel::GetRowText(const InputAxis& axis, bool negative, int column)
{
    if (column == 0)
        return axis.GetDescriptiveName(negative);
    // Handled before the keys, so a joystick axis never shows its key codes. Both of its
    // directions show the same text, because the binding belongs to the whole axis.
    if (axis.type == InputAxis::kJoystickAxis)
        return column == 1 ? JoystickText(axis.joyNum, axis.axis) : std::string();
    if (column == 1)
        return KeyName(negative ? axis.negativeButton : axis.positiveButton);
    return KeyName(negative ? axis.altNegativeButton : axis.altPositiveButton);
}

bool ScreenSelectorModel::CanRebind(const InputAxis& axis, int column)
{
    // The dialog's search for the clicked column ends at 3 when none matches, so indexes past the
    // last column have to be refused too.
    if (column != 1 && column != 2)
        return false;
    if (axis.type == InputAxis::kJoystickAxis)
        return column == 1;
    return axis.type == InputAxis::kKeyOrMouseButton;
}

// Changes one cell but stores all four keys. The cell must be set first, because the stored texts
// are read back from the axis.
void ScreenSelectorModel::BindKey(InputAxis& axis, bool negative, bool secondary, int key)
{
    int& cell = secondary ? (negative ? axis.altNegativeButton : axis.altPositiveButton)
                          : (negative ? axis.negativeButton : axis.positiveButton);
    cell = key;
    const std::string& name = axis.GetName();
    PlayerPrefs::SetString((kKeyPos + name).c_str(), KeyToString(axis.positiveButton).c_str());
    PlayerPrefs::SetString((kKeyNeg + name).c_str(), KeyToString(axis.negativeButton).c_str());
    PlayerPrefs::SetString((kKeyAltPos + name).c_str(), KeyToString(axis.altPositiveButton).c_str());
    PlayerPrefs::SetString((kKeyAltNeg + name).c_str(), KeyToString(axis.altNegativeButton).c_str());
}

// Takes no direction, since one joystick axis serves both. The decimal text is the form
// IsDecimalNumber accepts when the bindings are loaded.
void ScreenSelectorModel::BindJoystickAxis(InputAxis& axis, int joystick, int joystickAxis)
{
    axis.joyNum = joystick;
    axis.axis = joystickAxis;
    PlayerPrefs::SetString((kJoystickNumber + axis.GetName()).c_str(), std::to_string(joystick).c_str());
    PlayerPrefs::SetString((kJoystickAxis + axis.GetName()).c_str(), std::to_string(joystickAxis).c_str());
}

std::string ScreenSelectorModel::GetCapturePrompt(const InputAxis& axis, bool negative)
{
    // Escape is offered as a way out only here: in a key capture it is a key like the others and
    // gets bound.
    if (axis.type == InputAxis::kJoystickAxis)
        return "Move the joystick axis for:\r\n" + axis.GetDescriptiveName(negative) + " or press escape";
    return "Press a button or key for:\r\n" + axis.GetDescriptiveName(negative);
}

// =====================================================================================================
// capture and stored bindings
// =====================================================================================================
bool FindMovedJoystickAxis(const float (*snapshot)[20], const float (*current)[20], MovedJoystickAxis& moved)
{
    // Lies below every possible movement and doubles as the mark for nothing found, in which case
    // moved is left untouched.
    float largest = -1.0f;
    for (int joystick = 1; joystick < kJoystickArrayCount; ++joystick)
        for (int axis = 0; axis < kJoystickAxisCount; ++axis)
        {
            // Comparing with the snapshot instead of zero keeps an axis that rests at -1 from
            // counting as moved. Either direction counts.
            const float movement = std::fabs(current[joystick][axis] - snapshot[joystick][axis]);
            // The strict comparison keeps the first of equal movements: 0.5 on joystick 1 wins
            // over 0.5 on joystick 3.
            if (movement >= kMinimumJoystickMovement && movement > largest)
            {
                largest = movement;
                moved = MovedJoystickAxis{joystick, axis};
            }
        }
    return largest >= 0.0f;
}

// Changes the manager's axes in place. A stored entry that cannot be used leaves the axis's
// current value, so a partly stored set is applied piece by piece.
void LoadInputBindingsFromPrefs()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    for (InputAxis& axis : input->GetAxes())
    {
        const std::string& name = axis.GetName();
        if (axis.type == InputAxis::kKeyOrMouseButton)
        {
            // Pairs each prefix with the field BindKey stores under it; a mismatch would swap
            // bindings at the next load.
            const struct
            {
                const char* prefix;
                int* key;
            } keys[] = {{kKeyPos, &axis.positiveButton},
                        {kKeyNeg, &axis.negativeButton},
                        {kKeyAltPos, &axis.altPositiveButton},
                        {kKeyAltNeg, &axis.altNegativeButton}};
            for (const auto& entry : keys)
            {
                const int code = StringToKey(PlayerPrefs::GetString((entry.prefix + name).c_str()).c_str());
                // Code 0 means the text named no key, and writing it would erase the existing
                // binding.
                if (code != 0)
                    *entry.key = code;
            }
        }
        else if (axis.type == InputAxis::kJoystickAxis)
        {
            const std::string number = PlayerPrefs::GetString((kJoystickNumber + name).c_str()).c_str();
            const std::string joystickAxis = PlayerPrefs::GetString((kJoystickAxis + name).c_str()).c_str();
            // Without the check, atoi would turn text without digits into joystick 0. Number and
            // axis are checked separately, so one can apply without the other.
            if (IsDecimalNumber(number))
                axis.joyNum = std::atoi(number.c_str());
            if (IsDecimalNumber(joystickAxis))
                axis.axis = std::atoi(joystickAxis.c_str());
        }
    }
}

// =====================================================================================================
// the dialog
// =====================================================================================================
namespace
{
// Not owned: nothing here deletes it, so the view must stay alive while it is set.
ScreenSelectorView* s_View = nullptr;

// Compared directly with the player settings' displayResolutionDialog, so the numbers must match
// that setting. Other values act like never.
enum
{
    kSelectorNever = 0,
    kSelectorAlways = 1,
    kSelectorWithModifier = 2
};
} // namespace

void SetScreenSelectorView(ScreenSelectorView* view)
{
    s_View = view;
}

// The early returns come before preferences are touched, so a start without the dialog keeps the
// stored size, quality and full-screen flag.
bool ShowScreenSelector()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const int mode = settings != nullptr ? settings->displayResolutionDialog : kSelectorNever;
    if (mode != kSelectorAlways && mode != kSelectorWithModifier)
        return true;
    // Without a display (or a dialog to show on it) the player starts as without a dialog.
    if (s_View == nullptr || !IsDisplayAvailable() || !s_View->CanShow())
        return true;
    // Asked only after the display check, because reading the modifier keys needs a display.
    if (mode == kSelectorWithModifier && !s_View->IsModifierHeld())
        return true;
    // Both steps must precede Run: the dialog reads its initial selections from these preferences
    // and its input rows from the loaded bindings.
    ScreenSelectorModel::ResetPreferencesToDefaults();
    LoadInputBindingsFromPrefs();
    const ScreenManager* screen = GetScreenManagerPtr();
    // Without a screen manager the list of modes is empty: no resolution is offered, and Play
    // leaves the default size stored above.
    ScreenSelectorModel model(screen != nullptr ? screen->GetResolutions() : ScreenManager::Resolutions());
    return s_View->Run(model);
}
