/*
 * Gives each SDL2 joystick a path string, opens and polls joysticks by that path, and posts their
 * arrivals and removals to a single notification window. SDL2's device indexes shift as devices
 * come and go, so a path is resolved to an index anew on each call, while instance ids tie a
 * device to its path in between. A window message carries only an integer, so paths travel as
 * tokens that GetPlatformDeviceChangePath turns back into strings. StartPlatformJoysticks has to
 * succeed before a joystick can be opened or read; the virtual joysticks at the end feed the same
 * path-based route.
 */
#include "Platform/Window/WindowJoystick.h"

#include "Platform/Window/WindowInternal.h"
#include "Platform/Window/EvdevAxes.h"

#include <algorithm>
#include <cstdio>

// Allocated by OpenPlatformJoystick and freed by ClosePlatformJoystick. The instance is kept so
// that closing can find the matching entry in s_OpenInstances.
struct PlatformJoystick
{
    SDL_Joystick* joystick;
    SDL_GameController* controller; // null when SDL2 knows no controller mapping
    SDL_JoystickID instance;
};

namespace
{
bool s_JoysticksStarted = false;
WindowHandle s_NotificationWindow = nullptr;
// Entries are only appended, even across StopPlatformJoysticks, so a token in a message still
// queued keeps naming the same path.
std::vector<std::string> s_Paths; // device-change tokens index this
// The path each open joystick was opened under. A removal event names only the instance, and the
// path is taken from here.
std::vector<std::pair<SDL_JoystickID, std::string>> s_OpenInstances;

// Paths given to devices SDL2 knows no system path for, by the instance that holds each.
std::vector<std::pair<SDL_JoystickID, std::string>> s_IdentityPaths;

bool IsInstancePresent(SDL_JoystickID instance)
{
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == instance)
            return true;
    return false;
}

bool IsIdentityPathTaken(const std::string& path)
{
    for (const auto& entry : s_IdentityPaths)
        if (entry.second == path)
            return true;
    return false;
}

// The system's path when SDL2 has one, else the product's identity and name. Identical devices share
// that identity, so each gets the first number (" #2", " #3", ...) no present device holds: a device
// unplugged and plugged in again comes back under the path it left.
std::string PathOfDevice(int deviceIndex)
{
    if (const char* path = SDL_JoystickPathForIndex(deviceIndex))
        return path;
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A known instance keeps its path. Without this lookup, a second call for the same device
    // would find its own identity taken and hand out " #2".
    for (const auto& entry : s_IdentityPaths)
        if (entry.first == instance)
            return entry.second;
    // The paths of devices gone are free again.
    s_IdentityPaths.erase(std::remove_if(s_IdentityPaths.begin(), s_IdentityPaths.end(),
                                         [](const auto& entry) { return !IsInstancePresent(entry.first); }),
                          s_IdentityPaths.end());
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(deviceIndex), guid, sizeof(guid));
    const char* name = SDL_JoystickNameForIndex(deviceIndex);
    const std::string identity = std::string("joystick:") + guid + ":" + (name != nullptr ? name : "");
    std::string path = identity;
    // With two identical devices, the first gets the bare identity and the second " #2". If the
    // first goes, the second keeps " #2", and the next identical arrival takes the bare identity.
    for (int number = 2; IsIdentityPathTaken(path); ++number)
        path = identity + " #" + std::to_string(number);
    s_IdentityPaths.emplace_back(instance, path);
    return path;
}

// Equal paths share one token: the first path seen is 0, the next different one 1, and the first
// again is still 0.
intptr_t TokenOf(const std::string& path)
{
    for (size_t i = 0; i < s_Paths.size(); ++i)
        if (s_Paths[i] == path)
            return intptr_t(i);
    s_Paths.push_back(path);
    return intptr_t(s_Paths.size() - 1);
}

// The result holds only until the device list changes, so callers use it at once. Asking for the
// paths may also assign identity paths to devices not seen before.
int DeviceIndexOfPath(const std::string& path)
{
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i)
        if (PathOfDevice(i) == path)
            return i;
    return -1;
}

// SDL2's hat bits onto directions clockwise from north.
int HatDirection(Uint8 hat)
{
    switch (hat)
    {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 1;
    case SDL_HAT_RIGHT:
        return 2;
    case SDL_HAT_RIGHTDOWN:
        return 3;
    case SDL_HAT_DOWN:
        return 4;
    case SDL_HAT_LEFTDOWN:
        return 5;
    case SDL_HAT_LEFT:
        return 6;
    case SDL_HAT_LEFTUP:
        return 7;
    // Centred, and any combination that is not one of the eight directions.
    default:
        return -1;
    }
}

// The inverse of HatDirection, so the order must match its return values: entry 3 is right-down,
// for which HatDirection returns 3.
const Uint8 kHatBits[8] = {SDL_HAT_UP,   SDL_HAT_RIGHTUP,  SDL_HAT_RIGHT, SDL_HAT_RIGHTDOWN,
                           SDL_HAT_DOWN, SDL_HAT_LEFTDOWN, SDL_HAT_LEFT,  SDL_HAT_LEFTUP};
} // namespace

// Both event types count as handled even when no message is posted, as when no notification window
// is set.
bool TranslateJoystickEvent(const SDL_Event& event)
{
    if (event.type == SDL_JOYDEVICEADDED)
    {
        // In an added event "which" is a device index; in a removed event it is an instance id.
        if (s_NotificationWindow != nullptr)
            PostWindowMessage(s_NotificationWindow, kWindowMessageDeviceChange, kDeviceArrival,
                              TokenOf(PathOfDevice(event.jdevice.which)));
        return true;
    }
    if (event.type == SDL_JOYDEVICEREMOVED)
    {
        // Only joysticks opened and not yet closed are reported as removed; other devices leave
        // without a message.
        for (const auto& open : s_OpenInstances)
            if (open.first == event.jdevice.which && s_NotificationWindow != nullptr)
                PostWindowMessage(s_NotificationWindow, kWindowMessageDeviceChange, kDeviceRemoveComplete,
                                  TokenOf(open.second));
        return true;
    }
    return false;
}

bool StartPlatformJoysticks()
{
    if (s_JoysticksStarted)
        return true;
    if (!IsWindowLayerStarted() && !InitializeWindowLayer())
        return false;
    // Joysticks are read whatever window has the keyboard, as the player's own activation rules decide
    // what reaches the game.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // A failed start leaves the flag false, so the next call tries again.
    s_JoysticksStarted = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
    return s_JoysticksStarted;
}

void StopPlatformJoysticks()
{
    if (!s_JoysticksStarted)
        return;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    s_JoysticksStarted = false;
    s_OpenInstances.clear();
    s_IdentityPaths.clear();
    s_NotificationWindow = nullptr;
}

// Null turns the notifications off. StopPlatformJoysticks also clears the window, so it has to be
// set again after a restart.
void SetPlatformJoystickNotificationWindow(WindowHandle window)
{
    s_NotificationWindow = window;
}

std::vector<std::string> GetPlatformJoystickPaths()
{
    std::vector<std::string> paths;
    if (!s_JoysticksStarted)
        return paths;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i)
        paths.push_back(PathOfDevice(i));
    return paths;
}

// A token outside the table, negative ones included, gives an empty string.
std::string GetPlatformDeviceChangePath(intptr_t token)
{
    return token >= 0 && size_t(token) < s_Paths.size() ? s_Paths[size_t(token)] : std::string();
}

// Returns null, with the layout untouched, when joysticks are not started, the path names no
// present device or SDL2 cannot open it.
PlatformJoystick* OpenPlatformJoystick(const std::string& path, PlatformJoystickLayout& layout)
{
    if (!s_JoysticksStarted)
        return nullptr;
    const int index = DeviceIndexOfPath(path);
    if (index < 0)
        return nullptr;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (joystick == nullptr)
        return nullptr;
    // A mapped device is opened a second time as a controller, which is how the triggers are read;
    // both handles are closed in ClosePlatformJoystick.
    SDL_GameController* controller = SDL_IsGameController(index) ? SDL_GameControllerOpen(index) : nullptr;
    const char* name = SDL_JoystickName(joystick);
    layout.name = name != nullptr ? name : "";
    layout.axisCount = SDL_JoystickNumAxes(joystick);
    layout.hatCount = SDL_JoystickNumHats(joystick);
    layout.buttonCount = SDL_JoystickNumButtons(joystick);
    layout.hasTriggers = controller != nullptr &&
                         SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) &&
                         SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    layout.axisCodes = ReadEvdevJoystickAxisCodes(SDL_JoystickPath(joystick));
    // The codes are matched to axes by position, so they are kept only when there is exactly one
    // per axis: 5 codes for 6 axes are all dropped.
    if (int(layout.axisCodes.size()) != layout.axisCount)
        layout.axisCodes.clear();
    PlatformJoystick* result = new PlatformJoystick{joystick, controller, SDL_JoystickInstanceID(joystick)};
    s_OpenInstances.emplace_back(result->instance, path);
    TokenOf(path);
    return result;
}

void ClosePlatformJoystick(PlatformJoystick* joystick)
{
    if (joystick == nullptr)
        return;
    // Erases a single entry, so a device opened twice stays listed for its other handle.
    for (auto it = s_OpenInstances.begin(); it != s_OpenInstances.end(); ++it)
        if (it->first == joystick->instance)
        {
            s_OpenInstances.erase(it);
            break;
        }
    // Once the joysticks are stopped, the SDL2 handles are no longer touched and only the struct
    // is freed.
    if (s_JoysticksStarted)
    {
        if (joystick->controller != nullptr)
            SDL_GameControllerClose(joystick->controller);
        SDL_JoystickClose(joystick->joystick);
    }
    delete joystick;
}

// Returns false and leaves the state as it was when the device is detached or joysticks are
// stopped.
bool ReadPlatformJoystick(PlatformJoystick* joystick, PlatformJoystickState& state)
{
    if (joystick == nullptr || !s_JoysticksStarted || !SDL_JoystickGetAttached(joystick->joystick))
        return false;
    // Refreshes SDL2's values first; the getters below return only what the last update stored.
    SDL_JoystickUpdate();
    SDL_Joystick* device = joystick->joystick;
    // SDL2 reports an error as a negative count, which would become a huge size if converted
    // directly.
    state.axes.resize(size_t(std::max(0, SDL_JoystickNumAxes(device))));
    for (size_t i = 0; i < state.axes.size(); ++i)
        state.axes[i] = SDL_JoystickGetAxis(device, int(i));
    state.hats.resize(size_t(std::max(0, SDL_JoystickNumHats(device))));
    for (size_t i = 0; i < state.hats.size(); ++i)
        state.hats[i] = HatDirection(SDL_JoystickGetHat(device, int(i)));
    state.buttons.resize(size_t(std::max(0, SDL_JoystickNumButtons(device))));
    for (size_t i = 0; i < state.buttons.size(); ++i)
        state.buttons[i] = SDL_JoystickGetButton(device, int(i)) != 0;
    // Stays zero for a device without a controller mapping.
    state.leftTrigger = state.rightTrigger = 0.0f;
    if (joystick->controller != nullptr)
    {
        // SDL2's trigger axes run from 0 to 32767, so a full pull gives 1.0 and 16384 about 0.5.
        state.leftTrigger =
            SDL_GameControllerGetAxis(joystick->controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) / 32767.0f;
        state.rightTrigger =
            SDL_GameControllerGetAxis(joystick->controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) / 32767.0f;
    }
    return true;
}

// ---- virtual joysticks (tests) -----------------------------------------------------------------------
namespace
{
// Reuses the handle if the device is already open. One opened here stays open, so the next write
// finds it by its instance.
SDL_Joystick* OpenVirtualForWrite(const std::string& path)
{
    const int index = DeviceIndexOfPath(path);
    if (index < 0)
        return nullptr;
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(instance);
    return joystick != nullptr ? joystick : SDL_JoystickOpen(index);
}
} // namespace

// Starts the joysticks if needed. Returns the path the other virtual joystick functions expect, or
// an empty string on failure.
std::string AttachPlatformVirtualJoystick(const char* name, int axes, int hats, int buttons)
{
    if (!StartPlatformJoysticks())
        return std::string();
    SDL_VirtualJoystickDesc description;
    SDL_zero(description);
    description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    description.naxes = Uint16(axes);
    description.nhats = Uint16(hats);
    description.nbuttons = Uint16(buttons);
    description.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&description);
    return index < 0 ? std::string() : PathOfDevice(index);
}

bool DetachPlatformVirtualJoystick(const std::string& path)
{
    const int index = DeviceIndexOfPath(path);
    return index >= 0 && SDL_JoystickDetachVirtual(index) == 0;
}

// The value should lie within -32768 to 32767, as the cast wraps others: 40000 becomes -25536.
// SDL2 applies it at its next update, which ReadPlatformJoystick performs.
bool SetPlatformVirtualJoystickAxis(const std::string& path, int axis, int value)
{
    SDL_Joystick* joystick = OpenVirtualForWrite(path);
    return joystick != nullptr && SDL_JoystickSetVirtualAxis(joystick, axis, Sint16(value)) == 0;
}

bool SetPlatformVirtualJoystickHat(const std::string& path, int hat, int direction)
{
    SDL_Joystick* joystick = OpenVirtualForWrite(path);
    // Any direction outside 0 to 7 centres the hat, including the -1 that HatDirection gives for a
    // centred one.
    const Uint8 bits = direction >= 0 && direction < 8 ? kHatBits[direction] : SDL_HAT_CENTERED;
    return joystick != nullptr && SDL_JoystickSetVirtualHat(joystick, hat, bits) == 0;
}
