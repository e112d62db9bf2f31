#pragma once
// The screen selector's view in the player: loads the dialog's module (the only part of the player that
// uses GTK) the first time the dialog is to be shown, and hands it the model and the engine through
// ScreenSelectorDialogHost. A module that cannot be loaded is an error in the log, and the player starts
// as where no dialog can be shown.

#include "Player/ScreenSelector.h"
#include "Runtime/Utilities/EngineString.h"

class ScreenSelectorDialogModule;

class ScreenSelectorDialogLoader : public ScreenSelectorView
{
public:
    // modulePath: the module's file, a fixed name beside the executable in the player.
    explicit ScreenSelectorDialogLoader(EngineString modulePath);

    bool CanShow() override;
    bool IsModifierHeld() override;
    bool Run(ScreenSelectorModel& model) override;

private:
    // The module's dialog, loaded on the first call; null (after one logged error) when it cannot be.
    ScreenSelectorDialogModule* GetModule();

    EngineString m_ModulePath;
    ScreenSelectorDialogModule* m_Module = nullptr;
    bool m_Tried = false;
};

// The player's module path: ZELTA_SCREEN_SELECTOR_MODULE in the executable's folder.
EngineString GetScreenSelectorModulePath();
