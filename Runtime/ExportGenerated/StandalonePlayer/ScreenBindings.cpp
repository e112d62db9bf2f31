// Bindings of ZeltaEngine.Screen: resolution, full screen, cursor, orientation and sleep timeout, all
// through the screen manager.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <cstring>
#include <iterator>

namespace
{
// The automatic-rotation bits: portrait, portrait upside down, landscape left, landscape right.
enum
{
    // Each value is a separate bit, so several orientations fit in one integer: portrait and
    // landscape left together are 1 | 4 = 5. The same values are used to read the manager's flags
    // and to set them.
    kAutorotatePortrait = 1,
    kAutorotatePortraitUpsideDown = 2,
    kAutorotateLandscapeLeft = 4,
    kAutorotateLandscapeRight = 8
};

// Never null: empty when the system reports no modes.
MonoArray* Screen_Get_resolutions()
{
    // Keeps one list for the whole call, so the array length and the bytes copied come from the
    // same set of modes.
    const ScreenManager::Resolutions resolutions = GetScreenManager().GetResolutions();
    // The array holds the structs themselves, not references to objects. That is why the modes can
    // be copied in one block, and why the native Resolution must keep the same layout as the
    // script struct.
    MonoArray* array =
        mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().resolution, resolutions.size());
    // An empty vector may give a null data pointer, which memcpy must not receive even for 0
    // bytes. With 3 modes the copy is 3 * sizeof(Resolution) bytes.
    if (!resolutions.empty())
        std::memcpy(GetScriptingArrayStart(array), resolutions.data(), resolutions.size() * sizeof(Resolution));
    return array;
}

// The struct is written through the pointer, so the caller provides the storage.
void Screen_Get_currentResolution(Resolution* resolution)
{
    *resolution = GetScreenManager().GetCurrentResolution();
}

// Width, height and refresh rate go to the screen manager as given; this code checks no range.
void Screen_CUSTOM_SetResolution(int width, int height, ScriptingBool fullscreen, int preferredRefreshRate)
{
    GetScreenManager().RequestResolution(width, height, ScriptingBoolIsTrue(fullscreen), preferredRefreshRate);
}

ScriptingBool Screen_Get_showCursor()
{
    return GetScreenManager().GetShowCursor() ? 1 : 0;
}

// Visibility and locking of the cursor are passed to the manager by separate calls, and neither
// setter here touches the other setting.
void Screen_Set_showCursor(ScriptingBool show)
{
    GetScreenManager().SetShowCursor(ScriptingBoolIsTrue(show));
}

ScriptingBool Screen_Get_lockCursor()
{
    return GetScreenManager().GetLockCursor() ? 1 : 0;
}

void Screen_Set_lockCursor(ScriptingBool lock)
{
    GetScreenManager().SetLockCursor(ScriptingBoolIsTrue(lock));
}

int Screen_Get_width()
{
    return GetScreenManager().GetWidth();
}

int Screen_Get_height()
{
    return GetScreenManager().GetHeight();
}

// The only value in this class that goes to the script as a float; width and height are integers.
float Screen_Get_dpi()
{
    return GetScreenManager().GetDPI();
}

ScriptingBool Screen_Get_fullScreen()
{
    return GetScreenManager().IsFullScreen() ? 1 : 0;
}

void Screen_Set_fullScreen(ScriptingBool value)
{
    ScreenManager& screen = GetScreenManager();
    // Requests a switch only when the wanted mode differs from what the manager reports now, so a
    // script that assigns the same value every frame does not ask for a mode change each time.
    if (screen.IsFullScreen() != ScriptingBoolIsTrue(value))
        screen.RequestSetFullscreen(ScriptingBoolIsTrue(value));
}

// Shared by the four autorotate getters. With flags 5, bit 4 gives 5 & 4 = 4 and so 1, while bit 2
// gives 0. The comparison with 0 matters: without it the script would receive 4 where a boolean of
// 1 is expected.
ScriptingBool AutorotationBit(int bit)
{
    return (GetScreenManager().GetAutorotationFlags() & bit) != 0 ? 1 : 0;
}

ScriptingBool Screen_Get_autorotateToPortrait()
{
    return AutorotationBit(kAutorotatePortrait);
}

void Screen_Set_autorotateToPortrait(ScriptingBool on)
{
    // Passes the bit and its new state, not a whole mask, so this binding needs no read of the
    // other orientations first. The three setters below work the same way.
    GetScreenManager().SetAutorotationFlag(kAutorotatePortrait, ScriptingBoolIsTrue(on));
}

ScriptingBool Screen_Get_autorotateToPortraitUpsideDown()
{
    return AutorotationBit(kAutorotatePortraitUpsideDown);
}

void Screen_Set_autorotateToPortraitUpsideDown(ScriptingBool on)
{
    GetScreenManager().SetAutorotationFlag(kAutorotatePortraitUpsideDown, ScriptingBoolIsTrue(on));
}

ScriptingBool Screen_Get_autorotateToLandscapeLeft()
{
    return AutorotationBit(kAutorotateLandscapeLeft);
}

void Screen_Set_autorotateToLandscapeLeft(ScriptingBool on)
{
    GetScreenManager().SetAutorotationFlag(kAutorotateLandscapeLeft, ScriptingBoolIsTrue(on));
}

ScriptingBool Screen_Get_autorotateToLandscapeRight()
{
    return AutorotationBit(kAutorotateLandscapeRight);
}

void Screen_Set_autorotateToLandscapeRight(ScriptingBool on)
{
    GetScreenManager().SetAutorotationFlag(kAutorotateLandscapeRight, ScriptingBoolIsTrue(on));
}

// The orientation is a plain integer in both directions. It is not one of the autorotation bits
// above and goes through its own pair of manager calls.
int Screen_Get_orientation()
{
    return GetScreenManager().GetOrientation();
}

void Screen_Set_orientation(int orientation)
{
    GetScreenManager().SetOrientation(orientation);
}

int Screen_Get_sleepTimeout()
{
    return GetScreenManager().GetSleepTimeout();
}

// The number reaches the manager unchanged, so any special values are for the manager to
// interpret.
void Screen_Set_sleepTimeout(int timeout)
{
    GetScreenManager().SetSleepTimeout(timeout);
}

// Position ties each name to its function in the table below. The four autorotate pairs look much
// alike, so take care to keep getter and setter in the same order in both tables.
const char* const kScreenBindingNames[] = {
    "ZeltaEngine.Screen::get_resolutions",
    "ZeltaEngine.Screen::get_currentResolution",
    "ZeltaEngine.Screen::SetResolution",
    "ZeltaEngine.Screen::get_showCursor",
    "ZeltaEngine.Screen::set_showCursor",
    "ZeltaEngine.Screen::get_lockCursor",
    "ZeltaEngine.Screen::set_lockCursor",
    "ZeltaEngine.Screen::get_width",
    "ZeltaEngine.Screen::get_height",
    "ZeltaEngine.Screen::get_dpi",
    "ZeltaEngine.Screen::get_fullScreen",
    "ZeltaEngine.Screen::set_fullScreen",
    "ZeltaEngine.Screen::get_autorotateToPortrait",
    "ZeltaEngine.Screen::set_autorotateToPortrait",
    "ZeltaEngine.Screen::get_autorotateToPortraitUpsideDown",
    "ZeltaEngine.Screen::set_autorotateToPortraitUpsideDown",
    "ZeltaEngine.Screen::get_autorotateToLandscapeLeft",
    "ZeltaEngine.Screen::set_autorotateToLandscapeLeft",
    "ZeltaEngine.Screen::get_autorotateToLandscapeRight",
    "ZeltaEngine.Screen::set_autorotateToLandscapeRight",
    "ZeltaEngine.Screen::get_orientation",
    "ZeltaEngine.Screen::set_orientation",
    "ZeltaEngine.Screen::get_sleepTimeout",
    "ZeltaEngine.Screen::set_sleepTimeout",
    nullptr,
};

const void* const kScreenBindingFunctions[] = {
    BINDING_FUNCTION(Screen_Get_resolutions),
    BINDING_FUNCTION(Screen_Get_currentResolution),
    BINDING_FUNCTION(Screen_CUSTOM_SetResolution),
    BINDING_FUNCTION(Screen_Get_showCursor),
    BINDING_FUNCTION(Screen_Set_showCursor),
    BINDING_FUNCTION(Screen_Get_lockCursor),
    BINDING_FUNCTION(Screen_Set_lockCursor),
    BINDING_FUNCTION(Screen_Get_width),
    BINDING_FUNCTION(Screen_Get_height),
    BINDING_FUNCTION(Screen_Get_dpi),
    BINDING_FUNCTION(Screen_Get_fullScreen),
    BINDING_FUNCTION(Screen_Set_fullScreen),
    BINDING_FUNCTION(Screen_Get_autorotateToPortrait),
    BINDING_FUNCTION(Screen_Set_autorotateToPortrait),
    BINDING_FUNCTION(Screen_Get_autorotateToPortraitUpsideDown),
    BINDING_FUNCTION(Screen_Set_autorotateToPortraitUpsideDown),
    BINDING_FUNCTION(Screen_Get_autorotateToLandscapeLeft),
    BINDING_FUNCTION(Screen_Set_autorotateToLandscapeLeft),
    BINDING_FUNCTION(Screen_Get_autorotateToLandscapeRight),
    BINDING_FUNCTION(Screen_Set_autorotateToLandscapeRight),
    BINDING_FUNCTION(Screen_Get_orientation),
    BINDING_FUNCTION(Screen_Set_orientation),
    BINDING_FUNCTION(Screen_Get_sleepTimeout),
    BINDING_FUNCTION(Screen_Set_sleepTimeout),
    nullptr,
};
// Stops the build when one table has an entry more than the other, which would shift or lose a
// pairing.
static_assert(std::size(kScreenBindingNames) == std::size(kScreenBindingFunctions));
} // namespace

// The tables are local to this source file, so this function is the way for the rest of the engine
// to get these bindings registered. It has to run before a script first uses one of them.
void RegisterScreenBindings()
{
    RegisterInternalCallTable(kScreenBindingNames, kScreenBindingFunctions);
}
