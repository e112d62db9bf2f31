#pragma once
// The screen selector's dialog on GTK 3: a thin view over ScreenSelectorModel. The selector (title,
// banner, a "Graphics" and an "Input" page, "Play!" and "Quit") and the small "Input Configuration"
// window that captures a key, a mouse button or a joystick axis. Keys, buttons and modifiers come from
// GDK, joysticks from the raw-input layer (SDL2). Without an X display there is no dialog.

#include "Player/ScreenSelector.h"

class ScreenSelectorDialog : public ScreenSelectorView
{
public:
    bool IsModifierHeld() override;
    bool Run(ScreenSelectorModel& model) override;
};
