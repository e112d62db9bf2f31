// Bindings of ZeltaEngine.Touch, Gyroscope, LocationService, Compass and Input: the keyboard, mouse,
// axes and input method from the input manager; the devices this player has none of answer with
// fixed empty values.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/RawInput.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <iterator>

namespace
{
// ---- records in the layout of their managed value types -------------------------------------------------
struct ScriptingTouch
{
    // Eight four-byte values with no padding, 4 + 8 + 8 + 4 + 4 + 4 = 32 bytes. The order and
    // sizes must stay those of the managed struct, because the record crosses to the script as raw
    // memory.
    int fingerId;
    float position[2];
    float positionDelta[2];
    float timeDelta;
    int tapCount;
    int phase;
};

// Serves here just as the return type of a binding that raises, yet it must keep the managed size:
// the type decides how the caller expects the result to be handed back.
struct ScriptingAccelerationEvent
{
    Vector3f acceleration;
    float timeDelta;
};

// Valid key codes; 0 (none) is valid too and never held.
const int kLastKeyCode = kKeyCodeCount - 1;
// Mouse button n is key code kMouseButtonKeyBase + n.
const int kMouseButtonKeyBase = 323;

// ---- keys ------------------------------------------------------------------------------------------------
typedef bool (InputManager::*KeyQuery)(int) const;

// Shared by the held, pressed and released queries. The caller passes the InputManager member
// function to ask, so the key rules stand in one place: 0 answers false, a code outside 1 to
// kLastKeyCode raises, and the rest reach the manager.
ScriptingBool TestKeyCodeOrRaise(int key, KeyQuery query)
{
    // Must come before the range check, which starts at 1 and would otherwise raise for the "none"
    // key.
    if (key == 0)
        return 0;
    // The raise does not return, so the query below sees nothing but codes from 1 to kLastKeyCode.
    if (key < 1 || key > kLastKeyCode)
        RaiseZeltaException("Invalid KeyCode enum.");
    // The member pointer is called on the one input manager, and its bool becomes the 1 or 0 of a
    // ScriptingBool.
    return (GetInputManager().*query)(key) ? 1 : 0;
}

// The key code of a name; an unknown name raises, after the converted name is freed.
int KeyCodeOfNameOrRaise(MonoString* name)
{
    // Declared outside the inner block so that the text outlives the std::string it is built from.
    // A plain array needs no destructor, so leaving through the raise loses nothing.
    char message[1024];
    {
        // The inner block ends this string's life before the raise below, which would skip its
        // destructor.
        const std::string utf8 = ScriptingStringToCpp(name);
        const int key = StringToKey(utf8);
        // StringToKey answers 0 for a name it does not know, so this function never returns 0 and
        // the quiet "none" case of TestKeyCodeOrRaise cannot be reached from a name.
        if (key != 0)
            return key;
        // Bounded by the buffer: a very long name is cut so that the message holds at most 1023
        // characters and its terminator.
        snprintf(message, sizeof(message), "Input Key named: %s is unknown", utf8.c_str());
    }
    // The message is passed as an argument and not as the format, so a percent sign in the
    // script's key name is printed as it stands.
    RaiseZeltaException("%s", message);
}

// Mouse buttons whose key code lies outside the key range are never held.
ScriptingBool TestMouseButton(int button, KeyQuery query)
{
    // Added in 64 bits because the script may pass any int: 2147483647 + 323 would overflow an
    // int. Button 0 gives 323 and button 2 gives 325.
    const long long key = static_cast<long long>(kMouseButtonKeyBase) + button;
    // Unlike a bad key code, a bad button number answers false and does not raise.
    if (key < 1 || key > kLastKeyCode)
        return 0;
    // The cast back to int loses nothing, since the range check has already bounded the value.
    return (GetInputManager().*query)(static_cast<int>(key)) ? 1 : 0;
}

// The three integer forms differ just in the query they hand over: held now, went down, or went
// up.
ScriptingBool Input_CUSTOM_GetKeyInt(int key)
{
    return TestKeyCodeOrRaise(key, &InputManager::GetKey);
}

ScriptingBool Input_CUSTOM_GetKeyDownInt(int key)
{
    return TestKeyCodeOrRaise(key, &InputManager::GetKeyDown);
}

ScriptingBool Input_CUSTOM_GetKeyUpInt(int key)
{
    return TestKeyCodeOrRaise(key, &InputManager::GetKeyUp);
}

// The name is turned into a code first, so an unknown name raises before the input manager is
// asked. The code then passes the same checks as one given as an integer.
ScriptingBool Input_CUSTOM_GetKeyString(MonoString* name)
{
    return TestKeyCodeOrRaise(KeyCodeOfNameOrRaise(name), &InputManager::GetKey);
}

ScriptingBool Input_CUSTOM_GetKeyDownString(MonoString* name)
{
    return TestKeyCodeOrRaise(KeyCodeOfNameOrRaise(name), &InputManager::GetKeyDown);
}

ScriptingBool Input_CUSTOM_GetKeyUpString(MonoString* name)
{
    return TestKeyCodeOrRaise(KeyCodeOfNameOrRaise(name), &InputManager::GetKeyUp);
}

// Mouse buttons share the key queries: a button is held, pressed or released when its key code is.
ScriptingBool Input_CUSTOM_GetMouseButton(int button)
{
    return TestMouseButton(button, &InputManager::GetKey);
}

ScriptingBool Input_CUSTOM_GetMouseButtonDown(int button)
{
    return TestMouseButton(button, &InputManager::GetKeyDown);
}

ScriptingBool Input_CUSTOM_GetMouseButtonUp(int button)
{
    return TestMouseButton(button, &InputManager::GetKeyUp);
}

// ---- axes and buttons ------------------------------------------------------------------------------------
float Input_CUSTOM_GetAxis(MonoString* name)
{
    // The converted name is a temporary that lives until the end of the statement, so it stays
    // valid for the whole lookup.
    return GetInputManager().GetAxis(ScriptingStringToCpp(name));
}

float Input_CUSTOM_GetAxisRaw(MonoString* name)
{
    return GetInputManager().GetAxisRaw(ScriptingStringToCpp(name));
}

// These three look a button up by its name in the input manager and do not go through key codes,
// so the key name check and its exception play no part here.
ScriptingBool Input_CUSTOM_GetButton(MonoString* name)
{
    return GetInputManager().GetButton(ScriptingStringToCpp(name)) ? 1 : 0;
}

ScriptingBool Input_CUSTOM_GetButtonDown(MonoString* name)
{
    return GetInputManager().GetButtonDown(ScriptingStringToCpp(name)) ? 1 : 0;
}

ScriptingBool Input_CUSTOM_GetButtonUp(MonoString* name)
{
    return GetInputManager().GetButtonUp(ScriptingStringToCpp(name)) ? 1 : 0;
}

void Input_CUSTOM_ResetInputAxes()
{
    // A free function does the reset; this is not a method of the input manager as in the bindings
    // around it.
    ResetInput();
}

MonoArray* Input_CUSTOM_GetJoystickNames()
{
    // GetJoystickNames fills this local list, which is then converted into a new managed array.
    // The list itself is freed on return.
    std::vector<std::string> names;
    GetJoystickNames(names);
    return StringVectorToScriptingArray(names);
}

// ---- mouse, text and input method ------------------------------------------------------------------------
Vector3f Input_Get_mousePosition()
{
    // The manager keeps a two-dimensional position while the script expects three components, so z
    // is filled with 0: (640, 360) becomes (640, 360, 0).
    const Vector2f& position = GetInputManager().GetMousePosition();
    return Vector3f(position.x, position.y, 0.0f);
}

ScriptingBool Input_Get_anyKey()
{
    return GetInputManager().GetAnyKey() ? 1 : 0;
}

ScriptingBool Input_Get_anyKeyDown()
{
    return GetInputManager().GetAnyKeyDown() ? 1 : 0;
}

MonoString* Input_Get_inputString()
{
    // Each read builds a new managed string. Just the character pointer is passed, so the text
    // ends at the first zero character.
    return ScriptingStringNew(GetInputManager().GetInputString().c_str());
}

ScriptingBool Input_Get_eatKeyPressOnTextFieldFocus()
{
    return GetInputManager().GetEatKeyPressOnTextFieldFocus() ? 1 : 0;
}

void Input_Set_eatKeyPressOnTextFieldFocus(ScriptingBool value)
{
    // The script's boolean is turned into a C++ bool before it reaches the manager.
    GetInputManager().SetEatKeyPressOnTextFieldFocus(ScriptingBoolIsTrue(value));
}

int Input_Get_imeCompositionMode()
{
    return GetInputManager().GetIMECompositionMode();
}

// The mode travels as a plain integer in both directions, and this binding applies no range of its
// own.
void Input_Set_imeCompositionMode(int mode)
{
    GetInputManager().SetIMECompositionMode(mode);
}

MonoString* Input_Get_compositionString()
{
    return ScriptingStringNew(GetInputManager().GetCompositionString().c_str());
}

ScriptingBool Input_Get_imeIsSelected()
{
    return GetInputManager().GetIMEIsSelected() ? 1 : 0;
}

// The vector is written through a pointer supplied by the caller and not returned; the setter
// below takes its value by pointer in the same way.
void Input_CUSTOM_INTERNAL_get_compositionCursorPos(Vector2f* value)
{
    *value = GetInputManager().GetCompositionCursorPos();
}

void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f* value)
{
    GetInputManager().SetCompositionCursorPos(*value);
}

// ---- devices this player has none of ---------------------------------------------------------------------
int Input_Zero()
{
    // One stub answers for several names in the table, among them the touch count, the
    // acceleration event count and the location status. Changing this value changes them all.
    return 0;
}

// Answers for the getters whose setters are ignored, so a script that switches multi-touch or the
// compass on still reads false afterwards.
ScriptingBool Input_False()
{
    return 0;
}

// Used for LocationService.isEnabledByUser, while the service's status is still answered with 0.
ScriptingBool Input_True()
{
    return 1;
}

void Input_Nothing()
{
}

// The ignoring stubs keep the parameter lists of the calls they stand for, since the table erases
// function types and the compiler cannot compare them with the managed declarations.
void Input_IgnoreBool(ScriptingBool)
{
}

void Input_IgnoreIndexAndBool(int, ScriptingBool)
{
}

void Input_IgnoreIndexAndFloat(int, float)
{
}

void Input_IgnoreTwoFloats(float, float)
{
}

ScriptingBool Input_FalseForIndex(int)
{
    return 0;
}

float Input_ZeroFloatForIndex(int)
{
    return 0.0f;
}

Vector3f Input_ZeroVector()
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

// Serves the four gyroscope vectors, which take a gyroscope index; the version without a parameter
// serves Input.acceleration.
Vector3f Input_ZeroVectorForIndex(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

// The identity stands for "not rotated". Four zeros, as used for the vectors, would not be a
// rotation at all.
Quaternionf Gyroscope_CUSTOM_attitude_Internal(int)
{
    return Quaternionf::identity();
}

// The event count is reported as 0, so every index is out of bounds. No return follows because the
// raise does not come back.
ScriptingAccelerationEvent Input_CUSTOM_GetAccelerationEvent(int)
{
    RaiseZeltaException("Index out of bounds.");
}

// Matches the touch count of 0: a script that loops up to the count never gets here.
ScriptingTouch Input_CUSTOM_GetTouch(int)
{
    RaiseZeltaException("Index out of bounds.");
}

// A script's integer is no engine object: answering with one would read any address it names.
MonoObject* Touch_CUSTOM_Internal_GetPtr(void*)
{
    return nullptr;
}

LocationInfo LocationService_Get_lastData()
{
    // Logged on each read; the script then still receives a default-constructed record and no
    // exception.
    ConsolePrintf("Location service updates are not enabled. Check Handheld.locationServiceStatus before "
                  "querying last location.\n");
    return LocationInfo();
}

// The compass readings come from GetCompassInfo and not from the fixed stubs, although the
// compass's enabled flag is answered by Input_False.
float Compass_Get_magneticHeading()
{
    return GetCompassInfo().magneticHeading;
}

float Compass_Get_trueHeading()
{
    return GetCompassInfo().trueHeading;
}

Vector3f Compass_Get_rawVector()
{
    return GetCompassInfo().rawVector;
}

double Compass_Get_timestamp()
{
    return GetCompassInfo().timestamp;
}

// Paired by position with kInputBindingFunctions: entry n here is served by entry n there, and a
// null ends both. Insert or move entries in both tables together.
const char* const kInputBindingNames[] = {
    "ZeltaEngine.Touch::Internal_GetPtr",
    "ZeltaEngine.Gyroscope::rotationRate_Internal",
    "ZeltaEngine.Gyroscope::rotationRateUnbiased_Internal",
    "ZeltaEngine.Gyroscope::gravity_Internal",
    "ZeltaEngine.Gyroscope::userAcceleration_Internal",
    "ZeltaEngine.Gyroscope::attitude_Internal",
    "ZeltaEngine.Gyroscope::getEnabled_Internal",
    "ZeltaEngine.Gyroscope::setEnabled_Internal",
    "ZeltaEngine.Gyroscope::getUpdateInterval_Internal",
    "ZeltaEngine.Gyroscope::setUpdateInterval_Internal",
    "ZeltaEngine.LocationService::get_isEnabledByUser",
    "ZeltaEngine.LocationService::get_status",
    "ZeltaEngine.LocationService::get_lastData",
    "ZeltaEngine.LocationService::Start",
    "ZeltaEngine.LocationService::Stop",
    "ZeltaEngine.Compass::get_magneticHeading",
    "ZeltaEngine.Compass::get_trueHeading",
    "ZeltaEngine.Compass::get_rawVector",
    "ZeltaEngine.Compass::get_timestamp",
    "ZeltaEngine.Compass::get_enabled",
    "ZeltaEngine.Compass::set_enabled",
    "ZeltaEngine.Input::mainGyroIndex_Internal",
    "ZeltaEngine.Input::GetKeyInt",
    "ZeltaEngine.Input::GetKeyString",
    "ZeltaEngine.Input::GetKeyUpInt",
    "ZeltaEngine.Input::GetKeyUpString",
    "ZeltaEngine.Input::GetKeyDownInt",
    "ZeltaEngine.Input::GetKeyDownString",
    "ZeltaEngine.Input::GetAxis",
    "ZeltaEngine.Input::GetAxisRaw",
    "ZeltaEngine.Input::GetButton",
    "ZeltaEngine.Input::get_compensateSensors",
    "ZeltaEngine.Input::set_compensateSensors",
    "ZeltaEngine.Input::get_isGyroAvailable",
    "ZeltaEngine.Input::GetButtonDown",
    "ZeltaEngine.Input::GetButtonUp",
    "ZeltaEngine.Input::GetJoystickNames",
    "ZeltaEngine.Input::GetMouseButton",
    "ZeltaEngine.Input::GetMouseButtonDown",
    "ZeltaEngine.Input::GetMouseButtonUp",
    "ZeltaEngine.Input::ResetInputAxes",
    "ZeltaEngine.Input::get_mousePosition",
    "ZeltaEngine.Input::get_anyKey",
    "ZeltaEngine.Input::get_anyKeyDown",
    "ZeltaEngine.Input::get_inputString",
    "ZeltaEngine.Input::get_acceleration",
    "ZeltaEngine.Input::GetAccelerationEvent",
    "ZeltaEngine.Input::get_accelerationEventCount",
    "ZeltaEngine.Input::GetTouch",
    "ZeltaEngine.Input::get_touchCount",
    "ZeltaEngine.Input::get_eatKeyPressOnTextFieldFocus",
    "ZeltaEngine.Input::set_eatKeyPressOnTextFieldFocus",
    "ZeltaEngine.Input::get_multiTouchEnabled",
    "ZeltaEngine.Input::set_multiTouchEnabled",
    "ZeltaEngine.Input::get_deviceOrientation",
    "ZeltaEngine.Input::get_imeCompositionMode",
    "ZeltaEngine.Input::set_imeCompositionMode",
    "ZeltaEngine.Input::get_compositionString",
    "ZeltaEngine.Input::get_imeIsSelected",
    "ZeltaEngine.Input::INTERNAL_get_compositionCursorPos",
    "ZeltaEngine.Input::INTERNAL_set_compositionCursorPos",
    nullptr,
};

// The entries are untyped pointers, so a function with the wrong signature still compiles. Note
// that the GetKeyUp pair stands before the GetKeyDown pair, as in the names.
const void* const kInputBindingFunctions[] = {
    BINDING_FUNCTION(Touch_CUSTOM_Internal_GetPtr),
    BINDING_FUNCTION(Input_ZeroVectorForIndex),
    BINDING_FUNCTION(Input_ZeroVectorForIndex),
    BINDING_FUNCTION(Input_ZeroVectorForIndex),
    BINDING_FUNCTION(Input_ZeroVectorForIndex),
    BINDING_FUNCTION(Gyroscope_CUSTOM_attitude_Internal),
    BINDING_FUNCTION(Input_FalseForIndex),
    BINDING_FUNCTION(Input_IgnoreIndexAndBool),
    BINDING_FUNCTION(Input_ZeroFloatForIndex),
    BINDING_FUNCTION(Input_IgnoreIndexAndFloat),
    BINDING_FUNCTION(Input_True),
    BINDING_FUNCTION(Input_Zero),
    BINDING_FUNCTION(LocationService_Get_lastData),
    BINDING_FUNCTION(Input_IgnoreTwoFloats),
    BINDING_FUNCTION(Input_Nothing),
    BINDING_FUNCTION(Compass_Get_magneticHeading),
    BINDING_FUNCTION(Compass_Get_trueHeading),
    BINDING_FUNCTION(Compass_Get_rawVector),
    BINDING_FUNCTION(Compass_Get_timestamp),
    BINDING_FUNCTION(Input_False),
    BINDING_FUNCTION(Input_IgnoreBool),
    BINDING_FUNCTION(Input_Zero),
    BINDING_FUNCTION(Input_CUSTOM_GetKeyInt),
    BINDING_FUNCTION(Input_CUSTOM_GetKeyString),
    BINDING_FUNCTION(Input_CUSTOM_GetKeyUpInt),
    BINDING_FUNCTION(Input_CUSTOM_GetKeyUpString),
    BINDING_FUNCTION(Input_CUSTOM_GetKeyDownInt),
    BINDING_FUNCTION(Input_CUSTOM_GetKeyDownString),
    BINDING_FUNCTION(Input_CUSTOM_GetAxis),
    BINDING_FUNCTION(Input_CUSTOM_GetAxisRaw),
    BINDING_FUNCTION(Input_CUSTOM_GetButton),
    BINDING_FUNCTION(Input_False),
    BINDING_FUNCTION(Input_IgnoreBool),
    BINDING_FUNCTION(Input_False),
    BINDING_FUNCTION(Input_CUSTOM_GetButtonDown),
    BINDING_FUNCTION(Input_CUSTOM_GetButtonUp),
    BINDING_FUNCTION(Input_CUSTOM_GetJoystickNames),
    BINDING_FUNCTION(Input_CUSTOM_GetMouseButton),
    BINDING_FUNCTION(Input_CUSTOM_GetMouseButtonDown),
    BINDING_FUNCTION(Input_CUSTOM_GetMouseButtonUp),
    BINDING_FUNCTION(Input_CUSTOM_ResetInputAxes),
    BINDING_FUNCTION(Input_Get_mousePosition),
    BINDING_FUNCTION(Input_Get_anyKey),
    BINDING_FUNCTION(Input_Get_anyKeyDown),
    BINDING_FUNCTION(Input_Get_inputString),
    BINDING_FUNCTION(Input_ZeroVector),
    BINDING_FUNCTION(Input_CUSTOM_GetAccelerationEvent),
    BINDING_FUNCTION(Input_Zero),
    BINDING_FUNCTION(Input_CUSTOM_GetTouch),
    BINDING_FUNCTION(Input_Zero),
    BINDING_FUNCTION(Input_Get_eatKeyPressOnTextFieldFocus),
    BINDING_FUNCTION(Input_Set_eatKeyPressOnTextFieldFocus),
    BINDING_FUNCTION(Input_False),
    BINDING_FUNCTION(Input_IgnoreBool),
    BINDING_FUNCTION(Input_Zero),
    BINDING_FUNCTION(Input_Get_imeCompositionMode),
    BINDING_FUNCTION(Input_Set_imeCompositionMode),
    BINDING_FUNCTION(Input_Get_compositionString),
    BINDING_FUNCTION(Input_Get_imeIsSelected),
    BINDING_FUNCTION(Input_CUSTOM_INTERNAL_get_compositionCursorPos),
    BINDING_FUNCTION(Input_CUSTOM_INTERNAL_set_compositionCursorPos),
    nullptr,
};
// Compares the lengths alone. It catches a forgotten entry but not two entries that were swapped.
static_assert(std::size(kInputBindingNames) == std::size(kInputBindingFunctions));
} // namespace

void Export_ZeltaEngineInput()
{
    // Hands both tables over together; the scripts' Input calls reach the functions above through
    // this registration.
    RegisterInternalCallTable(kInputBindingNames, kInputBindingFunctions);
}
