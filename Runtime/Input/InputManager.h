#pragma once
// InputManager: raw keyboard, mouse and joystick state turned into named virtual axes and buttons.
//
// Key codes (0-569; 0 = no key):
//   8-322     keyboard keys (the key-name table, InputManager.cpp)
//   323-329   mouse buttons 0-6
//   330-349   button 0-19 of any joystick
//   350-569   button b of joystick j (1-11) = 330 + 20 * j + b
//
// Per frame: the platform layer and the window procedure write key, mouse, joystick and text state
// through the setters; InputProcess (while the world plays) combines the joysticks and updates every
// axis; scripts and the GUI query; InputEndFrame clears the per-frame state.
// Only m_Axes is serialized; everything else is run-time state.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <string>
#include <vector>

enum
{
    kKeyCodeCount = 570,
    kFirstMouseButtonKey = 323,
    kMouseButtonCount = 7,
    kFirstJoystickButtonKey = 330, // the buttons of "any joystick"; joystick j starts at 330 + 20 * j
    kJoystickButtonCount = 20,
    kJoystickArrayCount = 12, // array 0 = all joysticks combined, 1-11 = one joystick each
    kJoystickAxisCount = 20
};

// The code of a key name, 0 for a name not in the table (names are case-sensitive).
int StringToKey(const std::string& name);
// The name of a key code, empty for a code without a name.
std::string KeyToString(int key);

class InputManager;

// A fixed set of kKeyCodeCount bits: bit k in word k / 32 at position k mod 32.
class KeyBitSet
{
public:
    enum
    {
        kWordCount = (kKeyCodeCount + 31) / 32
    };
    bool Test(int key) const { return (m_Words[key >> 5] >> (key & 31)) & 1u; }
    void Set(int key, bool on)
    {
        const UInt32 bit = 1u << (key & 31);
        m_Words[key >> 5] = on ? (m_Words[key >> 5] | bit) : (m_Words[key >> 5] & ~bit);
    }
    void Clear();
    bool Any() const;
    // The lowest set key in [first, end), or -1.
    int FindFirst(int first, int end) const;

private:
    UInt32 m_Words[kWordCount] = {};
};

// One configured axis or button. Several axes may share a name; the queries look at all of them.
class InputAxis
{
public:
    enum Type
    {
        kKeyOrMouseButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2
    };

    InputAxis();
    explicit InputAxis(const std::string& name);
    virtual ~InputAxis() = default;
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;

    // Moves value and rawValue one frame of dt seconds towards the state held by `input`.
    virtual void Update(const InputManager& input, float dt);

    void MakeAnalogKey(int positive, int negative, int altPositive, int altNegative);
    void MakeButton(int positive, int altPositive);
    void MakeMouse(int mouseAxis);
    void MakeJoystickAxis(int joystickAxis);

    // The display name of one direction for the input configuration list.
    std::string GetDescriptiveName(bool negative) const;
    // rawValue for key axes, value for mouse and joystick axes.
    float GetValueRaw() const { return type == kKeyOrMouseButton ? rawValue : value; }

    const std::string& GetName() const { return m_Name; }
    float GetValue() const { return value; }
    void SetValue(float v) { value = v; }
    void ResetValues() { value = rawValue = 0.0f; }

    static const char* GetTypeString() { return "InputAxis"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    std::string m_Name;
    std::string descriptiveName;
    std::string descriptiveNegativeName;
    int positiveButton = 0; // key codes in memory, key names in files
    int negativeButton = 0;
    int altPositiveButton = 0;
    int altNegativeButton = 0;
    int joyNum = 0; // 0 = all joysticks combined, 1-11 = one joystick
    int type = kKeyOrMouseButton;
    float value = 0.0f;    // run time only
    float rawValue = 0.0f; // run time only
    int axis = 0;          // mouse: 0 x, 1 y, other wheel; joystick: axis 0-19
    float gravity = 0.0f;  // units per second back to zero with no button held
    float dead = 0.001f;   // joystick dead zone
    float sensitivity = 0.1f;
    bool snap = false;   // pressing the opposite direction jumps to zero first
    bool invert = false; // the result is negated

private:
    void DoGravity(float dt);
    void UpdateKeys(const InputManager& input, float dt);
    void UpdateJoystick(const InputManager& input);
};

class InputManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(InputManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    InputManager(MemLabelId label, ObjectCreationMode mode);

    // Class callbacks: build and free the key-name and name-key tables.
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override;

    // The 15 default axes appended to m_Axes.
    void MakeDefaultAxes();

    // ---- state writers (platform layer and window procedure) -------------------------------------------
    // A repeated down report of a held key gives no second down event; an up report of a key not held
    // gives no up event. Codes outside 0-569 are ignored.
    void SetKeyState(int key, bool down);
    void SetJoystickPosition(int joystick, int joystickAxis, float value);
    void SetMousePosition(const Vector2f& position) { m_MousePos = position; }
    void SetMouseDelta(const Vector3f& delta) { m_MouseDelta = delta; }
    void SetInputString(const std::string& text) { m_InputString = text; }
    void AppendInputString(const std::string& text) { m_InputString += text; }
    void SetCompositionString(const std::string& text) { m_CompositionString = text; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    void SetIMEIsSelected(bool selected) { m_IMEIsSelected = selected; }
    void SetTextFieldInput(bool on) { m_TextFieldInput = on; }
    void SetEatKeyPressOnTextFieldFocus(bool on) { m_EatKeyPressOnTextFieldFocus = on; }
    void SetIMECompositionMode(int mode) { m_IMECompositionMode = mode; }
    void SetShouldQuit(bool quit) { m_ShouldQuit = quit; }

    // ---- per frame (player loop) ---------------------------------------------------------------------
    void InputProcess();
    void InputEndFrame();
    void ResetInputAxes();

    // ---- queries (exact, case-sensitive axis names; no match is not an error) -------------------------
    float GetAxis(const std::string& name) const;
    float GetAxisRaw(const std::string& name) const;
    bool GetButton(const std::string& name) const;
    bool GetButtonDown(const std::string& name) const;
    bool GetButtonUp(const std::string& name) const;
    bool GetAnyKey() const;
    bool GetAnyKeyDown() const;
    // The lowest code that went down this frame, skipping the any-joystick buttons 330-349.
    bool GetFirstKeyDown(int& key) const;
    // Held now or went down this frame.
    bool GetKey(int key) const;
    bool GetKeyDown(int key) const;
    bool GetKeyUp(int key) const;
    float GetJoystickPosition(int joystick, int joystickAxis) const;
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    bool GetEatKeyPressOnTextFieldFocus() const;
    bool GetEnableIMEComposition() const;

    const Vector2f& GetMousePosition() const { return m_MousePos; }
    const Vector3f& GetMouseDelta() const { return m_MouseDelta; }
    const std::string& GetInputString() const { return m_InputString; }
    const std::string& GetCompositionString() const { return m_CompositionString; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    bool GetIMEIsSelected() const { return m_IMEIsSelected; }
    int GetIMECompositionMode() const { return m_IMECompositionMode; }
    bool GetShouldQuit() const { return m_ShouldQuit; }

    std::vector<InputAxis>& GetAxes() { return m_Axes; }
    const std::vector<InputAxis>& GetAxes() const { return m_Axes; }

    // The GUI answers whether a text field holds keyboard focus; null (the default) answers no.
    typedef bool (*TextFieldFocusQuery)();
    static void SetTextFieldFocusQuery(TextFieldFocusQuery query);

protected:
    ~InputManager() override;

private:
    bool AnyKeyOfAxis(const InputAxis& axis, const KeyBitSet& keys) const;
    // Whether a key axis of that name has a key in the set.
    bool AnyKeyAxisInSet(const std::string& name, const KeyBitSet& keys) const;

    std::vector<InputAxis> m_Axes;
    KeyBitSet m_CurrentKeyState;
    KeyBitSet m_ThisFrameKeyDown;
    KeyBitSet m_ThisFrameKeyUp;
    Vector3f m_MouseDelta;
    Vector2f m_MousePos;
    float m_JoystickPos[kJoystickArrayCount][kJoystickAxisCount];
    std::string m_InputString;
    std::string m_CompositionString;
    Vector2f m_CompositionCursorPos;
    bool m_TextFieldInput = false;
    bool m_EatKeyPressOnTextFieldFocus = true;
    int m_IMECompositionMode = 0; // 0 automatic, 1 on, 2 off
    bool m_IMEIsSelected = false;
    bool m_ShouldQuit = false;
};

InputManager& GetInputManager();
InputManager* GetInputManagerPtr();

// ---- sensors ------------------------------------------------------------------------------------------
// The player has no motion sensors: constant answers.
struct LocationInfo
{
    float latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy;
    double timestamp;
};
struct CompassInfo
{
    float magneticHeading, trueHeading;
    Vector3f rawVector;
    double timestamp;
};
Vector3f GetAcceleration();
Quaternionf GetGyroAttitude();
LocationInfo GetLastLocation();
// A process-wide record, zero and never written.
const CompassInfo& GetCompassInfo();
