#pragma once
// What passes between the player and the screen selector's dialog. The dialog's GTK code lives in a
// small module of its own ("libZeltaScreenSelector.so" beside the executable), loaded only when the dialog
// is to be shown, so that a start without the dialog never loads GTK. The module reaches the engine only
// through this host (virtual calls: the executable exports nothing to it), and the player reaches the
// module only through the one C entry point below.

#include <string>
#include <vector>

// The file name of the dialog's module, beside the player's executable.
#define ZELTA_SCREEN_SELECTOR_MODULE "libZeltaScreenSelector.so"
// The module's entry point: ScreenSelectorDialogModule* (void), the module's one dialog.
#define ZELTA_SCREEN_SELECTOR_ENTRY "ZeltaGetScreenSelectorDialog"

// The player's side: the model's texts and choices, the input axes' rows, the joysticks and the close
// request.
class ScreenSelectorDialogHost
{
public:
    virtual ~ScreenSelectorDialogHost() = default;

    // "<product name> Configuration".
    virtual std::string GetTitle() = 0;
    // The banner picture's path ("ScreenSelector.bmp" of the data folder).
    virtual std::string GetBannerPath() = 0;

    // The graphics page.
    virtual std::vector<std::string> GetResolutionTexts() = 0;
    virtual int GetInitialResolution() = 0;
    virtual std::vector<std::string> GetQualityNames() = 0;
    virtual int GetInitialQuality() = 0;
    virtual bool GetInitialWindowed() = 0;
    // "Play!": stores the choices.
    virtual void Play(int resolution, int quality, bool windowed) = 0;

    // The input page: rows of the input axes (columns "Control", "Primary", "Secondary").
    virtual int GetInputRowCount() = 0;
    virtual std::string GetInputRowText(int row, int column) = 0;
    // Whether a double click on the cell rebinds something; joystick says whether it takes a joystick axis.
    virtual bool CanRebind(int row, int column, bool& joystick) = 0;
    virtual std::string GetCapturePrompt(int row) = 0;
    virtual void BindKey(int row, bool secondary, int key) = 0;
    virtual void BindJoystickAxis(int row, int joystick, int axis) = 0;

    // Capture: raw input exists for the joysticks (called once as the dialog opens), is switched on and
    // the joysticks' positions taken as the capture window opens, looked at while it waits (true, with the
    // joystick and axis, when an axis moved far enough), and switched off as it closes.
    virtual void CreateRawInput() = 0;
    virtual void BeginCapture() = 0;
    virtual bool PollCapture(int& joystick, int& axis) = 0;
    virtual void EndCapture() = 0;

    // Whether the player was told to end (SIGINT, SIGTERM).
    virtual bool IsCloseRequested() = 0;
};

// The module's side.
class ScreenSelectorDialogModule
{
public:
    // Whether Shift, Ctrl or Alt is held down now.
    virtual bool IsModifierHeld() = 0;
    // Runs the dialog modally; true for "Play!" (or when no dialog could be shown), false for "Quit".
    virtual bool Run(ScreenSelectorDialogHost& host) = 0;

protected:
    ~ScreenSelectorDialogModule() = default;
};

typedef ScreenSelectorDialogModule* (*ScreenSelectorDialogEntry)();
