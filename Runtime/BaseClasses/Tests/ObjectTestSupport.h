#pragma once
// Test support of the object model: the class registry set up once per process as at engine start,
// with every test class of the test program recorded first, and a log catcher for checking messages.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Tests/TestClassRegistry.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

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

// Runs check() in a fresh process (instance-ID counter, table and registry as at engine start) and
// expects it to return 0; a non-zero value names the first check that failed.
#define EXPECT_IN_FRESH_PROCESS(check)                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                                      \
        EXPECT_EXIT(std::_Exit(check()), testing::ExitedWithCode(0), "");                                    \
    } while (0)
