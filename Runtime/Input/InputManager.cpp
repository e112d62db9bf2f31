// InputManager.cpp
//   1. key tables           the key-name and name-key maps and their class callbacks
//   2. KeyBitSet
//   3. InputAxis            set-up, per-frame update, display names, serialization
//   4. InputManager         state, per-frame operations, queries, serialization
//   5. sensors

#include "Runtime/Input/InputManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Utilities/HookTables.h"

#include <cmath>
#include <cstdio>
#include <map>

// The key tables are filled by the first callback and freed by the second. Default axes look their
// keys up by name, so an InputManager made before InitializeClass has run would get 0 for each of
// its buttons.
IMPLEMENT_CLASS_WITH_CALLBACKS(InputManager, &InputManager::InitializeClass, nullptr,
                               &InputManager::CleanupClass)

// ==== 1. key tables ======================================================================================

namespace
{
// The two maps are inverses of each other. The second is derived from the first, so names are only
// added to nameOfKey.
struct KeyTables
{
    std::map<int, std::string> nameOfKey;
    std::map<std::string, int> keyOfName;
};
// Null until InitializeClass runs; the lookups then answer 0 or an empty name.
KeyTables* s_KeyTables = nullptr;

// Keys whose names are one character: the character itself, in ranges of consecutive codes.
void AddCharacterKeys(std::map<int, std::string>& names, int first, int last)
{
    for (int code = first; code <= last; ++code)
        names[code] = std::string(1, char(code));
}

// Codes are given out by position, starting at first. Inserting a name in the middle of a list
// shifts the code of each name after it.
void AddNamedKeys(std::map<int, std::string>& names, int first, std::initializer_list<const char*> list)
{
    int code = first;
    for (const char* name : list)
        names[code++] = name;
}

void FillKeyNames(std::map<int, std::string>& names)
{
    // Axes are stored with these names rather than with the codes. Renaming a key makes axes
    // stored under its old name read 0 for that button.
    names[8] = "backspace";
    names[9] = "tab";
    names[12] = "clear";
    names[13] = "return";
    names[19] = "pause";
    names[27] = "escape";
    names[32] = "space";
    AddCharacterKeys(names, 33, 36);  // ! " # $ (there is no 37)
    AddCharacterKeys(names, 38, 64);  // & ' ( ) * + , - . / 0-9 : ; < = > ? @
    AddCharacterKeys(names, 91, 122); // [ \ ] ^ _ ` a-z
    names[127] = "delete";
    char text[32];
    // Fills the codes 160 to 255.
    for (int i = 0; i <= 95; ++i)
    {
        std::snprintf(text, sizeof(text), "world %d", i);
        names[160 + i] = text;
    }
    for (int i = 0; i <= 9; ++i)
    {
        std::snprintf(text, sizeof(text), "[%d]", i);
        names[256 + i] = text;
    }
    // Runs from 266 to 272, directly before the arrows at 273.
    AddNamedKeys(names, 266, {"[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals"});
    AddNamedKeys(names, 273,
                 {"up", "down", "right", "left", "insert", "home", "end", "page up", "page down"});
    // Counting starts at 1 so that the number matches the name: f1 is 282 and f15 is 296.
    for (int i = 1; i <= 15; ++i)
    {
        std::snprintf(text, sizeof(text), "f%d", i);
        names[281 + i] = text;
    }
    AddNamedKeys(names, 300,
                 {"numlock",     "caps lock", "scroll lock", "right shift", "left shift",   "right ctrl",
                  "left ctrl",   "right alt", "left alt",    "right cmd",   "left cmd",     "left super",
                  "right super", "alt gr",    "compose",     "help",        "print screen", "sys req",
                  "break",       "menu",      "power",       "euro",        "undo"});
    for (int i = 0; i < kMouseButtonCount; ++i)
    {
        std::snprintf(text, sizeof(text), "mouse %d", i);
        names[kFirstMouseButtonKey + i] = text;
    }
    // The first block of joystick buttons carries no joystick number and stands for any joystick.
    // The numbered joysticks follow, one block of kJoystickButtonCount codes each: button b of
    // joystick j is at the first code plus kJoystickButtonCount * j + b.
    for (int b = 0; b < kJoystickButtonCount; ++b)
    {
        std::snprintf(text, sizeof(text), "joystick button %d", b);
        names[kFirstJoystickButtonKey + b] = text;
    }
    for (int j = 1; j < kJoystickArrayCount; ++j)
        for (int b = 0; b < kJoystickButtonCount; ++b)
        {
            std::snprintf(text, sizeof(text), "joystick %d button %d", j, b);
            names[kFirstJoystickButtonKey + kJoystickButtonCount * j + b] = text;
        }
}
} // namespace

void InputManager::InitializeClass()
{
    if (s_KeyTables == nullptr)
        s_KeyTables = ENGINE_NEW(KeyTables, kMemManager)();
    // Both maps are emptied first, so running this again rebuilds the tables in place. Names must
    // stay unique: if two codes shared one, the higher code would win in the reverse map, because
    // the loop visits codes in ascending order.
    s_KeyTables->nameOfKey.clear();
    FillKeyNames(s_KeyTables->nameOfKey);
    s_KeyTables->keyOfName.clear();
    for (const auto& entry : s_KeyTables->nameOfKey)
        s_KeyTables->keyOfName[entry.second] = entry.first;
}

void InputManager::CleanupClass()
{
    ENGINE_DELETE(s_KeyTables, kMemManager);
}

// 0 for an unknown name, which is the same value as "no key".
int StringToKey(const std::string& name)
{
    if (s_KeyTables == nullptr)
        return 0;
    auto found = s_KeyTables->keyOfName.find(name);
    return found != s_KeyTables->keyOfName.end() ? found->second : 0;
}

std::string KeyToString(int key)
{
    if (s_KeyTables == nullptr)
        return std::string();
    auto found = s_KeyTables->nameOfKey.find(key);
    return found != s_KeyTables->nameOfKey.end() ? found->second : std::string();
}

// ==== 2. KeyBitSet =======================================================================================

void KeyBitSet::Clear()
{
    for (UInt32& word : m_Words)
        word = 0;
}

bool KeyBitSet::Any() const
{
    for (UInt32 word : m_Words)
        if (word != 0)
            return true;
    return false;
}

// Looks at first up to but not including end, and gives the lowest key that is set or -1.
int KeyBitSet::FindFirst(int first, int end) const
{
    for (int key = first; key < end; ++key)
        if (Test(key))
            return key;
    return -1;
}

// ==== 3. InputAxis =======================================================================================

InputAxis::InputAxis() = default;

InputAxis::InputAxis(const std::string& name) : m_Name(name) {}

// A sensitivity of 3 per second takes the value from 0 to 1 in a third of a second, and the equal
// gravity brings it back as fast. With snap, a change of direction starts again from 0.
void InputAxis::MakeAnalogKey(int positive, int negative, int altPositive, int altNegative)
{
    positiveButton = positive;
    negativeButton = negative;
    altPositiveButton = altPositive;
    altNegativeButton = altNegative;
    gravity = 3.0f;
    sensitivity = 3.0f;
    type = kKeyOrMouseButton;
    snap = true;
}

// At 1000 per second the value reaches 1 within a single frame of a millisecond or longer, and
// falls back as quickly, so the axis acts as a switch.
void InputAxis::MakeButton(int positive, int altPositive)
{
    positiveButton = positive;
    altPositiveButton = altPositive;
    negativeButton = 0;
    altNegativeButton = 0;
    gravity = 1000.0f;
    sensitivity = 1000.0f;
    type = kKeyOrMouseButton;
    snap = false;
}

// mouseAxis selects a part of the mouse delta: 0 for x, 1 for y, otherwise the third component.
void InputAxis::MakeMouse(int mouseAxis)
{
    type = kMouseMovement;
    axis = mouseAxis;
    dead = 0.0f;
    sensitivity = 0.1f;
}

// Gravity plays no part for a joystick axis, whose value is computed afresh from the position on
// each update. joyNum is left as it was.
void InputAxis::MakeJoystickAxis(int joystickAxis)
{
    type = kJoystickAxis;
    axis = joystickAxis;
    sensitivity = 1.0f;
    dead = 0.19f;
    gravity = 0.0f;
    snap = false;
    invert = false;
}

// Moves the value towards 0 and stops there instead of crossing. With value 0.1, gravity 3 and a
// dt of 0.05 the step of 0.15 would give -0.05, which becomes 0.
void InputAxis::DoGravity(float dt)
{
    if (gravity == 0.0f)
        return;
    if (value > 0.0f)
    {
        value -= gravity * dt;
        if (value < 0.0f)
            value = 0.0f;
    }
    else if (value < 0.0f)
    {
        value += gravity * dt;
        if (value > 0.0f)
            value = 0.0f;
    }
}

void InputAxis::UpdateKeys(const InputManager& input, float dt)
{
    // A key pressed and released within one frame still counts.
    const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
    const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
    // With both directions held the raw value is 0, but the smoothed value stays where it was,
    // since neither sensitivity nor gravity is applied.
    rawValue = 0.0f;
    if (positive && negative)
        return;
    if (positive)
    {
        // With snap, the frame that reverses direction only drops the value to 0; it starts to
        // climb on the next one. Without snap, gravity helps while the value is still on the wrong
        // side: from -0.5 with both rates 3 and dt 0.1 it goes to -0.2 and then to 0.1.
        if (snap && value < 0.0f)
            value = 0.0f;
        else
            value += sensitivity * dt;
        if (value < 0.0f)
            value += gravity * dt;
        value = std::min(value, 1.0f);
        rawValue = 1.0f;
    }
    else if (negative)
    {
        if (snap && value > 0.0f)
            value = 0.0f;
        else
            value -= sensitivity * dt;
        if (value > 0.0f)
            value -= gravity * dt;
        value = std::max(value, -1.0f);
        rawValue = -1.0f;
    }
    else
        DoGravity(dt);
}

void InputAxis::UpdateJoystick(const InputManager& input)
{
    const float raw = input.GetJoystickPosition(joyNum, axis);
    // The raw value is the plain position, before sensitivity and dead zone.
    rawValue = raw;
    // After clamping to -1 and 1, values inside the dead zone become 0 and the rest is stretched
    // over the full range, so the output does not jump at the edge. With dead 0.19, v = 0.595
    // gives 0.405 / 0.81 = 0.5, and v just above 0.19 gives nearly 0.
    const float v = raw * sensitivity;
    if (v > 1.0f)
        value = 1.0f;
    else if (v < -1.0f)
        value = -1.0f;
    else if (v > -dead && v < dead)
        value = 0.0f;
    else if (v > 0.0f)
        value = (v - dead) / (1.0f - dead);
    else
        value = -((-v - dead) / (1.0f - dead));
}

// Turns this frame's input into the axis value. Key axes move on from the previous value, so an
// inverted one is first turned back to its uninverted sign; otherwise a held key would work
// against its own progress. Mouse and joystick axes overwrite the value, and the result is
// inverted again at the end.
void InputAxis::Update(const InputManager& input, float dt)
{
    // The stored value carries last frame's inversion.
    if (invert)
        value = -value;
    switch (type)
    {
    case kKeyOrMouseButton:
        UpdateKeys(input, dt);
        break;
    case kMouseMovement:
    {
        // The mouse delta is already the movement of this frame, so it is not multiplied by dt.
        // The result is not clamped.
        const Vector3f& delta = input.GetMouseDelta();
        const float d = axis == 0 ? delta.x : (axis == 1 ? delta.y : delta.z);
        rawValue = d;
        value = d * sensitivity;
        break;
    }
    case kJoystickAxis:
        UpdateJoystick(input);
        break;
    default:
        break;
    }
    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

// Builds the name shown for one direction of an axis. The sign is added only where it is needed to
// tell the two apart: an axis "Horizontal" with a negative button and no descriptive names gives
// "Horizontal (+)" and "Horizontal (-)", while "Jump" without a negative button stays "Jump". A
// descriptive name of its own for the negative side makes the "(+)" unnecessary.
std::string InputAxis::GetDescriptiveName(bool negative) const
{
    if (negative)
    {
        if (!descriptiveNegativeName.empty())
            return descriptiveNegativeName;
        return (descriptiveName.empty() ? m_Name : descriptiveName) + " (-)";
    }
    if (!descriptiveName.empty())
        return negativeButton != 0 && descriptiveNegativeName.empty() ? descriptiveName + " (+)"
                                                                      : descriptiveName;
    return negativeButton != 0 ? m_Name + " (+)" : m_Name;
}

// Keys travel as names. Readers start from the names of the current keys, so a key missing from the
// stored data keeps its value; a name not in the table reads as 0 and is written back as "".
template <class TransferFunction> void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    TRANSFER(m_Name);
    TRANSFER(descriptiveName);
    TRANSFER(descriptiveNegativeName);

    std::string negative = KeyToString(negativeButton);
    std::string positive = KeyToString(positiveButton);
    std::string altNegative = KeyToString(altNegativeButton);
    std::string altPositive = KeyToString(altPositiveButton);
    transfer.Transfer(negative, "negativeButton", 0x800);
    transfer.Transfer(positive, "positiveButton", 0x800);
    transfer.Transfer(altNegative, "altNegativeButton");
    transfer.Transfer(altPositive, "altPositiveButton");
    // Only a read converts names back to codes. A write leaves the buttons of the axis untouched.
    if (transfer.IsReading())
    {
        negativeButton = StringToKey(negative);
        positiveButton = StringToKey(positive);
        altNegativeButton = StringToKey(altNegative);
        altPositiveButton = StringToKey(altPositive);
    }

    TRANSFER(gravity);
    TRANSFER(dead);
    TRANSFER_WITH_FLAGS(sensitivity, 0x800);
    TRANSFER(snap);
    TRANSFER(invert);
    // Pads the data after the two bools, before the integers that follow. This call and the order
    // of the fields are part of the stored layout.
    transfer.Align();
    transfer.TransferWithTypeString(type, "type", "int", 0x800);
    transfer.TransferWithTypeString(axis, "axis", "int");
    transfer.TransferWithTypeString(joyNum, "joyNum", "int");
}

// ==== 4. InputManager ====================================================================================

namespace
{
// Shared by all input managers; null means that no query is installed.
InputManager::TextFieldFocusQuery s_TextFieldFocusQuery = nullptr;

// Guards the key bit sets, so a code from a caller or an axis cannot index outside them.
bool IsValidKey(int key)
{
    return key >= 0 && key < kKeyCodeCount;
}

// Slot 0 is valid too: it holds the combination of all joysticks that InputProcess computes.
bool IsValidJoystickSlot(int joystick, int joystickAxis)
{
    return joystick >= 0 && joystick < kJoystickArrayCount && joystickAxis >= 0 &&
           joystickAxis < kJoystickAxisCount;
}
} // namespace

InputManager::InputManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_MouseDelta(0.0f, 0.0f, 0.0f), m_MousePos(0.0f, 0.0f),
      m_CompositionCursorPos(0.0f, 0.0f)
{
    for (auto& joystick : m_JoystickPos)
        for (float& position : joystick)
            position = 0.0f;
    // Needs the key tables, since the default buttons are given by name.
    MakeDefaultAxes();
}

InputManager::~InputManager() = default;

InputManager& GetInputManager()
{
    // The context returns the base manager type, so the cast depends on the kInputManager slot
    // holding an InputManager.
    return static_cast<InputManager&>(GetManagerFromContext(ManagerContext::kInputManager));
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager));
}

void InputManager::SetTextFieldFocusQuery(TextFieldFocusQuery query)
{
    RecordHookTableInstalled("InputManager::TextFieldFocusQuery", query != nullptr);
    s_TextFieldFocusQuery = query;
}

// Appends the default axes without clearing the list, so a caller that wants only these must empty
// it first. Several axes share a name on purpose: "Horizontal" exists once for keys and once for
// the joystick, and the queries by name look at both.
void InputManager::MakeDefaultAxes()
{
    struct KeyAxis
    {
        const char* name;
        const char* keys[4]; // positive, negative, alt positive, alt negative
        bool analog;
    } const keyAxes[] = {
        {"Horizontal", {"right", "left", "d", "a"}, true},  {"Vertical", {"up", "down", "w", "s"}, true},
        {"Fire1", {"left ctrl", "", "mouse 0", ""}, false}, {"Fire2", {"left alt", "", "mouse 1", ""}, false},
        {"Fire3", {"left cmd", "", "mouse 2", ""}, false},  {"Jump", {"space", "", "", ""}, false},
    };
    for (const KeyAxis& k : keyAxes)
    {
        InputAxis axis(k.name);
        // A button axis uses only entries 0 and 2 of the list, the positive key and its
        // alternative; it has no negative side.
        if (k.analog)
            axis.MakeAnalogKey(StringToKey(k.keys[0]), StringToKey(k.keys[1]), StringToKey(k.keys[2]),
                               StringToKey(k.keys[3]));
        else
            axis.MakeButton(StringToKey(k.keys[0]), StringToKey(k.keys[2]));
        m_Axes.push_back(axis);
    }

    const char* const mouseAxes[] = {"Mouse X", "Mouse Y", "Mouse ScrollWheel"};
    for (int i = 0; i < 3; ++i)
    {
        InputAxis axis(mouseAxes[i]);
        // The index is also the mouse axis, so the order of the names matters: x, y, then the
        // wheel.
        axis.MakeMouse(i);
        m_Axes.push_back(axis);
    }

    InputAxis horizontal("Horizontal");
    horizontal.MakeJoystickAxis(0);
    m_Axes.push_back(horizontal);
    InputAxis vertical("Vertical");
    vertical.MakeJoystickAxis(1);
    // Inverted, so a positive joystick position gives a negative "Vertical" value.
    vertical.invert = true;
    m_Axes.push_back(vertical);

    const char* const joystickButtons[] = {"Fire1", "Fire2", "Fire3", "Jump"};
    char keyName[32];
    for (int b = 0; b < 4; ++b)
    {
        // These names carry no joystick number, so the button counts on any joystick. Fire1 takes
        // button 0 and Jump button 3.
        std::snprintf(keyName, sizeof(keyName), "joystick button %d", b);
        InputAxis button(joystickButtons[b]);
        button.MakeButton(StringToKey(keyName), 0);
        m_Axes.push_back(button);
    }
}

void InputManager::Reset()
{
    Super::Reset();
    // Emptied first because MakeDefaultAxes appends; without this the defaults would join the old
    // axes.
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefaultAxes();
}

void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    // Puts axes, keys, joystick positions and mouse movement back to rest, so no earlier input
    // acts on the current set of axes.
    ResetInputAxes();
}

// ---- state writers -------------------------------------------------------------------------------------

void InputManager::SetKeyState(int key, bool down)
{
    // Code 0 is "no key", the value of every unassigned button: it is never held.
    if (key == 0 || !IsValidKey(key))
        return;
    // Down and up are recorded only when the state changes, so repeated down messages for a held
    // key do not count as new presses. A key pressed and released within one frame ends up in both
    // this-frame sets although it is no longer held.
    const bool held = m_CurrentKeyState.Test(key);
    if (down && !held)
        m_ThisFrameKeyDown.Set(key, true);
    if (!down && held)
        m_ThisFrameKeyUp.Set(key, true);
    m_CurrentKeyState.Set(key, down);
}

void InputManager::SetJoystickPosition(int joystick, int joystickAxis, float value)
{
    // Positions outside the table are dropped. A value written to slot 0 lasts only until the next
    // InputProcess, which rebuilds that slot.
    if (IsValidJoystickSlot(joystick, joystickAxis))
        m_JoystickPos[joystick][joystickAxis] = value;
}

// ---- per frame -----------------------------------------------------------------------------------------

void InputManager::InputProcess()
{
    // Per axis the value of largest magnitude; on a tie the lower-numbered joystick wins.
    float* combined = m_JoystickPos[0];
    // Slot 0 is rebuilt from zero each frame. If joystick 1 stands at 0.3 and joystick 2 at -0.8,
    // the combined value is -0.8, because magnitudes are compared but the sign is kept.
    for (int i = 0; i < kJoystickAxisCount; ++i)
        combined[i] = 0.0f;
    for (int j = 1; j < kJoystickArrayCount; ++j)
        for (int i = 0; i < kJoystickAxisCount; ++i)
            if (std::fabs(combined[i]) < std::fabs(m_JoystickPos[j][i]))
                combined[i] = m_JoystickPos[j][i];

    // The axes update after the combining, because an axis with joyNum 0 reads the slot just
    // filled. Without a time manager dt is 0, and key axes do not ramp up or fall back.
    TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, dt);
}

// Drops what belongs to a single frame. Held keys and joystick positions stay, as they last until
// changed. This has to come after InputProcess and after the frame's queries: cleared earlier, a
// short key press would be lost, since only the this-frame set still knows of it.
void InputManager::InputEndFrame()
{
    m_ThisFrameKeyDown.Clear();
    m_ThisFrameKeyUp.Clear();
    m_MouseDelta = Vector3f::zero;
    m_InputString.clear();
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
        axis.ResetValues();
    // A key that is physically held is forgotten as well. The next down message for it then counts
    // as a new press, since SetKeyState finds it not held.
    m_CurrentKeyState.Clear();
    m_ThisFrameKeyDown.Clear();
    m_ThisFrameKeyUp.Clear();
    for (auto& joystick : m_JoystickPos)
        for (float& position : joystick)
            position = 0.0f;
    m_MouseDelta = Vector3f::zero;
}

// ---- queries -------------------------------------------------------------------------------------------

namespace
{
// Over all axes of that name in list order, the value of largest magnitude; a later axis wins only
// when strictly larger.
template <class ValueOf>
float LargestAxisValue(const std::vector<InputAxis>& axes, const std::string& name, ValueOf valueOf)
{
    // A name that matches no axis gives 0, the same as an axis at rest.
    float result = 0.0f;
    for (const InputAxis& axis : axes)
    {
        if (axis.GetName() != name)
            continue;
        const float v = valueOf(axis);
        if (std::fabs(v) > std::fabs(result))
            result = v;
    }
    return result;
}
} // namespace

float InputManager::GetAxis(const std::string& name) const
{
    return LargestAxisValue(m_Axes, name, [](const InputAxis& axis) { return axis.GetValue(); });
}

float InputManager::GetAxisRaw(const std::string& name) const
{
    return LargestAxisValue(m_Axes, name, [](const InputAxis& axis) { return axis.GetValueRaw(); });
}

bool InputManager::AnyKeyOfAxis(const InputAxis& axis, const KeyBitSet& keys) const
{
    // Unassigned buttons hold 0, a code that SetKeyState never marks, so they cannot match.
    for (int key : {axis.positiveButton, axis.negativeButton, axis.altPositiveButton, axis.altNegativeButton})
        if (IsValidKey(key) && keys.Test(key))
            return true;
    return false;
}

bool InputManager::GetButton(const std::string& name) const
{
    // The this-frame set is included so that a press and release within one frame still reads as
    // held during that frame.
    for (const InputAxis& axis : m_Axes)
        if (axis.GetName() == name &&
            (AnyKeyOfAxis(axis, m_CurrentKeyState) || AnyKeyOfAxis(axis, m_ThisFrameKeyDown)))
            return true;
    return false;
}

bool InputManager::AnyKeyAxisInSet(const std::string& name, const KeyBitSet& keys) const
{
    // Only axes of the key type count here, so a joystick or mouse axis of the same name does not
    // answer for a button press or release.
    for (const InputAxis& axis : m_Axes)
        if (axis.GetName() == name && axis.type == InputAxis::kKeyOrMouseButton && AnyKeyOfAxis(axis, keys))
            return true;
    return false;
}

bool InputManager::GetButtonDown(const std::string& name) const
{
    return AnyKeyAxisInSet(name, m_ThisFrameKeyDown);
}

bool InputManager::GetButtonUp(const std::string& name) const
{
    return AnyKeyAxisInSet(name, m_ThisFrameKeyUp);
}

bool InputManager::GetAnyKey() const
{
    return m_CurrentKeyState.Any() || m_ThisFrameKeyDown.Any();
}

bool InputManager::GetAnyKeyDown() const
{
    return m_ThisFrameKeyDown.Any();
}

bool InputManager::GetFirstKeyDown(int& key) const
{
    // The any-joystick buttons would duplicate the buttons of the joystick that was pressed.
    int found = m_ThisFrameKeyDown.FindFirst(0, kFirstJoystickButtonKey);
    // Keys below the joystick codes are searched first, and the lowest code wins. With several
    // keys pressed in one frame only that one is reported, and a joystick button only when none of
    // the lower codes was pressed.
    if (found < 0)
        found = m_ThisFrameKeyDown.FindFirst(kFirstJoystickButtonKey + kJoystickButtonCount, kKeyCodeCount);
    if (found < 0)
        return false;
    // Written only on success; otherwise the caller's variable keeps its value.
    key = found;
    return true;
}

bool InputManager::GetKey(int key) const
{
    // Includes keys pressed this frame but already released, which UpdateKeys relies on to notice
    // short presses. GetKeyDown and GetKeyUp look only at the changes of this frame.
    return IsValidKey(key) && (m_CurrentKeyState.Test(key) || m_ThisFrameKeyDown.Test(key));
}

bool InputManager::GetKeyDown(int key) const
{
    return IsValidKey(key) && m_ThisFrameKeyDown.Test(key);
}

bool InputManager::GetKeyUp(int key) const
{
    return IsValidKey(key) && m_ThisFrameKeyUp.Test(key);
}

float InputManager::GetJoystickPosition(int joystick, int joystickAxis) const
{
    // A slot outside the table reads as 0, so an axis with an odd joyNum or axis number simply
    // rests.
    return IsValidJoystickSlot(joystick, joystickAxis) ? m_JoystickPos[joystick][joystickAxis] : 0.0f;
}

bool InputManager::GetEatKeyPressOnTextFieldFocus() const
{
    // The manager's own setting comes first; the installed query is asked only when that is off.
    return m_EatKeyPressOnTextFieldFocus || (s_TextFieldFocusQuery != nullptr && s_TextFieldFocusQuery());
}

bool InputManager::GetEnableIMEComposition() const
{
    // Mode 0 follows text-field input, mode 1 is on regardless, and other numbers mean off.
    // HandleImeMessage asks this for each message it sees.
    switch (m_IMECompositionMode)
    {
    case 0:
        return m_TextFieldInput;
    case 1:
        return true;
    default:
        return false;
    }
}

// Only the configured axes are stored.
template <class TransferFunction> void InputManager::Transfer(TransferFunction& transfer)
{
    // The base class data goes first, so this order is part of the stored layout.
    Super::Transfer(transfer);
    TRANSFER_WITH_FLAGS(m_Axes, 0x800);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(InputManager)

// ==== 5. sensors =========================================================================================

Vector3f GetAcceleration()
{
    // A fixed reading of zero; no device is asked.
    return Vector3f::zero;
}

Quaternionf GetGyroAttitude()
{
    // The identity stands for no rotation.
    return Quaternionf::identity();
}

LocationInfo GetLastLocation()
{
    // The empty braces value-initialize the record, so no field is left undefined.
    return LocationInfo{};
}

const CompassInfo& GetCompassInfo()
{
    // Static because the function returns a reference: the record has to outlive the call, and
    // each caller gets the same constant one.
    static const CompassInfo s_Compass{};
    return s_Compass;
}
