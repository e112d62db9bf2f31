#pragma once
// Message identifiers and the argument record every message carries.
//
// A MessageIdentifier is a static object per message. Its constructor lists it in one global
// registration list; InitializeMessageIdentifiers (MessageHandler.h) later numbers the listed
// identifiers by name, so message IDs do not depend on the order of the static constructors.

#include "Runtime/Utilities/BaseTypes.h"

#include <cstdint>
#include <cstring>

// Type codes of MessageData. A positive value below kMessageDataInt is the class ID of the object the
// payload points to (1 game object, 2 component, 56 collider).
enum MessageDataType
{
    kMessageDataNone = 0,
    kMessageDataClassGameObject = 1,
    kMessageDataClassComponent = 2,
    kMessageDataClassCollider = 56,
    kMessageDataInt = 100000,
    kMessageDataBool = 100001,
    kMessageDataFloat = 100002,
    kMessageDataControllerColliderHit = 100003, // pointer to the character controller's hit record
    kMessageDataCollision = 100004,             // pointer to a collision record
    kMessageDataVector3 = 100005,               // pointer to a Vector3f
    kMessageDataAnimatorRootMotion = 100006     // pointer to the animator's root-motion record
};

// The argument passed by reference with every message.
// The payload is pointer-sized here (32 bits on the original 32-bit layout) so that it can hold a
// pointer on 64-bit; 4-byte values live in its low bytes.
struct MessageData
{
    int type = kMessageDataNone;     // a MessageDataType or a class ID
    intptr_t data = 0;               // a pointer or a 4-byte value
    void* scriptParameter = nullptr; // cached managed argument; null when sent, a script handler may fill it

    MessageData() = default;

    void SetInt(int value, int valueType = kMessageDataInt)
    {
        type = valueType;
        data = 0;
        std::memcpy(&data, &value, sizeof(value));
    }
    void SetBool(bool value)
    {
        type = kMessageDataBool;
        data = value ? 1 : 0;
    }
    void SetFloat(float value)
    {
        type = kMessageDataFloat;
        data = 0;
        std::memcpy(&data, &value, sizeof(value));
    }
    void SetPointer(const void* pointer, int pointerType)
    {
        type = pointerType;
        data = reinterpret_cast<intptr_t>(pointer);
    }

    int GetInt() const
    {
        int value;
        std::memcpy(&value, &data, sizeof(value));
        return value;
    }
    bool GetBool() const { return data != 0; }
    float GetFloat() const
    {
        float value;
        std::memcpy(&value, &data, sizeof(value));
        return value;
    }
    template <typename T> T* GetPointer() const { return reinterpret_cast<T*>(data); }
};

class MessageIdentifier
{
public:
    // Option bits.
    enum
    {
        kSendToScripts = 1 << 0,            // a class's all-messages handler (scripts) may handle it
        kNotNumbered = 1 << 1,              // stays out of the numbering and the handler tables
        kDontSendToDisabledScripts = 1 << 2 // the script handler skips disabled behaviours
    };

    // Lists the identifier in the global registration list; its message ID is -1 until numbered.
    MessageIdentifier(const char* name, int options = 0, int argumentType = kMessageDataNone,
                      const char* scriptArgumentTypeName = nullptr);
    // A copy is not listed (the message handler keeps numbered copies).
    MessageIdentifier(const MessageIdentifier& other);
    MessageIdentifier& operator=(const MessageIdentifier& other);
    // Leaves the registration list when listed.
    ~MessageIdentifier();

    const char* messageName;            // the message name, also the script method name
    const char* scriptArgumentTypeName; // managed type a script handler receives instead, or null
    int messageID;                      // -1 until numbered
    int argumentType;                   // the MessageDataType the message carries
    int options;                        // option bits above

    // The registration list, first constructed first; walk it with GetNextRegistered.
    static MessageIdentifier* GetFirstRegistered();
    MessageIdentifier* GetNextRegistered() const { return m_NextRegistered; }

private:
    MessageIdentifier* m_NextRegistered = nullptr; // link of the registration list (null for copies)
    bool m_Registered = false;                     // this object is in the registration list
};
