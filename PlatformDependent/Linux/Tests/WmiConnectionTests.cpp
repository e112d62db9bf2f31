// The management facts: each class's instance carries the facts the system information reads give,
// the adapter comes from the current OpenGL context, and the failures (not connected, unknown class
// or property) give nothing.
#include "PlatformDependent/Linux/WmiConnection.h"

#include "Platform/Window/Window.h"
#include "PlatformDependent/Linux/GLContext.h"
#include "PlatformDependent/Linux/SystemInfo.h"
#include "Runtime/Testing/KeepMesaDriverLoaded.h"
#include "Runtime/Utilities/Word.h"

#include <GL/gl.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
// The one instance of the class, read through a fresh connection.
WmiObject ReadOnlyInstance(const char* className)
{
    WmiConnection connection;
    EXPECT_TRUE(connection.Connect());
    std::vector<WmiObject> instances;
    EXPECT_TRUE(connection.EnumerateInstances(className, instances)) << className;
    EXPECT_EQ(1u, instances.size()) << className;
    // EXPECT records a failure without leaving the helper, so the list can still be empty here,
    // and front() on an empty vector is undefined. The empty object lets the caller's own checks
    // go on and fail with their own messages.
    return instances.empty() ? WmiObject() : instances.front();
}
} // namespace

TEST(WmiConnection, ClassesCarryTheSystemFacts)
{
    // The expected values come from the same system information functions that the classes use, so
    // these rows check which fact sits under which class and property, not whether the fact itself
    // is right.
    const struct
    {
        const char* className;
        const char* property;
        EngineString expected;
    } cases[] = {
        // The processor name keeps a trailing blank; the property is trimmed.
        {"Win32_Processor", "Name", Trim(GetProcessorName(), " \t")},
        {"Win32_Processor", "NumberOfLogicalProcessors", IntToString(GetProcessorCount())},
        {"Win32_Processor", "UniqueId", EngineString()},
        {"Win32_ComputerSystem", "Name", GetDeviceName()},
        {"Win32_ComputerSystem", "TotalPhysicalMemory", Format("%llu", (unsigned long long)GetPhysicalMemoryBytes())},
        {"Win32_OperatingSystem", "Caption", GetOperatingSystemName()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, GetWmiPropertyString(ReadOnlyInstance(c.className), c.property))
            << c.className << " " << c.property;
    // The row above compares two reads of one function, which would also agree on zero; this rules
    // zero out.
    EXPECT_NE("0", GetWmiPropertyString(ReadOnlyInstance("Win32_ComputerSystem"), "TotalPhysicalMemory"));
}

TEST(WmiConnection, AdapterIsTheCurrentOpenGLContexts)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    WmiConnection connection;
    ASSERT_TRUE(connection.Connect());
    std::vector<WmiObject> instances;
    // A known class without instances still succeeds; only the list is empty. Failure is kept for
    // unknown classes and missing connections.
    EXPECT_TRUE(connection.EnumerateInstances("Win32_VideoController", instances));
    EXPECT_TRUE(instances.empty()) << "an adapter without a current context";

    ASSERT_TRUE(CreateMasterGLContext());
    KeepMesaDriverLoaded();
    // The same connection is used again: the context is looked up at each enumeration, not when
    // connecting, so the adapter now appears.
    ASSERT_TRUE(connection.EnumerateInstances("Win32_VideoController", instances));
    // ASSERT and not EXPECT, because instances[0] is read below.
    ASSERT_EQ(1u, instances.size());
    const EngineString renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    EXPECT_FALSE(renderer.empty());
    // The property is returned trimmed, so the driver's own string has to be trimmed before
    // comparing.
    EXPECT_EQ(Trim(renderer, " \t"), GetWmiPropertyString(instances[0], "Name"));
    EXPECT_EQ(Trim(reinterpret_cast<const char*>(glGetString(GL_VENDOR)), " \t"),
              GetWmiPropertyString(instances[0], "AdapterCompatibility"));
    EXPECT_EQ(Trim(reinterpret_cast<const char*>(glGetString(GL_VERSION)), " \t"),
              GetWmiPropertyString(instances[0], "DriverVersion"));
    // Comes last because the glGetString calls above need the context to be current.
    ShutdownGLContexts();
    ShutdownWindowLayer();
}

TEST(WmiConnection, FailuresGiveNothing)
{
    WmiConnection unconnected;
    EXPECT_FALSE(unconnected.IsConnected());
    // Starts with two stale entries, to show that a refused call empties the list too.
    std::vector<WmiObject> instances(2);
    EXPECT_FALSE(unconnected.EnumerateInstances("Win32_Processor", instances));
    EXPECT_TRUE(instances.empty());

    WmiConnection connection;
    ASSERT_TRUE(connection.Connect());
    EXPECT_TRUE(connection.IsConnected());
    // "win32_processor" differs only in case, which is enough to make it unknown. The cast on
    // nullptr is needed because the braced list must have one element type.
    for (const char* className : {"Win32_Nothing", "win32_processor", "", static_cast<const char*>(nullptr)})
    {
        // Puts a stale entry back for each name, since the previous round left the list empty.
        instances.resize(1);
        // Streaming a null character pointer is undefined, so the message uses a word for it.
        EXPECT_FALSE(connection.EnumerateInstances(className, instances)) << (className ? className : "null");
        EXPECT_TRUE(instances.empty());
    }

    const WmiObject processor = ReadOnlyInstance("Win32_Processor");
    // An unknown name, a null name and an object without properties all read as empty text.
    EXPECT_EQ("", GetWmiPropertyString(processor, "NoSuchProperty"));
    EXPECT_EQ("", GetWmiPropertyString(processor, nullptr));
    EXPECT_EQ("", GetWmiPropertyString(WmiObject(), "Name"));
}

TEST(WmiConnection, PropertyTextIsTrimmedOfSpacesAndTabsOnly)
{
    // Only the ends are trimmed: the two blanks inside "Serial  42" stay, a value of nothing but
    // blanks becomes empty, and newlines count as content.
    WmiObject object;
    object.SetProperty("Padded", " \t Serial  42 \t ");
    object.SetProperty("Blank", " \t ");
    object.SetProperty("Lines", "\nA\n");
    EXPECT_EQ("Serial  42", GetWmiPropertyString(object, "Padded"));
    EXPECT_EQ("", GetWmiPropertyString(object, "Blank"));
    EXPECT_EQ("\nA\n", GetWmiPropertyString(object, "Lines"));
}
