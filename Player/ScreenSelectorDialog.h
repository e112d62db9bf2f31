#pragma once
// The screen selector's dialog on GTK 3, in the module loaded only to show it: a thin view over the
// player's host. The selector (title, banner, a "Graphics" and an "Input" page, "Play!" and "Quit") and
// the small "Input Configuration" window that captures a key, a mouse button or a joystick axis. Keys,
// buttons and modifiers come from GDK, joysticks through the host's raw input. Without an X display
// there is no dialog.

#include "Player/ScreenSelectorDialogHost.h"

typedef struct _GtkWidget GtkWidget;

class ScreenSelectorDialog : public ScreenSelectorDialogModule
{
public:
    bool IsModifierHeld() override;
    bool Run(ScreenSelectorDialogHost& host) override;
    // The control named controlName on the shown selector's page pageIndex (0 "Graphics": "resolution",
    // "windowed", "quality"; 1 "Input": "input-rows"); null when there is no such page or control.
    static GtkWidget* GetPageItem(int pageIndex, const char* controlName);
};

extern "C" ScreenSelectorDialogModule* ZeltaGetScreenSelectorDialog();
