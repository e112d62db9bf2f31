#pragma once
// The screen selector: before the first level, a configuration dialog offers the resolution, windowed
// play, the graphics quality, and the input axes' keys and joystick axes to rebind. "Play!" stores the
// choices as player preferences; "Quit" ends the player.
//
// The logic lives here and is tested without a display; the dialog itself is a view over it, shown
// only where there is a display and a view (without one the player starts as without a dialog).

#include "Runtime/Misc/ScreenManager.h"

#include <string>
#include <vector>

class InputAxis;

// One row of the input list: an axis's positive or negative direction.
struct InputRow
{
    int axisIndex;
    bool negative;
};

struct MovedJoystickAxis
{
    int joystick; // 1..11
    int axis;     // 0..19
};

class ScreenSelectorModel
{
public:
    // The display modes as the screen manager lists them.
    explicit ScreenSelectorModel(const ScreenManager::Resolutions& modes);

    // The dialog opens with the player settings' defaults stored (size, full screen, quality).
    static void ResetPreferencesToDefaults();

    // "%i x %i" with " (rotated)" for portrait modes.
    std::vector<std::string> GetResolutionTexts() const;
    // The mode closest to the stored size; -1 without modes.
    int GetInitialResolution() const;
    std::vector<std::string> GetQualityNames() const;
    int GetInitialQuality() const;
    bool GetInitialWindowed() const;
    // "Play!": stores the chosen resolution (when one is chosen), quality and full-screen flag.
    void Play(int resolution, int quality, bool windowed) const;

    // The input list: rows for key and joystick axes, the negative direction only with a negative key.
    static std::vector<InputRow> BuildInputRows(const std::vector<InputAxis>& axes);
    // Columns "Control", "Primary", "Secondary".
    static std::string GetRowText(const InputAxis& axis, bool negative, int column);
    // Whether a double click on the cell rebinds something (not the control column, not the secondary
    // column of a joystick axis, not other axis types).
    static bool CanRebind(const InputAxis& axis, int column);
    // The key bound to the cell, and the axis's four keys stored as key names.
    static void BindKey(InputAxis& axis, bool negative, bool secondary, int key);
    // The joystick axis bound and stored as decimal text.
    static void BindJoystickAxis(InputAxis& axis, int joystick, int joystickAxis);
    // "Press a button or key for:\r\n<name>" or, for a joystick axis, "Move the joystick axis for:\r\n<name>
    // or press escape".
    static std::string GetCapturePrompt(const InputAxis& axis, bool negative);

private:
    ScreenManager::Resolutions m_Modes;
};

// The joystick axis (joysticks 1-11, axes 0-19) that moved furthest from the snapshot, at least 0.3;
// the first of equal movements. False when none moved that far.
bool FindMovedJoystickAxis(const float (*snapshot)[20], const float (*current)[20], MovedJoystickAxis& moved);

// The stored input bindings applied to the input manager's axes.
void LoadInputBindingsFromPrefs();

// The dialog: runs it modally over the model and answers whether the user chose "Play!".
class ScreenSelectorView
{
public:
    virtual ~ScreenSelectorView() = default;
    // Whether the dialog can be shown at all (its code is there to run).
    virtual bool CanShow() { return true; }
    // Whether Shift, Ctrl or Alt is held down now.
    virtual bool IsModifierHeld() = 0;
    virtual bool Run(ScreenSelectorModel& model) = 0;
};
// Null: no dialog can be shown.
void SetScreenSelectorView(ScreenSelectorView* view);

// Shows the dialog as the player settings ask (never, always, or while Shift, Ctrl or Alt is held);
// false only when the user chose "Quit".
bool ShowScreenSelector();
