#pragma once
// Test support of the object model: the class registry set up once per process as at engine start,
// and a log catcher for checking messages.

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>
#include <vector>

// RegisterAllClasses and Object::InitializeAllClasses, the first time only.
inline void InitializeClassRegistryForTests()
{
    static bool initialized = false;
    if (initialized)
        return;
    initialized = true;
    RegisterAllClasses();
    Object::InitializeAllClasses();
}

// Collects the messages of the log channel while it lives (main thread).
class ScopedLogCatcher
{
public:
    ScopedLogCatcher()
    {
        Messages().clear();
        RegisterLogCallback(&Catch, false);
    }
    ~ScopedLogCatcher() { RegisterLogCallback(nullptr, false); }

    bool Contains(const std::string& text) const
    {
        for (const std::string& message : Messages())
            if (message.find(text) != std::string::npos)
                return true;
        return false;
    }
    size_t Count() const { return Messages().size(); }

private:
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    static void Catch(const char* message, const char*, LogType) { Messages().push_back(message); }
};
