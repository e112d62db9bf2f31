// The user32 backend's text as the system's UTF-16: conversions both ways, and window class names
// compared with the names the system reports.
#include "Platform/Window/User32/User32Internal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
std::vector<UInt16> UnitsOf(const SystemString& text)
{
    std::vector<UInt16> units;
    for (WCHAR unit : text)
        units.push_back(UInt16(unit));
    return units;
}

// The sizes cover both sides of the strings' in-place buffer, and text outside the basic plane (a
// surrogate pair).
TEST(User32Text, WidenAndNarrowRoundTrip)
{
    const std::string longText(300, 'z');
    const struct
    {
        std::string utf8;
        std::vector<UInt16> units;
    } cases[] = {
        {"", {}},
        {"a", {'a'}},
        {"Zelta", {'Z', 'e', 'l', 't', 'a'}},
        {"ZeltaWndClass", {'Z', 'e', 'l', 't', 'a', 'W', 'n', 'd', 'C', 'l', 'a', 's', 's'}},
        {"\xC3\x9C\xE2\x9C\x93\xF0\x9F\x98\x80", {0x00DC, 0x2713, 0xD83D, 0xDE00}},
        {longText, std::vector<UInt16>(300, 'z')},
    };
    for (const auto& c : cases)
    {
        const SystemString wide = WidenUTF8(c.utf8.c_str());
        EXPECT_EQ(c.units, UnitsOf(wide)) << c.utf8;
        EXPECT_EQ(0, wide.c_str()[wide.size()]) << c.utf8;
        EXPECT_EQ(c.utf8, NarrowToUTF8(wide.c_str())) << c.utf8;
    }
}

// A window of the class keeps the class registered: the layer finds the window's class by the name
// the system gives back.
TEST(User32Text, ClassWithAWindowIsNotUnregistered)
{
    const char* className = "ZeltaWndClass";
    ASSERT_TRUE(RegisterPlatformWindowClass(className, DefaultWindowProcedure, 0));
    EXPECT_FALSE(RegisterPlatformWindowClass(className, DefaultWindowProcedure, 0));
    WindowHandle window = CreatePlatformWindow(className, "User32Text", kWindowStyleNone, 64, 48, nullptr);
    ASSERT_NE(nullptr, window);
    EXPECT_FALSE(UnregisterPlatformWindowClass(className));
    EXPECT_TRUE(DestroyPlatformWindow(window));
    EXPECT_TRUE(UnregisterPlatformWindowClass(className));
    EXPECT_FALSE(UnregisterPlatformWindowClass(className));
}
} // namespace
