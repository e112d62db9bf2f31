#pragma once
// A component that records the networking messages scripts get: "<message>" or "<message>:<argument>"
// in the order they arrive.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

#include <string>
#include <vector>

// A class ID the player leaves free.
enum
{
    CLASS_NetworkMessageRecorder = 10
};

class NetworkMessageRecorder : public Zelta::Component
{
    REGISTER_DERIVED_CLASS(NetworkMessageRecorder, Component)
public:
    NetworkMessageRecorder(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass();

    std::vector<std::string> m_Messages;
};
