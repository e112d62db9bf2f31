/*
 * Checks how a bare plug-in name becomes a path, with a temporary folder set as the current
 * directory: an existing .so under Plugins is returned with its full path, and a name without a
 * match comes back unchanged.
 */
#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/PluginPath.h"
#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"

#include <gtest/gtest.h>

namespace
{
std::string Find(const char* name)
{
    return FindNativePluginPath(name).c_str();
}

TEST(FindNativePluginPath, LooksInPluginsOrOnlyInItsArchitectureFolder)
{
    TemporaryTestFolder data;
    std::filesystem::create_directory(data / "Plugins");
    data.WriteFile("Plugins/foo.so", "");
    // Same stem, other extension: the lookup of "foo" below must pick the .so.
    data.WriteFile("Plugins/foo.dll", "");
    SetCurrentDirectoryPath(data.Path().c_str());

    EXPECT_EQ(Find("foo"), data / "Plugins/foo.so");
    EXPECT_EQ(Find("missing"), "missing");
    EXPECT_EQ(Find("foo.so"), "foo.so"); // foo.so.so is not there

    std::filesystem::create_directory(data / "Plugins/x86_64");
    EXPECT_EQ(Find("foo"), "foo"); // never in "Plugins" itself once the sub-folder exists
    data.WriteFile("Plugins/x86_64/foo.so", "");
    EXPECT_EQ(Find("foo"), data / "Plugins/x86_64/foo.so");
    ClearCurrentDirectoryPath();
}
} // namespace
