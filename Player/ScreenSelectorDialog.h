#pragma once
// The screen selector's dialog on GTK 3: a thin view over ScreenSelectorModel. The selector (title,
// banner, a "Graphics" and an "Input" page, "Play!" and "Quit") and the small "Input Configuration"
// window that captures a key, a mouse button or a joystick axis. Keys, buttons and modifiers come from
// GDK, joysticks from the raw-input layer (SDL2). Without an X display there is no dialog.

#include "Player/ScreenSelector.h"

typedef struct _GtkWidget GtkWidget;

class ScreenSelectorDialog : public ScreenSelectorView
{
public:
    bool IsModifierHeld() override;
    bool Run(ScreenSelectorModel& model) override;
    // The control named controlName on the shown selector's page pageIndex (0 "Graphics": "resolution",
    // "windowed", "quality"; 1 "Input": "input-rows"); null when there is no such page or control.
    static GtkWidget* GetPageItem(int pageIndex, const char* controlName);
};
