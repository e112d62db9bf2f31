/*
 * Stands between the player and the dialog's shared library: it loads the library on first need
 * and passes the view's questions on to it. Run wraps the model in a host object that lives for
 * that one call; through it the dialog reads texts and choices, rebinds axes and polls the
 * joysticks. Row numbers coming back from the dialog index a list built when the host is made, and
 * they are checked again on each use. Capture depends on the order CreateRawInput, BeginCapture,
 * repeated PollCapture, EndCapture, because polling compares against positions stored by
 * BeginCapture.
 */
#include "Player/ScreenSelectorDialogLoader.h"

#include "Player/DataFolder.h"
#include "Player/PlayerState.h"
#include "Player/ScreenSelectorDialogHost.h"
#include "Platform/Window/Window.h"
#include "PlatformDependent/Linux/FilePaths.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/RawInput.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <algorithm>
#include <dlfcn.h>

namespace
{
// The player's side of the dialog: the model for one showing, and the engine's input and close request.
class PlayerSelectorHost : public ScreenSelectorDialogHost
{
public:
    explicit PlayerSelectorHost(ScreenSelectorModel& model) : m_Model(model)
    {
        // The rows are built once, so row numbers keep their meaning for the whole showing even
        // while bindings change. Without an input manager the list stays empty.
        if (const InputManager* input = GetInputManagerPtr())
            m_Rows = ScreenSelectorModel::BuildInputRows(input->GetAxes());
    }

    std::string GetTitle() override
    {
        // Without player settings the title is " Configuration", leading space included.
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        return (settings != nullptr ? settings->productName : std::string()) + " Configuration";
    }
    std::string GetBannerPath() override { return JoinPath(GetDataFolder(), "ScreenSelector.bmp").c_str(); }

    std::vector<std::string> GetResolutionTexts() override { return m_Model.GetResolutionTexts(); }
    int GetInitialResolution() override { return m_Model.GetInitialResolution(); }
    std::vector<std::string> GetQualityNames() override { return m_Model.GetQualityNames(); }
    int GetInitialQuality() override { return m_Model.GetInitialQuality(); }
    bool GetInitialWindowed() override { return m_Model.GetInitialWindowed(); }
    void Play(int resolution, int quality, bool windowed) override { m_Model.Play(resolution, quality, windowed); }

    int GetInputRowCount() override { return GetInputManagerPtr() != nullptr ? int(m_Rows.size()) : 0; }
    std::string GetInputRowText(int row, int column) override
    {
        InputAxis* axis = GetAxis(row);
        return axis != nullptr ? ScreenSelectorModel::GetRowText(*axis, m_Rows[size_t(row)].negative, column)
                               : std::string();
    }
    bool CanRebind(int row, int column, bool& joystick) override
    {
        InputAxis* axis = GetAxis(row);
        if (axis == nullptr || !ScreenSelectorModel::CanRebind(*axis, column))
            return false;
        // Written only for a cell that can be rebound; on false the caller's value is left as it
        // was.
        joystick = axis->type == InputAxis::kJoystickAxis;
        return true;
    }
    std::string GetCapturePrompt(int row) override
    {
        InputAxis* axis = GetAxis(row);
        return axis != nullptr ? ScreenSelectorModel::GetCapturePrompt(*axis, m_Rows[size_t(row)].negative)
                               : std::string();
    }
    void BindKey(int row, bool secondary, int key) override
    {
        if (InputAxis* axis = GetAxis(row))
            ScreenSelectorModel::BindKey(*axis, m_Rows[size_t(row)].negative, secondary, key);
    }
    void BindJoystickAxis(int row, int joystick, int joystickAxis) override
    {
        if (InputAxis* axis = GetAxis(row))
            ScreenSelectorModel::BindJoystickAxis(*axis, joystick, joystickAxis);
    }

    void CreateRawInput() override { ::CreateRawInput(gMainWindow); }
    // The snapshot is read after raw input is on and updated, so PollCapture measures movement
    // from where each axis stood at this moment, not from zero.
    void BeginCapture() override
    {
        ActivateRawInput();
        UpdateRawInput(true);
        UpdateRawInput(false);
        ReadJoystickPositions(m_Snapshot);
    }
    bool PollCapture(int& joystick, int& axis) override
    {
        UpdateRawInput(false);
        ReadJoystickPositions(m_Current);
        // The out parameters are filled only when a moved axis was found, so a caller must not
        // read them after false.
        MovedJoystickAxis moved{0, 0};
        if (!FindMovedJoystickAxis(m_Snapshot, m_Current, moved))
            return false;
        joystick = moved.joystick;
        axis = moved.axis;
        return true;
    }
    void EndCapture() override
    {
        DeactivateRawInput();
        UpdateRawInput(true);
    }

    // The leading :: picks the engine's function; without it the method would call itself
    // endlessly.
    bool IsCloseRequested() override { return ::IsCloseRequested(); }

private:
    // Goes from the dialog's row to m_Rows, then by axisIndex to the manager's own axis, so a
    // binding made through the pointer changes the live axis. The manager is fetched anew each
    // time and the pointer is not kept between calls. Null means no manager, a row out of range or
    // an axis that no longer exists.
    InputAxis* GetAxis(int row)
    {
        InputManager* input = GetInputManagerPtr();
        if (input == nullptr || row < 0 || row >= int(m_Rows.size()))
            return nullptr;
        // The cast turns a negative index into a huge one, so the single upper-bound test below
        // rejects it too.
        const size_t index = size_t(m_Rows[size_t(row)].axisIndex);
        return index < input->GetAxes().size() ? &input->GetAxes()[index] : nullptr;
    }

    // Fills the whole table whatever happens: without an input manager every position is 0, so no
    // stale values remain from an earlier poll.
    static void ReadJoystickPositions(float (*positions)[kJoystickAxisCount])
    {
        const InputManager* input = GetInputManagerPtr();
        for (int joystick = 0; joystick < kJoystickArrayCount; ++joystick)
            for (int axis = 0; axis < kJoystickAxisCount; ++axis)
                positions[joystick][axis] = input != nullptr ? input->GetJoystickPosition(joystick, axis) : 0.0f;
    }

    // Not owned; the model has to outlive the host, which holds in Run, where the host is a local.
    ScreenSelectorModel& m_Model;
    std::vector<InputRow> m_Rows;
    float m_Snapshot[kJoystickArrayCount][kJoystickAxisCount] = {};
    float m_Current[kJoystickArrayCount][kJoystickAxisCount] = {};
};
} // namespace

ScreenSelectorDialogLoader::ScreenSelectorDialogLoader(EngineString modulePath) : m_ModulePath(std::move(modulePath)) {}

ScreenSelectorDialogModule* ScreenSelectorDialogLoader::GetModule()
{
    if (m_Tried)
        return m_Module;
    // Set before the attempt, so a failure is remembered as well: later calls return null without
    // loading or logging again.
    m_Tried = true;
    // Loaded for good: GTK, once started, stays in the process.
    void* library = dlopen(m_ModulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        // dlerror has a text here because dlopen has just failed; another dl call in between could
        // replace or clear it.
        ErrorString(("The screen selector cannot be shown: its module could not be loaded (" +
                     std::string(dlerror()) + ")")
                        .c_str());
        return nullptr;
    }
    // A missing entry point and an entry that returns null both end as a null m_Module and share
    // the error below. The library is never closed, since m_Module points into it.
    const auto entry = reinterpret_cast<ScreenSelectorDialogEntry>(dlsym(library, ZELTA_SCREEN_SELECTOR_ENTRY));
    m_Module = entry != nullptr ? entry() : nullptr;
    if (m_Module == nullptr)
        ErrorString(("The screen selector cannot be shown: '" + std::string(m_ModulePath.c_str()) +
                     "' has no dialog")
                        .c_str());
    return m_Module;
}

bool ScreenSelectorDialogLoader::CanShow()
{
    // Asking is enough to load the library, with whatever its loading brings in.
    return GetModule() != nullptr;
}

bool ScreenSelectorDialogLoader::IsModifierHeld()
{
    ScreenSelectorDialogModule* module = GetModule();
    return module != nullptr && module->IsModifierHeld();
}

bool ScreenSelectorDialogLoader::Run(ScreenSelectorModel& model)
{
    ScreenSelectorDialogModule* module = GetModule();
    // True lets the start go on as after "Play!", but the model's Play is not called from here, so
    // no choices are stored.
    if (module == nullptr)
        return true;
    PlayerSelectorHost host(model);
    return module->Run(host);
}

EngineString GetScreenSelectorModulePath()
{
    return JoinPath(GetExecutableFolder(), ZELTA_SCREEN_SELECTOR_MODULE);
}
